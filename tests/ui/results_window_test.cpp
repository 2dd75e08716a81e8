#include <cmath>
#include <memory>

#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "../../bench/full_design.h"
#include "generate/generator.h"
#include "results_window.h"
#include "truth/answer_key.h"
#include "window_test_support.h"

// The results window over designs generated in the test: its figures against ones
// computed here from the scores and the normal distribution, each tab's picture, and
// the exports.
class ResultsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void keyShowsSharesAtALimit();
    void everyTabDrawsAPicture();
    void exportsWriteTheirFiles();
};

namespace {

// One factor with two levels of 200 cases, two variables correlated 0.5; score1 has a
// lowest score one SD below cell 1's mean and half an SD below cell 2's.
std::unique_ptr<vorn::DesignState> LimitedDesign() {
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
    // Cell 1: n, score1 mean, sd, share at the limit, then score2 mean and sd.
    QCOMPARE(lines.size(), 12);
    for (int cell = 1; cell <= 2; ++cell) {
        // Written with 2 decimals, the scores below 40.005 are the file's 40.00s.
        const double below = cell == 1 ? NormalCdf(-0.9995) : NormalCdf(-0.4995);
        int atLimit = 0;
        for (int i = 1; i <= 200; ++i)
            atLimit += vorn::WrittenScore(design->GeneratedData((cell - 1) * 200 + i, 2), 2) == 40.0 ? 1 : 0;
        const QString share = QStringLiteral("%1 score1 share_at_min  %2 %3")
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
    QVERIFY2(lines[7].startsWith(QStringLiteral("2 score1 mean 45.0000 %1 ").arg(expectedMean, 0, 'f', 4)),
             qPrintable(lines[7]));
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
    QVERIFY(chart->chart()->title().contains(QStringLiteral("Cell 2 (2): 200 cases")));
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
    // A folder that does not exist is a file error, not a crash.
    QVERIFY_THROWS_EXCEPTION(std::exception, window.writeKeyCsv(folder.filePath(QStringLiteral("no/key.csv"))));
}

QTEST_MAIN(ResultsWindowTest)
#include "results_window_test.moc"
