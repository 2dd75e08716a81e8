#include "string_grid.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QSignalBlocker>

namespace {

const QColor kFixedCellColor(0xC0, 0xC0, 0xC0);
constexpr int kRowHeight = 24;
constexpr int kDefaultColumnWidth = 64;

}  // namespace

StringGrid::StringGrid(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    horizontalHeader()->setMinimumSectionSize(8);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    connect(this, &QTableWidget::itemChanged, this, &StringGrid::storeEditedText);
}

void StringGrid::setGridSize(int columns, int rows) {
    const QSignalBlocker blocker(this);
    setColumnCount(columns);
    setRowCount(rows);
    fillItems();
    if (rows > m_fixedRows && columns > m_fixedColumns)
        setCurrentCell(m_fixedRows, m_fixedColumns, QItemSelectionModel::NoUpdate);
}

void StringGrid::setFixedCounts(int fixedColumns, int fixedRows) {
    m_fixedColumns = fixedColumns;
    m_fixedRows = fixedRows;
    const QSignalBlocker blocker(this);
    for (int row = 0; row < rowCount(); ++row)
        for (int column = 0; column < columnCount(); ++column)
            if (QTableWidgetItem* cell = item(row, column))
                styleItem(cell, column, row);
}

void StringGrid::setAllColumnWidths(int width) {
    horizontalHeader()->setDefaultSectionSize(width);
    for (int column = 0; column < columnCount(); ++column)
        setColumnWidth(column, width);
}

QString StringGrid::cellText(int column, int row) const {
    const auto found = m_texts.find({column, row});
    return found == m_texts.end() ? QString() : found->second;
}

void StringGrid::setCellText(int column, int row, const QString& text) {
    if (text.isEmpty())
        m_texts.erase({column, row});
    else
        m_texts[{column, row}] = text;
    if (QTableWidgetItem* cell = item(row, column)) {
        m_writing = true;
        cell->setText(text);
        m_writing = false;
    }
}

void StringGrid::fillItems() {
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column) {
            QTableWidgetItem* cell = item(row, column);
            if (!cell) {
                cell = new QTableWidgetItem;
                setItem(row, column, cell);
            }
            cell->setText(cellText(column, row));
            styleItem(cell, column, row);
        }
    }
}

void StringGrid::styleItem(QTableWidgetItem* item, int column, int row) const {
    const bool fixed = column < m_fixedColumns || row < m_fixedRows;
    if (fixed) {
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(QBrush(kFixedCellColor));
    } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        item->setBackground(QBrush());
    }
}

void StringGrid::storeEditedText(QTableWidgetItem* item) {
    if (m_writing)
        return;
    const QString text = item->text();
    if (text.isEmpty())
        m_texts.erase({item->column(), item->row()});
    else
        m_texts[{item->column(), item->row()}] = text;
}
