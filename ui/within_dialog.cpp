/*
 * Lets the user edit the design's within-subject factors in a small grid of line edits, one row
 * per factor. The constructor fills the boxes from the design's extensions, and after that the
 * boxes alone hold the edits. OK runs accept(), which hands all rows together to WithinEditorOk
 * and either stores its result and closes, or reports the refusal and stays open. The design and
 * the dialogs helper are held by reference, so both must outlive the window.
 */
#include "within_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs.h"
#include "window_parts.h"

WithinDialog::WithinDialog(vorn::DesignState& design, UiDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_design(design), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("WithinDialog"));
    setWindowTitle(tr("Within Factors"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrappedLabel(tr("The design's variables (%1) may be the repeated measures of up to three "
                                      "within-subject factors: the levels multiplied must give the number of "
                                      "variables, the last factor's level changing fastest from one variable to "
                                      "the next. Leave every row empty for none.")
                                       .arg(design.NumVars),
                                   this, "WithinIntro"));
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(new QLabel(tr("Name"), this), 0, 1);
    grid->addWidget(new QLabel(tr("Levels"), this), 0, 2);
    grid->addWidget(new QLabel(tr("Level labels, separated by commas"), this), 0, 3);
    const vorn::WithinEditorTexts texts = vorn::WithinTextsOf(design.Extensions.within);
    for (int w = 0; w < vorn::kMaxWithinFactors; ++w) {
        const auto at = static_cast<std::size_t>(w);
        // Object names, placeholders and row labels count from 1 while the arrays count from 0: w
        // = 0 gives WithinName1.
        const QString number = QString::number(w + 1);
        nameBoxes[at] = new QLineEdit(QString::fromStdString(texts[at].name), this);
        nameBoxes[at]->setObjectName(QStringLiteral("WithinName") + number);
        // A placeholder is only displayed, so a box left empty still reaches the check in accept()
        // as an empty name.
        nameBoxes[at]->setPlaceholderText(QStringLiteral("within") + number);
        levelBoxes[at] = new QLineEdit(QString::fromStdString(texts[at].levels), this);
        levelBoxes[at]->setObjectName(QStringLiteral("WithinLevels") + number);
        levelBoxes[at]->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
        labelBoxes[at] = new QLineEdit(QString::fromStdString(texts[at].labels), this);
        labelBoxes[at]->setObjectName(QStringLiteral("WithinLabels") + number);
        labelBoxes[at]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("pre, post, follow-up, ")));
        // The ampersand makes the digit a shortcut, Alt+1 for the first row on most platforms; it
        // works on a plain label only through the buddy set next.
        auto* rowLabel = new QLabel(tr("Factor &%1:").arg(w + 1), this);
        rowLabel->setBuddy(nameBoxes[at]);
        grid->addWidget(rowLabel, w + 1, 0);
        grid->addWidget(nameBoxes[at], w + 1, 1);
        grid->addWidget(levelBoxes[at], w + 1, 2);
        grid->addWidget(labelBoxes[at], w + 1, 3);
    }
    grid->setColumnStretch(3, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("WithinOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("WithinCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &WithinDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    nameBoxes[0]->setFocus();
}

void WithinDialog::accept() {
    vorn::WithinEditorTexts texts;
    for (std::size_t at = 0; at < texts.size(); ++at)
        texts[at] = {nameBoxes[at]->text().toStdString(), levelBoxes[at]->text().toStdString(),
                     labelBoxes[at]->text().toStdString()};
    const vorn::WithinEditorResult result = vorn::WithinEditorOk(texts, m_design);
    if (result.refusal) {
        m_dialogs.message(this, QString::fromStdString(*result.refusal));
        // The refusal counts rows from 1, so row 2 means index 1. A refusal has to name a row from
        // 1 up, because 0 would wrap to a huge index here.
        const auto at = static_cast<std::size_t>(result.row - 1);
        QLineEdit* box = result.box == vorn::WithinBox::Name     ? nameBoxes[at]
                         : result.box == vorn::WithinBox::Levels ? levelBoxes[at]
                                                                 : labelBoxes[at];
        box->setFocus();
        box->selectAll();
        // Returning without QDialog::accept() keeps the window open with everything typed still in
        // its boxes, and the stored factors are not replaced.
        return;
    }
    // Reached only when no row was refused, so the factors are replaced as a whole and never row
    // by row. The base call comes last, closing the dialog with the accepted result once the
    // design holds the new factors.
    m_design.Extensions.within = result.within;
    QDialog::accept();
}
