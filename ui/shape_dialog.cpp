/*
 * Builds one row of input widgets per variable from the design's stored shapes, and writes shapes
 * back only when OK meets no refusal. The four vectors run in parallel, so one index reaches every
 * input and the message of a row. An edit goes through updateRow, which looks at that row alone,
 * while accept gathers all rows for one joint check. The design is held by reference, so it must
 * outlive the dialog.
 */
#include "shape_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "design/design_names.h"
#include "dialogs.h"
#include "window_parts.h"
#include "wizard/shape_editor_logic.h"

namespace {

// Index 1 is Skewed, by the order in which the constructor adds the two items. The numbers are
// passed on as typed, even for a Normal row, whose boxes are disabled.
vorn::ShapeRowTexts RowTexts(const QComboBox* kind, const QLineEdit* skewness, const QLineEdit* kurtosis) {
    return {kind->currentIndex() == 1, skewness->text().toStdString(), kurtosis->text().toStdString()};
}

// The most variables' rows in view before the rows scroll.
constexpr int kRowsInView = 12;

}  // namespace

ShapeDialog::ShapeDialog(vorn::DesignState& design, UiDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_design(design), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("ShapeDialog"));
    setWindowTitle(tr("Score Shapes"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrappedLabel(tr("Each variable's observed score is normal before its limits and rounding, or "
                                      "skewed with the skewness and excess kurtosis given (0 for the normal). What "
                                      "a variable cannot have at its reliability is shown beside it."),
                                   this, "ShapeIntro"));
    // Made without a parent, since setWidget below hands it to the scroll area, which then owns
    // it.
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->addWidget(new QLabel(tr("Variable"), rows), 0, 0);
    grid->addWidget(new QLabel(tr("Shape"), rows), 0, 1);
    grid->addWidget(new QLabel(tr("Skewness"), rows), 0, 2);
    grid->addWidget(new QLabel(tr("Kurtosis"), rows), 0, 3);
    const vorn::ShapeEditorTexts texts = vorn::ShapeTextsOf(design);
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("-0.00000")) + 16;
    for (int v = 0; v < design.NumVars; ++v) {
        const QString number = QString::number(v + 1);
        const vorn::ShapeRowTexts& row = texts.rows[static_cast<std::size_t>(v)];
        auto* kind = new QComboBox(rows);
        kind->addItems({tr("Normal"), tr("Skewed")});
        kind->setCurrentIndex(row.skewed ? 1 : 0);
        kind->setObjectName(QStringLiteral("ShapeKind") + number);
        auto* skewness = new QLineEdit(QString::fromStdString(row.skewness), rows);
        skewness->setObjectName(QStringLiteral("ShapeSkewness") + number);
        skewness->setMaximumWidth(width);
        auto* kurtosis = new QLineEdit(QString::fromStdString(row.kurtosis), rows);
        kurtosis->setObjectName(QStringLiteral("ShapeKurtosis") + number);
        kurtosis->setMaximumWidth(width);
        auto* message = new QLabel(rows);
        message->setObjectName(QStringLiteral("ShapeMessage") + number);
        message->setWordWrap(true);
        // Grid row 0 holds the headings and variables are numbered from 1, so v = 0 goes with grid
        // row 1 and variable 1.
        grid->addWidget(new QLabel(QString::fromStdString(vorn::VariableName(design, v + 1)), rows), v + 1, 0);
        grid->addWidget(kind, v + 1, 1);
        grid->addWidget(skewness, v + 1, 2);
        grid->addWidget(kurtosis, v + 1, 3);
        grid->addWidget(message, v + 1, 4);
        // The row must be in all four vectors before updateRow runs, as it indexes them by v. The
        // boxes got their starting values before the connections were made, so the first check is
        // the direct call below.
        kindBoxes.push_back(kind);
        skewnessBoxes.push_back(skewness);
        kurtosisBoxes.push_back(kurtosis);
        messages.push_back(message);
        connect(kind, &QComboBox::currentIndexChanged, this, [this, v] { updateRow(v); });
        connect(skewness, &QLineEdit::textChanged, this, [this, v] { updateRow(v); });
        connect(kurtosis, &QLineEdit::textChanged, this, [this, v] { updateRow(v); });
        updateRow(v);
    }
    grid->setColumnStretch(4, 1);
    grid->setColumnMinimumWidth(4, fontMetrics().horizontalAdvance(QStringLiteral("x")) * 48);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    // Every row in view up to kRowsInView, and the rows' whole width: only a long list
    // scrolls, and only up and down.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int lines = design.NumVars + 1;
    // The height is the share of the lines kept in view: 20 variables make 21 lines, of which 13
    // show, so a hint of 630 pixels gives 390 plus the frame. Multiplying before dividing keeps
    // the integer division from cutting the share to 0.
    scroll->setMinimumHeight(rows->sizeHint().height() * std::min(lines, kRowsInView + 1) / lines +
                             2 * scroll->frameWidth());
    // Room for the vertical bar is kept even when it is not shown, since without a horizontal bar
    // whatever it covered could not be scrolled into view.
    scroll->setMinimumWidth(rows->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() +
                            2 * scroll->frameWidth());
    layout->addWidget(scroll, 1);

    asWritten = new QCheckBox(tr("Correlations are those of the scores as &written (limits, rounding, shapes "
                                 "and reliabilities included)"),
                              this);
    asWritten->setObjectName(QStringLiteral("ShapeAsWritten"));
    asWritten->setChecked(texts.as_written);
    layout->addWidget(asWritten);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ShapeOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ShapeCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ShapeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // A design without variables has no row to focus.
    if (!kindBoxes.empty())
        kindBoxes[0]->setFocus();
}

// Disabling the boxes keeps their text, so switching to Normal and back brings back what was
// typed.
void ShapeDialog::updateRow(int v) {
    const auto at = static_cast<std::size_t>(v);
    const bool skewed = kindBoxes[at]->currentIndex() == 1;
    skewnessBoxes[at]->setEnabled(skewed);
    kurtosisBoxes[at]->setEnabled(skewed);
    messages[at]->setText(QString::fromStdString(vorn::ShapeRowMessage(
        RowTexts(kindBoxes[at], skewnessBoxes[at], kurtosisBoxes[at]), m_design.VarParams.Reliability[v + 1])));
}

void ShapeDialog::accept() {
    vorn::ShapeEditorTexts texts;
    for (std::size_t at = 0; at < kindBoxes.size(); ++at)
        texts.rows.push_back(RowTexts(kindBoxes[at], skewnessBoxes[at], kurtosisBoxes[at]));
    texts.as_written = asWritten->isChecked();
    const vorn::ShapeEditorResult result = vorn::ShapeEditorOk(texts, m_design);
    if (result.refusal) {
        m_dialogs.message(this, QString::fromStdString(*result.refusal));
        // The refused row counts from 1, so a refusal of row 3 goes to the box at index 2.
        QLineEdit* box = skewnessBoxes[static_cast<std::size_t>(result.row - 1)];
        box->setFocus();
        box->selectAll();
        // Returning without the base class's accept keeps the dialog open with everything typed so
        // far.
        return;
    }
    m_design.Extensions.shapes = result.shapes;
    QDialog::accept();
}
