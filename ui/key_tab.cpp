/*
 * Shows the answer key as a filterable table under a scrolling explanation. Setting a key stores
 * its full list of rows, refills the three filter boxes and sizes the text columns; each later
 * choice in a box filters the stored rows afresh and hands the result to the table model, which
 * only formats what it is given. The boxes carry their filter values as item data, and a flag
 * silences their change signals while they are being refilled.
 */
#include "key_tab.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QBrush>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "design/design_names.h"
#include "window_parts.h"

namespace {

// An absent figure gives a blank, which keeps it distinct from a real zero: 0 with four decimals
// reads 0.0000.
QString number(const std::optional<double>& x, int decimals) {
    return x ? QString::number(*x, 'f', decimals) : QString();
}

// Lines of the explanation in view before it scrolls: the whole text on a wide window.
constexpr int kExplanationLines = 8;
// Room beside a column's longest text.
constexpr int kCellPadding = 16;

// The statistics in the order the key lists them, as the filter offers them.
const char* const kStatistics[] = {"n", "mean", "sd", "share_at_min", "share_at_max", "r"};

}  // namespace

QString variableColumnName(const vorn::DesignState& design, int v) {
    return QString::fromStdString(vorn::VariableName(design, v));
}

QString cellChoiceText(const vorn::DesignState& design, const vorn::AnswerKey& key, int cell) {
    if (cell == 0)
        return QObject::tr("All cells");
    // The number is put in before the levels, so a percent sign followed by a digit in a level's
    // name is not taken for a placeholder.
    return QObject::tr("Cell %1 (%2)").arg(cell).arg(QString::fromStdString(vorn::KeyCellLevels(design, key, cell)));
}

// The filtered rows: cell (its levels), variable (both of a pair), statistic,
// requested, expected, observed; rows beyond two standard errors tinted.
class KeyTab::Model final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Rows, levels and names change together inside one reset, because data() looks up the levels
    // and names by the numbers in the rows. The view drops its old indexes at the reset.
    void setRows(std::vector<vorn::KeyTableRow> rows, const QStringList& cellLevels, const QStringList& names) {
        beginResetModel();
        m_rows = std::move(rows);
        m_cellLevels = cellLevels;
        m_names = names;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override {
        // The table is flat: a valid parent is a cell, and cells have no children.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    // The six columns must agree with the headings in headerData() and the cases in data().
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 6; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        static const char* const names[] = {"Cell", "Variable", "Statistic", "Requested", "Expected", "Observed"};
        return tr(names[section]);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // The row is looked up before the role is examined, so the index must be a valid one
        // within the rows of the last setRows().
        const vorn::KeyTableRow& row = m_rows[static_cast<std::size_t>(index.row())];
        const vorn::KeyRow& r = row.figures;
        // The column is not consulted, so the tint covers the whole row.
        if (role == Qt::BackgroundRole)
            return r.beyond_two_se ? QBrush(QColor(255, 200, 120)) : QVariant();
        // The Cell column displays only the levels, so its tip supplies the number. This test must
        // precede the general tip below, which would otherwise answer for that column too; a row
        // with cell 0 goes on to the general tip.
        if (role == Qt::ToolTipRole && index.column() == 0 && r.cell > 0)
            return tr("Cell %1").arg(r.cell);
        if (role == Qt::ToolTipRole && r.se) {
            const QString spread =
                r.sample_mean ? tr("In data sets of this design: %1 on average, standard error %2.")
                                    .arg(number(r.sample_mean, 4), number(r.se, 4))
                              : tr("In data sets of this design: standard error about %1 (no closed form for the "
                                   "average).")
                                    .arg(number(r.se, 4));
            return r.beyond_two_se ? spread + QLatin1Char(' ') + tr("Observed lies beyond two standard errors.")
                                   : spread;
        }
        if (role == Qt::TextAlignmentRole)
            return index.column() >= 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        // Counts show as whole numbers, other statistics with four decimals: 30 reads 30 as an n
        // but 30.0000 as a mean.
        const int decimals = r.statistic == "n" ? 0 : 4;
        switch (index.column()) {
            case 0: return m_cellLevels.value(r.cell);
            case 1:
                if (r.variable == 0)
                    return QString();
                // Variables count from 1 and the list from 0: variable 1 paired with 3 takes the
                // names at 0 and 2. Both names are filled in by one call, so a placeholder inside
                // the first name is left alone.
                return row.variable2 == 0
                           ? m_names.value(r.variable - 1)
                           : tr("%1 with %2").arg(m_names.value(r.variable - 1), m_names.value(row.variable2 - 1));
            case 2: return QString::fromStdString(r.statistic);
            case 3: return number(r.requested, decimals);
            case 4: return number(r.expected, decimals);
            default: return number(r.observed, decimals);
        }
    }

private:
    std::vector<vorn::KeyTableRow> m_rows;
    QStringList m_cellLevels;  // cell c at [c], the correlations' "pooled" at [0]
    QStringList m_names;       // variable v's data file column at [v - 1]
};

KeyTab::KeyTab(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // The explanation scrolls beyond a few lines, so that on a small screen the table
    // keeps most of the room.
    auto* scroll = named(new QScrollArea(this), "KeyLegendScroll");
    m_explanation = wrappedLabel(QString(), scroll, "KeyLegend");
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(m_explanation);
    scroll->setWidgetResizable(true);
    // Must follow setWidget(), which turns the label's background filling on; with both fills off,
    // the tab's own background shows through.
    m_explanation->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll);
    m_explanationScroll = scroll;

    auto* filters = new QHBoxLayout;
    // Makes one filter box with its label; the label is the box's buddy, so its Alt key moves the
    // focus to the box.
    const auto choice = [&](const QString& label, const char* name) {
        auto* box = named(new QComboBox(this), name);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        auto* buddy = new QLabel(label, this);
        buddy->setBuddy(box);
        filters->addWidget(buddy);
        filters->addWidget(box);
        // Clearing a box and adding its first item change the current index too, so without the
        // flag the filter would run on half-filled boxes.
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                applyFilter();
        });
        return box;
    };
    m_cell = choice(tr("Ce&ll:"), "KeyCell");
    m_variable = choice(tr("Varia&ble:"), "KeyVariable");
    m_statistic = choice(tr("Stat&istic:"), "KeyStatistic");
    filters->addStretch();
    m_count = named(new QLabel(this), "KeyCount");
    filters->addWidget(m_count);
    layout->addLayout(filters);

    m_model = new Model(this);
    m_view = named(new QTableView(this), "KeyTable");
    m_view->setModel(m_model);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_view, 1);
}

void KeyTab::setKey(const vorn::DesignState& design, const vorn::AnswerKey& key) {
    // The unfiltered rows are kept, so a wider choice can bring back rows that a narrower one hid.
    m_rows = vorn::KeyTableRows(key, design.TotalCases);
    QStringList paragraphs;
    for (const std::string& text : vorn::KeyExplanation(design, key))
        paragraphs << QString::fromStdString(text);
    m_explanation->setText(paragraphs.join(QLatin1Char('\n')));
    fitExplanation();

    m_filling = true;
    m_cell->clear();
    // The item data is the cell number, with 0 taken by the pooled correlations, so All needs a
    // value outside that range: -1.
    m_cell->addItem(tr("All"), -1);  // every row, the correlations' too
    // The pooled entry goes in first, which puts cell c at index c once the loop below has
    // appended the others.
    m_cellLevels = QStringList{QString::fromStdString(vorn::KeyCellLevels(design, key, 0))};
    m_names.clear();
    for (int v = 1; v <= design.NumVars; ++v)
        m_names << variableColumnName(design, v);
    const int cells = static_cast<int>(key.cells.size());
    for (int c = 1; c <= cells; ++c) {
        m_cellLevels << QString::fromStdString(vorn::KeyCellLevels(design, key, c));
        m_cell->addItem(cellChoiceText(design, key, c), c);
    }
    if (!key.correlations.empty())
        m_cell->addItem(tr("Pooled (correlations)"), 0);
    m_variable->clear();
    // Variables start at 1, which leaves 0 free to mean All here.
    m_variable->addItem(tr("All"), 0);
    for (int v = 1; v <= design.NumVars; ++v)
        m_variable->addItem(m_names.value(v - 1), v);
    m_statistic->clear();
    m_statistic->addItem(tr("All"), QString());
    for (const char* statistic : kStatistics) {
        // Only statistics found in at least one row are offered, so the list follows the key at
        // hand.
        const bool present = std::any_of(m_rows.begin(), m_rows.end(), [&](const vorn::KeyTableRow& row) {
            return row.figures.statistic == statistic;
        });
        if (present)
            m_statistic->addItem(QString::fromLatin1(statistic), QString::fromLatin1(statistic));
    }
    m_filling = false;
    // Each refilled box stands at its first item, All, so a new key starts unfiltered. This single
    // call replaces the ones the flag held back.
    applyFilter();

    // The cell, variable and statistic columns as wide as their longest text, the
    // figures share the rest.
    const QFontMetrics metrics = m_view->fontMetrics();
    int cellWidth = metrics.horizontalAdvance(tr("Cell"));
    for (const QString& levels : m_cellLevels)
        cellWidth = std::max(cellWidth, metrics.horizontalAdvance(levels));
    int nameWidth = 0;
    for (const QString& name : m_names)
        nameWidth = std::max(nameWidth, metrics.horizontalAdvance(name));
    // Allows for a pair of the longest names: with names up to 50 pixels and 30 for the joining
    // word and its spaces, the column needs 130 before padding.
    const int pairWidth = metrics.horizontalAdvance(tr("%1 with %2").arg(QString(), QString())) + 2 * nameWidth;
    const int widths[] = {cellWidth, pairWidth, metrics.horizontalAdvance(QStringLiteral("share_at_max"))};
    QHeaderView* header = m_view->horizontalHeader();
    for (int column = 0; column < 3; ++column) {
        // The constructor set every column to stretch, and a stretched section ignores
        // resizeSection(), so the mode has to change first. Columns 3 to 5 go on stretching.
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, widths[column] + kCellPadding);
    }
}

// The explanation's whole height at the tab's width, up to kExplanationLines lines.
void KeyTab::fitExplanation() {
    // The bar's width is always taken off, so the measured height still holds when the bar appears
    // and narrows the text.
    const int bar = m_explanationScroll->verticalScrollBar()->sizeHint().width();
    const int whole = m_explanation->heightForWidth(m_explanationScroll->width() - bar);
    m_explanationScroll->setFixedHeight(std::min(whole, kExplanationLines * fontMetrics().lineSpacing()));
}

void KeyTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width wraps the text differently, so its height has to be measured again.
    fitExplanation();
}

void KeyTab::applyFilter() {
    vorn::KeyFilter filter;
    // The choices are read from the item data, not from captions or positions, so translating or
    // reordering the items leaves the filter intact.
    filter.cell = m_cell->currentData().toInt();
    filter.variable = m_variable->currentData().toInt();
    filter.statistic = m_statistic->currentData().toString().toStdString();
    std::vector<vorn::KeyTableRow> shown = vorn::FilterKeyRows(m_rows, filter);
    // The count must be taken before the next statement, which moves the rows out of the local
    // list.
    m_count->setText(tr("%1 of %2 rows").arg(shown.size()).arg(m_rows.size()));
    m_model->setRows(std::move(shown), m_cellLevels, m_names);
}
