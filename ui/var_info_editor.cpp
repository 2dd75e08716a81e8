/*
 * Lays out the variable editor around its grid and turns each button click into a call on the
 * core's VarInfo functions. A click first ends the grid edit, then runs the core call inside
 * guarded with the design and the grid's texts. The per-column buttons go through two helpers and
 * differ only in the VarColumn they pass. OK and Cancel also hand the core's result on to the step
 * 2 handling.
 */
#include "var_info_editor.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "string_grid.h"
#include "window_look.h"
#include "window_parts.h"

namespace {

// In pixels, one width for all columns: six parameter columns take 450 of the grid's 556.
constexpr int kColumnWidth = 75;

}  // namespace

// The order matters: StringGrid1 must exist before its widths are set, and the buttons before
// connectFillButtons, since connecting a null button fails with no more than a warning at run
// time. All rectangles are fixed within 767 by 449 and leave a margin of 8: the right-hand column
// ends at 572 + 187 = 759, the lower panel at 331 + 110 = 441.
TformVarInfo::TformVarInfo(vorn::DesignState& design, QWidget* parent)
    : EditorWindow(design, parent, QStringLiteral("formVarInfo"), tr("Variable Information"), QSize(767, 449),
                   look::kSkyBlue) {
    createGrid(QRect(8, 8, 556, 317), 11, true);
    StringGrid1->setAllColumnWidths(kColumnWidth);

    createDefaultButtons();
    createRow1Buttons();
    createCommands();
    connectFillButtons();
}

// The captions quote the defaults as plain text, while the values themselves come from the core
// when a button is clicked. A changed default therefore has to be changed in both places.
void TformVarInfo::createDefaultButtons() {
    GroupBox1 = named(new QGroupBox(tr("Set DEFAULTS"), client()), "GroupBox1");
    // The box starts 6 pixels higher than the grid but ends level with it: 2 + 323 = 325 and 8 +
    // 317 = 325.
    GroupBox1->setGeometry(572, 2, 187, 323);
    look::setBackground(GroupBox1, look::kMoneyGreen);
    // Child widgets inherit this font, so the loop that takes the bold off again has to come after
    // the last child is made.
    look::setBold(GroupBox1);

    Button1 = named(new QPushButton(tr("Set ALL Columns to Defaults"), GroupBox1), "Button1");
    Label1 = wrappedLabel(tr("Set column values to the default values (in parentheses) for:"), GroupBox1, "Label1");
    btnpopmeandefault = named(new QPushButton(tr("Population Mean (0.0)"), GroupBox1), "btnpopmeandefault");
    btnstddevdefault = named(new QPushButton(tr("Population SD (1.0)"), GroupBox1), "btnstddevdefault");
    btnreliabilitydefault = named(new QPushButton(tr("Reliability (1.0)"), GroupBox1), "btnreliabilitydefault");
    btndecimalsdefault = named(new QPushButton(tr("# Decimals (2)"), GroupBox1), "btndecimalsdefault");
    btnminscoredefault = named(new QPushButton(tr("Minimum Score (none)"), GroupBox1), "btnminscoredefault");
    btnmaxscoredefault = named(new QPushButton(tr("Maximum Score (none)"), GroupBox1), "btnmaxscoredefault");

    auto* layout = new QVBoxLayout(GroupBox1);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(Button1);
    layout->addSpacing(6);
    layout->addWidget(Label1);
    for (QPushButton* button : {btnpopmeandefault, btnstddevdefault, btnreliabilitydefault, btndecimalsdefault,
                                btnminscoredefault, btnmaxscoredefault})
        layout->addWidget(button);
    // Takes up the spare height, so that the buttons stay packed at the top instead of spreading
    // over the box.
    layout->addStretch(1);

    // The group's caption is bold; its contents are not.
    for (QWidget* child : GroupBox1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        look::setPixelFont(child, font().pixelSize(), false);
}

// Lines up with the grid above it, at the same left edge and width. Only Label2 is made bold, not
// the panel, so the buttons need no font reset here.
void TformVarInfo::createRow1Buttons() {
    Panel3 = named(new QFrame(client()), "Panel3");
    Panel3->setGeometry(8, 331, 556, 110);
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Raised);
    look::setBackground(Panel3, look::kMoneyGreen);

    Label2 = wrappedLabel(tr("Set all column values equal to the value in ROW 1 for:"), Panel3, "Label2");
    look::setBold(Label2);
    Button2 = named(new QPushButton(tr("Set ALL Columns to the Values in ROW 1"), Panel3), "Button2");
    btnpopmeanrow1 = named(new QPushButton(tr("Population Mean"), Panel3), "btnpopmeanrow1");
    btnstddevrow1 = named(new QPushButton(tr("Population SD"), Panel3), "btnstddevrow1");
    btnreliabilityrow1 = named(new QPushButton(tr("Reliability"), Panel3), "btnreliabilityrow1");
    btndecimalsrow1 = named(new QPushButton(tr("# Decimals"), Panel3), "btndecimalsrow1");
    btnminscorerow1 = named(new QPushButton(tr("Minimum Score"), Panel3), "btnminscorerow1");
    btnmaxscorerow1 = named(new QPushButton(tr("Maximum Score"), Panel3), "btnmaxscorerow1");

    auto* layout = new QGridLayout(Panel3);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(4);
    // The label spans two of the three columns and Button2 takes the third, which leaves rows 1
    // and 2 for the single-column buttons.
    layout->addWidget(Label2, 0, 0, 1, 2);
    layout->addWidget(Button2, 0, 2);
    QPushButton* const columns[] = {btnpopmeanrow1,  btnstddevrow1,   btnreliabilityrow1,
                                    btndecimalsrow1, btnminscorerow1, btnmaxscorerow1};
    // Fills the rows from left to right, three to a row: i = 4, Minimum Score, goes to row 1 + 4 /
    // 3 = 2, column 4 % 3 = 1.
    for (int i = 0; i < 6; ++i)
        layout->addWidget(columns[i], 1 + i / 3, i % 3);
}

// Cancel sits to the left of OK, from 572 to 661, and OK runs from 670 to 759, flush with the
// label above. Both end at 441, level with the lower panel.
void TformVarInfo::createCommands() {
    Label3 = wrappedLabel(tr("OK saves changes and/or sets any empty cells to their default values "
                             "and closes this window.  CANCEL resets cells to blanks and closes "
                             "this window."),
                          client(), "Label3");
    Label3->setGeometry(572, 331, 187, 66);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    createOkCancel(tr("OK"), QRect(670, 400, 89, 41), tr("Cancel"), QRect(572, 400, 89, 41), false);
}

// Connects the fourteen fill buttons. OK and Cancel are not among them: their work is in the
// BitBtnOKClick and BitBtnCancelClick overrides.
void TformVarInfo::connectFillButtons() {
    connect(Button1, &QPushButton::clicked, this, &TformVarInfo::Button1Click);
    connect(btnpopmeandefault, &QPushButton::clicked, this, &TformVarInfo::btnpopmeandefaultClick);
    connect(btnstddevdefault, &QPushButton::clicked, this, &TformVarInfo::btnstddevdefaultClick);
    connect(btnreliabilitydefault, &QPushButton::clicked, this, &TformVarInfo::btnreliabilitydefaultClick);
    connect(btndecimalsdefault, &QPushButton::clicked, this, &TformVarInfo::btndecimalsdefaultClick);
    connect(btnminscoredefault, &QPushButton::clicked, this, &TformVarInfo::btnminscoredefaultClick);
    connect(btnmaxscoredefault, &QPushButton::clicked, this, &TformVarInfo::btnmaxscoredefaultClick);
    connect(Button2, &QPushButton::clicked, this, &TformVarInfo::Button2Click);
    connect(btnpopmeanrow1, &QPushButton::clicked, this, &TformVarInfo::btnpopmeanrow1Click);
    connect(btnstddevrow1, &QPushButton::clicked, this, &TformVarInfo::btnstddevrow1Click);
    connect(btnreliabilityrow1, &QPushButton::clicked, this, &TformVarInfo::btnreliabilityrow1Click);
    connect(btndecimalsrow1, &QPushButton::clicked, this, &TformVarInfo::btndecimalsrow1Click);
    connect(btnminscorerow1, &QPushButton::clicked, this, &TformVarInfo::btnminscorerow1Click);
    connect(btnmaxscorerow1, &QPushButton::clicked, this, &TformVarInfo::btnmaxscorerow1Click);
}

// --- OK and Cancel ------------------------------------------------------------------

void TformVarInfo::BitBtnOKClick() {
    // The edit ends before texts() goes to the core, so that the core does not work on the grid
    // while a cell is still being edited. The other commands keep the same order.
    finishGridEdit();
    guarded([this] {
        const vorn::VarInfoOkResult result = vorn::VarInfoOk(m_design, texts());
        // Inside the guarded call on purpose: if VarInfoOk throws, this step is skipped.
        showStep2Ok(result);
    });
}

void TformVarInfo::BitBtnCancelClick() {
    finishGridEdit();
    guarded([this] {
        // Of the result, only disable_cell_means is passed on, whereas OK passes its whole result.
        const vorn::VarInfoCancelResult result = vorn::VarInfoCancel(m_design, texts());
        showStep2Cancel(result.disable_cell_means);
    });
}

// --- Fill buttons -------------------------------------------------------------------

void TformVarInfo::setColumnDefault(vorn::VarColumn column) {
    // Shared by the six single-column default buttons; the column is captured by value.
    finishGridEdit();
    guarded([this, column] { vorn::VarInfoSetColumnDefault(m_design, texts(), column); });
}

// The counterpart of setColumnDefault for the ROW 1 buttons, with the same order of steps.
void TformVarInfo::copyColumnRow1(vorn::VarColumn column) {
    finishGridEdit();
    guarded([this, column] { vorn::VarInfoCopyColumnRow1(m_design, texts(), column); });
}

// One core call covers all columns, rather than six calls of setColumnDefault, so the edit is
// ended and the guard entered just once.
void TformVarInfo::Button1Click() {
    finishGridEdit();
    guarded([this] { vorn::VarInfoSetAllDefaults(m_design, texts()); });
}

// In this and the following handlers the VarColumn has to match the button's caption, as nothing
// else ties the two together.
void TformVarInfo::btnpopmeandefaultClick() { setColumnDefault(vorn::VarColumn::PopMean); }

void TformVarInfo::btnstddevdefaultClick() { setColumnDefault(vorn::VarColumn::PopSD); }

void TformVarInfo::btnreliabilitydefaultClick() { setColumnDefault(vorn::VarColumn::Reliability); }

void TformVarInfo::btndecimalsdefaultClick() { setColumnDefault(vorn::VarColumn::Decimals); }

void TformVarInfo::btnminscoredefaultClick() { setColumnDefault(vorn::VarColumn::MinScore); }

void TformVarInfo::btnmaxscoredefaultClick() { setColumnDefault(vorn::VarColumn::MaxScore); }

void TformVarInfo::Button2Click() {
    finishGridEdit();
    guarded([this] { vorn::VarInfoCopyAllRow1(m_design, texts()); });
}

void TformVarInfo::btnpopmeanrow1Click() { copyColumnRow1(vorn::VarColumn::PopMean); }

void TformVarInfo::btnstddevrow1Click() { copyColumnRow1(vorn::VarColumn::PopSD); }

void TformVarInfo::btnreliabilityrow1Click() { copyColumnRow1(vorn::VarColumn::Reliability); }

void TformVarInfo::btndecimalsrow1Click() { copyColumnRow1(vorn::VarColumn::Decimals); }

void TformVarInfo::btnminscorerow1Click() { copyColumnRow1(vorn::VarColumn::MinScore); }

void TformVarInfo::btnmaxscorerow1Click() { copyColumnRow1(vorn::VarColumn::MaxScore); }
