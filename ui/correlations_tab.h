#pragma once

#include <vector>

#include <QWidget>

#include "design/design_state.h"
#include "truth/answer_key.h"

class QLabel;
class QPushButton;
class QTableWidget;

// The Results window's Correlations tab: the expected and observed pooled within-cell
// correlations as heat maps, and the requested ones beside them when the generator
// could not reproduce the matrix typed, with a note saying so. Variables are labelled by
// name (column names turned upright); a square shows its value when the text fits (the
// leading zero dropped where only that fits) and always on hover. The maps zoom together and scroll together, their labels fixed.
class CorrelationsTab final : public QWidget {
    Q_OBJECT

public:
    explicit CorrelationsTab(QWidget* parent = nullptr);

    // Shows the key's correlations, the squares fitted to the window again.
    void setKey(const vorn::DesignState& design, const vorn::AnswerKey& key);

    // The maps shown: Requested (only when the matrix was not reproduced), Expected,
    // Observed.
    [[nodiscard]] std::vector<QTableWidget*> maps() const;
    // The side of a square in pixels; "Fit" chooses the largest that shows every square.
    [[nodiscard]] int squareSize() const { return m_square; }
    [[nodiscard]] bool fitsWindow() const { return m_fit; }
    // Whether the squares are large enough to show their figures.
    [[nodiscard]] bool showsFigures() const { return m_figures; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void zoom(double factor);
    void fit();
    void applySquareSize(int size);

    QLabel* m_note = nullptr;
    QLabel* m_requestedTitle = nullptr;
    QTableWidget* m_requested = nullptr;
    QTableWidget* m_expected = nullptr;
    QTableWidget* m_observed = nullptr;
    int m_vars = 0;
    int m_square = 24;
    bool m_fit = true;
    bool m_figures = false;
};
