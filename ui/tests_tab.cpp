/*
 * Shows the tests of a design in three tables: the ANOVA of one chosen variable, the within
 * factors' ANOVA and a regression, with the population's figures beside those of the generated
 * data. showResults() copies what it needs from the answer key into members, refills the variable
 * box and then runs the three show methods, which read the members and not the key. Choosing
 * another variable reruns showVariable() alone; the other two tables do not depend on the choice.
 * In the ANOVA tables population and data rows are joined by effect name, and an effect found on
 * one side only leaves the other side's cells empty.
 */
#include "tests_tab.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include "design/design_names.h"
#include "window_parts.h"

namespace {

// The threshold in number() is half a unit of the last of these decimals (0.5e-4 for 4), so the
// two have to change together.
constexpr int kDecimals = 4;

// Column positions in the table of the chosen variable. The order has to match the headers given
// to table() in the constructor, which also fix the number of columns.
enum AnovaColumn {
    kEffect,
    kDf1,
    kDf2,
    kLambda,
    kCohenF,
    kPopEta,
    kPower05,
    kPower01,
    kSs,
    kMs,
    kF,
    kP,
    kDataEta,
    kAnovaColumns
};

// Column positions in the within factors' table, bound in the same way to its own header list in
// the constructor. Population figures come first, up to kRmPowerGg05, and the data's follow from
// kRmSs on.
enum RepeatedColumn {
    kRmEffect,
    kRmDf1,
    kRmDf2,
    kRmLambda,
    kRmPopEta,
    kRmEpsilon,
    kRmPower05,
    kRmPower01,
    kRmPowerGg05,
    kRmSs,
    kRmErrorSs,
    kRmF,
    kRmP,
    kRmDataEta,
    kRmGg,
    kRmPGg,
    kRmHf,
    kRmPHf,
};

// Formats a figure in the default locale. A missing value, a NaN and an infinity all give "-",
// which differs from the empty cell left where a whole side has no such row. With 4 decimals
// -0.00003 is shown as 0.0000, while -0.00006 still shows as -0.0001.
QString number(const std::optional<double>& x) {
    if (!x || !std::isfinite(*x))
        return QStringLiteral("-");
    // A figure that rounds to zero is shown as 0, never as -0.0000.
    return QLocale().toString(std::fabs(*x) < 0.5e-4 ? 0.0 : *x, 'f', kDecimals);
}

// Makes an empty read-only table whose column count is the number of headers; the show methods add
// the rows later. Columns follow their contents, so they cannot be dragged to another width.
QTableWidget* table(QWidget* parent, const char* name, const QStringList& headers) {
    auto* view = named(new QTableWidget(0, static_cast<int>(headers.size()), parent), name);
    view->setHorizontalHeaderLabels(headers);
    view->verticalHeader()->hide();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return view;
}

// Fills one cell, with names on the left and figures on the right. The table takes ownership of
// the item and deletes the one it replaces. The row has to exist already, which is why callers set
// the row count first.
void put(QTableWidget* view, int row, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    view->setItem(row, column, item);
}

// Power as a bar from 0 to 1 with the figure on it, so that a column of effects reads
// at a glance.
void putPower(QTableWidget* view, int row, int column, double power) {
    // The bar counts in thousandths because QProgressBar holds integers: a power of 0.8034 sets it
    // to 803 and is written as 0.803. Only the bar's length is clamped to 0..1; the text gives the
    // power as it came.
    auto* bar = named(new QProgressBar(view), "PowerBar");
    bar->setRange(0, 1000);
    bar->setValue(static_cast<int>(std::lround(std::clamp(power, 0.0, 1.0) * 1000)));
    bar->setFormat(QLocale().toString(power, 'f', 3));
    bar->setTextVisible(true);
    // The table owns the bar from here on and deletes it when its row is removed, so setting the
    // row count to 0 also clears the bars. The item put beneath it has no text, as the bar already
    // shows the figure.
    view->setCellWidget(row, column, bar);
    put(view, row, column, QString());
}

// The tests left out and why, one a line, the data's after the population's; a test
// left out for the same reason in both is named once.
QStringList leftOutLines(const std::vector<vorn::LeftOutTest>& population,
                         const std::vector<vorn::LeftOutTest>* observed) {
    // Both texts go in through a single arg() call, so a percent marker inside an effect's name is
    // not replaced by the reason.
    const auto line = [](const vorn::LeftOutTest& test) {
        return TestsTab::tr("%1 left out: %2")
            .arg(QString::fromStdString(test.effect), QString::fromStdString(test.reason));
    };
    QStringList lines;
    for (const vorn::LeftOutTest& test : population)
        lines << line(test);
    // A null `observed` means no data tests, and only the population's lines are returned. The
    // comparison is made on the whole line before "Data: " is added: the same effect left out for
    // another reason therefore gets a second line, marked as the data's.
    if (observed != nullptr)
        for (const vorn::LeftOutTest& test : *observed)
            if (!lines.contains(line(test)))
                lines << TestsTab::tr("Data: %1").arg(line(test));
    return lines;
}

}  // namespace

// Builds the widgets from top to bottom, all children of the tab, which deletes them. The tables
// are still empty here; showResults() fills them and decides which parts are visible.
TestsTab::TestsTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TestsTab"));
    auto* layout = new QVBoxLayout(this);
    auto* choice = new QHBoxLayout;
    auto* caption = new QLabel(tr("&Variable:"), this);
    m_variable = named(new QComboBox(this), "TestsVariable");
    // The buddy makes the caption's Alt+V shortcut move the focus to the box.
    caption->setBuddy(m_variable);
    choice->addWidget(caption);
    choice->addWidget(m_variable);
    choice->addStretch();
    layout->addLayout(choice);
    m_note = wrappedLabel(QString(), this, "TestsNote");
    layout->addWidget(m_note);
    m_anova = table(this, "TestsAnova",
                    {tr("Effect"), tr("df1"), tr("df2"), tr("Lambda"), tr("f"), tr("Pop Eta2"), tr("Power .05"),
                     tr("Power .01"), tr("SS"), tr("MS"), tr("F"), tr("p"), tr("Data Eta2")});
    // The tables take the spare height in the ratio 3 : 3 : 2, by the stretch factors given here
    // and below; labels get none.
    layout->addWidget(m_anova, 3);
    m_leftOut = wrappedLabel(QString(), this, "TestsLeftOut");
    layout->addWidget(m_leftOut);
    m_repeatedTitle = named(new QLabel(tr("Repeated measures: the within factors' ANOVA"), this), "TestsRepeatedTitle");
    layout->addWidget(m_repeatedTitle);
    // This text is fixed, so showRepeated() only shows or hides it. Remarks that depend on the
    // results go to the label under the table.
    m_repeatedNote =
        wrappedLabel(tr("The between effects (F) test the sum of the variables; a within effect (W) and its "
                        "interactions test orthonormal contrasts of them against the effect by subjects within cells, "
                        "type III. Eps: the population's epsilon; GG Power .05: the power of the Greenhouse-Geisser "
                        "corrected test (Muller and Barton's approximation). GG, HF: the data's epsilons (HF capped "
                        "at 1) and their corrected p values."),
                     this, "TestsRepeatedNote");
    layout->addWidget(m_repeatedNote);
    m_repeated = table(this, "TestsRepeated",
                       {tr("Effect"), tr("df1"), tr("df2"), tr("Lambda"), tr("Pop Eta2"), tr("Eps"), tr("Power .05"),
                        tr("Power .01"), tr("GG Power .05"), tr("SS"), tr("Error SS"), tr("F"), tr("p"),
                        tr("Data Eta2"), tr("GG"), tr("p GG"), tr("HF"), tr("p HF")});
    layout->addWidget(m_repeated, 3);
    m_repeatedLeftOut = wrappedLabel(QString(), this, "TestsRepeatedLeftOut");
    layout->addWidget(m_repeatedLeftOut);
    // Left without text here because the title names the criterion, which showRegression() learns
    // from the results.
    m_regressionTitle = named(new QLabel(this), "TestsRegressionTitle");
    layout->addWidget(m_regressionTitle);
    m_regression = table(
        this, "TestsRegression",
        {tr("Predictor"), tr("Pop Beta"), tr("Pop b"), tr("Data Beta"), tr("Data b"), tr("SE"), tr("t"), tr("p")});
    layout->addWidget(m_regression, 2);
    m_regressionNote = wrappedLabel(QString(), this, "TestsRegressionNote");
    layout->addWidget(m_regressionNote);
    // Connected last, once the widgets that showVariable() writes to exist. The slot ignores the
    // signal's index and reads the box itself, so it can also be called directly.
    connect(m_variable, &QComboBox::currentIndexChanged, this, &TestsTab::showVariable);
}

// Replaces everything on the tab with the results of one key. The members have to be set before
// the box and the show methods, which rely on them.
void TestsTab::showResults(const vorn::DesignState& design, const vorn::AnswerKey& key) {
    // value_or() returns copies, so a later choice of variable works without the key. Absent
    // effects or tests become empty ones, which spares the show methods a check; the repeated
    // tests stay optional, and showRepeated() does check them.
    m_effects = key.effects.value_or(vorn::PopulationEffects{});
    m_tests = key.tests.value_or(vorn::ObservedTests{});
    m_repeatedTests = key.repeated_tests;
    m_numVars = design.NumVars;
    m_numCells = design.NumCells();
    m_names.clear();
    // Variables are numbered from 1 but m_names from 0, so variable v is found at v - 1 here and
    // in the methods below.
    for (int v = 1; v <= m_numVars; ++v)
        m_names << QString::fromStdString(vorn::KeyVariableName(design, v));
    {
        // Clearing the box and adding its first entry both change the current index. Unblocked,
        // they would run showVariable() in the middle of the refill; instead it runs once, after
        // this scope has ended the blocking.
        const QSignalBlocker blocker(m_variable);
        m_variable->clear();
        for (int v = 1; v <= m_numVars; ++v)
            m_variable->addItem(m_names.value(v - 1));
        // New results start at the first variable again; the earlier choice is not kept.
        m_variable->setCurrentIndex(0);
    }
    showVariable();
    showRegression();
    showRepeated();
}

// Fills the table for the variable chosen in the box. Table and left-out label are emptied first,
// so that the early return below leaves nothing of the variable shown before.
void TestsTab::showVariable() {
    m_anova->setRowCount(0);
    m_leftOut->clear();
    const int v = m_variable->currentIndex() + 1;
    // Between effects compare cells, so one cell gives nothing to test. The other two conditions
    // keep v - 1 a valid index: an empty box has index -1, hence v = 0, and the effects may cover
    // fewer variables than the box lists.
    if (m_numCells <= 1 || v < 1 || static_cast<std::size_t>(v) > m_effects.variables.size()) {
        m_note->setText(m_effects.repeated
                            ? tr("The design has one cell: no between effect to test; its within factors' tests "
                                 "are below.")
                            : tr("The design has one cell: no effect to test."));
        return;
    }
    const vorn::VariableEffects& population = m_effects.variables[static_cast<std::size_t>(v - 1)];
    // Points into m_tests, or is null when the data has no ANOVA for this variable; the
    // population's columns are then filled alone.
    const vorn::VariableAnova* observed =
        static_cast<std::size_t>(v) <= m_tests.anova.size() ? &m_tests.anova[static_cast<std::size_t>(v - 1)] : nullptr;
    QString note =
        tr("Population: the type III F test of each effect with the design's own cell sizes (Lambda "
           "its noncentrality, f Cohen's f). Data: the type III ANOVA of the generated scores "
           "(sum-to-zero coding).");
    if (population.approximate)
        note += QLatin1Char(' ') + tr("%1 is censored at a limit in some cell: its scores are not normal, so the "
                                      "power shown is approximate.")
                                       .arg(m_names.value(v - 1));
    m_note->setText(note);

    // The effects in the population's order, then any the data tests alone, then the
    // residual.
    std::vector<std::string> names;
    for (const vorn::PopulationEffect& effect : population.effects)
        names.push_back(effect.effect);
    if (observed != nullptr)
        for (const vorn::AnovaRow& row : observed->rows)
            if (std::find(names.begin(), names.end(), row.effect) == names.end() && row.effect != vorn::kResidualName)
                names.push_back(row.effect);
    // Finds the data's row by name, or null if there is none. The pointer goes into m_tests and
    // stays good while this method runs, as nothing here changes the tests.
    const auto observedRow = [observed](const std::string& name) -> const vorn::AnovaRow* {
        if (observed != nullptr)
            for (const vorn::AnovaRow& row : observed->rows)
                if (row.effect == name)
                    return &row;
        return nullptr;
    };
    // The loop above passed over the residual so that it can be added here as the last row, and
    // only when the data has one.
    if (observedRow("Residual") != nullptr)
        names.emplace_back("Residual");

    // The rows have to exist before put() can fill them. Population effects A, B and A x B with a
    // data residual make 4 rows, the residual in row 3.
    m_anova->setRowCount(static_cast<int>(names.size()));
    for (int r = 0; r < static_cast<int>(names.size()); ++r) {
        const std::string& name = names[static_cast<std::size_t>(r)];
        put(m_anova, r, kEffect, QString::fromStdString(name));
        // For a name the population lacks, nothing matches and these columns stay empty, the
        // degrees of freedom among them.
        for (const vorn::PopulationEffect& effect : population.effects) {
            if (effect.effect != name)
                continue;
            put(m_anova, r, kDf1, QString::number(effect.df1));
            put(m_anova, r, kDf2, QString::number(effect.df2));
            put(m_anova, r, kLambda, number(effect.lambda));
            put(m_anova, r, kCohenF, number(effect.f));
            put(m_anova, r, kPopEta, number(effect.partial_eta_sq));
            putPower(m_anova, r, kPower05, effect.power_05);
            putPower(m_anova, r, kPower01, effect.power_01);
        }
        if (const vorn::AnovaRow* row = observedRow(name)) {
            // The residual's degrees of freedom are the denominator of the F tests, so they go
            // under df2. For other rows the data's own df is not shown; df1 and df2 there are the
            // population's.
            if (name == "Residual")
                put(m_anova, r, kDf2, QString::number(row->df));
            put(m_anova, r, kSs, number(row->ss));
            put(m_anova, r, kMs, number(row->ms));
            // A row without an F leaves F, p and the data's eta squared empty instead of showing
            // dashes.
            if (row->f) {
                put(m_anova, r, kF, number(row->f));
                put(m_anova, r, kP, number(row->p));
                put(m_anova, r, kDataEta, number(row->partial_eta_sq));
            }
        }
    }

    m_leftOut->setText(
        leftOutLines(population.left_out, observed != nullptr ? &observed->left_out : nullptr).join(QLatin1Char('\n')));
}

// Fills the regression of the criterion on the remaining variables, which takes at least two
// variables. It does not depend on the variable box, so showResults() is its only caller here.
void TestsTab::showRegression() {
    const bool shown = m_numVars >= 2;
    // The casts give the braced list one element type, since the widgets are of different classes.
    for (QWidget* widget : {static_cast<QWidget*>(m_regressionTitle), static_cast<QWidget*>(m_regression),
                            static_cast<QWidget*>(m_regressionNote)})
        widget->setVisible(shown);
    m_regression->setRowCount(0);
    if (!shown)
        return;
    // Numbered from 1 like the predictors. It has to be one of the design's variables, because the
    // table gets one row fewer than there are variables and the loop passes over y once.
    const int y = m_effects.criterion;
    m_regressionTitle->setText(
        m_numCells > 1 ? tr("Regression of %1 on the other variables, within cells").arg(m_names.value(y - 1))
                       : tr("Regression of %1 on the other variables").arg(m_names.value(y - 1)));
    m_regression->setRowCount(m_numVars - 1);
    int r = 0;
    // r moves on only for predictors, so the rows stay without a gap: with 3 variables and y = 2,
    // variable 1 goes to row 0 and variable 3 to row 1. Coefficients are looked up by predictor
    // number, so their order in the results does not matter.
    for (int x = 1; x <= m_numVars; ++x) {
        if (x == y)
            continue;
        put(m_regression, r, 0, m_names.value(x - 1));
        if (m_effects.regression)
            for (const vorn::PopulationCoefficient& c : m_effects.regression->coefficients)
                if (c.predictor == x) {
                    // Columns 1 and 2 hold the population's figures, 3 to 7 the data's, in the
                    // order of the headers in the constructor. A side without a regression leaves
                    // its columns empty.
                    put(m_regression, r, 1, number(c.beta));
                    put(m_regression, r, 2, number(c.b));
                }
        if (m_tests.regression)
            for (const vorn::RegressionCoefficient& c : m_tests.regression->coefficients)
                if (c.predictor == x) {
                    put(m_regression, r, 3, number(c.beta));
                    put(m_regression, r, 4, number(c.b));
                    put(m_regression, r, 5, number(c.se));
                    put(m_regression, r, 6, number(c.t));
                    put(m_regression, r, 7, number(c.p));
                }
        ++r;
    }
    // One line for each part that is present, so the note may hold anything from no line to four.
    QStringList lines;
    if (m_effects.regression)
        lines << tr("Population R squared %1").arg(number(m_effects.regression->r_squared));
    if (m_effects.regression_left_out)
        lines << tr("Population: left out: %1").arg(QString::fromStdString(m_effects.regression_left_out->reason));
    if (m_tests.regression)
        lines << tr("Data R squared %1, adjusted %2, residual df %3")
                     .arg(number(m_tests.regression->r_squared), number(m_tests.regression->adjusted_r_squared))
                     .arg(m_tests.regression->df_residual);
    if (m_tests.regression_left_out)
        lines << tr("Data: left out: %1").arg(QString::fromStdString(m_tests.regression_left_out->reason));
    m_regressionNote->setText(lines.join(QLatin1Char('\n')));
}

// Fills the within factors' table. The population's effects decide whether the section appears at
// all; data tests without them are not shown.
void TestsTab::showRepeated() {
    const bool shown = m_effects.repeated.has_value();
    for (QWidget* widget : {static_cast<QWidget*>(m_repeatedTitle), static_cast<QWidget*>(m_repeatedNote),
                            static_cast<QWidget*>(m_repeated), static_cast<QWidget*>(m_repeatedLeftOut)})
        widget->setVisible(shown);
    // Emptied before the return, so that the hidden widgets keep nothing of an earlier design.
    m_repeated->setRowCount(0);
    m_repeatedLeftOut->clear();
    if (!shown)
        return;
    const vorn::PopulationRepeatedEffects& population = *m_effects.repeated;
    // The effects in the population's order, then any the data tests alone.
    std::vector<std::string> names;
    for (const vorn::RepeatedPopulationRow& row : population.rows)
        names.push_back(row.effect);
    // Unlike in showVariable(), no residual is set apart: each row here carries its own error sum
    // of squares.
    if (m_repeatedTests)
        for (const vorn::RepeatedTestRow& row : m_repeatedTests->rows)
            if (std::find(names.begin(), names.end(), row.effect) == names.end())
                names.push_back(row.effect);
    m_repeated->setRowCount(static_cast<int>(names.size()));
    for (int r = 0; r < static_cast<int>(names.size()); ++r) {
        const std::string& name = names[static_cast<std::size_t>(r)];
        put(m_repeated, r, kRmEffect, QString::fromStdString(name));
        for (const vorn::RepeatedPopulationRow& row : population.rows) {
            if (row.effect != name)
                continue;
            put(m_repeated, r, kRmDf1, QString::number(row.df1));
            put(m_repeated, r, kRmDf2, QString::number(row.df2));
            put(m_repeated, r, kRmLambda, number(row.lambda));
            put(m_repeated, r, kRmPopEta, number(row.partial_eta_sq));
            put(m_repeated, r, kRmEpsilon, number(row.epsilon));
            putPower(m_repeated, r, kRmPower05, row.power_05);
            putPower(m_repeated, r, kRmPower01, row.power_01);
            // Checked because putPower() takes a plain number; without a corrected power the cell
            // stays empty, with neither bar nor dash.
            if (row.power_gg_05)
                putPower(m_repeated, r, kRmPowerGg05, *row.power_gg_05);
        }
        // Without data tests the columns from SS on stay empty for this row.
        if (!m_repeatedTests)
            continue;
        for (const vorn::RepeatedTestRow& row : m_repeatedTests->rows) {
            if (row.effect != name)
                continue;
            put(m_repeated, r, kRmSs, number(row.ss));
            put(m_repeated, r, kRmErrorSs, number(row.error_ss));
            put(m_repeated, r, kRmF, number(row.f));
            put(m_repeated, r, kRmP, number(row.p));
            put(m_repeated, r, kRmDataEta, number(row.partial_eta_sq));
            put(m_repeated, r, kRmGg, number(row.gg_epsilon));
            put(m_repeated, r, kRmPGg, number(row.p_gg));
            put(m_repeated, r, kRmHf, number(row.hf_epsilon));
            put(m_repeated, r, kRmPHf, number(row.p_hf));
        }
    }
    // The same merging as in showVariable(), so a test left out for one reason on both sides is
    // named once.
    QStringList lines = leftOutLines(population.left_out, m_repeatedTests ? &m_repeatedTests->left_out : nullptr);
    // Put before the left-out lines, as it concerns the whole table. It appears in this label
    // because the note above the table has a fixed text.
    if (population.approximate)
        lines.prepend(tr("A variable is censored at a limit in some cell: the power shown is approximate."));
    m_repeatedLeftOut->setText(lines.join(QLatin1Char('\n')));
}
