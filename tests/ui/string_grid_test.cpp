/*
 * Exercises StringGrid as a widget of its own, through real mouse, key and wheel events, and
 * judges it by what lies on top at a given point. The grid is covered in part by separate views
 * for its fixed and frozen cells, so seenAt() finds which view shows a point and which cell it
 * shows there. Most tests build their grid with makeGrid(), whose cell texts name their own
 * position, so that a wrong cell shows up as a wrong text. Points in the test tables are (column,
 * row), while setCurrentCell() takes the row first.
 */
#include <memory>

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "string_grid.h"

// The grid alone, as a user sees it: fixed rows and columns that stay in view while the
// body scrolls, the cursor kept to the body, in-place editing, column sizing by the
// borders of the fixed row, and texts kept by position throughout.
class StringGridTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void fixedCellsStayInViewAtTheEnd_data();
    void fixedCellsStayInViewAtTheEnd();
    void bodyCellEditsInPlaceAtTheEnd();
    void cursorKeepsToTheBody_data();
    void cursorKeepsToTheBody();
    void scrollingStopsWithAWholeCellAtTheFixedEdge();
    void fixedRowBordersSizeColumns_data();
    void fixedRowBordersSizeColumns();
    void wheelOverFixedCellsScrollsTheBody();
    void editingKeysStoreAndMoveAsInASpreadsheet_data();
    void editingKeysStoreAndMoveAsInASpreadsheet();
    void tabLeavesTheGridAtItsEnds_data();
    void tabLeavesTheGridAtItsEnds();
    void frozenBodyColumnStaysInViewAndEditsInPlace();

private:
    // A shown grid of `columns` x `rows` whose every cell holds "column:row", with
    // `fixedColumns` fixed columns and one fixed row, all columns `width` wide.
    StringGrid* makeGrid(int columns, int rows, int fixedColumns, int width, const QSize& size = QSize(556, 377));

    std::unique_ptr<StringGrid> m_grid;
};

namespace {

// Compared with a grabbed pixel, to tell a fixed cell from a body cell at the same place.
const QColor kFixedGrey(0xC0, 0xC0, 0xC0);

// What a user sees at a point of the grid's viewport: the view on top there (the grid
// itself or one of its fixed views) and the cell that view shows.
struct Seen {
    // Null when the point shows no view, for instance a scroll bar or an open cell editor.
    QAbstractItemView* view = nullptr;
    QModelIndex index;
};

// Asks the widget tree which child is on top, as a mouse click would, so a fixed view that was
// hidden or stacked beneath the body is not reported.
Seen seenAt(StringGrid* grid, const QPoint& inViewport) {
    const QPoint inGrid = grid->viewport()->mapTo(grid, inViewport);
    QWidget* const top = grid->childAt(inGrid);
    auto* view = top ? qobject_cast<QAbstractItemView*>(top->parentWidget()) : nullptr;
    // A view shows its cells on its viewport, whose parent is the view. Requiring the child found
    // to be that viewport rejects other children of a view.
    if (!view || view->viewport() != top)
        return {};
    // indexAt() expects coordinates of the viewport of the view it is called on, and a fixed
    // view's origin need not be the grid's.
    return {view, view->indexAt(top->mapFrom(grid, inGrid))};
}

// A point of the grid's viewport in the coordinates of `surface`, a fixed view's viewport.
QPoint onSurface(StringGrid* grid, const QWidget* surface, const QPoint& inViewport) {
    return surface->mapFrom(grid, grid->viewport()->mapTo(grid, inViewport));
}

// Column first: cellName(36, 0) is "36:0", the heading of column 36.
QString cellName(int column, int row) { return QStringLiteral("%1:%2").arg(column).arg(row); }

// An invalid index gives an empty text, which matches no cell name, so a point that shows nothing
// fails the comparison.
QString seenText(const Seen& seen) { return seen.index.data().toString(); }

}  // namespace

void StringGridTest::cleanup() { m_grid.reset(); }

// The grid belongs to m_grid. The returned pointer holds until cleanup() or the next call, which
// replaces the grid.
StringGrid* StringGridTest::makeGrid(int columns, int rows, int fixedColumns, int width, const QSize& size) {
    m_grid = std::make_unique<StringGrid>();
    StringGrid* grid = m_grid.get();
    grid->setFixedCounts(fixedColumns, 1);
    grid->setGridSize(columns, rows);
    grid->setAllColumnWidths(width);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            grid->setCellText(column, row, cellName(column, row));
    grid->resize(size);
    grid->show();
    // Positions, scroll ranges and grabbed images are meaningful only once the window is laid out
    // and on screen. QVERIFY cannot be used in a function that returns a value, so a failure here
    // stops the program.
    if (!QTest::qWaitForWindowExposed(grid))
        qFatal("the grid was never shown");
    return grid;
}

void StringGridTest::fixedCellsStayInViewAtTheEnd_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("fixedColumns");
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("size");

    QTest::newRow("correlations, 36 variables") << 37 << 37 << 1 << 60 << QSize(556, 377);
    // Seven columns of 75 take 525 pixels and fit into 556, so this row skips the check of the
    // horizontal scroll bar. The other two are far wider than their grids: 37 * 60 = 2220 and 40 *
    // 80 = 3200.
    QTest::newRow("variables, 36 rows") << 7 << 37 << 1 << 75 << QSize(556, 317);
    QTest::newRow("cells, 3 factors, 64 cells") << 40 << 65 << 3 << 80 << QSize(745, 233);
}

void StringGridTest::fixedCellsStayInViewAtTheEnd() {
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, fixedColumns);
    QFETCH(int, width);
    QFETCH(QSize, size);
    StringGrid* grid = makeGrid(columns, rows, fixedColumns, width, size);
    const int lastColumn = columns - 1;
    const int lastRow = rows - 1;
    const int fixedWidth = fixedColumns * width;
    const int fixedHeight = grid->rowHeight(0);

    grid->setFocus();
    grid->setCurrentCell(lastRow, lastColumn);
    QCOMPARE(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
    // Without this, a grid that had nothing to scroll would pass the comparison above with 0 equal
    // to 0.
    QVERIFY(grid->verticalScrollBar()->maximum() > 0);
    if (columns * width > size.width())
        QCOMPARE(grid->horizontalScrollBar()->value(), grid->horizontalScrollBar()->maximum());

    // The current cell lies whole in the body part of the viewport, and is what shows there.
    const QRect current = grid->visualRect(grid->currentIndex());
    // The viewport also lies under the fixed views, so a cell can be inside it and still be
    // covered. Cutting off the fixed width and height leaves the part where body cells can be
    // seen.
    const QRect body = grid->viewport()->rect().adjusted(fixedWidth, fixedHeight, 0, 0);
    QVERIFY2(body.contains(current),
             qPrintable(QStringLiteral("current cell at %1,%2").arg(current.x()).arg(current.y())));
    const Seen atCurrent = seenAt(grid, current.center());
    QCOMPARE(atCurrent.view, static_cast<QAbstractItemView*>(grid));
    QCOMPARE(seenText(atCurrent), cellName(lastColumn, lastRow));
    // The body ends as it starts, with a whole cell at the fixed edge.
    const QModelIndex firstShown = seenAt(grid, QPoint(fixedWidth + 1, fixedHeight + 1)).index;
    QCOMPARE(grid->visualRect(firstShown).topLeft(), QPoint(fixedWidth, fixedHeight));

    // Above it the heading of its column, beside it the labels of its row, and the
    // corner, each shown by a fixed view over the scrolled body.
    const Seen heading = seenAt(grid, QPoint(current.center().x(), fixedHeight / 2));
    // Seen through another view than the grid: the body's own row 0 has scrolled away, so only a
    // fixed view can show the heading.
    QVERIFY(heading.view && heading.view != grid);
    QCOMPARE(seenText(heading), cellName(lastColumn, 0));
    for (int column = 0; column < fixedColumns; ++column) {
        // The middle of each fixed column: for three columns of 80 these are x = 40, 120 and 200,
        // each tried beside the current row and in the corner.
        const Seen label = seenAt(grid, QPoint(column * width + width / 2, current.center().y()));
        QVERIFY(label.view && label.view != grid);
        QCOMPARE(seenText(label), cellName(column, lastRow));
        QCOMPARE(seenText(seenAt(grid, QPoint(column * width + width / 2, fixedHeight / 2))), cellName(column, 0));
    }
    // The fixed columns end where the column widths say.
    QVERIFY(seenAt(grid, QPoint(fixedWidth - 2, current.center().y())).view != grid);
    // Two pixels to either side of the edge: with three columns of 80, x = 238 still belongs to a
    // fixed view and x = 242 to the body.
    QCOMPARE(seenAt(grid, QPoint(fixedWidth + 2, current.center().y())).view, static_cast<QAbstractItemView*>(grid));

    // They are drawn there, grey, not the body cells scrolled beneath them.
    const QImage image = grid->grab().toImage();
    const QRect headingCell(heading.view->visualRect(heading.index));
    // The image is that of the whole grid, so the cell's corner has to be mapped from the fixed
    // view's viewport into the grid.
    const QPoint headingCorner = heading.view->viewport()->mapTo(grid, headingCell.topLeft());
    QCOMPARE(image.pixelColor(headingCorner + QPoint(2, 2)), kFixedGrey);

    // Texts by position are untouched by the scrolling.
    QCOMPARE(grid->cellText(lastColumn, 0), cellName(lastColumn, 0));
    QCOMPARE(grid->model()->index(lastRow, 0).data().toString(), cellName(0, lastRow));
}

void StringGridTest::bodyCellEditsInPlaceAtTheEnd() {
    StringGrid* grid = makeGrid(37, 37, 1, 60);
    grid->setFocus();
    // Scrolls without making the cell current; the click below does that, at the place where the
    // cell now is.
    grid->scrollTo(grid->model()->index(36, 36));
    const QModelIndex target = grid->model()->index(36, 36);
    const QPoint centre = grid->visualRect(target).center();
    QCOMPARE(seenAt(grid, centre).view, static_cast<QAbstractItemView*>(grid));

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
    // indexWidget() also finds an editor opened by the view, and is null if the double click
    // opened none.
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(target));
    QVERIFY(editor);
    // Selects the old text, so that the typed one replaces it whatever the editor had selected on
    // opening.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("0.25"));
    QTest::keyClick(editor, Qt::Key_Return);

    QTRY_COMPARE(grid->cellText(36, 36), QStringLiteral("0.25"));  // Enter commits queued
    QCOMPARE(grid->cellText(36, 0), cellName(36, 0));
    // y = 12 lies in the heading row, which must still show its own text above the edited column.
    QCOMPARE(seenText(seenAt(grid, QPoint(centre.x(), 12))), cellName(36, 0));
}

void StringGridTest::cursorKeepsToTheBody_data() {
    QTest::addColumn<QPoint>("from");  // (column, row)
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QPoint>("to");

    // The grid is 5 by 5 with one fixed row and column, so the body runs from 1 to 4 both ways.
    // Home from (3, 2) must therefore stop at column 1, and Tab from (4, 2) goes on at (1, 3).
    const auto add = [](const char* name, QPoint from, Qt::Key key, QPoint to,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::newRow(name) << from << int(key) << modifiers << to;
    };
    add("up from the first body row", {2, 1}, Qt::Key_Up, {2, 1});
    add("left from the first body column", {1, 3}, Qt::Key_Left, {1, 3});
    add("home", {3, 2}, Qt::Key_Home, {1, 2});
    add("ctrl+home", {3, 3}, Qt::Key_Home, {1, 1}, Qt::ControlModifier);
    add("page up", {2, 4}, Qt::Key_PageUp, {2, 1});
    add("down in the body", {2, 1}, Qt::Key_Down, {2, 2});
    add("tab to the next row", {4, 2}, Qt::Key_Tab, {1, 3});
    // Here the grid is alone in its window and Tab wraps round. tabLeavesTheGridAtItsEnds has
    // neighbours to take the focus, and there the cursor leaves the grid instead.
    add("tab from the last cell", {4, 4}, Qt::Key_Tab, {1, 1});
    add("backtab to the row above", {1, 3}, Qt::Key_Backtab, {4, 2});
    add("backtab from the first cell", {1, 1}, Qt::Key_Backtab, {4, 4});
}

void StringGridTest::cursorKeepsToTheBody() {
    QFETCH(QPoint, from);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QPoint, to);
    StringGrid* grid = makeGrid(5, 5, 1, 60);
    grid->setTabKeyNavigation(true);
    grid->setFocus();
    grid->setCurrentCell(from.y(), from.x());

    QTest::keyClick(grid, static_cast<Qt::Key>(key), modifiers);
    QCOMPARE(QPoint(grid->currentColumn(), grid->currentRow()), to);
}

// Scroll positions must keep the first visible body cell whole at the corner of the fixed cells,
// here at (240, 24): three columns of 80 and a heading row of 24.
void StringGridTest::scrollingStopsWithAWholeCellAtTheFixedEdge() {
    StringGrid* grid = makeGrid(40, 65, 3, 80, QSize(745, 233));
    grid->setFocus();
    grid->setCurrentCell(1, 3);
    QCOMPARE(grid->visualRect(grid->currentIndex()).topLeft(), QPoint(3 * 80, 24));

    // Arrows past the right and lower edges: the first body cell still in view starts
    // exactly at the fixed edge.
    for (int step = 0; step < 12; ++step) {
        // Twelve steps lead from column 3, row 1 to column 15, row 13. Column 15 would start at x
        // = 1200 in a grid 745 wide, so both directions have to scroll on the way.
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Down);
    }
    QVERIFY(grid->horizontalScrollBar()->value() > 0);
    QVERIFY(grid->verticalScrollBar()->value() > 0);
    // One pixel inside the body from the fixed corner, so the cell found is the first one in view.
    const QModelIndex firstShown = seenAt(grid, QPoint(3 * 80 + 1, 24 + 1)).index;
    QVERIFY(firstShown.isValid());
    QCOMPARE(grid->visualRect(firstShown).topLeft(), QPoint(3 * 80, 24));

    // Ctrl+Home brings the first body cell back beside the fixed cells.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    // Starts from the far end, where both directions are scrolled, so bringing the cell back takes
    // scrolling and not only a change of the current cell.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(QPoint(grid->currentColumn(), grid->currentRow()), QPoint(3, 1));
    QCOMPARE(grid->visualRect(grid->currentIndex()).topLeft(), QPoint(3 * 80, 24));
}

void StringGridTest::fixedRowBordersSizeColumns_data() {
    QTest::addColumn<bool>("sizing");
    QTest::addColumn<int>("column");

    // With three fixed columns, column 1 has its heading in the corner, while the heading of
    // column 5 is in the fixed row above the body. Both borders must take a drag.
    QTest::newRow("level column, in the corner") << true << 1;
    QTest::newRow("mean column, in the fixed row") << true << 5;
    QTest::newRow("sizing off") << false << 5;
}

void StringGridTest::fixedRowBordersSizeColumns() {
    QFETCH(bool, sizing);
    QFETCH(int, column);
    StringGrid* grid = makeGrid(12, 20, 3, 60, QSize(745, 233));
    grid->setColumnSizing(sizing);
    grid->setFocus();
    grid->setCurrentCell(2, 4);
    const int border = grid->columnViewportPosition(column) + grid->columnWidth(column);
    // The last pixel of the column, at half the height of the heading. Column 1 ends at x = 120,
    // so the press is at 119.
    const QPoint press(border - 1, 12);
    const Seen pressed = seenAt(grid, press);
    QVERIFY(pressed.view && pressed.view != grid);
    // QTest sends an event straight to the widget it is given and does not look for the one on
    // top. The press therefore has to go to the fixed view's viewport, in that view's coordinates.
    QWidget* const surface = pressed.view->viewport();
    const QPoint at = onSurface(grid, surface, press);

    QTest::mousePress(surface, Qt::LeftButton, {}, at);
    // Only the 25 pixels sideways count, giving 60 + 25 = 85. The 3 pixels down show that a
    // slightly slanted drag works as well.
    QTest::mouseMove(surface, at + QPoint(25, 3));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at + QPoint(25, 3));

    const int expected = sizing ? 85 : 60;
    QCOMPARE(grid->columnWidth(column), expected);
    // A press on a fixed cell never moves the cursor.
    QCOMPARE(QPoint(grid->currentColumn(), grid->currentRow()), QPoint(4, 2));
    // The fixed views follow: the column's heading spans its new width, and the body
    // starts where the fixed columns now end.
    const int left = grid->columnViewportPosition(column);
    // Three pixels before the new right edge: after widening, this point lies beyond the old width
    // of 60 and must still show the same heading.
    QCOMPARE(seenText(seenAt(grid, QPoint(left + expected - 3, 12))), cellName(column, 0));
    const int fixedWidth = grid->columnViewportPosition(3) - grid->columnViewportPosition(0);
    // Widening column 1 moves the fixed edge to 60 + 60 + 85 = 205. Column 5 lies in the body and
    // leaves it at 180.
    QCOMPARE(fixedWidth, column < 3 ? 60 + 60 + expected : 180);
    QVERIFY(seenAt(grid, QPoint(fixedWidth - 2, 60)).view != grid);
    QCOMPARE(seenAt(grid, QPoint(fixedWidth + 2, 60)).view, static_cast<QAbstractItemView*>(grid));
}

void StringGridTest::wheelOverFixedCellsScrollsTheBody() {
    StringGrid* grid = makeGrid(37, 37, 1, 60);
    const Seen label = seenAt(grid, QPoint(30, 100));
    QVERIFY(label.view && label.view != grid);
    QCOMPARE(grid->verticalScrollBar()->value(), 0);

    QWidget* const surface = label.view->viewport();
    const QPoint at = onSurface(grid, surface, QPoint(30, 100));
    // An angle of 120 is one notch of an ordinary wheel, and the minus sign scrolls towards the
    // lower rows.
    QWheelEvent wheel(at, surface->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent to the fixed view's own viewport, since that is the widget under the pointer; it has to
    // pass the scrolling on to the grid.
    QApplication::sendEvent(surface, &wheel);

    QVERIFY(grid->verticalScrollBar()->value() > 0);
    // The row labels moved with the body.
    const int shownRow = seenAt(grid, QPoint(100, 100)).index.row();
    // Both points are at y = 100, one over the labels and one over the body, so label and body row
    // must agree after the scroll.
    QCOMPARE(seenText(seenAt(grid, QPoint(30, 100))), cellName(0, shownRow));
    // Unscrolled, with rows 24 high, y = 100 falls into row 4, so a larger row shows that the
    // picture moved and not only the scroll bar's value.
    QVERIFY(shownRow > 4);
}

// In these rows the grid is 4 by 4 with one fixed row and column, so (3, 3) is the last body cell
// and going on from (1, 3) leads to (2, 1).
void StringGridTest::editingKeysStoreAndMoveAsInASpreadsheet_data() {
    QTest::addColumn<QPoint>("from");    // (column, row)
    QTest::addColumn<QString>("typed");  // typed into the cell; empty: F2 opens its text, all selected
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QPoint>("to");     // the current cell afterwards
    QTest::addColumn<QString>("text");  // the text of `from` afterwards
    QTest::addColumn<bool>("editing");  // a cell still being edited

    const auto keys = [](std::initializer_list<Qt::Key> list) {
        QList<int> codes;
        for (const Qt::Key key : list)
            codes.append(int(key));
        return codes;
    };
    QTest::newRow("Enter stores and moves down")
        << QPoint(1, 1) << "7" << keys({Qt::Key_Return}) << QPoint(1, 2) << "7" << false;
    QTest::newRow("keypad Enter likewise")
        << QPoint(2, 2) << "7" << keys({Qt::Key_Enter}) << QPoint(2, 3) << "7" << false;
    QTest::newRow("Enter from the last row goes to the next column's top")
        << QPoint(1, 3) << "7" << keys({Qt::Key_Return}) << QPoint(2, 1) << "7" << false;
    QTest::newRow("Enter in the last cell stays there")
        << QPoint(3, 3) << "7" << keys({Qt::Key_Return}) << QPoint(3, 3) << "7" << false;
    QTest::newRow("Esc drops the edit") << QPoint(1, 1) << "7" << keys({Qt::Key_Escape}) << QPoint(1, 1) << "1:1"
                                        << false;
    QTest::newRow("Right at the text's end stores and moves right")
        << QPoint(1, 1) << "7" << keys({Qt::Key_Right}) << QPoint(2, 1) << "7" << false;
    // After typing "78" the text cursor is behind the 8. Two Lefts bring it to the start, and only
    // the third leaves the cell.
    QTest::newRow("Left at its start stores and moves left")
        << QPoint(2, 1) << "78" << keys({Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}) << QPoint(1, 1) << "78" << false;
    // Still being edited, so the grid keeps the old "2:1" until the edit is stored.
    QTest::newRow("Left within the text moves the text cursor")
        << QPoint(2, 1) << "78" << keys({Qt::Key_Left}) << QPoint(2, 1) << "2:1" << true;
    // F2 selects the whole text. The first Right only drops the selection and leaves the text
    // cursor at the end; the second, in the next row, moves on and stores the unchanged text.
    QTest::newRow("Right over a selected text ends the selection first")
        << QPoint(1, 1) << "" << keys({Qt::Key_Right}) << QPoint(1, 1) << "1:1" << true;
    QTest::newRow("then Right at the end moves")
        << QPoint(1, 1) << "" << keys({Qt::Key_Right, Qt::Key_Right}) << QPoint(2, 1) << "1:1" << false;
}

void StringGridTest::editingKeysStoreAndMoveAsInASpreadsheet() {
    QFETCH(QPoint, from);
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    QFETCH(QPoint, to);
    QFETCH(QString, text);
    QFETCH(bool, editing);
    StringGrid* grid = makeGrid(4, 4, 1, 60);
    grid->activateWindow();
    grid->setFocus();
    // Focus moves between grid and editor only in an active window, and the steps below depend on
    // QApplication::focusWidget().
    QVERIFY(QTest::qWaitForWindowActive(grid));
    grid->setCurrentCell(from.y(), from.x());
    int typedSignals = 0;
    connect(grid, &StringGrid::cellTyped, grid, [&typedSignals] { ++typedSignals; });

    if (typed.isEmpty())
        QTest::keyClick(grid, Qt::Key_F2);
    // The focus widget is looked up again for each key: the first goes to the grid and opens the
    // editor, the following ones go to that editor.
    for (const QChar key : typed)  // the first key opens the editor
        QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    // Looked up again here too, as a key that ends the edit hands the focus back to the grid.
    for (const int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    QCOMPARE(grid->currentIndex(), grid->model()->index(to.y(), to.x()));
    QCOMPARE(grid->cellText(from.x(), from.y()), text);
    // A focused line edit means that a cell is still open, since the window has no other.
    QCOMPARE(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr, editing);
    if (!editing)
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    // Only a stored text that differs counts as typed.
    QCOMPARE(typedSignals, text == cellName(from.x(), from.y()) ? 0 : 1);
}

void StringGridTest::tabLeavesTheGridAtItsEnds_data() {
    QTest::addColumn<bool>("tabNavigation");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<bool>("whileEditing");
    QTest::addColumn<QString>("focus");  // "before", "after" or "grid"
    QTest::addColumn<QPoint>("to");

    // No fixed counts are set here. The expected cells hold for a body from 1 to 3, as in the step
    // from (3, 1) to (1, 2).
    QTest::newRow("cell to cell") << true << QPoint(1, 1) << false << false << "grid" << QPoint(2, 1);
    QTest::newRow("row end to the next row") << true << QPoint(3, 1) << false << false << "grid" << QPoint(1, 2);
    QTest::newRow("out from the last cell") << true << QPoint(3, 3) << false << false << "after" << QPoint(3, 3);
    QTest::newRow("out from the last cell while editing")
        << true << QPoint(3, 3) << false << true << "after" << QPoint(3, 3);
    QTest::newRow("back from the first cell") << true << QPoint(1, 1) << true << false << "before" << QPoint(1, 1);
    QTest::newRow("back within the grid") << true << QPoint(1, 2) << true << false << "grid" << QPoint(3, 1);
    // Without tab navigation the first Tab leaves from any cell, here from (1, 1), and the open
    // edit is stored on the way out.
    QTest::newRow("no tab navigation: out at once")
        << false << QPoint(1, 1) << false << true << "after" << QPoint(1, 1);
}

void StringGridTest::tabLeavesTheGridAtItsEnds() {
    QFETCH(bool, tabNavigation);
    QFETCH(QPoint, from);
    QFETCH(bool, backward);
    QFETCH(bool, whileEditing);
    QFETCH(QString, focus);
    QFETCH(QPoint, to);
    QWidget window;
    // Qt's default tab order is the order in which the widgets are created, so the grid has to
    // come between the two buttons. The window owns all three, and m_grid stays empty in this
    // test.
    auto* before = new QPushButton(QStringLiteral("before"), &window);
    auto* grid = new StringGrid(&window);
    auto* after = new QPushButton(QStringLiteral("after"), &window);
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* widget : {static_cast<QWidget*>(before), static_cast<QWidget*>(grid), static_cast<QWidget*>(after)})
        layout->addWidget(widget);
    grid->setGridSize(4, 4);
    grid->setTabKeyNavigation(tabNavigation);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    grid->setFocus();
    grid->setCurrentCell(from.y(), from.x());
    if (whileEditing)
        QTest::keyClicks(grid, QStringLiteral("5"));

    // While editing this goes to the cell editor, otherwise to the grid, so both paths for Tab are
    // covered. Backtab carries Shift, as it does from a keyboard.
    QTest::keyClick(QApplication::focusWidget(), backward ? Qt::Key_Backtab : Qt::Key_Tab,
                    backward ? Qt::ShiftModifier : Qt::NoModifier);

    QWidget* const expected = focus == QLatin1String("before")  ? static_cast<QWidget*>(before)
                              : focus == QLatin1String("after") ? static_cast<QWidget*>(after)
                                                                : static_cast<QWidget*>(grid);
    QCOMPARE(QApplication::focusWidget(), expected);
    // When the focus leaves the grid, its current cell stays where it was.
    QCOMPARE(grid->currentIndex(), grid->model()->index(to.y(), to.x()));
    if (whileEditing)
        QCOMPARE(grid->cellText(from.x(), from.y()), QStringLiteral("5"));
}

void StringGridTest::frozenBodyColumnStaysInViewAndEditsInPlace() {
    // The cell editor at full capacity: three factor columns, then the sizes, frozen.
    StringGrid* grid = makeGrid(40, 65, 3, 80, QSize(745, 233));
    // The count includes the three fixed columns, so it freezes one body column, number 3.
    grid->setFrozenColumns(4);
    grid->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(grid));
    grid->setFocus();
    // Going to the last cell scrolls the body as far as it will go, so column 3 can be in view
    // only through the frozen part.
    grid->setCurrentCell(64, 39);
    const int scrolled = grid->horizontalScrollBar()->value();
    QVERIFY(scrolled > 0);

    // Beside the fixed columns, over the scrolled body, the sizes of the rows in view.
    const int y = grid->visualRect(grid->currentIndex()).center().y();
    // The centre of column 3, which spans x = 240 to 320, in the row of the current cell.
    const QPoint sizeCell(3 * 80 + 40, y);
    const Seen seen = seenAt(grid, sizeCell);
    QVERIFY(seen.view && seen.view != grid);
    QCOMPARE(seenText(seen), cellName(3, 64));
    const QPoint inGrid = grid->viewport()->mapTo(grid, sizeCell);
    QCOMPARE(grid->grab().toImage().pixelColor(inGrid + QPoint(0, 6)), QColor(Qt::white));  // a body cell, not grey
    // The first scrolled column starts at the frozen edge.
    QCOMPARE(seenText(seenAt(grid, QPoint(4 * 80 + 2, y))), cellName(4 + scrolled / 80, 64));

    // A click there makes it current without scrolling; typing edits it in place, in
    // front of the view that shows it.
    QTest::mouseClick(seen.view->viewport(), Qt::LeftButton, {}, onSurface(grid, seen.view->viewport(), sizeCell));
    // The cell clicked in the frozen view becomes the current one of the grid itself, in the
    // grid's own model.
    QCOMPARE(grid->currentIndex(), grid->model()->index(64, 3));
    // Making column 3 current would normally scroll the body back to it, but a frozen column is in
    // view already.
    QCOMPARE(grid->horizontalScrollBar()->value(), scrolled);
    QTest::keyClick(grid, Qt::Key_7);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    const QWidget* front = grid->childAt(inGrid);
    // The topmost widget at the cell must be the editor or a part of it; an editor opened beneath
    // the frozen view would take keys without being seen.
    QVERIFY(front == editor || editor->isAncestorOf(front));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(grid->cellText(3, 64), QStringLiteral("7"));
}

QTEST_MAIN(StringGridTest)
#include "string_grid_test.moc"
