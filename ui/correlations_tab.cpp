/*
 * Shows correlation matrices as coloured maps: expected and observed, with the requested one
 * beside them when the typed matrix could not be reproduced. setKey fills the tables from an
 * answer key, storing the number of each square in its item, and then calls fit(). fit() and
 * zoom() choose a square size and pass it to applySquareSize, which sizes the headers of the maps
 * and rewrites the figures from the stored numbers. A flag remembers whether the maps are fitted,
 * so that a resize refits them until the user zooms.
 */
#include "correlations_tab.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "key_tab.h"
#include "truth/population_model.h"
#include "truth/results_figures.h"
#include "window_parts.h"

namespace {

constexpr double kZoomStep = 1.25;
constexpr int kLargestSquare = 96;
constexpr double kFigureScale = 0.85;
// What an item view keeps free around a square's text: the style's margins and the grid.
constexpr int kTextMargins = 10;

// Four decimals for the tooltip, or an empty text when there is no value.
QString figure(const std::optional<double>& x) { return x ? QString::number(*x, 'f', 4) : QString(); }

// Blue for -1 through white for 0 to red for +1.
QColor heatColour(double r) {
    // The clamp keeps the colour channels between 0 and 255 even for a value slightly beyond 1.
    // For -0.5 the fade is 127 and the colour (127, 127, 255), a middle blue.
    const double t = std::clamp(r, -1.0, 1.0);
    const int fade = static_cast<int>(255 * (1 - std::fabs(t)));
    return t >= 0 ? QColor(255, fade, fade) : QColor(fade, fade, 255);
}

// A column header that writes its labels upright, bottom to top, so that a column no
// wider than a line of text still carries the variable's whole name.
class UprightHeader final : public QHeaderView {
public:
    explicit UprightHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    // The labels stand upright, so the header's height comes from the widest label: 80 pixels of
    // text give 80 + 2 * 6 = 92. fit() relies on this hint to work out the room left for the
    // squares.
    QSize sizeHint() const override {
        QSize size = QHeaderView::sizeHint();
        int longest = 0;
        for (int i = 0; model() != nullptr && i < count(); ++i)
            longest = std::max(longest, fontMetrics().horizontalAdvance(label(i)));
        size.setHeight(longest + 2 * kMargin);
        return size;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        // The option carries no text, so the style draws just the empty section and the label is
        // painted separately.
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->save();
        painter->setClipRect(rect);
        // After the turn by -90 degrees the text runs upwards from this point. The shift by half
        // the ascent sets the baseline right of the middle, so that the letters are centred: with
        // an ascent of 12 it is 6 pixels.
        painter->translate(rect.center().x() + fontMetrics().ascent() / 2, rect.bottom() - kMargin);
        painter->rotate(-90);
        painter->drawText(0, 0, label(logicalIndex));
        painter->restore();
    }

private:
    static constexpr int kMargin = 6;
    QString label(int section) const { return model()->headerData(section, orientation()).toString(); }
};

QTableWidget* heatMap(QWidget* parent, const char* name) {
    auto* table = named(new QTableWidget(parent), name);
    table->setHorizontalHeader(new UprightHeader(table));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()}) {
        // Sections can't be dragged or sized to their contents, which leaves applySquareSize in
        // charge of keeping the squares square and equal in all maps.
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setMinimumSectionSize(4);
    }
    table->setMouseTracking(true);
    return table;
}

}  // namespace

CorrelationsTab::CorrelationsTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HeatMaps"));
    auto* layout = new QVBoxLayout(this);
    auto* controls = new QHBoxLayout;
    const auto button = [&](const QString& text, const char* name) {
        auto* b = named(new QPushButton(text, this), name);
        controls->addWidget(b);
        return b;
    };
    connect(button(tr("Zoom &Out"), "ZoomOut"), &QPushButton::clicked, this, [this] { zoom(1 / kZoomStep); });
    connect(button(tr("Zoom I&n"), "ZoomIn"), &QPushButton::clicked, this, [this] { zoom(kZoomStep); });
    connect(button(tr("Fit to &Window"), "ZoomFit"), &QPushButton::clicked, this, &CorrelationsTab::fit);
    controls->addStretch();
    layout->addLayout(controls);
    m_note = wrappedLabel(tr("The correlation matrix typed could not be reproduced: it is not positive "
                             "semi-definite, so the data were generated with the correlations the generator's factor "
                             "gives. Requested shows the matrix typed (times the root of the two reliabilities), "
                             "Expected what the data were generated with."),
                          this, "InexactNote");
    m_note->hide();
    layout->addWidget(m_note);

    auto* grid = new QGridLayout;
    m_requestedTitle = new QLabel(tr("Requested"), this);
    m_requested = heatMap(this, "RequestedMap");
    m_expected = heatMap(this, "ExpectedMap");
    m_observed = heatMap(this, "ObservedMap");
    grid->addWidget(m_requestedTitle, 0, 0);
    grid->addWidget(new QLabel(tr("Expected (pooled within cells)"), this), 0, 1);
    grid->addWidget(new QLabel(tr("Observed (pooled within cells)"), this), 0, 2);
    grid->addWidget(m_requested, 1, 0);
    grid->addWidget(m_expected, 1, 1);
    grid->addWidget(m_observed, 1, 2);
    m_requestedTitle->hide();
    m_requested->hide();
    layout->addLayout(grid, 1);
    layout->addWidget(wrappedLabel(tr("Red is positive, blue negative; hover over a square for its figures and "
                                      "their difference. The maps scroll together."),
                                   this, "HeatLegend"));

    // One map scrolled scrolls the others to the same place.
    const std::vector<QTableWidget*> all{m_requested, m_expected, m_observed};
    for (QTableWidget* map : all)
        map->installEventFilter(this);
    // The scroll bars are linked in both directions for each pair of maps. This doesn't go round
    // forever, because a scroll bar emits valueChanged only when its value really changes.
    for (QTableWidget* from : all) {
        for (QTableWidget* to : all) {
            if (from == to)
                continue;
            connect(from->horizontalScrollBar(), &QScrollBar::valueChanged, to->horizontalScrollBar(),
                    &QScrollBar::setValue);
            connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to->verticalScrollBar(),
                    &QScrollBar::setValue);
        }
    }
}

std::vector<QTableWidget*> CorrelationsTab::maps() const {
    std::vector<QTableWidget*> shown;
    // isHidden() tells whether a map was hidden on purpose. isVisible() would also be false while
    // the whole tab is not on screen, and fitting would then find no maps.
    for (QTableWidget* map : {m_requested, m_expected, m_observed})
        if (!map->isHidden())
            shown.push_back(map);
    return shown;
}

void CorrelationsTab::setKey(const vorn::DesignState& design, const vorn::AnswerKey& key) {
    const int n = design.NumVars;
    m_vars = n;
    // Any line reported here means that the typed matrix was not reproduced; the note and the
    // requested map appear for such a design and disappear again for the next one without it.
    const bool inexact = !vorn::InexactCorrelationLines(design).empty();
    m_note->setVisible(inexact);
    m_requestedTitle->setVisible(inexact);
    m_requested->setVisible(inexact);

    QStringList names;
    for (int v = 1; v <= n; ++v)
        names << variableColumnName(design, v);
    for (QTableWidget* table : {m_requested, m_expected, m_observed}) {
        table->clear();
        table->setRowCount(n);
        table->setColumnCount(n);
        table->setHorizontalHeaderLabels(names);
        table->setVerticalHeaderLabels(names);
    }
    for (int v = 1; v <= n; ++v) {
        for (int w = 1; w <= n; ++w) {
            // Stays at 1 on the diagonal, for which no pair is looked up successfully. Pairs are
            // matched with the smaller variable first, so squares (3, 1) and (1, 3) both find the
            // pair 1, 3.
            std::optional<double> requested = 1.0;
            for (const vorn::CorrelationKey& pair : key.correlations)
                if (pair.first == std::min(v, w) && pair.second == std::max(v, w))
                    requested = pair.population;
            const std::optional<double> expected = vorn::KeyCorrelation(key, v, w, false);
            const std::optional<double> observed = vorn::KeyCorrelation(key, v, w, true);
            const QString tip = tr("%1 with %2\nrequested %3\nexpected %4\nobserved %5\ndifference %6")
                                    .arg(names.value(v - 1), names.value(w - 1))
                                    .arg(figure(requested), figure(expected), figure(observed),
                                         expected && observed ? figure(*observed - *expected) : QString());
            // Variables count from 1 and table cells from 0. The number is kept in the item for
            // applySquareSize to format later; a missing one is stored as an invalid variant on a
            // grey square. Every cell must get an item, since applySquareSize uses them without a
            // null check. White text is used beyond 0.6 in size, where the colour is strong.
            const auto put = [&](QTableWidget* table, const std::optional<double>& r) {
                auto* item = new QTableWidgetItem;
                item->setData(Qt::UserRole, r ? QVariant(*r) : QVariant());
                item->setBackground(r ? heatColour(*r) : QColor(Qt::lightGray));
                item->setForeground(r && std::fabs(*r) > 0.6 ? QColor(Qt::white) : QColor(Qt::black));
                item->setToolTip(tip);
                item->setTextAlignment(Qt::AlignCenter);
                table->setItem(v - 1, w - 1, item);
            };
            put(m_requested, requested);
            put(m_expected, expected);
            put(m_observed, observed);
        }
    }
    // A new run may have another number of variables: it starts fitted.
    fit();
}

// Watches the maps rather than the tab, as their own size decides the fit. The event is passed on,
// so the map still handles its resize.
bool CorrelationsTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && m_fit)
        fit();
    return QWidget::eventFilter(watched, event);
}

void CorrelationsTab::zoom(double factor) {
    // From here on a resize keeps the size the user chose, until fit() is called again.
    m_fit = false;
    const int next = static_cast<int>(std::lround(m_square * factor));
    // Rounding can give the old size back, for example 2 * 0.8 = 1.6, which rounds to 2. A step of
    // one pixel is then taken so that the button has an effect, within the limits applySquareSize
    // sets.
    applySquareSize(next == m_square ? m_square + (factor > 1 ? 1 : -1) : next);
}

// The largest square with which each map shows all its squares in the room it has,
// though never smaller than a line of text, so the labels stay legible (the maps then
// scroll).
void CorrelationsTab::fit() {
    m_fit = true;
    // Without variables there is nothing to size, and the divisions below would be by zero.
    if (m_vars < 1)
        return;
    int room = kLargestSquare;
    for (QTableWidget* map : maps()) {
        const int frame = 2 * map->frameWidth();
        // The header's size hint is taken off along with the frame. A map 300 wide with a frame of
        // 1 and a header of 58 leaves 240, or 24 for each of 10 variables. The tightest width or
        // height among the shown maps decides for all.
        const int width = map->width() - frame - map->verticalHeader()->sizeHint().width();
        const int height = map->height() - frame - map->horizontalHeader()->sizeHint().height();
        room = std::min({room, width / m_vars, height / m_vars});
    }
    applySquareSize(room);
}

void CorrelationsTab::applySquareSize(int size) {
    const QFontMetrics metrics = fontMetrics();
    m_square = std::clamp(size, metrics.height() + 2, kLargestSquare);
    // A figure is written in its square, a little smaller than the labels, only when
    // the whole text fits: "-0.25" where there is room, "-.25" where only that fits.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * kFigureScale);
    const QFontMetrics figureMetrics(small);
    const auto fits = [&](const QString& widest) {
        return m_square >= figureMetrics.horizontalAdvance(widest) + kTextMargins;
    };
    const bool full = fits(QStringLiteral("-0.00"));
    m_figures = full || fits(QStringLiteral("-.00"));
    // The requested map is sized even while hidden, so it matches the others when it is shown.
    for (QTableWidget* map : {m_requested, m_expected, m_observed}) {
        map->horizontalHeader()->setDefaultSectionSize(m_square);
        map->verticalHeader()->setDefaultSectionSize(m_square);
        for (int r = 0; r < map->rowCount(); ++r) {
            for (int c = 0; c < map->columnCount(); ++c) {
                QTableWidgetItem* item = map->item(r, c);
                const QVariant value = item->data(Qt::UserRole);
                QString text;
                if (m_figures && value.isValid()) {
                    // "-0.25" becomes "-.25" and "0.50" becomes ".50" in the short form, while
                    // "1.00" has no "0." in it and stays whole.
                    text = QString::number(value.toDouble(), 'f', 2);
                    if (!full)
                        text.replace(QStringLiteral("0."), QStringLiteral("."));
                }
                item->setFont(small);
                // Set even when empty, so that figures from a larger size disappear once they no
                // longer fit.
                item->setText(text);
            }
        }
    }
}
