#include <cmath>
#include <memory>
#include <sstream>

#include <QAreaSeries>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include "../../bench/full_design.h"
#include "correlations_tab.h"
#include "generate/generator.h"
#include "results_window.h"
#include "truth/answer_key.h"
#include "truth/results_figures.h"
#include "window_test_support.h"

// The results window over designs generated in the test: its figures against ones
// computed here from the scores and the normal distribution, each tab's picture, and
// the exports.
class ResultsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void keyShowsSharesAtALimit();
    void keyFiltersAndExplains();
    void namesLabelEveryTab();
    void everyTabDrawsAPicture();
    void histogramFollowsTheWrittenValues();
    void scatterPoolsOrPicksCells();
    void correlationMapsAtFullCapacity();
    void requestedCorrelationsWhenNotReproduced();
    void exportsWriteTheirFiles();
};

namespace {

// One factor with two levels of 200 cases, two variables correlated 0.5; score1 has a
// lowest score one SD below cell 1's mean and half an SD below cell 2's. score2's
// reliability is `reliability2`.
std::unique_ptr<vorn::DesignState> LimitedDesign(double reliability2 = 1) {
    auto design = std::make_unique<vorn::DesignState>();
    vorn::DesignState& d = *design;
    d.NumFactors = 1;
    d.NumVars = 2;
    d.Levels = {0, 2, 1, 1};
    d.TotalRows = 3;
    d.TotalColumns = d.NumFactors + d.NumVars + 1;
    d.FirstScoreColumn = 2;
    for (int v = 1; v <= 2; ++v) {
        d.VarParams.PopMean[v] = 50;
        d.VarParams.PopSD[v] = 10;
        d.VarParams.Reliability[v] = 1;
        d.VarParams.Decimals[v] = 2;
        d.VarParams.MinScore[v] = vorn::NoLimit;
        d.VarParams.MaxScore[v] = vorn::NoLimit;
        for (int w = 1; w <= 2; ++w)
            d.GenCorrMatrix[v][w] = v == w ? 1.0 : 0.5;
    }
    d.VarParams.Reliability[2] = reliability2;
    d.VarParams.MinScore[1] = 40;
    for (int c = 1; c <= 2; ++c) {
        d.CellTable[c][1] = c;
        d.CellTable[c][2] = 200;
        d.CellN[c] = 200;
        d.CellTable[c][3] = c == 1 ? 50 : 45;  // score1's means
        d.CellTable[c][4] = 50;
    }
    d.TotalCases = 400;
    d.CellSizesRows = d.TotalRows;
    d.DataFileName = "/somewhere/class.TXT";
    d.GeneratorState = -777;
    vorn::GenerateData(d);
    return design;
}

// The largest design the tables hold (36 variables, 64 cells), generated.
std::unique_ptr<vorn::DesignState> GeneratedFullDesign() {
    auto design = vorn_bench::FullDesign();
    design->GeneratorState = -5;
    vorn::GenerateData(*design);
    return design;
}

double NormalCdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// Whether the picture has more than a handful of colours, as a drawn plot has.
bool HasPicture(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    if (image.isNull() || image.width() < 50 || image.height() < 50)
        return false;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return colours.size() > 8;
}

}  // namespace

void ResultsWindowTest::keyShowsSharesAtALimit() {
    const auto design = LimitedDesign();
    FakeDialogs dialogs;
    ResultsWindow window(dialogs);
    window.showResults(*design);
    QCOMPARE(window.windowTitle(), QStringLiteral("Results - class.TXT"));

    const QStringList lines = keyTableLines(window);
    // Cell 1: n, score1 mean, sd, share at the limit, then score2 mean and sd; likewise
    // cell 2, then the correlation.
    QCOMPARE(lines.size(), 13);
    for (int cell = 1; cell <= 2; ++cell) {
        // Written with 2 decimals, the scores below 40.005 are the file's 40.00s.
        const double below = cell == 1 ? NormalCdf(-0.9995) : NormalCdf(-0.4995);
        int atLimit = 0;
        for (int i = 1; i <= 200; ++i)
            atLimit += vorn::WrittenScore(design->GeneratedData((cell - 1) * 200 + i, 2), 2) == 40.0 ? 1 : 0;
        const QString share = QStringLiteral("F1=%1 score1 share_at_min  %2 %3")
                                  .arg(cell)
                                  .arg(below, 0, 'f', 4)
                                  .arg(atLimit / 200.0, 0, 'f', 4);
        QCOMPARE(lines[(cell - 1) * 6 + 3], share);
    }
    // Cell 2's expected score1 mean: E[max(X, 40)] for X ~ N(45, 10^2), that is
    // 40 Phi(z) + 45 (1 - Phi(z)) + 10 phi(z) with z = -0.5; writing 2 decimals moves it
    // by about 1e-6, below the 4 decimals shown.
    const double z = -0.5;
    const double phi = std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI);
    const double expectedMean = 40 * NormalCdf(z) + 45 * (1 - NormalCdf(z)) + 10 * phi;
    QVERIFY2(lines[7].startsWith(QStringLiteral("F1=2 score1 mean 45.0000 %1 ").arg(expectedMean, 0, 'f', 4)),
             qPrintable(lines[7]));
}

// Each filter narrows the table to its rows, the correlation has its row, and the text
// above works through the typed values: SD 10 at reliability 0.8 is 10 / sqrt(0.8) =
// 11.1803, r 0.5 between reliabilities 1 and 0.8 is 0.5 sqrt(0.8) = 0.4472.
void ResultsWindowTest::keyFiltersAndExplains() {
    const auto design = LimitedDesign(0.8);
    FakeDialogs dialogs;
    ResultsWindow window(dialogs);
    window.showResults(*design);
    const QString legend = window.findChild<QLabel*>(QStringLiteral("KeyLegend"))->text();
    QVERIFY2(legend.contains(QStringLiteral("score2's SD was typed as 10 with reliability 0.8, so its SD requested is "
                                            "10 / sqrt(0.8) = 11.1803.")),
             qPrintable(legend));
    QVERIFY2(legend.contains(QStringLiteral("0.5 * sqrt(1 * 0.8) = 0.4472.")), qPrintable(legend));
    QVERIFY(legend.contains(QStringLiteral("Rounding to each variable's decimals is included")));

    auto* cell = window.findChild<QComboBox*>(QStringLiteral("KeyCell"));
    auto* variable = window.findChild<QComboBox*>(QStringLiteral("KeyVariable"));
    auto* statistic = window.findChild<QComboBox*>(QStringLiteral("KeyStatistic"));
    QCOMPARE(cell->itemText(2), QStringLiteral("Cell 2 (F1=2)"));
    const auto columnOf = [&](int column) {
        QStringList texts;
        for (const QString& line : keyTableLines(window))
            texts << line.split(QLatin1Char(' ')).value(column);
        return texts;
    };
    cell->setCurrentIndex(2);
    QCOMPARE(columnOf(0), QStringList(6, QStringLiteral("F1=2")));
    variable->setCurrentIndex(2);  // score2 within cell 2: its mean and SD
    QCOMPARE(columnOf(2), (QStringList{"mean", "sd"}));
    cell->setCurrentIndex(0);
    statistic->setCurrentText(QStringLiteral("r"));
    const QStringList pair = keyTableLines(window);
    QCOMPARE(pair.size(), 1);
    QVERIFY2(pair[0].startsWith(QStringLiteral("pooled score1 with score2 r 0.4472 ")), qPrintable(pair[0]));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("KeyCount"))->text(), QStringLiteral("1 of 13 rows"));
    // A new run shows every row again.
    window.showResults(*design);
    QCOMPARE(keyTableLines(window).size(), 13);
}

// The design's names label the choices, the key's rows, the maps and the tests; a
// factor or level without one keeps its default.
void ResultsWindowTest::namesLabelEveryTab() {
    auto design = LimitedDesign();
    design->Extensions.names.SetFactor(1, "group");
    design->Extensions.names.SetLevel(1, 2, "treated");
    design->Extensions.names.SetVariable(2, "iq");
    FakeDialogs dialogs;
    ResultsWindow window(dialogs);
    window.showResults(*design);
    auto* cell = window.findChild<QComboBox*>(QStringLiteral("KeyCell"));
    QCOMPARE(cell->itemText(1), QStringLiteral("Cell 1 (group=1)"));
    QCOMPARE(cell->itemText(2), QStringLiteral("Cell 2 (group=treated)"));
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("KeyVariable"))->itemText(2), QStringLiteral("iq"));
    window.findChild<QComboBox*>(QStringLiteral("KeyStatistic"))->setCurrentText(QStringLiteral("r"));
    const QStringList pair = keyTableLines(window);
    QCOMPARE(pair.size(), 1);
    QVERIFY2(pair[0].startsWith(QStringLiteral("pooled score1 with iq r ")), qPrintable(pair[0]));
    QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("DistCell"))->itemText(2),
             QStringLiteral("Cell 2 (group=treated)"));
    auto* map = window.findChild<QTableWidget*>(QStringLiteral("ObservedMap"));
    QCOMPARE(map->horizontalHeaderItem(1)->text(), QStringLiteral("iq"));
    QVERIFY(map->item(0, 1)->toolTip().startsWith(QStringLiteral("score1 with iq\n")));
    auto* tests = window.findChild<QComboBox*>(QStringLiteral("TestsVariable"));
    QCOMPARE(tests->itemText(0), QStringLiteral("Var01"));  // the keys' default
    QCOMPARE(tests->itemText(1), QStringLiteral("iq"));
    QCOMPARE(window.findChild<QTableWidget*>(QStringLiteral("TestsAnova"))->item(0, 0)->text(),
             QStringLiteral("group"));
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("TestsRegressionTitle"))
                ->text()
                .startsWith(QStringLiteral("Regression of iq on")));
}

void ResultsWindowTest::everyTabDrawsAPicture() {
    const auto design = LimitedDesign();
    FakeDialogs dialogs;
    ResultsWindow window(dialogs);
    window.showResults(*design);
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int tab = 0; tab < window.tabs()->count(); ++tab) {
        window.tabs()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        QVERIFY2(HasPicture(window.currentPlot()), qPrintable(window.tabs()->tabText(tab)));
    }
    // Another variable and cell redraw the histogram.
    window.findChild<QComboBox*>(QStringLiteral("DistCell"))->setCurrentIndex(2);
    auto* chart = window.findChild<QChartView*>(QStringLiteral("DistributionChart"));
    QVERIFY(chart->chart()->title().contains(QStringLiteral("Cell 2 (F1=2): 200 cases")));
}

// score1 written as whole numbers: one bin per written value, each running half a unit
// either side of it; counts tick on whole numbers; the legend names score1's one limit,
// and none for score2, which has no limit.
void ResultsWindowTest::histogramFollowsTheWrittenValues() {
    auto design = LimitedDesign();
    design->VarParams.Decimals[1] = 0;  // the data file's form only: the scores stay
    FakeDialogs dialogs;
    ResultsWindow window(dialogs);
    window.showResults(*design);
    auto* view = window.findChild<QChartView*>(QStringLiteral("DistributionChart"));
    const auto legend = [&] {
        QStringList names;
        for (QAbstractSeries* series : view->chart()->series())
            names << series->name();
        return names;
    };
    QCOMPARE(legend(), (QStringList{"Observed", "Expected density", "Observed at 40", "Expected at 40"}));
    auto* bars = qobject_cast<QAreaSeries*>(view->chart()->series().value(0));
    QVERIFY(bars);
    const QList<QPointF> outline = bars->upperSeries()->points();
    QVERIFY(outline.size() >= 4 * 20);
    for (qsizetype i = 0; i + 4 < outline.size(); i += 4) {
        QCOMPARE(outline[i + 4].x() - outline[i].x(), 1.0);
        QCOMPARE(outline[i].x() + 0.5, std::round(outline[i].x() + 0.5));
    }
    // The lowest bin holds 41, the first written value above the limit.
    QCOMPARE(outline[0].x(), 40.5);
    auto* counts = view->chart()->findChild<QValueAxis*>(QStringLiteral("CountAxis"));
    QVERIFY(counts);
    QVERIFY(counts->tickInterval() >= 1);
    QCOMPARE(counts->tickInterval(), std::round(counts->tickInterval()));
    QCOMPARE(std::fmod(counts->max(), counts->tickInterval()), 0.0);

    window.findChild<QComboBox*>(QStringLiteral("DistVariable"))->setCurrentIndex(1);
    QCOMPARE(legend(), (QStringList{"Observed", "Expected density"}));
}

// At 64 cells the scatter starts pooled (one series, one line); colouring by cell
// draws no 64 lines and hides a legend that could not name them; one cell alone has
// its own cases and line.
void ResultsWindowTest::scatterPoolsOrPicksCells() {
    const auto design = GeneratedFullDesign();
    FakeDialogs dialogs;
    ResultsWindow window(dialogs);
    window.showResults(*design);
    auto* view = window.findChild<QChartView*>(QStringLiteral("ScatterChart"));
    auto* cells = window.findChild<QComboBox*>(QStringLiteral("ScatterCells"));
    const auto kinds = [&] {
        int points = 0, lines = 0, cases = 0;
        for (QAbstractSeries* series : view->chart()->series()) {
            if (auto* scatter = qobject_cast<QScatterSeries*>(series)) {
                ++points;
                cases += static_cast<int>(scatter->count());
            } else if (qobject_cast<QLineSeries*>(series)) {
                ++lines;
            }
        }
        return QList<int>{points, lines, cases};
    };
    QCOMPARE(cells->currentText(), QStringLiteral("All cells pooled"));
    QCOMPARE(kinds(), (QList<int>{1, 1, 3000}));
    cells->setCurrentIndex(1);
    QCOMPARE(kinds(), (QList<int>{64, 0, 3000}));
    QVERIFY(!view->chart()->legend()->isVisible());
    cells->setCurrentText(QStringLiteral("Cell 60 (F1=8 F2=2 F3=2)"));
    QCOMPARE(kinds(), (QList<int>{1, 1, 46}));
}

// 36 variables: labelled by name, the column names upright and whole; at the fitted
// size every square is in view and a square too small for its figure leaves it to the
// tooltip; zoomed in, the figures appear and the maps scroll.
void ResultsWindowTest::correlationMapsAtFullCapacity() {
    const auto design = GeneratedFullDesign();
    FakeDialogs dialogs;
    ResultsWindow window(dialogs);
    window.showResults(*design);
    window.resize(1600, 1100);
    window.tabs()->setCurrentIndex(3);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* tab = qobject_cast<CorrelationsTab*>(window.currentPlot());
    QVERIFY(tab);
    QCOMPARE(tab->maps().size(), std::size_t{2});
    QTableWidget* expected = tab->maps()[0];
    QCOMPARE(expected->objectName(), QStringLiteral("ExpectedMap"));
    const QFontMetrics metrics = expected->fontMetrics();
    QCOMPARE(expected->horizontalHeaderItem(35)->text(), QStringLiteral("score36"));
    QCOMPARE(expected->verticalHeaderItem(0)->text(), QStringLiteral("score1"));
    QVERIFY(expected->horizontalHeader()->height() >= metrics.horizontalAdvance(QStringLiteral("score36")));
    QVERIFY(expected->verticalHeader()->width() >= metrics.horizontalAdvance(QStringLiteral("score36")));

    const auto figure = [&](int r, int c, int decimals = 2) {
        return QString::number(*vorn::KeyCorrelation(window.key(), r + 1, c + 1, false), 'f', decimals);
    };
    QVERIFY(tab->fitsWindow());
    QVERIFY(expected->columnWidth(0) * 36 <= expected->viewport()->width());
    QVERIFY(!expected->horizontalScrollBar()->isVisible());
    // "0.43", or ".43" in a square too narrow for the leading zero.
    const auto shown = [&](int r, int c) {
        return expected->item(r, c)->text().replace(QRegularExpression("^(-?)\\."), "\\10.");
    };
    QCOMPARE(shown(0, 1), tab->showsFigures() ? figure(0, 1) : QString());
    QVERIFY(expected->item(0, 1)->toolTip().contains(QStringLiteral("expected ") + figure(0, 1, 4)));

    auto* zoomIn = window.findChild<QPushButton*>(QStringLiteral("ZoomIn"));
    while (expected->item(0, 1)->text().isEmpty() && tab->squareSize() < 96)
        zoomIn->click();
    QCOMPARE(shown(0, 1), figure(0, 1));
    QCOMPARE(expected->item(0, 0)->text(), QStringLiteral("1.00"));
    QCOMPARE(expected->columnWidth(3), tab->squareSize());
    QCoreApplication::processEvents();
    QVERIFY(expected->horizontalScrollBar()->maximum() > 0);
    // The maps scroll together.
    expected->horizontalScrollBar()->setValue(expected->horizontalScrollBar()->maximum());
    QCOMPARE(tab->maps()[1]->horizontalScrollBar()->value(), expected->horizontalScrollBar()->maximum());
    window.findChild<QPushButton*>(QStringLiteral("ZoomFit"))->click();
    QVERIFY(tab->fitsWindow());
    QCoreApplication::processEvents();
    QVERIFY(expected->columnWidth(0) * 36 <= expected->viewport()->width());
}

// Correlations of 0.9, -0.9 and 0.9 cannot all hold: the tab shows the typed ones as
// Requested beside the others, says why, and each square's tip names all three.
void ResultsWindowTest::requestedCorrelationsWhenNotReproduced() {
    FakeDialogs dialogs;
    ResultsWindow window(dialogs);
    auto reproduced = LimitedDesign();
    window.showResults(*reproduced);
    auto* note = window.findChild<QLabel*>(QStringLiteral("InexactNote"));
    QVERIFY(note->isHidden());

    auto design = vorn_bench::FullDesign();
    design->NumVars = 3;
    design->TotalColumns = design->NumFactors + 4;
    design->GenCorrMatrix[2][1] = 0.9;
    design->GenCorrMatrix[3][1] = -0.9;
    design->GenCorrMatrix[3][2] = 0.9;
    for (int v = 1; v <= 3; ++v)
        design->VarParams.Reliability[v] = 1;
    design->GeneratorState = -5;
    vorn::GenerateData(*design);
    window.showResults(*design);
    QVERIFY(!note->isHidden());
    QVERIFY(note->text().contains(QStringLiteral("could not be reproduced")));
    auto* tab = window.findChild<CorrelationsTab*>();
    QCOMPARE(tab->maps().size(), std::size_t{3});
    QTableWidget* requested = tab->maps()[0];
    QCOMPARE(requested->objectName(), QStringLiteral("RequestedMap"));
    QCOMPARE(requested->item(0, 2)->data(Qt::UserRole).toDouble(), -0.9);
    const double generated = *vorn::KeyCorrelation(window.key(), 1, 3, false);
    QVERIFY(std::fabs(generated + 0.9) > 0.1);
    const QString tip = requested->item(2, 0)->toolTip();
    QVERIFY2(tip.contains(QStringLiteral("requested -0.9000")) &&
                 tip.contains(QStringLiteral("expected %1").arg(generated, 0, 'f', 4)),
             qPrintable(tip));
    QCOMPARE(tab->maps()[1]->item(2, 0)->toolTip(), tip);

    window.showResults(*reproduced);
    QVERIFY(note->isHidden());
    QCOMPARE(tab->maps().size(), std::size_t{2});
}

void ResultsWindowTest::exportsWriteTheirFiles() {
    const auto design = LimitedDesign();
    FakeDialogs dialogs;
    ResultsWindow window(dialogs);
    window.showResults(*design);
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTemporaryDir folder;
    window.tabs()->setCurrentIndex(2);
    window.writePng(folder.filePath(QStringLiteral("scatter.png")));
    window.writeSvg(folder.filePath(QStringLiteral("scatter.svg")));
    window.writeKeyCsv(folder.filePath(QStringLiteral("key.csv")));
    QImage png(folder.filePath(QStringLiteral("scatter.png")));
    QVERIFY(!png.isNull());
    QFile svg(folder.filePath(QStringLiteral("scatter.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));
    QFile csv(folder.filePath(QStringLiteral("key.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray text = csv.readAll();
    QVERIFY(text.startsWith("statistic,cell,level1,level2,level3,variable,variable2,requested,expected,observed\n"));
    QVERIFY(text.contains("\nshare_at_min,2,2,,,score1,,,"));
    // The key vorn-batch --summary writes for these data, its tests included.
    std::ostringstream batchKey;
    vorn::WriteAnswerKeyCsv(batchKey, *design, vorn::ComputeAnswerKey(*design));
    QCOMPARE(text.toStdString(), batchKey.str());
    // A folder that does not exist is a file error, not a crash.
    QVERIFY_THROWS_EXCEPTION(std::exception, window.writeKeyCsv(folder.filePath(QStringLiteral("no/key.csv"))));
}

QTEST_MAIN(ResultsWindowTest)
#include "results_window_test.moc"
