#include <cmath>
#include <memory>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "../../bench/full_design.h"
#include "../core/support/factorial_design.h"
#include "generate/generator.h"
#include "results_window.h"
#include "tests_tab.h"
#include "truth/anova.h"
#include "truth/answer_key.h"
#include "truth/effects.h"
#include "truth/population_model.h"
#include "window_test_support.h"

// The Results window's Tests tab: which figure of the core's tests each cell shows, for
// the variable chosen, and what it says about tests left out, censored variables and
// designs without effects or without a regression.
class TestsTabTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheChosenVariablesTestsPopulationBesideData();
    void statesWhatIsLeftOut();
    void showsTheRepeatedMeasuresTests();
};

namespace {

QString cellText(QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item != nullptr ? item->text() : QString();
}

QString fixed(double x) { return QLocale().toString(x, 'f', 4); }

}  // namespace

// The full design, 36 variables in 64 cells with limits on every variable: the chooser
// offers each variable, and the last one's table holds its seven effects and the
// residual with the figures computed here from the same data, the power as bars.
void TestsTabTest::showsTheChosenVariablesTestsPopulationBesideData() {
    const auto design = vorn_bench::FullDesign();
    design->GeneratorState = -4711;
    vorn::GenerateData(*design);
    FakeDialogs dialogs;
    ResultsWindow window(dialogs);
    window.showResults(*design);
    QCOMPARE(window.tabs()->tabText(4), QStringLiteral("&Tests"));

    auto* tab = window.findChild<TestsTab*>(QStringLiteral("TestsTab"));
    auto* chooser = tab->findChild<QComboBox*>(QStringLiteral("TestsVariable"));
    auto* anova = tab->findChild<QTableWidget*>(QStringLiteral("TestsAnova"));
    QCOMPARE(chooser->count(), 36);
    chooser->setCurrentIndex(35);

    const vorn::PopulationModel model = vorn::ComputePopulationModel(*design);
    const vorn::PopulationEffects effects = vorn::ComputePopulationEffects(*design, model);
    const vorn::AnswerKey key = vorn::ComputeAnswerKey(*design, model, effects);
    const vorn::VariableEffects& population = effects.variables[35];
    const vorn::VariableAnova& observed = key.tests->anova[35];
    QCOMPARE(population.effects.size(), std::size_t{7});
    QCOMPARE(anova->rowCount(), 8);
    for (int r = 0; r < 7; ++r) {
        const vorn::PopulationEffect& e = population.effects[static_cast<std::size_t>(r)];
        const vorn::AnovaRow& row = observed.rows[static_cast<std::size_t>(r)];
        QCOMPARE(cellText(anova, r, 0), QString::fromStdString(e.effect));
        QCOMPARE(cellText(anova, r, 1), QString::number(e.df1));
        QCOMPARE(cellText(anova, r, 2), QString::number(e.df2));
        QCOMPARE(cellText(anova, r, 3), fixed(e.lambda));
        QCOMPARE(cellText(anova, r, 5), fixed(e.partial_eta_sq));
        for (const auto& [column, power] : {std::pair{6, e.power_05}, std::pair{7, e.power_01}}) {
            auto* bar = qobject_cast<QProgressBar*>(anova->cellWidget(r, column));
            QVERIFY(bar != nullptr);
            QCOMPARE(bar->value(), static_cast<int>(std::lround(power * 1000)));
        }
        QCOMPARE(cellText(anova, r, 8), fixed(row.ss));
        QCOMPARE(cellText(anova, r, 10), fixed(*row.f));
        QCOMPARE(cellText(anova, r, 11), fixed(*row.p));
        QCOMPARE(cellText(anova, r, 12), fixed(*row.partial_eta_sq));
    }
    QCOMPARE(cellText(anova, 7, 0), QStringLiteral("Residual"));
    QCOMPARE(cellText(anova, 7, 2), QString::number(3000 - 64));
    QCOMPARE(cellText(anova, 7, 10), QString());
    QVERIFY(tab->findChild<QLabel*>(QStringLiteral("TestsNote"))->text().contains(QStringLiteral("approximate")));

    auto* regression = tab->findChild<QTableWidget*>(QStringLiteral("TestsRegression"));
    QCOMPARE(regression->rowCount(), 35);
    // Var35, the criterion's neighbour in the correlations' chain, the one predictor of
    // weight in the population.
    QCOMPARE(cellText(regression, 34, 0), QStringLiteral("Var35"));
    QCOMPARE(cellText(regression, 34, 1), fixed(effects.regression->coefficients[34].beta));
    QCOMPARE(cellText(regression, 34, 4), fixed(key.tests->regression->coefficients[34].b));
    QCOMPARE(cellText(regression, 0, 1), QStringLiteral("0.0000"));
    QVERIFY(tab->findChild<QLabel*>(QStringLiteral("TestsRegressionTitle"))
                ->text()
                .startsWith(QStringLiteral("Regression of Var36")));
}

// A factor of one level: its effects are left out, named once with the reason, and the
// table holds the other factor's effect and the residual. One variable in one cell:
// no effect to test and no regression.
void TestsTabTest::statesWhatIsLeftOut() {
    const auto design = vorn::testing::FactorialDesign({3, 1}, {3, 4, 3}, 2);
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({i * 0.7 + (i % 3), (i * i) % 5 + 0.5});
    vorn::testing::SetCases(*design, rows);
    TestsTab tab;
    const vorn::PopulationModel model = vorn::ComputePopulationModel(*design);
    tab.showResults(*design, vorn::ComputeAnswerKey(*design, model, vorn::ComputePopulationEffects(*design, model)));
    auto* anova = tab.findChild<QTableWidget*>(QStringLiteral("TestsAnova"));
    QCOMPARE(anova->rowCount(), 2);
    QCOMPARE(cellText(anova, 0, 0), QStringLiteral("F1"));
    QCOMPARE(cellText(anova, 1, 0), QStringLiteral("Residual"));
    QCOMPARE(
        tab.findChild<QLabel*>(QStringLiteral("TestsLeftOut"))->text(),
        QStringLiteral("F2 left out: A factor of it has one level.\nF1:F2 left out: A factor of it has one level."));
    QVERIFY(!tab.findChild<QLabel*>(QStringLiteral("TestsNote"))->text().contains(QStringLiteral("approximate")));

    const auto single = vorn::testing::FactorialDesign({1}, {6}, 1);
    vorn::testing::SetCases(*single, {{1}, {2}, {4}, {3}, {5}, {7}});
    const vorn::PopulationModel singleModel = vorn::ComputePopulationModel(*single);
    tab.showResults(*single,
                    vorn::ComputeAnswerKey(*single, singleModel, vorn::ComputePopulationEffects(*single, singleModel)));
    QCOMPARE(anova->rowCount(), 0);
    QCOMPARE(tab.findChild<QLabel*>(QStringLiteral("TestsNote"))->text(),
             QStringLiteral("The design has one cell: no effect to test."));
    QVERIFY(tab.findChild<QTableWidget*>(QStringLiteral("TestsRegression"))->isHidden());
    QVERIFY(tab.findChild<QTableWidget*>(QStringLiteral("TestsRepeated"))->isHidden());
}

// Two groups of 4 and 3 cases over three within cells: the table shows the core's
// figures per effect, the population's beside the data's, the corrections for the
// within effects alone. An empty cell leaves every test out, each named once.
void TestsTabTest::showsTheRepeatedMeasuresTests() {
    const auto design = vorn::testing::FactorialDesign({2}, {4, 3}, 3);
    vorn::testing::SetCases(*design, {{5.1, 6.0, 7.2},
                                      {4.3, 5.5, 5.9},
                                      {6.2, 6.8, 8.1},
                                      {5.0, 5.2, 6.6},
                                      {4.8, 4.9, 5.3},
                                      {6.1, 5.7, 6.4},
                                      {5.5, 6.3, 5.8}});
    vorn::testing::SetCellMean(*design, 2, 3, 1);
    design->Extensions.within.factors = {{"", 3, {}}};
    const vorn::PopulationModel model = vorn::ComputePopulationModel(*design);
    const vorn::AnswerKey key = vorn::ComputeAnswerKey(*design, model, vorn::ComputePopulationEffects(*design, model));
    TestsTab tab;
    tab.showResults(*design, key);
    auto* table = tab.findChild<QTableWidget*>(QStringLiteral("TestsRepeated"));
    QVERIFY(!table->isHidden());
    QCOMPARE(table->rowCount(), 3);
    const auto& population = key.effects->repeated->rows;
    const auto& observed = key.repeated_tests->rows;
    for (int r = 0; r < 3; ++r) {
        const auto& pop = population[static_cast<std::size_t>(r)];
        const auto& data = observed[static_cast<std::size_t>(r)];
        QCOMPARE(cellText(table, r, 0), QString::fromStdString(pop.effect));
        QCOMPARE(cellText(table, r, 2), QString::number(pop.df2));
        QCOMPARE(cellText(table, r, 3), fixed(pop.lambda));
        auto* bar = qobject_cast<QProgressBar*>(table->cellWidget(r, 6));
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->value(), static_cast<int>(std::lround(pop.power_05 * 1000)));
        QCOMPARE(cellText(table, r, 10), fixed(data.error_ss));
        QCOMPARE(cellText(table, r, 11), fixed(data.f));
        QCOMPARE(cellText(table, r, 14), data.gg_epsilon ? fixed(*data.gg_epsilon) : QStringLiteral("-"));
        QCOMPARE(cellText(table, r, 17), data.p_hf ? fixed(*data.p_hf) : QStringLiteral("-"));
        QCOMPARE(table->cellWidget(r, 8) != nullptr, pop.within);
    }
    QCOMPARE(cellText(table, 1, 0), QStringLiteral("within1"));
    QCOMPARE(cellText(table, 1, 5), QStringLiteral("1.0000"));

    // An empty cell: every test left out, named once.
    const auto empty = vorn::testing::FactorialDesign({2}, {3, 0}, 2);
    vorn::testing::SetCases(*empty, {{1, 2}, {2, 3}, {3, 5}});
    empty->Extensions.within.factors = {{"", 2, {}}};
    const vorn::PopulationModel emptyModel = vorn::ComputePopulationModel(*empty);
    tab.showResults(*empty,
                    vorn::ComputeAnswerKey(*empty, emptyModel, vorn::ComputePopulationEffects(*empty, emptyModel)));
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(tab.findChild<QLabel*>(QStringLiteral("TestsRepeatedLeftOut"))->text(),
             QStringLiteral("F1 left out: Cell 2 has no cases.\nwithin1 left out: Cell 2 has no cases.\n"
                            "F1:within1 left out: Cell 2 has no cases."));
}

QTEST_MAIN(TestsTabTest)
#include "tests_tab_test.moc"
