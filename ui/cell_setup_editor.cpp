/*
 * Builds the cell editor's controls and turns button clicks into calls on the core functions,
 * handing over the shared design and the grid's texts. The constructor creates the heading and
 * grid first, then the size panel, the mean panel and the OK and Cancel pair. Each command calls
 * finishGridEdit and then does its work inside guarded. The rules for sizes and means lie in the
 * core; the code here passes on a choice and shows what comes back.
 */
#include "cell_setup_editor.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "string_grid.h"
#include "window_look.h"
#include "window_parts.h"
#include "wizard/cell_setup_logic.h"

namespace {

// The mean columns' width until the user drags it; the main window sets the level and
// size columns to 60 pixels whenever it lays the grid out.
constexpr int kMeanColumnWidth = 80;

// A wrapped label whose text starts at its top.
QLabel* topLabel(const QString& text, QWidget* parent, const char* name) {
    // The alignment is set after wrappedLabel returns, so it replaces whatever alignment the label
    // had.
    auto* label = wrappedLabel(text, parent, name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Places a raised, green frame by fixed coordinates in its parent; the caller gives it a layout
// for its contents.
QFrame* panel(QWidget* parent, const char* name, const QRect& place) {
    auto* frame = named(new QFrame(parent), name);
    frame->setGeometry(place);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    look::setBackground(frame, look::kMoneyGreen);
    return frame;
}

}  // namespace

TformCellSetup::TformCellSetup(vorn::DesignState& design, QWidget* parent)
    : EditorWindow(design, parent, QStringLiteral("formCellSetup"), tr("Cell Setup"), QSize(762, 449), look::kSkyBlue) {
    Label1 = topLabel(tr("The data in the columns labeled \"Factor #\" are the levels of that "
                         "factor (independent variable).  Cell population standard deviations "
                         "are automatically set to the values from Step 2."),
                      client(), "Label1");
    Label1->setGeometry(8, 4, 745, 32);
    look::setBold(Label1);

    // createGrid comes before the two column settings, which work through StringGrid1. The grid
    // ends at y 273, leaving 8 pixels above the panels that start at 281.
    createGrid(QRect(8, 40, 745, 233), 11, false);
    StringGrid1->setAllColumnWidths(kMeanColumnWidth);
    StringGrid1->setColumnSizing(true);

    createSizeButtons();
    createMeanButtons();
    createCommands();
}

void TformCellSetup::createSizeButtons() {
    // The lower row is spaced by hand: Panel3 covers x 8 to 388, this panel 396 to 596, and Label4
    // starts at 604, with 8 pixels between neighbours. Changing one width means moving the others.
    Panel2 = panel(client(), "Panel2", QRect(396, 281, 200, 160));
    Label2 = topLabel(tr("Set all Cell Sizes to:"), Panel2, "Label2");
    look::setBold(Label2);
    btncellequal1 = named(new QPushButton(tr("Cell Size in ROW 1"), Panel2), "btncellequal1");
    // Qt's default tab order follows creation order, so Tab goes through the sizes in rising
    // order: 1, 5, 10, 20, 25, 50. In the grid below, that runs down each column in turn.
    Button1 = named(new QPushButton(tr("N = 1"), Panel2), "Button1");
    Button2 = named(new QPushButton(tr("N = 5"), Panel2), "Button2");
    Button3 = named(new QPushButton(tr("N = 10"), Panel2), "Button3");
    Button4 = named(new QPushButton(tr("N = 20"), Panel2), "Button4");
    Button5 = named(new QPushButton(tr("N = 25"), Panel2), "Button5");
    Button6 = named(new QPushButton(tr("N = 50"), Panel2), "Button6");

    auto* layout = new QGridLayout(Panel2);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(6);
    layout->addWidget(Label2, 0, 0, 1, 3);
    layout->addWidget(btncellequal1, 1, 0, 1, 3);
    // N = 1, 10, 25 above; N = 5, 20, 50 below.
    layout->addWidget(Button1, 2, 0);
    layout->addWidget(Button3, 2, 1);
    layout->addWidget(Button5, 2, 2);
    layout->addWidget(Button2, 3, 0);
    layout->addWidget(Button4, 3, 1);
    layout->addWidget(Button6, 3, 2);
    // Row 4 holds no widget; it takes up the spare height, which keeps the buttons together under
    // the heading.
    layout->setRowStretch(4, 1);

    // Each slot passes a fixed number that must match its button's caption: a new size needs both
    // the text above and the slot's argument changed.
    connect(btncellequal1, &QPushButton::clicked, this, &TformCellSetup::btncellequal1Click);
    connect(Button1, &QPushButton::clicked, this, &TformCellSetup::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TformCellSetup::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TformCellSetup::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TformCellSetup::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TformCellSetup::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TformCellSetup::Button6Click);
}

void TformCellSetup::createMeanButtons() {
    Panel3 = panel(client(), "Panel3", QRect(8, 281, 380, 160));
    Label3 = topLabel(tr("Set Cell Means to:"), Panel3, "Label3");
    look::setBold(Label3);
    btncellmeandefault = named(new QPushButton(tr("Set All Cell Means to Default Population Mean from Step 2"), Panel3),
                               "btncellmeandefault");
    Button7 = named(new QPushButton(tr("Set Cell Means Randomly near Population Mean from Step 2"), Panel3), "Button7");
    // Both captions are long, so the two buttons get the same minimum height of 36 pixels.
    btncellmeandefault->setMinimumHeight(36);
    Button7->setMinimumHeight(36);

    auto* layout = new QVBoxLayout(Panel3);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(Label3);
    layout->addWidget(btncellmeandefault);
    layout->addWidget(Button7);
    // The stretch at the end collects the spare height below the buttons instead of spreading it
    // between them.
    layout->addStretch(1);

    connect(btncellmeandefault, &QPushButton::clicked, this, &TformCellSetup::btncellmeandefaultClick);
    connect(Button7, &QPushButton::clicked, this, &TformCellSetup::Button7Click);
}

void TformCellSetup::createCommands() {
    Label4 = topLabel(tr("OK saves changes and/or sets any empty cells to their default values "
                         "and closes this window.  CANCEL resets cells to blanks and closes "
                         "this window."),
                      client(), "Label4");
    // The text area ends at 281 + 96 = 377, 6 pixels above the buttons. A longer translation has
    // to fit into these 151 by 96 pixels.
    Label4->setGeometry(604, 281, 151, 96);

    // Cancel stands on the left and OK on the right; OK ends at 682 + 73 = 755, level with the
    // right edge of Label4.
    createOkCancel(tr("&OK"), QRect(682, 383, 73, 58), tr("&Cancel"), QRect(604, 383, 73, 58), false);
}

// --- OK and Cancel ------------------------------------------------------------------

void TformCellSetup::BitBtnOKClick() {
    // The grid edit is finished before the core receives the texts. The result then drives up to
    // four separate steps: staying open, an error, information, and the signal for step 3.
    finishGridEdit();
    guarded([this] {
        const vorn::CellSetupOkResult result = vorn::CellSetupOk(m_design, texts());
        // A refused OK stored nothing, so the window stays open with the texts as typed:
        // closing it would leave cell sizes of an earlier design in force.
        if (result.keep_open)
            keepOpen();
        // A failed conversion is reported together with the cell it came from, and the return
        // skips both the information and step3Enabled. keep_open was handled earlier, so this
        // early return cannot lose a request to stay open.
        if (!result.conversion.Ok()) {
            showConversionError(result.conversion.Message(), result.conversion_cell);
            return;
        }
        // Information is shown before step3Enabled is emitted, and an empty list shows no message.
        if (!result.info_lines.empty())
            showInfo(result.info_lines);
        if (result.enable_step3)
            emit step3Enabled();
    });
}

// Resetting the cells is left to the core, which gets the same design and texts as OK does. No
// result is examined here, and keepOpen is not called.
void TformCellSetup::BitBtnCancelClick() {
    finishGridEdit();
    guarded([this] { vorn::CellSetupCancel(m_design, texts()); });
}

// --- Fill buttons -------------------------------------------------------------------

void TformCellSetup::setAllSizes(vorn::Int32 size) {
    // Shared path of the six fixed-size buttons. Button3Click, for example, passes 10, which
    // reaches CellSetupSetAllSizes unchanged; no range is checked on the way.
    finishGridEdit();
    guarded([this, size] { vorn::CellSetupSetAllSizes(m_design, texts(), size); });
}

// Unlike the fixed sizes, this size comes from what row 1 contains, so the core can refuse it. The
// refusal's message is shown to the user.
void TformCellSetup::btncellequal1Click() {
    finishGridEdit();
    guarded([this] {
        const vorn::Expected<void> result = vorn::CellSetupSetSizesFromRow1(m_design, texts());
        if (!result.Ok())
            showError(result.Message());
    });
}

// The button numbers are not the sizes: Button2 stands for 5 and Button5 for 25.
void TformCellSetup::Button1Click() { setAllSizes(1); }

void TformCellSetup::Button2Click() { setAllSizes(5); }

void TformCellSetup::Button3Click() { setAllSizes(10); }

void TformCellSetup::Button4Click() { setAllSizes(20); }

void TformCellSetup::Button5Click() { setAllSizes(25); }

void TformCellSetup::Button6Click() { setAllSizes(50); }

// Takes no value from the window: the core gets only the design and the texts, and the default
// mean must come from there.
void TformCellSetup::btncellmeandefaultClick() {
    finishGridEdit();
    guarded([this] { vorn::CellSetupSetDefaultMeans(m_design, texts()); });
}

// Works like the default-mean command but calls the random variant; no seed or spread is passed
// from here.
void TformCellSetup::Button7Click() {
    finishGridEdit();
    guarded([this] { vorn::CellSetupSetRandomMeans(m_design, texts()); });
}
