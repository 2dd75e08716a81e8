#include "results_window.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <QAbstractTableModel>
#include <QAreaSeries>
#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenuBar>
#include <QPainter>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "base/errors.h"
#include "dialogs.h"
#include "platform/whole_file_writer.h"
#include "tests_tab.h"
#include "truth/results_figures.h"
#include "window_parts.h"

namespace {

constexpr int kHistogramBins = 24;
constexpr int kDensityPoints = 120;

QString number(const std::optional<double>& x, int decimals = 4) {
    return x ? QString::number(*x, 'f', decimals) : QString();
}

QString cellName(const vorn::DesignState& design, int cell) {
    if (cell == 0)
        return QObject::tr("All cells");
    QStringList levels;
    for (int f = 1; f <= design.NumFactors; ++f)
        levels << QString::number(static_cast<int>(design.CellTable[cell][f]));
    return QObject::tr("Cell %1 (%2)").arg(cell).arg(levels.join(QLatin1Char(',')));
}

// A colour for each cell, spread around the hue circle.
QColor cellColour(int cell, int cells) {
    return QColor::fromHsv((cell - 1) * 360 / std::max(cells, 1) % 360, 200, 200);
}

// Blue for -1 through white for 0 to red for +1.
QColor heatColour(double r) {
    const double t = std::clamp(r, -1.0, 1.0);
    const int fade = static_cast<int>(255 * (1 - std::fabs(t)));
    return t >= 0 ? QColor(255, fade, fade) : QColor(fade, fade, 255);
}

}  // namespace

// The key rows as a table: cell, variable, statistic, requested, expected, observed,
// the rows beyond two standard errors tinted.
class ResultsWindow::KeyModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<vorn::KeyRow> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    [[nodiscard]] const vorn::KeyRow& row(int r) const { return m_rows[static_cast<std::size_t>(r)]; }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 6; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        static const char* const names[] = {"Cell", "Variable", "Statistic", "Requested", "Expected", "Observed"};
        return tr(names[section]);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const vorn::KeyRow& r = row(index.row());
        if (role == Qt::BackgroundRole)
            return r.beyond_two_se ? QBrush(QColor(255, 200, 120)) : QVariant();
        if (role == Qt::ToolTipRole && r.beyond_two_se)
            return tr("Observed differs from expected by more than two standard errors");
        if (role == Qt::TextAlignmentRole)
            return index.column() >= 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        const int decimals = r.statistic == "n" ? 0 : 4;
        switch (index.column()) {
            case 0: return r.cell;
            case 1: return r.variable == 0 ? QString() : QStringLiteral("score%1").arg(r.variable);
            case 2: return QString::fromStdString(r.statistic);
            case 3: return number(r.requested, decimals);
            case 4: return number(r.expected, decimals);
            default: return number(r.observed, decimals);
        }
    }

private:
    std::vector<vorn::KeyRow> m_rows;
};

ResultsWindow::ResultsWindow(UiDialogs& dialogs, QWidget* parent) : QMainWindow(parent), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("ResultsWindow"));
    m_tabs = named(new QTabWidget(this), "ResultsTabs");
    m_tabs->addTab(createKeyTab(), tr("&Key"));
    m_tabs->addTab(createDistributionsTab(), tr("&Distributions"));
    m_tabs->addTab(createScatterTab(), tr("&Scatter"));
    m_tabs->addTab(createCorrelationsTab(), tr("&Correlations"));
    m_testsTab = new TestsTab(m_tabs);
    m_tabs->addTab(m_testsTab, tr("&Tests"));
    setCentralWidget(m_tabs);
    createMenus();
    resize(960, 640);
}

ResultsWindow::~ResultsWindow() = default;

void ResultsWindow::createMenus() {
    QMenu* file = named(menuBar()->addMenu(tr("&File")), "ResultsFile");
    const auto ask = [this](const QString& filter, const QString& suffix,
                            void (ResultsWindow::*write)(const QString&)) {
        guardedAction(m_dialogs, this, [=, this] {
            QString path = QFileDialog::getSaveFileName(this, tr("Export"), QString(), filter);
            if (path.isEmpty())
                return;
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

QWidget* ResultsWindow::createKeyTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        wrappedLabel(tr("Requested: what the design states. Expected: what the generator produces in the population "
                        "(limits included). Observed: the data file. Shaded rows differ from the expected figure by "
                        "more than two standard errors."),
                     page, "KeyLegend"));
    m_keyModel = new KeyModel(this);
    m_keyView = named(new QTableView(page), "KeyTable");
    m_keyView->setModel(m_keyModel);
    m_keyView->verticalHeader()->hide();
    m_keyView->verticalHeader()->setDefaultSectionSize(m_keyView->fontMetrics().height() + 6);
    m_keyView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_keyView->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_keyView);
    return page;
}

// `draw` runs whenever either choice changes, but not while fillChoices refills them.
ResultsWindow::ChartTab ResultsWindow::createChartTab(const QString& firstLabel, const char* firstName,
                                                      const QString& secondLabel, const char* secondName,
                                                      const char* chartName, void (ResultsWindow::*draw)()) {
    ChartTab tab{};
    tab.page = new QWidget;
    auto* layout = new QVBoxLayout(tab.page);
    auto* choices = new QHBoxLayout;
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
    return tab.page;
}

QWidget* ResultsWindow::createCorrelationsTab() {
    m_heatMaps = new QWidget;
    m_heatMaps->setObjectName(QStringLiteral("HeatMaps"));
    auto* layout = new QGridLayout(m_heatMaps);
    const auto map = [this](const char* name) {
        auto* table = named(new QTableWidget(m_heatMaps), name);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        table->horizontalHeader()->setMinimumSectionSize(4);
        table->verticalHeader()->setMinimumSectionSize(4);
        table->setMouseTracking(true);
        return table;
    };
    m_expectedMap = map("ExpectedMap");
    m_observedMap = map("ObservedMap");
    layout->addWidget(new QLabel(tr("Expected (pooled within cells)"), m_heatMaps), 0, 0);
    layout->addWidget(new QLabel(tr("Observed (pooled within cells)"), m_heatMaps), 0, 1);
    layout->addWidget(m_expectedMap, 1, 0);
    layout->addWidget(m_observedMap, 1, 1);
    layout->addWidget(wrappedLabel(tr("Red is positive, blue negative; hover over a square for both "
                                      "figures and their difference."),
                                   m_heatMaps, "HeatLegend"),
                      2, 0, 1, 2);
    return m_heatMaps;
}

void ResultsWindow::showResults(const vorn::DesignState& design) {
    // Everything is computed before anything is replaced, so that a design the model
    // refuses leaves the window showing the former results.
    auto copy = std::make_unique<vorn::DesignState>(design);
    vorn::PopulationModel model = vorn::ComputePopulationModel(*copy);
    vorn::AnswerKey key = vorn::ComputeAnswerKey(*copy, model);
    m_design = std::move(copy);
    m_model = std::move(model);
    m_key = std::move(key);
    setWindowTitle(tr("Results - %1").arg(QFileInfo(QString::fromStdString(design.DataFileName)).fileName()));
    m_keyModel->setRows(vorn::KeyRows(m_key));
    fillChoices();
    drawDistribution();
    drawScatter();
    fillHeatMaps();
    m_testsTab->showResults(*m_design, m_model, m_key);
}

void ResultsWindow::fillChoices() {
    m_filling = true;
    for (QComboBox* box : {m_distVariable, m_scatterX, m_scatterY}) {
        box->clear();
        for (int v = 1; v <= m_design->NumVars; ++v)
            box->addItem(QStringLiteral("score%1").arg(v));
    }
    m_scatterY->setCurrentIndex(m_design->NumVars > 1 ? 1 : 0);
    m_distCell->clear();
    for (int c = 0; c <= m_design->NumCells(); ++c)
        m_distCell->addItem(cellName(*m_design, c));
    m_filling = false;
}

void ResultsWindow::drawDistribution() {
    if (!m_design || m_distVariable->currentIndex() < 0)
        return;
    const vorn::DesignState& d = *m_design;
    const int v = m_distVariable->currentIndex() + 1;
    const int cell = std::max(m_distCell->currentIndex(), 0);
    const vorn::Histogram h = vorn::MakeHistogram(d, v, cell, kHistogramBins);
    const vorn::ExpectedMasses masses = vorn::ExpectedLimitShares(d, m_model, v, cell);

    auto* chart = new QChart;
    chart->setTitle(tr("score%1, %2: %3 cases").arg(v).arg(cellName(d, cell)).arg(h.total));
    auto* upper = new QLineSeries;
    double top = 0;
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
    const double high = h.low + h.width * static_cast<double>(h.counts.size());
    for (int i = 0; i <= kDensityPoints; ++i) {
        const double x = h.low + (high - h.low) * i / kDensityPoints;
        const double y = vorn::ExpectedDensity(d, m_model, v, cell, x) * h.total * h.width;
        density->append(x, y);
        top = std::max(top, y);
    }
    chart->addSeries(density);

    const double minScore = d.VarParams.MinScore[v];
    const double maxScore = d.VarParams.MaxScore[v];
    auto* observedMass = new QScatterSeries;
    observedMass->setName(tr("Observed at a limit"));
    observedMass->setMarkerSize(12);
    observedMass->setColor(QColor(60, 90, 150));
    auto* expectedMass = new QScatterSeries;
    expectedMass->setName(tr("Expected at a limit"));
    expectedMass->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    expectedMass->setMarkerSize(9);
    expectedMass->setColor(QColor(200, 40, 40));
    const auto mass = [&](double limit, int observed, double expected) {
        if (vorn::IsNoLimit(limit))
            return;
        observedMass->append(limit, observed);
        expectedMass->append(limit, expected * h.total);
        top = std::max({top, static_cast<double>(observed), expected * h.total});
    };
    mass(minScore, h.at_min, masses.at_min);
    mass(maxScore, h.at_max, masses.at_max);
    chart->addSeries(observedMass);
    chart->addSeries(expectedMass);

    chart->createDefaultAxes();
    const double pad = h.width;
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal))
        axis->setRange(h.low - pad, high + pad);
    for (QAbstractAxis* axis : chart->axes(Qt::Vertical)) {
        axis->setRange(0, top > 0 ? top * 1.1 : 1);
        axis->setTitleText(tr("Cases"));
    }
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
    auto* chart = new QChart;
    chart->setTitle(tr("score%1 against score%2, by cell, with each cell's regression line").arg(vy).arg(vx));
    chart->legend()->setVisible(cells <= 12);
    double xmin = HUGE_VAL, xmax = -HUGE_VAL, ymin = HUGE_VAL, ymax = -HUGE_VAL;
    for (int c = 1; c <= cells; ++c) {
        const std::vector<double> x = vorn::CellScores(d, vx, c);
        const std::vector<double> y = vorn::CellScores(d, vy, c);
        if (x.empty())
            continue;
        auto* points = new QScatterSeries;
        points->setName(cellName(d, c));
        points->setMarkerSize(6);
        points->setColor(cellColour(c, cells));
        points->setBorderColor(cellColour(c, cells).darker());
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
        if (const auto line = vorn::CellRegression(d, vx, vy, c)) {
            auto* series = new QLineSeries;
            series->append(line->x_from, line->intercept + line->slope * line->x_from);
            series->append(line->x_to, line->intercept + line->slope * line->x_to);
            series->setPen(QPen(cellColour(c, cells).darker(), 2));
            chart->addSeries(series);
            if (chart->legend()->isVisible())
                chart->legend()->markers(series).value(0)->setVisible(false);
        }
    }
    chart->createDefaultAxes();
    if (xmin <= xmax) {
        const double px = std::max((xmax - xmin) * 0.05, 0.5);
        const double py = std::max((ymax - ymin) * 0.05, 0.5);
        for (QAbstractAxis* axis : chart->axes(Qt::Horizontal)) {
            axis->setRange(xmin - px, xmax + px);
            axis->setTitleText(QStringLiteral("score%1").arg(vx));
        }
        for (QAbstractAxis* axis : chart->axes(Qt::Vertical)) {
            axis->setRange(ymin - py, ymax + py);
            axis->setTitleText(QStringLiteral("score%1").arg(vy));
        }
    }
    QChart* old = m_scatterView->chart();
    m_scatterView->setChart(chart);
    delete old;
}

void ResultsWindow::fillHeatMaps() {
    const int n = m_design->NumVars;
    QStringList names;
    for (int v = 1; v <= n; ++v)
        names << QString::number(v);
    for (QTableWidget* table : {m_expectedMap, m_observedMap}) {
        table->clear();
        table->setRowCount(n);
        table->setColumnCount(n);
        table->setHorizontalHeaderLabels(names);
        table->setVerticalHeaderLabels(names);
    }
    for (int v = 1; v <= n; ++v) {
        for (int w = 1; w <= n; ++w) {
            const std::optional<double> expected = vorn::KeyCorrelation(m_key, v, w, false);
            const std::optional<double> observed = vorn::KeyCorrelation(m_key, v, w, true);
            const QString tip = tr("score%1 with score%2\nexpected %3\nobserved %4\ndifference %5")
                                    .arg(v)
                                    .arg(w)
                                    .arg(number(expected), number(observed),
                                         expected && observed ? number(*observed - *expected) : QString());
            const auto put = [&](QTableWidget* table, const std::optional<double>& r) {
                auto* item = new QTableWidgetItem(n <= 8 && r ? QString::number(*r, 'f', 2) : QString());
                item->setBackground(r ? heatColour(*r) : QColor(Qt::lightGray));
                item->setToolTip(tip);
                item->setTextAlignment(Qt::AlignCenter);
                table->setItem(v - 1, w - 1, item);
            };
            put(m_expectedMap, expected);
            put(m_observedMap, observed);
        }
    }
}

QWidget* ResultsWindow::currentPlot() const {
    switch (m_tabs->currentIndex()) {
        case 1: return m_distView;
        case 2: return m_scatterView;
        case 3: return m_heatMaps;
        case 4: return m_testsTab;
        default: return m_keyView;
    }
}

void ResultsWindow::writePng(const QString& path) {
    if (!currentPlot()->grab().save(path, "PNG"))
        throw vorn::FileError(tr("Cannot write %1").arg(path).toStdString());
}

void ResultsWindow::writeSvg(const QString& path) {
    QWidget* plot = currentPlot();
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(plot->size());
    svg.setViewBox(QRect(QPoint(0, 0), plot->size()));
    svg.setTitle(windowTitle());
    QPainter painter;
    if (!painter.begin(&svg))
        throw vorn::FileError(tr("Cannot write %1").arg(path).toStdString());
    plot->render(&painter);
    painter.end();
}

void ResultsWindow::writeKeyCsv(const QString& path) {
    vorn::WriteTextFile(path.toStdString(),
                        [this](std::ostream& out) { vorn::WriteAnswerKeyCsv(out, *m_design, m_key); });
}
