#include "string_grid.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWheelEvent>

#include "single_line_edit.h"

namespace {

const QColor kFixedCellColor(0xC0, 0xC0, 0xC0);
constexpr int kRowHeight = 24;
constexpr int kDefaultColumnWidth = 64;
constexpr int kMinimumColumnWidth = 8;
// How far from a column border, in pixels either side, a press starts sizing.
constexpr int kSizingMargin = 3;

// The smallest scroll offset, at least `least`, that puts the start of a body section
// (from `firstBody` up to `last`) at the fixed edge `frozen` pixels into the viewport;
// `fallback` when there is none.
int wholeSectionOffset(const QHeaderView* header, int firstBody, int last, int frozen, int least, int fallback) {
    for (int section = firstBody; section <= last; ++section) {
        const int aligned = header->sectionPosition(section) - frozen;
        if (aligned >= least)
            return aligned;
    }
    return fallback;
}

// The scroll offset along one axis that shows `section` of `header` in the body part of
// a viewport `page` pixels long, whose first `frozen` pixels the fixed sections cover;
// `offset` is the present one. A section brought in from the far side puts the first
// body section that lets it fit whole at the fixed edge, as a grid scrolled by cells
// would, unless the section is wider than the body.
int bodyScrollOffset(const QHeaderView* header, int firstBody, int section, int offset, int frozen, int page,
                     QAbstractItemView::ScrollHint hint) {
    const int start = header->sectionPosition(section);
    const int end = start + header->sectionSize(section);
    const int body = page - frozen;
    switch (hint) {
        case QAbstractItemView::PositionAtTop: return start - frozen;
        case QAbstractItemView::PositionAtCenter: return start - frozen - (body - (end - start)) / 2;
        case QAbstractItemView::PositionAtBottom: break;
        case QAbstractItemView::EnsureVisible:
            if (start - frozen < offset)
                return start - frozen;
            if (end <= offset + page)
                return offset;
            break;
    }
    return wholeSectionOffset(header, firstBody, section, frozen, end - page, start - frozen);
}

// Lets the scrolling end, as it starts, with a whole body section at the fixed edge,
// even where that leaves room after the last section; `previous` is the offset that
// the range's recalculation may have cut short.
void endOnWholeSection(QScrollBar* bar, const QHeaderView* header, int firstBody, int frozen, int previous) {
    if (bar->maximum() <= 0)
        return;
    bar->setMaximum(wholeSectionOffset(header, firstBody, header->count() - 1, frozen, bar->maximum(), bar->maximum()));
    bar->setValue(std::min(previous, bar->maximum()));
}

}  // namespace

// The grid's texts, kept by (column, row) whatever the present size, and which cells
// are fixed: those are greyed and take neither selection nor editing.
class StringGrid::Model final : public QAbstractTableModel {
public:
    explicit Model(StringGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole: return text(index.column(), index.row());
            case Qt::BackgroundRole: return isFixed(index) ? QVariant(QBrush(kFixedCellColor)) : QVariant();
            default: return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        if (isFixed(index))
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        // Only the cell editor stores texts through here.
        const QString typed = value.toString();
        if (typed == text(index.column(), index.row()))
            return true;
        setText(index.column(), index.row(), typed);
        emit m_grid->cellTyped();
        return true;
    }

    [[nodiscard]] QString text(int column, int row) const {
        const auto found = m_texts.find({column, row});
        return found == m_texts.end() ? QString() : found->second;
    }

    void setText(int column, int row, const QString& text) {
        if (text.isEmpty())
            m_texts.erase({column, row});
        else
            m_texts[{column, row}] = text;
        if (row < m_rows && column < m_columns) {
            const QModelIndex cell = index(row, column);
            emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
        }
    }

    // Columns first, then rows, each added or taken away at the end.
    void setSize(int columns, int rows) {
        resize(m_columns, columns, &Model::beginInsertColumns, &Model::endInsertColumns, &Model::beginRemoveColumns,
               &Model::endRemoveColumns);
        resize(m_rows, rows, &Model::beginInsertRows, &Model::endInsertRows, &Model::beginRemoveRows,
               &Model::endRemoveRows);
    }

    // The fixed counts have changed: every cell's look and flags may have.
    void restyle() {
        if (m_rows > 0 && m_columns > 0)
            emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    }

private:
    [[nodiscard]] bool isFixed(const QModelIndex& index) const {
        return index.column() < m_grid->m_fixedColumns || index.row() < m_grid->m_fixedRows;
    }

    void resize(int& count, int wanted, void (Model::*beginInsert)(const QModelIndex&, int, int),
                void (Model::*endInsert)(), void (Model::*beginRemove)(const QModelIndex&, int, int),
                void (Model::*endRemove)()) {
        wanted = std::max(wanted, 0);
        if (wanted > count) {
            (this->*beginInsert)({}, count, wanted - 1);
            count = wanted;
            (this->*endInsert)();
        } else if (wanted < count) {
            (this->*beginRemove)({}, wanted, count - 1);
            count = wanted;
            (this->*endRemove)();
        }
    }

    StringGrid* m_grid;
    std::map<std::pair<int, int>, QString> m_texts;
    int m_columns = 0;
    int m_rows = 0;
};

// The cell editor: one line, as the main window's boxes, with the keys described at
// the class. Its text is stored at once, before the move, so that a command that
// follows the key reads it (the base filter would store an Enter's text only later,
// queued).
class StringGrid::CellDelegate final : public QStyledItemDelegate {
public:
    explicit CellDelegate(StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            keepSingleLine(line);
        return editor;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (!editor || event->type() != QEvent::KeyPress)
            return QStyledItemDelegate::eventFilter(object, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (modifiers != Qt::NoModifier)
                    break;
                store(editor);
                m_grid->moveAfterEnter();
                return true;
            case Qt::Key_Escape:
                if (modifiers != Qt::NoModifier)
                    break;
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                return true;
            case Qt::Key_Left:
            case Qt::Key_Right: {
                const bool right = key->key() == Qt::Key_Right;
                if (modifiers != Qt::NoModifier || !atTextEnd(editor, right))
                    break;
                store(editor);
                m_grid->moveBeside(right);
                return true;
            }
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                if (modifiers & ~Qt::KeyboardModifiers(Qt::ShiftModifier))
                    break;
                store(editor);
                m_grid->focusNextPrevChild(key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier);
                return true;
            default: break;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    void store(QWidget* editor) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    // Whether the cursor stands at the start (or, `right`, the end) of the text with
    // nothing selected, where Left (Right) has nowhere to go within it.
    static bool atTextEnd(QWidget* editor, bool right) {
        const auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line || line->hasSelectedText())
            return false;
        return line->cursorPosition() == (right ? line->text().size() : 0);
    }

    StringGrid* m_grid;
};

// A view of the grid's own model and selection that shows some of its fixed cells over
// the grid's viewport. It takes no focus, no editing and no selection; it follows the
// grid's scrolling along the axis it shows body cells on, hands the wheel to the grid,
// and, where it shows fixed rows and the grid allows it, sizes columns by their borders.
class StringGrid::FixedView final : public QTableView {
public:
    enum class Part { Rows, Columns, Corner };

    // A child of the grid's viewport, so that a cell editor (opened later) lies above it.
    FixedView(StringGrid* grid, Part part, const QString& name)
        : QTableView(grid->viewport()), m_grid(grid), m_part(part) {
        setObjectName(name);
        setModel(grid->model());
        setSelectionModel(grid->selectionModel());
        horizontalHeader()->hide();
        verticalHeader()->hide();
        horizontalHeader()->setMinimumSectionSize(kMinimumColumnWidth);
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setAutoScroll(false);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionMode(QAbstractItemView::NoSelection);
        setTabKeyNavigation(false);
        setWordWrap(false);
        setShowGrid(grid->showGrid());
        setGridStyle(grid->gridStyle());
        viewport()->setMouseTracking(true);
    }

    [[nodiscard]] bool showsRow(int row) const { return m_part == Part::Columns || row < m_grid->m_fixedRows; }
    [[nodiscard]] bool showsColumn(int column) const {
        return m_part == Part::Rows || column < m_grid->frozenColumns();
    }

    // Takes the grid's scroll range and offset along the axis on which this view shows
    // body cells.
    void followGrid() {
        if (m_part == Part::Rows)
            follow(horizontalScrollBar(), m_grid->horizontalScrollBar());
        else if (m_part == Part::Columns)
            follow(verticalScrollBar(), m_grid->verticalScrollBar());
    }

    // The fixed cells stay where they are; the grid scrolls the body.
    void scrollTo(const QModelIndex&, ScrollHint) override {}

protected:
    void updateGeometries() override {
        QTableView::updateGeometries();
        followGrid();  // its own range would stop short of the grid's whole-cell end
    }

    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() != Qt::LeftButton)
            return;
        const int x = event->position().toPoint().x();
        m_sizedColumn = borderNear(x);
        if (m_sizedColumn >= 0) {
            m_sizingFromX = x;
            m_sizingFromWidth = m_grid->columnWidth(m_sizedColumn);
            return;
        }
        // A frozen body cell is the grid's own: a click makes it current.
        const QModelIndex cell = editableAt(event->position().toPoint());
        if (cell.isValid()) {
            m_grid->setFocus(Qt::MouseFocusReason);
            m_grid->setCurrentCell(cell.row(), cell.column());
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        event->accept();
        const int x = event->position().toPoint().x();
        if (m_sizedColumn >= 0) {
            const int width = m_sizingFromWidth + x - m_sizingFromX;
            m_grid->setColumnWidth(m_sizedColumn, std::max(kMinimumColumnWidth, width));
            return;
        }
        if (event->buttons() == Qt::NoButton && borderNear(x) >= 0)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() == Qt::LeftButton)
            m_sizedColumn = -1;
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        event->accept();
        const QModelIndex cell = editableAt(event->position().toPoint());
        if (cell.isValid())
            m_grid->edit(cell);
    }

    void wheelEvent(QWheelEvent* event) override {
        // The views share the grid viewport's top left corner, so the position holds.
        QCoreApplication::sendEvent(m_grid->viewport(), event);
    }

private:
    [[nodiscard]] QModelIndex editableAt(const QPoint& point) const {
        const QModelIndex index = indexAt(point);
        return index.flags().testFlag(Qt::ItemIsEditable) ? index : QModelIndex();
    }

    static void follow(QScrollBar* own, const QScrollBar* grid) {
        own->setRange(grid->minimum(), grid->maximum());
        own->setValue(grid->value());
    }

    // The column whose right border lies within the sizing margin of x, or -1. Only
    // the views of the fixed rows size columns, and each only the columns it shows
    // uncovered: the corner the fixed columns, the row view the body columns.
    [[nodiscard]] int borderNear(int x) const {
        if (!m_grid->m_columnSizing || m_part == Part::Columns)
            return -1;
        const int fixedColumns = m_grid->frozenColumns();
        const int first = m_part == Part::Corner ? 0 : fixedColumns;
        const int last =
            m_part == Part::Corner ? std::min(fixedColumns, model()->columnCount()) : model()->columnCount();
        const int coveredUpTo = m_part == Part::Corner ? 0 : m_grid->fixedWidth();
        int nearest = -1;
        int nearestDistance = kSizingMargin + 1;
        for (int column = first; column < last; ++column) {
            const int border = columnViewportPosition(column) + columnWidth(column);
            const int distance = std::abs(x - border);
            if (border > coveredUpTo && distance < nearestDistance) {
                nearest = column;
                nearestDistance = distance;
            }
        }
        return nearest;
    }

    StringGrid* m_grid;
    Part m_part;
    int m_sizedColumn = -1;
    int m_sizingFromX = 0;
    int m_sizingFromWidth = 0;
};

StringGrid::StringGrid(QWidget* parent) : QTableView(parent) {
    m_model = new Model(this);
    setModel(m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    horizontalHeader()->setMinimumSectionSize(kMinimumColumnWidth);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setItemDelegate(new CellDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // By pixel, so that the body can stop with a whole cell at the fixed edge whatever
    // the widths of the columns scrolled away.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    m_fixedRowsView = new FixedView(this, FixedView::Part::Rows, QStringLiteral("fixedRows"));
    m_fixedColumnsView = new FixedView(this, FixedView::Part::Columns, QStringLiteral("fixedColumns"));
    m_cornerView = new FixedView(this, FixedView::Part::Corner, QStringLiteral("fixedCorner"));

    m_links = {
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_fixedRowsView,
                [this] { m_fixedRowsView->followGrid(); }),
        connect(verticalScrollBar(), &QScrollBar::valueChanged, m_fixedColumnsView,
                [this] { m_fixedColumnsView->followGrid(); }),
        connect(horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int column, int, int width) {
                    for (FixedView* view : {m_fixedRowsView, m_fixedColumnsView, m_cornerView})
                        view->setColumnWidth(column, width);
                    placeFixedViews();
                }),
        connect(verticalHeader(), &QHeaderView::sectionResized, this,
                [this](int row, int, int height) {
                    for (FixedView* view : {m_fixedRowsView, m_fixedColumnsView, m_cornerView})
                        view->setRowHeight(row, height);
                    placeFixedViews();
                }),
        // After the views' own headers have taken the new sections.
        connect(model(), &QAbstractItemModel::rowsInserted, this, &StringGrid::syncFixedViews),
        connect(model(), &QAbstractItemModel::rowsRemoved, this, &StringGrid::syncFixedViews),
        connect(model(), &QAbstractItemModel::columnsInserted, this, &StringGrid::syncFixedViews),
        connect(model(), &QAbstractItemModel::columnsRemoved, this, &StringGrid::syncFixedViews),
        connect(model(), &QAbstractItemModel::modelReset, this, &StringGrid::syncFixedViews),
    };
    syncFixedViews();
}

StringGrid::~StringGrid() {
    // The model, headers and scroll bars go only with the widget's children, after this
    // part of the grid, and still signal on the way. The fixed views go first: the
    // model's last signals would have them read the grid's scroll bars, already gone.
    for (const QMetaObject::Connection& link : m_links)
        disconnect(link);
    for (FixedView** view : {&m_cornerView, &m_fixedColumnsView, &m_fixedRowsView}) {
        delete *view;
        *view = nullptr;
    }
}

void StringGrid::setGridSize(int columns, int rows) {
    const QSignalBlocker blocker(this);
    m_model->setSize(columns, rows);
    if (rows > m_fixedRows && columns > m_fixedColumns)
        setCurrentCell(m_fixedRows, m_fixedColumns, QItemSelectionModel::NoUpdate);
}

void StringGrid::setFixedCounts(int fixedColumns, int fixedRows) {
    m_fixedColumns = fixedColumns;
    m_fixedRows = fixedRows;
    m_model->restyle();
    syncFixedViews();
}

void StringGrid::setFrozenColumns(int columns) {
    m_frozenColumns = columns;
    syncFixedViews();
}

int StringGrid::frozenColumns() const { return std::max(m_fixedColumns, m_frozenColumns); }

bool StringGrid::isFrozenBodyColumn(int column) const { return column >= m_fixedColumns && column < frozenColumns(); }

QRect StringGrid::visualRect(const QModelIndex& index) const {
    QRect rect = QTableView::visualRect(index);
    // A frozen body cell stands where the grid unscrolled has it, under no fixed view.
    if (rect.isValid() && isFrozenBodyColumn(index.column()))
        rect.moveLeft(horizontalHeader()->sectionPosition(index.column()));
    return rect;
}

QModelIndex StringGrid::indexAt(const QPoint& point) const {
    for (int column = m_fixedColumns; column < std::min(frozenColumns(), columnCount()); ++column) {
        const int left = horizontalHeader()->sectionPosition(column);
        if (point.x() >= left && point.x() < left + columnWidth(column)) {
            const int row = rowAt(point.y());
            return row < 0 ? QModelIndex() : model()->index(row, column);
        }
    }
    return QTableView::indexAt(point);
}

void StringGrid::scrollContentsBy(int dx, int dy) {
    // Scrolling the viewport moves its children, the fixed views and a frozen cell's
    // editor among them; they go back to their places.
    QTableView::scrollContentsBy(dx, dy);
    placeFixedViews();
    if (dx != 0)
        updateEditorGeometries();
}

void StringGrid::setAllColumnWidths(int width) {
    horizontalHeader()->setDefaultSectionSize(width);
    for (FixedView* view : {m_fixedRowsView, m_fixedColumnsView, m_cornerView})
        view->horizontalHeader()->setDefaultSectionSize(width);
    for (int column = 0; column < columnCount(); ++column)
        setColumnWidth(column, width);
}

void StringGrid::setColumnSizing(bool enabled) { m_columnSizing = enabled; }

int StringGrid::columnCount() const { return m_model->columnCount(); }

int StringGrid::rowCount() const { return m_model->rowCount(); }

QString StringGrid::cellText(int column, int row) const { return m_model->text(column, row); }

void StringGrid::setCellText(int column, int row, const QString& text) { m_model->setText(column, row, text); }

void StringGrid::setCurrentCell(int row, int column) { setCurrentIndex(m_model->index(row, column)); }

void StringGrid::setCurrentCell(int row, int column, QItemSelectionModel::SelectionFlags command) {
    selectionModel()->setCurrentIndex(m_model->index(row, column), command);
}

void StringGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model())
        return;
    const QRect area = viewport()->rect();
    if (index.column() >= frozenColumns()) {
        const ScrollHint sideways = hint == PositionAtCenter ? PositionAtCenter : EnsureVisible;
        QScrollBar* const bar = horizontalScrollBar();
        const int offset = bodyScrollOffset(horizontalHeader(), frozenColumns(), index.column(), bar->value(),
                                            fixedWidth(), area.width(), sideways);
        bar->setValue(std::clamp(offset, bar->minimum(), bar->maximum()));
    }
    if (index.row() >= m_fixedRows) {
        QScrollBar* const bar = verticalScrollBar();
        const int offset = bodyScrollOffset(verticalHeader(), m_fixedRows, index.row(), bar->value(), fixedHeight(),
                                            area.height(), hint);
        bar->setValue(std::clamp(offset, bar->minimum(), bar->maximum()));
    }
    update(index);
}

QModelIndex StringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (!next.isValid() || isBodyCell(next))
        return next;
    // The cursor keeps to the body. Tab and Shift+Tab step over the fixed cells to the
    // next or previous row's body; any other move stops at the fixed edge.
    const QModelIndex current = currentIndex();
    const int lastRow = rowCount() - 1;
    const int lastColumn = columnCount() - 1;
    if (current.isValid() && action == MoveNext) {
        const int row = current.row() < lastRow ? current.row() + 1 : m_fixedRows;
        return bodyCell(row, m_fixedColumns);
    }
    if (current.isValid() && action == MovePrevious) {
        const int row = current.row() > m_fixedRows ? current.row() - 1 : lastRow;
        return bodyCell(row, lastColumn);
    }
    return bodyCell(std::max(next.row(), m_fixedRows), std::max(next.column(), m_fixedColumns));
}

bool StringGrid::focusNextPrevChild(bool next) {
    if (tabKeyNavigation() && !tabLeaves(next))
        return QTableView::focusNextPrevChild(next);
    // QWidget's way: the window moves the focus to the control after (before) the grid.
    return QAbstractScrollArea::focusNextPrevChild(next);
}

bool StringGrid::tabLeaves(bool next) const {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return true;
    if (next)
        return current.row() >= rowCount() - 1 && current.column() >= columnCount() - 1;
    return current.row() <= m_fixedRows && current.column() <= m_fixedColumns;
}

void StringGrid::moveAfterEnter() {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const QModelIndex next = current.row() < rowCount() - 1 ? bodyCell(current.row() + 1, current.column())
                                                            : bodyCell(m_fixedRows, current.column() + 1);
    if (next.isValid())
        setCurrentIndex(next);
}

void StringGrid::moveBeside(bool right) {
    const QModelIndex next = moveCursor(right ? MoveRight : MoveLeft, Qt::NoModifier);
    if (next.isValid())
        setCurrentIndex(next);
}

void StringGrid::updateGeometries() {
    const int across = horizontalScrollBar()->value();
    const int down = verticalScrollBar()->value();
    QTableView::updateGeometries();
    endOnWholeSection(horizontalScrollBar(), horizontalHeader(), frozenColumns(), fixedWidth(), across);
    endOnWholeSection(verticalScrollBar(), verticalHeader(), m_fixedRows, fixedHeight(), down);
    // A wheel notch or an arrow on the scroll bar moves by whole rows.
    verticalScrollBar()->setSingleStep(verticalHeader()->defaultSectionSize());
    placeFixedViews();
}

bool StringGrid::isBodyCell(const QModelIndex& index) const {
    return index.row() >= m_fixedRows && index.column() >= m_fixedColumns;
}

QModelIndex StringGrid::bodyCell(int row, int column) const {
    if (row < m_fixedRows || column < m_fixedColumns || row >= rowCount() || column >= columnCount())
        return {};
    return model()->index(row, column);
}

int StringGrid::fixedWidth() const {
    int width = 0;
    for (int column = 0; column < std::min(frozenColumns(), columnCount()); ++column)
        width += columnWidth(column);
    return width;
}

int StringGrid::fixedHeight() const {
    int height = 0;
    for (int row = 0; row < std::min(m_fixedRows, rowCount()); ++row)
        height += rowHeight(row);
    return height;
}

// Brings the views' sections in line with the grid's: each view shows only its own
// rows and columns, at the grid's sizes. A hidden section keeps the size given to it.
void StringGrid::syncFixedViews() {
    for (FixedView* view : {m_fixedRowsView, m_fixedColumnsView, m_cornerView}) {
        view->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        view->horizontalHeader()->setDefaultSectionSize(horizontalHeader()->defaultSectionSize());
        for (int row = 0; row < rowCount(); ++row) {
            view->setRowHidden(row, !view->showsRow(row));
            view->setRowHeight(row, rowHeight(row));
        }
        for (int column = 0; column < columnCount(); ++column) {
            view->setColumnHidden(column, !view->showsColumn(column));
            view->setColumnWidth(column, columnWidth(column));
        }
    }
    placeFixedViews();
}

// Lays the views over the top and left of the viewport: the row view as wide as the
// viewport and the column view as high.
void StringGrid::placeFixedViews() {
    if (!m_cornerView)
        return;  // still constructing
    const QRect area = viewport()->rect();
    const int width = std::min(fixedWidth(), area.width());
    const int height = std::min(fixedHeight(), area.height());
    const auto place = [](FixedView* view, const QRect& rect) {
        view->setGeometry(rect);
        view->setVisible(!rect.isEmpty());
        view->raise();
        view->followGrid();
    };
    place(m_fixedRowsView, QRect(area.topLeft(), QSize(area.width(), height)));
    place(m_fixedColumnsView, QRect(area.topLeft(), QSize(width, area.height())));
    place(m_cornerView, QRect(area.topLeft(), QSize(width, height)));
    // A cell being edited stays above them.
    if (QWidget* editor = currentIndex().isValid() ? indexWidget(currentIndex()) : nullptr)
        editor->raise();
}
