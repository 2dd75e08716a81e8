#pragma once

#include <vector>

#include <QItemSelectionModel>
#include <QString>
#include <QTableView>

// A grid of texts addressed (column, row) from 0, with fixed (heading) rows and columns
// drawn greyed and not editable, as the editors' grids need. Row 0 and column 0 are
// ordinary cells of the model, so no Qt header view is shown.
//
// The fixed rows and columns stay in view while the body scrolls: views of their own,
// sharing the model and the selection, lie over the top and left of the viewport and
// follow the body's scrolling along one axis only (the corner view along none). The
// cursor keeps to the body cells, and scrolling to a body cell brings it out from under
// the fixed cells. Body columns may be frozen beside the fixed ones: the left view
// shows them too, and they are edited in place as any body cell. Where column sizing
// is on, a column border dragged in the fixed rows resizes the column.
//
// The texts live once, by position, in the grid's model, which all four views show: a
// text outlives the grid shrinking and reappears when the grid grows again, and a text
// may also be set outside the current size.
//
// A cell is edited in place as in a spreadsheet: typing or F2 opens the cell's editor;
// Enter stores the text and moves to the next cell (down, and from the last row to the
// top of the next column); Esc drops the edit of that cell alone; Left and Right move
// within the text and, from its start or end with nothing selected, store it and move
// to the cell beside; Tab stores it and does what Tab does outside the editor. Enter,
// Esc and Tab with no cell being edited are left to the window (its OK, its Cancel, its
// next control). Where Tab moves from cell to cell, it leaves the grid from the last
// body cell, and Shift+Tab from the first, so that the controls after and before the
// grid can be reached by the keyboard.
class StringGrid final : public QTableView {
    Q_OBJECT

public:
    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    void setGridSize(int columns, int rows);
    void setFixedCounts(int fixedColumns, int fixedRows);
    // Keeps the first `columns` columns in view while the body scrolls sideways, the
    // body columns among them (beyond the fixed ones) edited as any body cell; the
    // fixed columns alone at first. The cell editor's size column stays in view so.
    void setFrozenColumns(int columns);
    void setAllColumnWidths(int width);
    // Whether a column border dragged in the fixed rows resizes the column; off at first.
    void setColumnSizing(bool enabled);
    [[nodiscard]] bool columnSizing() const { return m_columnSizing; }

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] int rowCount() const;

    [[nodiscard]] QString cellText(int column, int row) const;
    void setCellText(int column, int row, const QString& text);

    // The current cell, as a table widget names it: row first.
    [[nodiscard]] int currentRow() const { return currentIndex().row(); }
    [[nodiscard]] int currentColumn() const { return currentIndex().column(); }
    // Makes (column, row) current, selecting it as a click would.
    void setCurrentCell(int row, int column);
    void setCurrentCell(int row, int column, QItemSelectionModel::SelectionFlags command);

    // Scrolls only along the axes in which `index` lies in the body, until the cell is
    // clear of the fixed rows and columns; body cells scrolled to from below or from the
    // right leave the first body row or column whole at the fixed edge.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // Frozen body cells at their places in view, whatever the sideways scrolling.
    [[nodiscard]] QRect visualRect(const QModelIndex& index) const override;
    [[nodiscard]] QModelIndex indexAt(const QPoint& point) const override;

signals:
    // A text typed into a cell's editor has been stored and differs from the one it
    // replaced; texts set by setCellText() do not count.
    void cellTyped();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    class CellDelegate;
    class FixedView;
    class Model;

    // The moves of the editor's keys, once its text is stored.
    void moveAfterEnter();
    void moveBeside(bool right);
    // Whether Tab (`next`) or Shift+Tab from the current cell leaves the grid.
    [[nodiscard]] bool tabLeaves(bool next) const;

    [[nodiscard]] bool isBodyCell(const QModelIndex& index) const;
    [[nodiscard]] QModelIndex bodyCell(int row, int column) const;
    // The columns kept in view: the fixed ones and the frozen body columns after them.
    [[nodiscard]] int frozenColumns() const;
    [[nodiscard]] bool isFrozenBodyColumn(int column) const;
    // The width of the columns kept in view.
    [[nodiscard]] int fixedWidth() const;
    [[nodiscard]] int fixedHeight() const;
    void syncFixedViews();
    void placeFixedViews();

    Model* m_model = nullptr;
    std::vector<QMetaObject::Connection> m_links;  // cut before the children go
    int m_fixedColumns = 1;
    int m_fixedRows = 1;
    int m_frozenColumns = 0;
    bool m_columnSizing = false;

    FixedView* m_fixedRowsView = nullptr;     // rows 0 .. m_fixedRows - 1, scrolls sideways
    FixedView* m_fixedColumnsView = nullptr;  // columns 0 .. frozenColumns() - 1, scrolls down
    FixedView* m_cornerView = nullptr;        // where the two meet, never scrolls
};
