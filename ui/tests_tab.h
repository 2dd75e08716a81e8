#pragma once

#include <optional>

#include <QStringList>
#include <QWidget>

#include "design/design_state.h"
#include "truth/anova.h"
#include "truth/answer_key.h"
#include "truth/effects.h"
#include "truth/repeated_measures.h"

class QComboBox;
class QLabel;
class QTableWidget;

// The Results window's Tests tab: for the variable chosen above, the type III ANOVA
// table with the population figures (df, noncentrality, Cohen's f, partial eta
// squared, power at .05 and .01 drawn as bars) beside the observed ones (SS, MS, F, p,
// partial eta squared), then the tests left out and why, and the regression of the
// criterion on the other variables, population beside observed. One variable at a
// time, so that a design of 36 variables and 64 cells stays readable. The figures are
// the core's (ComputePopulationEffects, ComputeObservedTests); this tab lays them out.
// A design with declared within factors shows its repeated-measures ANOVA below,
// population beside observed with the epsilons and corrected p values
// (ComputePopulationRepeatedEffects, ComputeObservedRepeatedTests).
class TestsTab final : public QWidget {
    Q_OBJECT

public:
    explicit TestsTab(QWidget* parent = nullptr);

    // The tests of the data set that `key` describes (ComputeAnswerKey of `design` and
    // `model`), with the last variable as the regression's criterion.
    void showResults(const vorn::DesignState& design, const vorn::AnswerKey& key);

    [[nodiscard]] const vorn::PopulationEffects& effects() const { return m_effects; }
    [[nodiscard]] const vorn::ObservedTests& tests() const { return m_tests; }

private:
    void showVariable();
    void showRegression();
    void showRepeated();

    int m_numVars = 0;
    QStringList m_names;  // variable v's name in the keys at [v - 1]
    int m_numCells = 0;
    vorn::PopulationEffects m_effects;
    vorn::ObservedTests m_tests;
    std::optional<vorn::ObservedRepeatedTests> m_repeatedTests;

    QComboBox* m_variable = nullptr;
    QLabel* m_note = nullptr;
    QTableWidget* m_anova = nullptr;
    QLabel* m_leftOut = nullptr;
    QLabel* m_regressionTitle = nullptr;
    QTableWidget* m_regression = nullptr;
    QLabel* m_regressionNote = nullptr;
    QLabel* m_repeatedTitle = nullptr;
    QLabel* m_repeatedNote = nullptr;
    QTableWidget* m_repeated = nullptr;
    QLabel* m_repeatedLeftOut = nullptr;
};
