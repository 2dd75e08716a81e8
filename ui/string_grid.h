#pragma once

#include <map>
#include <utility>

#include <QString>
#include <QTableWidget>

// A grid of texts addressed (column, row) from 0, with fixed (heading) rows and columns
// drawn greyed and not editable, as the editors' grids need. Row 0 and column 0 are
// ordinary cells, so no Qt header view is shown.
//
// Texts are kept by position in a store of their own: a QTableWidget drops its items
// when rows or columns are removed, while here a text outlives the grid shrinking and
// reappears when the grid grows again. A text may also be set outside the current size.
class StringGrid final : public QTableWidget {
    Q_OBJECT

public:
    explicit StringGrid(QWidget* parent = nullptr);

    void setGridSize(int columns, int rows);
    void setFixedCounts(int fixedColumns, int fixedRows);
    void setAllColumnWidths(int width);

    [[nodiscard]] QString cellText(int column, int row) const;
    void setCellText(int column, int row, const QString& text);

private:
    void fillItems();
    void styleItem(QTableWidgetItem* item, int column, int row) const;
    void storeEditedText(QTableWidgetItem* item);

    std::map<std::pair<int, int>, QString> m_texts;
    int m_fixedColumns = 1;
    int m_fixedRows = 1;
    bool m_writing = false;
};
