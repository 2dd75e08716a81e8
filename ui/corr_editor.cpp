/*
 * Builds the correlation matrix editor and hands its commands to the functions of corr_logic.h.
 * The constructor lays out the instructions, the grid, the fill panel and the commands at fixed
 * pixel positions. Each handler then follows one pattern: end the edit in the grid, then, inside
 * guarded(), pass the design and the grid's texts to a core function. The rules for the matrix are
 * therefore kept in the core, and this code decides what is called and what is shown afterwards.
 */
#include "corr_editor.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>

#include "string_grid.h"
#include "window_look.h"
#include "window_parts.h"
#include "wizard/corr_logic.h"

namespace {

constexpr int kColumnWidth = 60;

// This overload adds top-left alignment and a fixed place to the shared label helper. The leading
// :: in the call is needed, because the name alone would find this function and hide the global
// one.
QLabel* wrappedLabel(const QString& text, QWidget* parent, const char* name, const QRect& place) {
    auto* label = ::wrappedLabel(text, parent, name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}

// The buttons share a left edge and a size and differ in `top`. The first four stand 36 pixels
// apart, 32 of height and 4 of gap; the fourth ends at 154 + 32 = 186, where the note below it
// begins.
QPushButton* fillButton(const QString& caption, QWidget* parent, const char* name, int top) {
    auto* button = named(new QPushButton(caption, parent), name);
    button->setGeometry(20, top, 145, 32);
    return button;
}

}  // namespace

TformCorrelations::TformCorrelations(vorn::DesignState& design, QWidget* parent)
    : EditorWindow(design, parent, QStringLiteral("formCorrelations"), tr("Correlations Among Variables"),
                   QSize(764, 449), look::kSkyBlue) {
    Label3 = wrappedLabel(tr("Fill in only the lower triangular half of the Correlation Matrix.  "
                             "Any changes to 1.0 values on the diagonal or the XXXXX values above "
                             "the diagonal will be ignored.  Any cells in the table left blank "
                             "will be set to the default correlation of 0.0."),
                          client(), "Label3", QRect(8, 8, 553, 50));
    look::setBold(Label3);
    look::setTextColor(Label3, look::kMaroon);

    // The grid has to be created before its column widths can be set through StringGrid1.
    createGrid(QRect(8, 64, 556, 377), 10, false);
    StringGrid1->setAllColumnWidths(kColumnWidth);

    createFillPanel();
    createCommands();
}

// The label, buttons and note are children of Panel1, so their positions count from the panel's
// corner, not the window's.
void TformCorrelations::createFillPanel() {
    Panel1 = named(new QFrame(client()), "Panel1");
    Panel1->setGeometry(572, 8, 185, 289);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    look::setBackground(Panel1, look::kMoneyGreen);

    Label6 =
        wrappedLabel(tr("Set all correlation values to one of the following:"), Panel1, "Label6", QRect(6, 9, 176, 34));
    look::setBold(Label6);
    look::setTextColor(Label6, look::kNavy);

    btncorr12 = fillButton(tr("Set all to R12"), Panel1, "btncorr12", 46);
    btncorrdefault = fillButton(tr("Set all to 0.0"), Panel1, "btncorrdefault", 82);
    Button1 = fillButton(tr("Set all to 0.5"), Panel1, "Button1", 118);
    Button2 = fillButton(tr("Set all Randomly"), Panel1, "Button2", 154);
    Label2 = wrappedLabel(tr("Note that completely random values may not result in a truly "
                             "legitimate correlation matrix."),
                          Panel1, "Label2", QRect(10, 186, 170, 53));
    Button3 = fillButton(tr("Reset all to Blank"), Panel1, "Button3", 240);

    connect(btncorr12, &QPushButton::clicked, this, &TformCorrelations::btncorr12Click);
    connect(btncorrdefault, &QPushButton::clicked, this, &TformCorrelations::btncorrdefaultClick);
    connect(Button1, &QPushButton::clicked, this, &TformCorrelations::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TformCorrelations::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TformCorrelations::Button3Click);
}

void TformCorrelations::createCommands() {
    Label1 = wrappedLabel(tr("OK saves changes and/or sets any empty cells to their default values "
                             "and closes this window.  CANCEL resets cells to blanks and closes "
                             "this window."),
                          client(), "Label1", QRect(572, 302, 188, 86));

    // The File menu's two items are shown and do nothing; OK and Cancel follow them.
    File1 = named(menu()->addMenu(tr("File")), "File1");
    OpenFileofCorrelations1 = named(File1->addAction(tr("Open File of Correlations")), "OpenFileofCorrelations1");
    SaveFileofCorrelations1 = named(File1->addAction(tr("Save File of Correlations")), "SaveFileofCorrelations1");
    // Cancel is placed left of OK: it spans 572 to 661 and OK starts at 670.
    createOkCancel(tr("&OK"), QRect(670, 392, 89, 49), tr("&Cancel"), QRect(572, 392, 89, 49), true);
}

// --- OK and Cancel ------------------------------------------------------------------

void TformCorrelations::BitBtnOKClick() {
    // The edit must end before texts() is read, or a value still being typed in a cell could be
    // missed. The other handlers keep the same order.
    finishGridEdit();
    guarded([this] {
        // Its information lines hold an invalid value, or the warning that the matrix
        // is not positive definite.
        const vorn::CorrOkResult result = vorn::CorrOk(m_design, texts());
        showStep2Ok(result);
    });
}

void TformCorrelations::BitBtnCancelClick() {
    finishGridEdit();
    guarded([this] {
        // Cancel too passes the texts to the core, and its result tells the step display whether
        // the cell means are to be disabled.
        const vorn::CorrCancelResult result = vorn::CorrCancel(m_design, texts());
        showStep2Cancel(result.disable_cell_means);
    });
}

// --- Fill buttons -------------------------------------------------------------------

void TformCorrelations::btncorr12Click() {
    finishGridEdit();
    guarded([this] {
        // Unlike the other fill commands, this one returns a result that can be a failure, whose
        // message is shown to the user.
        const vorn::Expected<void> result = vorn::CorrSetAllR12(m_design, texts());
        if (!result.Ok())
            showError(result.Message());
    });
}

void TformCorrelations::btncorrdefaultClick() {
    finishGridEdit();
    guarded([this] { vorn::CorrSetAll(m_design, texts(), 0.0); });
}

void TformCorrelations::Button1Click() {
    finishGridEdit();
    guarded([this] { vorn::CorrSetAll(m_design, texts(), 0.5); });
}

void TformCorrelations::Button2Click() {
    // The values come from the core, and as the note on the panel warns, they need not form a
    // legitimate correlation matrix.
    finishGridEdit();
    guarded([this] { vorn::CorrSetAllRandomly(m_design, texts()); });
}

void TformCorrelations::Button3Click() {
    finishGridEdit();
    guarded([this] { vorn::CorrResetAllToBlank(m_design, texts()); });
}
