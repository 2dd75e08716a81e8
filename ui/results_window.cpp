/*
 * Shows the results of a run in five tabs and exports the current tab as an image or the answer
 * key as CSV. showResults computes the model and the key from its own copy of the design, stores
 * all three, refills the choice boxes and draws; later each change of a choice redraws its chart
 * from the stored data. m_filling holds back those redraws while the boxes are being refilled.
 * Each drawing builds a new chart and replaces the old one. Positions carry meaning: a tab's index
 * selects what is exported, and an index in most choice boxes gives the variable or cell.
 */
#include "results_window.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenuBar>
#include <QPainter>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include "base/errors.h"
#include "correlations_tab.h"
#include "dialogs.h"
#include "key_tab.h"
#include "platform/whole_file_writer.h"
#include "tests_tab.h"
#include "truth/effects.h"
#include "truth/results_figures.h"
#include "truth/written_histogram.h"
#include "window_parts.h"

namespace {

// Bins at the most: one per written value for the range of most whole-number scores.
constexpr int kHistogramBins = 40;
// Steps, not points: the curve runs from 0 to 120 inclusive, so it has 121 points and reaches both
// ends of the bins.
constexpr int kDensityPoints = 120;
// Cells that the scatter's legend names at the most, and for which it draws a line each.
constexpr int kLegendCells = 12;

// A colour for each cell, spread around the hue circle.
QColor cellColour(int cell, int cells) {
    // Cells count from 1. Of 4 cells the hues are 0, 90, 180 and 270. max() avoids a division by
    // zero, and the remainder keeps the hue below 360.
    return QColor::fromHsv((cell - 1) * 360 / std::max(cells, 1) % 360, 200, 200);
}

}  // namespace

ResultsWindow::ResultsWindow(UiDialogs& dialogs, QWidget* parent) : QMainWindow(parent), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("ResultsWindow"));
    m_tabs = named(new QTabWidget(this), "ResultsTabs");
    // currentPlot() switches on the order of these tabs: key 0, distributions 1, scatter 2,
    // correlations 3, tests 4. A tab inserted or moved here needs the same change there.
    m_keyTab = new KeyTab;
    m_tabs->addTab(m_keyTab, tr("&Key"));
    m_tabs->addTab(createDistributionsTab(), tr("&Distributions"));
    m_tabs->addTab(createScatterTab(), tr("&Scatter"));
    m_correlations = new CorrelationsTab;
    m_tabs->addTab(m_correlations, tr("&Correlations"));
    m_testsTab = new TestsTab(m_tabs);
    m_tabs->addTab(m_testsTab, tr("&Tests"));
    setCentralWidget(m_tabs);
    createMenus();
    resize(960, 640);
}

ResultsWindow::~ResultsWindow() = default;

void ResultsWindow::createMenus() {
    QMenu* file = named(menuBar()->addMenu(tr("&File")), "ResultsFile");
    // Shared by the three exports: asks for a path, completes it and calls the given write
    // function. An empty path means that the user cancelled.
    const auto ask = [this](const QString& filter, const QString& suffix,
                            void (ResultsWindow::*write)(const QString&)) {
        // The write functions report a failure by throwing, so the dialog and the writing both run
        // inside the guarded action.
        guardedAction(m_dialogs, this, [=, this] {
            QString path = QFileDialog::getSaveFileName(this, tr("Export"), QString(), filter);
            if (path.isEmpty())
                return;
            // "plot" becomes "plot.png"; a name that already has a suffix is kept as typed.
            if (QFileInfo(path).suffix().isEmpty())
                path += QLatin1Char('.') + suffix;
            (this->*write)(path);
        });
    };
    connect(named(file->addAction(tr("Export Plot as &PNG...")), "ExportPng"), &QAction::triggered, this,
            [=] { ask(tr("PNG Images (*.png)"), QStringLiteral("png"), &ResultsWindow::writePng); });
    connect(named(file->addAction(tr("Export Plot as &SVG...")), "ExportSvg"), &QAction::triggered, this,
            [=] { ask(tr("SVG Images (*.svg)"), QStringLiteral("svg"), &ResultsWindow::writeSvg); });
    connect(named(file->addAction(tr("Export Key as &CSV...")), "ExportCsv"), &QAction::triggered, this,
            [=] { ask(tr("CSV Files (*.csv)"), QStringLiteral("csv"), &ResultsWindow::writeKeyCsv); });
    file->addSeparator();
    QAction* close = named(file->addAction(tr("C&lose")), "CloseResults");
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &QWidget::close);
}

// `draw` runs whenever either choice changes, but not while fillChoices refills them.
ResultsWindow::ChartTab ResultsWindow::createChartTab(const QString& firstLabel, const char* firstName,
                                                      const QString& secondLabel, const char* secondName,
                                                      const char* chartName, void (ResultsWindow::*draw)()) {
    ChartTab tab{};
    // Made without a parent; the tab widget takes ownership when the caller's page is added to it.
    tab.page = new QWidget;
    auto* layout = new QVBoxLayout(tab.page);
    auto* choices = new QHBoxLayout;
    tab.choices = choices;
    tab.first = named(new QComboBox(tab.page), firstName);
    tab.second = named(new QComboBox(tab.page), secondName);
    auto* firstBuddy = new QLabel(firstLabel, tab.page);
    firstBuddy->setBuddy(tab.first);
    auto* secondBuddy = new QLabel(secondLabel, tab.page);
    secondBuddy->setBuddy(tab.second);
    choices->addWidget(firstBuddy);
    choices->addWidget(tab.first);
    choices->addWidget(secondBuddy);
    choices->addWidget(tab.second);
    choices->addStretch();
    layout->addLayout(choices);
    tab.view = named(new QChartView(tab.page), chartName);
    layout->addWidget(tab.view);
    const auto redraw = [this, draw] {
        // Clearing and filling a box changes its current index too. Without this test a chart
        // would be drawn from boxes that are only partly filled.
        if (!m_filling)
            (this->*draw)();
    };
    connect(tab.first, &QComboBox::currentIndexChanged, this, redraw);
    connect(tab.second, &QComboBox::currentIndexChanged, this, redraw);
    return tab;
}

QWidget* ResultsWindow::createDistributionsTab() {
    const ChartTab tab = createChartTab(tr("&Variable:"), "DistVariable", tr("C&ell:"), "DistCell", "DistributionChart",
                                        &ResultsWindow::drawDistribution);
    m_distVariable = tab.first;
    m_distCell = tab.second;
    m_distView = tab.view;
    m_distView->setRenderHint(QPainter::Antialiasing);
    return tab.page;
}

QWidget* ResultsWindow::createScatterTab() {
    const ChartTab tab =
        createChartTab(tr("&X:"), "ScatterX", tr("&Y:"), "ScatterY", "ScatterChart", &ResultsWindow::drawScatter);
    m_scatterX = tab.first;
    m_scatterY = tab.second;
    m_scatterView = tab.view;
    m_scatterCells = named(new QComboBox(tab.page), "ScatterCells");
    auto* buddy = new QLabel(tr("Ce&lls:"), tab.page);
    buddy->setBuddy(m_scatterCells);
    // The row ends in a stretch, so count() - 1 is the place just before it. The row has 5 items
    // at first: the label goes in at 4, then, with 6 items, the box at 5, and the stretch stays
    // last.
    tab.choices->insertWidget(tab.choices->count() - 1, buddy);
    tab.choices->insertWidget(tab.choices->count() - 1, m_scatterCells);
    connect(m_scatterCells, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            drawScatter();
    });
    return tab.page;
}

void ResultsWindow::showResults(const vorn::DesignState& design) {
    // Everything is computed before anything is replaced, so that a design the model
    // refuses leaves the window showing the former results.
    auto copy = std::make_unique<vorn::DesignState>(design);
    // Works on the copy that is kept, so the charts, the choices and the key go on describing the
    // same run when the caller's design is edited later.
    vorn::PopulationModel model = vorn::ComputePopulationModel(*copy);
    // With the tests, so that the Tests tab and the exported key state what
    // vorn-batch --summary writes.
    vorn::AnswerKey key = vorn::ComputeAnswerKey(*copy, model, vorn::ComputePopulationEffects(*copy, model));
    m_design = std::move(copy);
    m_model = std::move(model);
    m_key = std::move(key);
    setWindowTitle(tr("Results - %1").arg(QFileInfo(QString::fromStdString(design.DataFileName)).fileName()));
    m_keyTab->setKey(*m_design, m_key);
    // Must come before the two drawings, which read the chosen indexes, and after the new design
    // and key are stored, from which the choices are named. Filling triggers no drawing, so both
    // are called here.
    fillChoices();
    drawDistribution();
    drawScatter();
    m_correlations->setKey(*m_design, m_key);
    m_testsTab->showResults(*m_design, m_key);
}

void ResultsWindow::fillChoices() {
    // Held until the last index is set, since each clear, first item and setCurrentIndex below can
    // signal a change.
    m_filling = true;
    for (QComboBox* box : {m_distVariable, m_scatterX, m_scatterY}) {
        box->clear();
        // Variables are added from 1 upwards without gaps, so the drawing functions get the number
        // back as index + 1.
        for (int v = 1; v <= m_design->NumVars; ++v)
            box->addItem(variableColumnName(*m_design, v));
    }
    // Y starts on the second variable, so that the first plot does not set a variable against
    // itself; a design with one variable has no other choice.
    m_scatterY->setCurrentIndex(m_design->NumVars > 1 ? 1 : 0);
    m_distCell->clear();
    // Starts at 0, which stands for all cells together, so here the index is itself the cell
    // number.
    for (int c = 0; c <= m_design->NumCells(); ++c)
        m_distCell->addItem(cellChoiceText(*m_design, m_key, c));
    // Colours by cell while a legend can name them all, else the cells pooled.
    const int cells = m_design->NumCells();
    m_scatterCells->clear();
    // The choice is kept as item data because positions shift: cell 1 is the third item when the
    // colour entry is there, but the second in a design with one cell.
    m_scatterCells->addItem(tr("All cells pooled"), -1);
    if (cells > 1)
        m_scatterCells->addItem(tr("All cells by colour"), 0);
    for (int c = 1; c <= cells; ++c)
        m_scatterCells->addItem(cellChoiceText(*m_design, m_key, c), c);
    // Index 1 is the colour entry only when there is more than one cell. 12 cells start coloured,
    // 13 start pooled.
    m_scatterCells->setCurrentIndex(cells > 1 && cells <= kLegendCells ? 1 : 0);
    m_filling = false;
}

void ResultsWindow::drawDistribution() {
    // Nothing to draw before the first showResults; an index of -1 means an empty box.
    if (!m_design || m_distVariable->currentIndex() < 0)
        return;
    const vorn::DesignState& d = *m_design;
    const int v = m_distVariable->currentIndex() + 1;
    const int cell = std::max(m_distCell->currentIndex(), 0);
    const vorn::WrittenHistogram h = vorn::MakeWrittenHistogram(d, v, cell, kHistogramBins);
    const vorn::ExpectedMasses masses = vorn::ExpectedLimitShares(d, m_model, v, cell);

    auto* chart = new QChart;
    chart->setTitle(tr("%1, %2: %3 cases").arg(variableColumnName(d, v), cellChoiceText(d, m_key, cell)).arg(h.total));
    chart->legend()->setAlignment(Qt::AlignRight);  // a column keeps every entry whole
    // The right edge of the last bin: 10 bins of width 2 from 0 end at 20.
    const double high = h.low + h.width * static_cast<double>(h.counts.size());
    double top = 0;
    if (!h.counts.empty()) {
        auto* upper = new QLineSeries;
        // Each bin adds four corners, which makes the boundary line a row of bars. With low 0 and
        // width 2, bin 1 holding 5 cases gives (2,0), (2,5), (4,5), (4,0).
        for (std::size_t b = 0; b < h.counts.size(); ++b) {
            const double x0 = h.low + static_cast<double>(b) * h.width;
            upper->append(x0, 0);
            upper->append(x0, h.counts[b]);
            upper->append(x0 + h.width, h.counts[b]);
            upper->append(x0 + h.width, 0);
            top = std::max<double>(top, h.counts[b]);
        }
        auto* bars = new QAreaSeries(upper);
        upper->setParent(bars);  // an area series does not own its boundary series
        bars->setName(tr("Observed"));
        bars->setBrush(QColor(120, 160, 220, 160));
        bars->setPen(QPen(QColor(60, 90, 150)));
        chart->addSeries(bars);

        // Counts expected in each bin: density times cases times bin width.
        auto* density = new QLineSeries;
        density->setName(tr("Expected density"));
        density->setPen(QPen(QColor(200, 40, 40), 2));
        for (int i = 0; i <= kDensityPoints; ++i) {
            const double x = h.low + (high - h.low) * i / kDensityPoints;
            // A density of 0.1 with 200 cases and bins 2 wide gives 40 cases, on the same scale as
            // the bars.
            const double y = vorn::ExpectedDensity(d, m_model, v, cell, x) * h.total * h.width;
            density->append(x, y);
            top = std::max(top, y);
        }
        chart->addSeries(density);
    }

    // The limits' points, and their legend entries, only for the limits the variable has.
    double left = h.low;
    double right = high;
    // Adds the observed and expected counts at one score limit as two single points, and widens
    // top, left and right to take them in. Both calls must therefore come before the axes are set.
    // The expected value is a share: 0.05 of 200 cases is drawn at 10.
    const auto mass = [&](double limit, int observed, double expected) {
        if (vorn::IsNoLimit(limit))
            return;
        auto* observedMass = new QScatterSeries;
        observedMass->setName(tr("Observed at %1").arg(limit));
        observedMass->setMarkerSize(12);
        observedMass->setColor(QColor(60, 90, 150));
        observedMass->append(limit, observed);
        auto* expectedMass = new QScatterSeries;
        expectedMass->setName(tr("Expected at %1").arg(limit));
        // Smaller than the observed circle and added after it, so that both can be seen where they
        // coincide.
        expectedMass->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        expectedMass->setMarkerSize(9);
        expectedMass->setColor(QColor(200, 40, 40));
        expectedMass->append(limit, expected * h.total);
        chart->addSeries(observedMass);
        chart->addSeries(expectedMass);
        top = std::max({top, static_cast<double>(observed), expected * h.total});
        left = std::min(left, limit);
        right = std::max(right, limit);
    };
    mass(d.VarParams.MinScore[v], h.at_min, masses.at_min);
    mass(d.VarParams.MaxScore[v], h.at_max, masses.at_max);

    // Score ticks on written values, count ticks on whole nice numbers.
    auto* scoreAxis = new QValueAxis;
    // One bin's width is left free at each side, so that a point on a limit at the edge is not
    // cut.
    const double pad = h.width;
    scoreAxis->setRange(left - pad, right + pad);
    const double interval = vorn::NiceInterval(right - left + 2 * pad, 10, h.step);
    scoreAxis->setTickType(QValueAxis::TicksDynamic);
    // Ticks fall on multiples of the interval, wherever the range begins.
    scoreAxis->setTickAnchor(0);
    scoreAxis->setTickInterval(interval);
    // An interval of 0.5 has a logarithm of about -0.3, rounded down to -1, hence one decimal; 5
    // and 20 need none. The small addend keeps a logarithm that comes out a hair under a whole
    // number, as can happen for 0.1, from costing an extra decimal.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(interval) + 1e-9)));
    // Only %1 is replaced, so one decimal gives the format "%.1f".
    scoreAxis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
    scoreAxis->setObjectName(QStringLiteral("ScoreAxis"));
    auto* countAxis = new QValueAxis;
    // Leaves 5 percent of air over the highest bar, curve or point: a top of 40 asks for an axis
    // up to 42.
    const vorn::AxisTicks counts = vorn::CountAxis(top * 1.05, 8);
    countAxis->setRange(counts.low, counts.high);
    countAxis->setTickType(QValueAxis::TicksDynamic);
    countAxis->setTickAnchor(0);
    countAxis->setTickInterval(counts.interval);
    countAxis->setLabelFormat(QStringLiteral("%.0f"));
    countAxis->setTitleText(tr("Cases"));
    countAxis->setObjectName(QStringLiteral("CountAxis"));
    // The axes have to belong to the chart before a series can be attached to them, and the series
    // must all have been added by now, or they would be left without a scale.
    chart->addAxis(scoreAxis, Qt::AlignBottom);
    chart->addAxis(countAxis, Qt::AlignLeft);
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(scoreAxis);
        series->attachAxis(countAxis);
    }
    // setChart gives the new chart to the view and releases the former one to the caller, so it is
    // deleted here, after the view has let go of it.
    QChart* old = m_distView->chart();
    m_distView->setChart(chart);
    delete old;
}

void ResultsWindow::drawScatter() {
    if (!m_design || m_scatterX->currentIndex() < 0)
        return;
    const vorn::DesignState& d = *m_design;
    const int vx = m_scatterX->currentIndex() + 1;
    const int vy = m_scatterY->currentIndex() + 1;
    const int cells = d.NumCells();
    // -1 pools every cell, 0 colours each cell, a cell number shows that cell alone.
    const int choice = m_scatterCells->currentData().toInt();
    const bool byCell = choice == 0;
    // False only when more than 12 cells are coloured at once; then neither lines nor a legend are
    // shown.
    const bool lines = !byCell || cells <= kLegendCells;
    const QString y = variableColumnName(d, vy);
    const QString x = variableColumnName(d, vx);
    auto* chart = new QChart;
    if (choice < 0)
        chart->setTitle(tr("%1 against %2, all cells pooled, with the regression line").arg(y, x));
    else if (byCell && lines)
        chart->setTitle(tr("%1 against %2, by cell, with each cell's regression line").arg(y, x));
    else if (byCell)
        chart->setTitle(tr("%1 against %2, coloured by cell; choose a cell to see its regression line").arg(y, x));
    else
        chart->setTitle(
            tr("%1 against %2 in %3, with its regression line").arg(y, x, cellChoiceText(d, m_key, choice)));
    // Set before the plotting, because plot() reads the legend's visibility to decide whether a
    // line's entry must be hidden.
    chart->legend()->setVisible(byCell && cells <= kLegendCells);
    chart->legend()->setAlignment(Qt::AlignRight);
    // Reversed bounds, so that the first score sets all four. If no score is plotted they stay
    // reversed, which the test before the scaling relies on.
    double xmin = HUGE_VAL, xmax = -HUGE_VAL, ymin = HUGE_VAL, ymax = -HUGE_VAL;
    // Cell `c` of the choice, or 0 for every cell in one series.
    const auto plot = [&](int c) {
        // The two lists are paired by position: x[i] and y[i] must be the scores of the same case.
        const std::vector<double> x = vorn::CellScores(d, vx, c);
        const std::vector<double> y = vorn::CellScores(d, vy, c);
        // A cell without scores adds no series, and so no legend entry either.
        if (x.empty())
            return;
        const QColor colour = byCell ? cellColour(c, cells) : QColor(60, 110, 190);
        auto* points = new QScatterSeries;
        points->setName(cellChoiceText(d, m_key, c));
        points->setMarkerSize(6);
        points->setColor(colour);
        points->setBorderColor(colour.darker());
        QList<QPointF> list;
        list.reserve(static_cast<qsizetype>(x.size()));
        for (std::size_t i = 0; i < x.size(); ++i) {
            list.append(QPointF(x[i], y[i]));
            xmin = std::min(xmin, x[i]);
            xmax = std::max(xmax, x[i]);
            ymin = std::min(ymin, y[i]);
            ymax = std::max(ymax, y[i]);
        }
        points->replace(list);
        chart->addSeries(points);
        if (!lines)
            return;
        // Two end points are enough for a straight line: intercept 1 and slope 2 from 0 to 10 give
        // (0,1) and (10,21). Without a regression result the cell keeps just its points.
        if (const auto line = vorn::CellRegression(d, vx, vy, c)) {
            auto* series = new QLineSeries;
            series->append(line->x_from, line->intercept + line->slope * line->x_from);
            series->append(line->x_to, line->intercept + line->slope * line->x_to);
            series->setPen(QPen(colour.darker(), 2));
            chart->addSeries(series);
            // The legend has a marker for a series only once it is in the chart, so this follows
            // addSeries. Hiding it leaves one entry for each cell, that of its points.
            if (chart->legend()->isVisible())
                chart->legend()->markers(series).value(0)->setVisible(false);
        }
    };
    if (byCell) {
        for (int c = 1; c <= cells; ++c)
            plot(c);
    } else {
        // The pooled choice, -1, becomes 0, which selects all cells; a cell number passes
        // unchanged.
        plot(std::max(choice, 0));
    }
    // Makes axes to suit the series already in the chart, so it has to follow the plotting.
    chart->createDefaultAxes();
    if (xmin <= xmax) {
        // 5 percent on each side: scores from 0 to 100 get 5. The floor of 0.5 gives a variable
        // with one constant score an axis that still has a width.
        const double px = std::max((xmax - xmin) * 0.05, 0.5);
        const double py = std::max((ymax - ymin) * 0.05, 0.5);
        const auto scale = [&d](QAbstractAxis* axis, double low, double high, int v) {
            axis->setRange(low, high);
            axis->setTitleText(variableColumnName(d, v));
            // Rounds the range outwards to even tick values, so the axis may end up a little wider
            // than asked for.
            if (auto* values = qobject_cast<QValueAxis*>(axis))
                values->applyNiceNumbers();
        };
        for (QAbstractAxis* axis : chart->axes(Qt::Horizontal))
            scale(axis, xmin - px, xmax + px, vx);
        for (QAbstractAxis* axis : chart->axes(Qt::Vertical))
            scale(axis, ymin - py, ymax + py, vy);
    }
    QChart* old = m_scatterView->chart();
    m_scatterView->setChart(chart);
    delete old;
}

// The widget that both image exports draw, chosen by tab index. The key tab is the default case
// and gives its table alone.
QWidget* ResultsWindow::currentPlot() const {
    switch (m_tabs->currentIndex()) {
        case 1: return m_distView;
        case 2: return m_scatterView;
        case 3: return m_correlations;
        case 4: return m_testsTab;
        default: return m_keyTab->table();
    }
}

void ResultsWindow::writePng(const QString& path) {
    // Takes the widget as it is shown, at its present size, so enlarging the window enlarges the
    // picture. save() reports a failure by its result, which is turned into an exception for the
    // menu action.
    if (!currentPlot()->grab().save(path, "PNG"))
        throw vorn::FileError(tr("Cannot write %1").arg(path).toStdString());
}

void ResultsWindow::writeSvg(const QString& path) {
    QWidget* plot = currentPlot();
    QSvgGenerator svg;
    svg.setFileName(path);
    // Size and view box both come from the widget, so one unit of the drawing is one of the
    // widget's pixels and nothing is scaled.
    svg.setSize(plot->size());
    svg.setViewBox(QRect(QPoint(0, 0), plot->size()));
    svg.setTitle(windowTitle());
    QPainter painter;
    // The output file is opened here, so a path that cannot be written shows up as a failed
    // begin().
    if (!painter.begin(&svg))
        throw vorn::FileError(tr("Cannot write %1").arg(path).toStdString());
    plot->render(&painter);
    // Finishes the SVG output while the generator still exists.
    painter.end();
}

// Writes the whole key whichever tab is in front. It reads the stored design, so showResults must
// have run before.
void ResultsWindow::writeKeyCsv(const QString& path) {
    vorn::WriteTextFile(path.toStdString(),
                        [this](std::ostream& out) { vorn::WriteAnswerKeyCsv(out, *m_design, m_key); });
}
