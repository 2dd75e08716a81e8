/*
 * Builds one captioned line edit for each name box of the design and hands the typed texts to the
 * wizard core in one call. The constructor takes the list of boxes once and keeps it in m_fields;
 * m_boxes is filled in the same order, so one index means the same box in both lists, in the typed
 * texts and in the focus index of a refusal. The core gets no text before accept(), which is why
 * cancelling has nothing to undo.
 */
#include "names_editor.h"

#include <algorithm>
#include <string>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "design/design_names.h"
#include "dialogs.h"
#include "window_look.h"
#include "window_parts.h"

namespace {

// What the data file and the keys write for an empty box.
QString defaultOf(const vorn::NameBox& box) {
    // Default-constructed names are asked for, not the design's own, so the grey text stays the
    // default even when the design already has a name there. A level has its number as default:
    // level 2 shows "2".
    switch (box.kind) {
        case vorn::NameBox::Kind::Factor:
            return QString::fromStdString(vorn::FactorName(vorn::DesignNames{}, box.index));
        case vorn::NameBox::Kind::Level: return QString::number(box.level);
        case vorn::NameBox::Kind::Variable:
            return QString::fromStdString(vorn::VariableName(vorn::DesignNames{}, box.index));
    }
    return {};
}

// Room for a name of the most characters.
constexpr int kBoxCharacters = 34;
// The most rows in view before the boxes scroll.
constexpr int kRowsInView = 16;

}  // namespace

NamesEditor::NamesEditor(vorn::DesignState& design, const vorn::DesignTexts& texts, UiDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_design(design), m_dialogs(dialogs), m_fields(vorn::NameBoxes(design, texts)) {
    setObjectName(QStringLiteral("formNames"));
    setWindowTitle(tr("Names"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrappedLabel(tr("Names for the data file's columns and the answer keys, and labels for the "
                                      "factors' levels. An empty box keeps the name shown in grey. A name has at "
                                      "most 32 characters and no comma or double quote."),
                                   this, "NamesNote"));

    auto* rows = new QWidget;
    auto* form = new QFormLayout(rows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // One text for each entry of m_fields, in the same order; the loop below pairs them by index.
    const std::vector<std::string> shown = vorn::NameBoxTexts(design, m_fields);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const vorn::NameBox& field = m_fields[i];
        auto* box = new QLineEdit(QString::fromStdString(shown[i]), rows);
        box->setObjectName(QString::fromStdString(field.field));
        box->setPlaceholderText(defaultOf(field));
        box->setMinimumWidth(box->fontMetrics().averageCharWidth() * kBoxCharacters);
        const bool level = field.kind == vorn::NameBox::Kind::Level;
        auto* caption = new QLabel(QString::fromStdString(field.caption) + QLatin1Char(':'), rows);
        caption->setBuddy(box);
        if (level)
            caption->setIndent(box->fontMetrics().averageCharWidth() * 3);
        else
            look::setBold(caption);
        form->addRow(caption, box);
        m_boxes.append(box);
    }
    auto* scroll = m_scroll = named(new QScrollArea(this), "NamesScroll");
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One row's height, judged by the first box. Without boxes it is 0, and front() is not called
    // on an empty list.
    const int rowHeight = m_boxes.isEmpty() ? 0 : m_boxes.front()->sizeHint().height() + form->verticalSpacing();
    // 5 boxes ask for the height of 5 rows, 40 boxes for that of 16, and the rest scroll. The
    // frame and the form's margins are added so that the last row in view is not cut.
    scroll->setMinimumHeight(std::min(static_cast<int>(m_boxes.size()), kRowsInView) * rowHeight +
                             2 * scroll->frameWidth() + form->contentsMargins().top() +
                             form->contentsMargins().bottom());
    // With the horizontal bar off, a row wider than the view could not be reached, so the width
    // has room for a whole row beside the vertical bar.
    scroll->setMinimumWidth(rows->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() +
                            2 * scroll->frameWidth());
    layout->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = named(buttons->button(QDialogButtonBox::Ok), "NamesOK");
    cancelButton = named(buttons->button(QDialogButtonBox::Cancel), "NamesCancel");
    okButton->setDefault(true);
    // Goes to the override below, so OK closes the dialog only when the core takes the names.
    connect(buttons, &QDialogButtonBox::accepted, this, &NamesEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NamesEditor::reject);
    layout->addWidget(buttons);
    if (!m_boxes.isEmpty())
        m_boxes.front()->setFocus();
}

void NamesEditor::accept() {
    std::vector<std::string> typed;
    for (const QLineEdit* box : m_boxes)
        typed.push_back(box->text().toStdString());
    const vorn::NamesOkResult result = vorn::NamesOk(m_design, m_fields, typed);
    if (!result.accepted) {
        m_dialogs.error(this, QString::fromStdString(result.message));
        // value() gives null for an index outside the list, so a refusal that points at no box
        // shows just its message.
        QLineEdit* box = m_boxes.value(static_cast<qsizetype>(result.focus));
        if (box != nullptr) {
            // The box may be scrolled out of view. Its text is then selected, so that typing
            // replaces it.
            m_scroll->ensureWidgetVisible(box);
            box->setFocus();
            box->selectAll();
        }
        return;
    }
    // The base class's accept() closes the dialog; an unqualified call would come back here
    // without end.
    QDialog::accept();
}
