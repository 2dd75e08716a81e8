#pragma once

#include <vector>

#include <QStringList>
#include <QWidget>

#include "design/design_state.h"
#include "truth/answer_key.h"
#include "truth/key_table.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QTableView;

// How the Results window's choices name a cell: "Cell 3 (F1=1 F2=2)", "All cells" for 0
// (KeyCellLevels: the factors' and levels' names where given).
QString cellChoiceText(const vorn::DesignState& design, const vorn::AnswerKey& key, int cell);

// Variable v as the data file's header names it: its name, or "score<v>".
QString variableColumnName(const vorn::DesignState& design, int v);

// The Results window's Key tab: the text that explains Requested, Expected and
// Observed with the design's typed values, filters by cell, variable and statistic, and
// the key's rows (correlations included) with each cell named by its factor levels.
class KeyTab final : public QWidget {
    Q_OBJECT

public:
    explicit KeyTab(QWidget* parent = nullptr);

    // Shows the key of `design`; the filters go back to every row.
    void setKey(const vorn::DesignState& design, const vorn::AnswerKey& key);

    [[nodiscard]] QTableView* table() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Model;

    void applyFilter();
    void fitExplanation();

    QLabel* m_explanation = nullptr;
    QScrollArea* m_explanationScroll = nullptr;
    QComboBox* m_cell = nullptr;
    QComboBox* m_variable = nullptr;
    QComboBox* m_statistic = nullptr;
    QLabel* m_count = nullptr;
    QTableView* m_view = nullptr;
    Model* m_model = nullptr;
    std::vector<vorn::KeyTableRow> m_rows;
    QStringList m_cellLevels;  // cell c at [c], the correlations' "pooled" at [0]
    QStringList m_names;       // variable v's data file column at [v - 1]
    bool m_filling = false;
};
