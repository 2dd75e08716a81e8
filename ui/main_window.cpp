/*
 * Builds the four-step main window and turns its clicks and edits into calls on the design held in
 * m_design. The constructor creates the widgets, finds by object name the ones that the wizard
 * stages switch, applies the Start stage and only then connects the handlers. A typical handler
 * runs a vorn function on the design and the shared texts, then passes an event to showStage,
 * which enables, disables, shows or hides controls from that event's table row. setWindows must
 * come before the step handlers run, since they reach the editors and texts through m_windows.
 * After a file is opened, m_afterOpen follows the accepted steps and supplies the status bar line.
 */
#include "main_window.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "about_box.h"
#include "base/errors.h"
#include "cell_setup_editor.h"
#include "class_set_dialog.h"
#include "corr_editor.h"
#include "dialogs.h"
#include "editor_window.h"
#include "formats/setup_file.h"
#include "formats/setup_reader.h"
#include "names_editor.h"
#include "results_window.h"
#include "run_box.h"
#include "screen_fit.h"
#include "shape_dialog.h"
#include "single_line_edit.h"
#include "string_grid.h"
#include "user_guide.h"
#include "var_info_editor.h"
#include "window_look.h"
#include "window_parts.h"
#include "within_dialog.h"
#include "wizard/cell_setup_logic.h"
#include "wizard/corr_logic.h"
#include "wizard/run.h"
#include "wizard/var_info_logic.h"
#include "wizard/wizard_logic.h"

namespace {

// The boxes are placed by fixed coordinates, so these four sizes must change together. Across: 4 +
// 381 + 8 + 381 = 774, which leaves 4 pixels at the right of 778. Down: the second row starts at
// 72 + 205 + 3 = 280 and ends at 485, which leaves 2 pixels of 487.
constexpr int kClientWidth = 778;
constexpr int kClientHeight = 487;
constexpr int kStepWidth = 381;
constexpr int kStepHeight = 205;
constexpr int kOkWidth = 75;
// This width and kCorrColumnWidth apply to every column of their editor's grid, while
// kCellLevelColumnWidth sets only the leading columns of the cell grid: the factor levels and the
// cell sizes.
constexpr int kVarInfoColumnWidth = 75;
constexpr int kCorrColumnWidth = 60;
constexpr int kCellLevelColumnWidth = 60;

// The group box styles: coloured body, bold purple caption (greyed while disabled).
QString stepBoxStyle(const QString& name, const QColor& color) {
    // The selectors match by object name, so the name given here must be the one the box itself
    // carries, or the style has no effect. Naming the box also keeps its border and colour off the
    // widgets inside it. The two-argument arg() fills each %1 and %2 in a single pass.
    return QStringLiteral(
               "QGroupBox#%1 { background-color: %2; border: 1px solid #808080;"
               " margin-top: 9px; padding-top: 4px; font-weight: bold; }"
               "QGroupBox#%1::title { subcontrol-origin: margin; left: 8px; padding: 0 2px;"
               " color: #800080; }"
               "QGroupBox#%1::title:disabled { color: #808080; }")
        .arg(name, color.name());
}

// The same name-bound rule as stepBoxStyle, without a caption or the margin that makes room for
// one.
QString plainBoxStyle(const QString& name, const QColor& color) {
    return QStringLiteral("QGroupBox#%1 { background-color: %2; border: 1px solid #808080; }").arg(name, color.name());
}

// The name matters beyond the look: the constructor finds the stage-controlled widgets by their
// object names, so two OK buttons must not share one.
QPushButton* okButton(QWidget* parent, const char* name) {
    auto* button = named(new QPushButton(QObject::tr("OK"), parent), name);
    button->setFixedWidth(kOkWidth);
    return button;
}

// The prompt at the bottom left and the OK button at the bottom right of a step.
QHBoxLayout* promptRow(QLabel* prompt, QPushButton* ok) {
    auto* row = new QHBoxLayout;
    row->addWidget(prompt, 1);
    row->addWidget(ok, 0, Qt::AlignBottom);
    return row;
}

// A layout normally closes up over a hidden widget. With its size retained, a hidden level row in
// step 3 leaves a gap instead, and the rows and the button below do not jump when showStage hides
// or shows it.
void keepPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// The run's message and error boxes, through the window's dialogs.
class WindowRunHost final : public vorn::RunHost {
public:
    // Make a new host for each run: m_finished starts false and is never cleared, so a reused host
    // would report an earlier run's end.
    WindowRunHost(UiDialogs& dialogs, QWidget* parent) : m_dialogs(dialogs), m_parent(parent) {}
    void ShowRunMessage(const std::string& text) override {
        // The flag is set after the message call returns and not in ShowError, so a run that
        // reports only errors leaves finished() false and btnGenerateClick keeps the results it
        // had.
        m_dialogs.message(m_parent, QString::fromStdString(text));
        m_finished = true;
    }
    void ShowError(const std::string& text) override { m_dialogs.error(m_parent, QString::fromStdString(text)); }

    // Whether the run got as far as its end-of-run message, every file written.
    [[nodiscard]] bool finished() const { return m_finished; }

private:
    UiDialogs& m_dialogs;
    QWidget* m_parent;
    bool m_finished = false;
};

// The Open command's hold on the window. Step 1 is a real click's handler, so its
// messages and enabling are the user's. A file brings its own cell layout while the
// accepted cell sizes belong to the former one, so step 3's OK and step 4 stay shut
// until the cell editor has been accepted again; only that editor's OK re-enables
// ok_step3, and only ok_step3 re-enables ok_step4 and "Set Randomly".
class WindowSetupHost final : public vorn::SetupHost {
public:
    // Holds only a reference to the window, so it must not outlive it; OpenVORNFile1Click keeps it
    // on the stack for a single Open.
    explicit WindowSetupHost(TForm1& form) : m_form(form) {}

    // Calls the handler directly instead of clicking the button, because QPushButton::click() does
    // nothing while the button is disabled, and the file's counts must be applied whatever stage
    // the window was in.
    void ClickStep1() override { m_form.ok_step1Click(); }
    void EnableSaveData() override { m_form.showStage(vorn::WizardEvent::OpenEnded); }
    void RequireCellEditor() override { m_form.showStage(vorn::WizardEvent::OpenNeedsCellEditor); }

private:
    TForm1& m_form;
};

}  // namespace

// The order of construction matters. The buttons must exist before setUpKeyboard searches for
// them, and the menus and steps before the stage controls are looked up. Both must be done before
// the Start stage is applied. The after-Open label comes last, followed by the first
// showAfterOpenLine, which also gives the window its size.
TForm1::TForm1(vorn::DesignState& design, UiDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), m_design(design), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("Form1"));
    // The caption is the program's own title, kept as it stands: its "v.18.9.8" is no release number.
    setWindowTitle(tr("Ostrelyn (Univariate too!) v.18.9.8"));
    // CustomizeWindowHint turns off the default title bar buttons, so the ones wanted are listed
    // one by one. There is no maximize button because fitTo gives the window a fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    createMenus();
    // The client area scrolls where the screen is too small for it (fitTo).
    m_scroll = named(new QScrollArea(this), "clientScroll");
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* client = new QWidget(m_scroll);
    client->setObjectName(QStringLiteral("client"));
    // The size is fixed because the boxes inside are placed by coordinates. The scroll area leaves
    // its widget at this size and scrolls over it when the window is smaller.
    client->setFixedSize(kClientWidth, kClientHeight);
    look::setBackground(client, look::kSilver);
    m_scroll->setWidget(client);
    setCentralWidget(m_scroll);
    createTitleStrip(client);
    createStepBoxes(client);
    setUpKeyboard();
    // Each control's enum value is its index in m_stageControls. A name that matches no object
    // leaves a null entry, which showStage passes over, so a renamed widget would silently stop
    // following the stages.
    for (const vorn::WizardControl control : vorn::AllWizardControls()) {
        const std::string_view name = vorn::WizardControlName(control);
        m_stageControls[static_cast<std::size_t>(control)] =
            findChild<QObject*>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    // Start is safe to apply this early because showStage touches the after-Open line only for
    // Step2Ok, Step3Ok and Reset. Those events need lbl_afterOpen, which is created further down.
    showStage(vorn::WizardEvent::Start);
    for (QLineEdit* box : designBoxes()) {
        keepSingleLine(box);
        // A setup file's line may be of any length, and the box must hold all of it so
        // that a run writes it back whole (the toolkit's default keeps 32767 characters).
        box->setMaxLength(std::numeric_limits<int>::max());
    }
    connectHandlers();

    // The label is the status bar's only widget, and its stretch of 1 gives it the whole width.
    // showAfterOpenLine hides the bar while the label has no text.
    lbl_afterOpen = named(new QLabel(this), "lbl_afterOpen");
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(lbl_afterOpen, 1);
    showAfterOpenLine();
}

// Gives the window a fixed size that fits the available area. The area is remembered so that
// showAfterOpenLine can fit again when the status bar appears or goes. With an empty area, as
// before the first real call, the client area is shown at its full 778 by 487.
void TForm1::fitTo(const QRect& available) {
    m_fitArea = available;
    // The menu bar and, while it shows, the after-Open line take their own height; only
    // the steps scroll.
    const int menuHeight = menuBar()->sizeHint().height();
    // isHidden() tells whether the bar itself was hidden, even while the window is not yet on
    // screen. isVisible() would be false until then, and the line's height would be left out.
    const int lineHeight = statusBar()->isHidden() ? 0 : statusBar()->sizeHint().height();
    const QSize client(kClientWidth, kClientHeight);
    QSize shown = client;
    if (!available.isEmpty()) {
        QSize room = roomInside(available, frameAllowance(this));
        // The menu and the line are taken off the room first and added again below. On a very low
        // screen the difference could fall below zero, so it stops at 0.
        room.rheight() = std::max(room.height() - menuHeight - lineHeight, 0);
        shown = scrolledSize(client, room, style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll));
    }
    // With a menu of 22 pixels and a line of 20, for example, an unscrolled window is 778 wide and
    // 487 + 22 + 20 = 529 high. While the line is hidden it is 509 high.
    setFixedSize(shown.width(), shown.height() + menuHeight + lineHeight);
}

void TForm1::setUpKeyboard() {
    // Enter presses a button that has the focus, as Space does (in the editors, which
    // are dialogs, buttons do so by themselves).
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(true);
    // The four OK buttons share their caption, so they answer Alt and the step's
    // number instead of a mnemonic.
    QPushButton* const oks[] = {ok_step1, ok_step2, ok_step3, ok_step4};
    // The two arrays are matched by position: index 2 gives ok_step3 the shortcut Alt+3 and,
    // through step + 1, the same text in its tool tip. A disabled button does not answer its
    // shortcut, so the keys cannot skip a step that is still shut.
    const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};
    for (int step = 0; step < 4; ++step) {
        oks[step]->setShortcut(QKeySequence(Qt::ALT | digits[step]));
        oks[step]->setToolTip(tr("Alt+%1").arg(step + 1));
    }
}

// Keeps the pointers to the other windows and connects the editors' signals to the stages. Call it
// once, before the user can reach the steps: the handlers use m_windows.texts and the editors
// without testing them, and a second call would connect each signal again, so every acceptance
// would be handled twice.
void TForm1::setWindows(const Windows& windows) {
    m_windows = windows;
    const auto follow = [this](EditorWindow* editor) {
        connect(editor, &EditorWindow::step2Enabled, this,
                [this] { showStage(vorn::WizardEvent::Step2EditorAccepted); });
        connect(editor, &EditorWindow::cellMeansDisabled, this,
                [this] { showStage(vorn::WizardEvent::Step2EditorCancelled); });
        connect(editor, &EditorWindow::step3Enabled, this,
                [this] { showStage(vorn::WizardEvent::CellEditorAccepted); });
    };
    // All three editors get the same connections, whichever of the signals each one emits. A null
    // editor is passed over here and in counts below.
    for (EditorWindow* editor :
         std::initializer_list<EditorWindow*>{windows.varInfo, windows.correlations, windows.cellSetup})
        if (editor)
            follow(editor);
    // An editor closed accepted with an invalid value is shown again: only a valid OK counts.
    const auto counts = [this](EditorWindow* editor, vorn::AfterOpenStep step) {
        if (!editor)
            return;
        // The flag is read when the signal arrives, not when it is connected. If it is set,
        // openStep2Editor's loop shows the editor again, and a later valid OK is then the one that
        // counts.
        connect(editor, &QDialog::accepted, this, [this, step] {
            if (!m_design.InputInvalid)
                afterOpenAccepted(step);
        });
    };
    counts(windows.varInfo, vorn::AfterOpenStep::VariableEditor);
    counts(windows.correlations, vorn::AfterOpenStep::CorrelationEditor);
    // The cell editor is followed by its step3Enabled signal, not by accepted. Qt calls slots in
    // the order they were connected, so the stage change set up by follow runs before the
    // after-Open line is brought up to date.
    if (windows.cellSetup)
        connect(windows.cellSetup, &EditorWindow::step3Enabled, this,
                [this] { afterOpenAccepted(vorn::AfterOpenStep::CellEditor); });
}

// The one place where the steps' controls are switched by stage. Step2Ok, Step3Ok and Reset also
// move the after-Open line on or end it. The event's table row is then applied to the controls and
// the level rows. Controls that the row does not list keep their state, so the result depends on
// the events that came before.
void TForm1::showStage(vorn::WizardEvent event) {
    if (event == vorn::WizardEvent::Step2Ok)
        afterOpenAccepted(vorn::AfterOpenStep::Step2Ok);
    else if (event == vorn::WizardEvent::Step3Ok)
        afterOpenAccepted(vorn::AfterOpenStep::Step3Ok);
    else if (event == vorn::WizardEvent::Reset) {
        m_afterOpen.Stop();
        showAfterOpenLine();
    }
    const vorn::WizardStage& stage = vorn::StageOf(event);
    const auto set = [this](vorn::WizardControl control, bool enabled) {
        QObject* const object = m_stageControls[static_cast<std::size_t>(control)];
        // The stage controls are a mix of widgets and menu actions, which share no setEnabled in
        // their common base class QObject, hence the two casts. A null entry fails both and is
        // left alone.
        if (auto* widget = qobject_cast<QWidget*>(object))
            widget->setEnabled(enabled);
        else if (auto* action = qobject_cast<QAction*>(object))
            action->setEnabled(enabled);
    };
    // The enabled list is applied before the disabled one, so a control named in both ends up
    // disabled.
    for (const vorn::WizardControl control : stage.enabled)
        set(control, true);
    for (const vorn::WizardControl control : stage.disabled)
        set(control, false);
    switch (stage.level_rows) {
        case vorn::LevelRows::Keep: break;
        case vorn::LevelRows::Hide:
            for (int factor = 1; factor <= 3; ++factor)
                setLevelRowVisible(factor, false);
            break;
        case vorn::LevelRows::ShowExisting:
            // Rows are only shown here, never hidden: with NumFactors at 2, rows 1 and 2 appear
            // and row 3 stays as it was. A change to fewer factors therefore needs a Hide event
            // before this one.
            for (int factor = 1; factor <= 3; ++factor)
                if (m_design.NumFactors >= factor)
                    setLevelRowVisible(factor, true);
            break;
    }
}

std::array<QLineEdit*, 7> TForm1::designBoxes() const {
    // The order is part of the contract: btnCellMeansClick uses the core's focus value as an index
    // into this list, so index 3 must be txt_l1. A new box must not shift the others unless that
    // value changes too.
    return {txtTitle, txt_fac, txt_var, txt_l1, txt_l2, txt_l3, txtseed};
}

// Creates the menus and their actions. The handlers are connected later, in connectHandlers, apart
// from the one link that ties MakeClassSet1 to SaveVORNFile1.
void TForm1::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    File1 = named(bar->addMenu(tr("&File")), "File1");
    OpenVORNFile1 = named(File1->addAction(tr("Open VORN File")), "OpenVORNFile1");
    SaveVORNFile1 = named(File1->addAction(tr("Save VORN File")), "SaveVORNFile1");
    named(File1->addSeparator(), "N2");
    Exit1 = named(File1->addAction(tr("E&xit")), "Exit1");
    // While an edit box has the focus it takes Ctrl+X as Cut first (QLineEdit claims
    // the key through its shortcut override), so typing never ends the program.
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

    Reset1 = named(bar->addAction(tr("Rese&t")), "Reset1");
    Reset1->setShortcut(QKeySequence(Qt::Key_F2));

    Help1 = named(bar->addMenu(tr("&Help")), "Help1");
    About1 = named(Help1->addAction(tr("About")), "About1");

    // Added after the classic items, which keep their places.
    named(File1->addSeparator(), "N3");
    ShowResults1 = named(File1->addAction(tr("Show &Results")), "ShowResults1");
    ShowResults1->setEnabled(false);  // until a run has finished
    // A class set writes the design as saving it would, so it is there when saving is.
    MakeClassSet1 = named(File1->addAction(tr("Make &Class Set...")), "MakeClassSet1");
    MakeClassSet1->setEnabled(false);
    // QAction::changed is emitted for any change of the action, not only its enabling, so the
    // handler copies the present state instead of toggling. It is not emitted for the state before
    // the connection, which is why MakeClassSet1 is disabled by hand above.
    connect(SaveVORNFile1, &QAction::changed, this, [this] { MakeClassSet1->setEnabled(SaveVORNFile1->isEnabled()); });
    UserGuide1 = named(Help1->addAction(tr("&User Guide")), "UserGuide1");
}

void TForm1::createTitleStrip(QWidget* client) {
    GroupBox1 = named(new QGroupBox(client), "GroupBox1");
    // The strip spans both columns of steps: from 4 to 774 across, and from 2 to 69 down, 3 pixels
    // above the first row of boxes at 72.
    GroupBox1->setGeometry(4, 2, kClientWidth - 8, 67);
    GroupBox1->setStyleSheet(plainBoxStyle(QStringLiteral("GroupBox1"), look::kCream));

    Label6 = wrappedLabel(tr("You can give the INFORMATION FILE a title so you can remember why "
                             "you generated the data:"),
                          GroupBox1, "Label6");
    txtTitle = named(new QLineEdit(GroupBox1), "txtTitle");

    auto* layout = new QVBoxLayout(GroupBox1);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(3);
    layout->addWidget(Label6);
    layout->addWidget(txtTitle);
}

void TForm1::createStepBoxes(QWidget* client) {
    // The four corners come from the step size: left is 4, right is 4 + 381 + 8 = 393, top is 72
    // and bottom is 280. Steps 1 and 2 stand in the left column, 3 and 4 in the right.
    const int left = 4;
    const int right = left + kStepWidth + 8;
    const int top = 72;
    const int bottom = top + kStepHeight + 3;

    box_step1 = named(new QGroupBox(tr(" STEP 1:  DESIGN INFORMATION "), client), "box_step1");
    box_step1->setGeometry(left, top, kStepWidth, kStepHeight);
    box_step1->setStyleSheet(stepBoxStyle(QStringLiteral("box_step1"), look::kPaleGreen));

    box_step2 = named(new QGroupBox(tr(" STEP 2:  VARIABLE SETTINGS "), client), "box_step2");
    box_step2->setGeometry(left, bottom, kStepWidth, kStepHeight);
    box_step2->setStyleSheet(stepBoxStyle(QStringLiteral("box_step2"), look::kAqua));

    box_step3 = named(new QGroupBox(tr(" STEP 3:  FACTOR/GROUP CELL SETTINGS "), client), "box_step3");
    box_step3->setGeometry(right, top, kStepWidth, kStepHeight);
    box_step3->setStyleSheet(stepBoxStyle(QStringLiteral("box_step3"), look::kSkyBlue));

    box_step4 = named(new QGroupBox(tr(" STEP 4:  GENERATE DATA and SAVE FILES "), client), "box_step4");
    box_step4->setGeometry(right, bottom, kStepWidth, kStepHeight);
    box_step4->setStyleSheet(stepBoxStyle(QStringLiteral("box_step4"), look::kCream));

    // These fill the boxes made above and use them as parents, so they must come after all the
    // boxes exist.
    createStep1();
    createStep2();
    createStep3();
    createStep4();
}

void TForm1::createStep1() {
    Label3 = named(new QLabel(tr("Number of Factors (1-3)"), box_step1), "Label3");
    txt_fac = named(new QLineEdit(box_step1), "txt_fac");
    Label1 = named(new QLabel(tr("Number of Variables (1-36)"), box_step1), "Label1");
    txt_var = named(new QLineEdit(box_step1), "txt_var");
    txt_fac->setFixedWidth(60);
    txt_var->setFixedWidth(60);
    Label12 = wrappedLabel(tr("FOR UNIVARIATE DATA, set Number of Variables to 1."), box_step1, "Label12");
    Label14 = wrappedLabel(tr("FOR UNIVARIATE REGRESSION DATA, set Number of Factors to 1 and set "
                              "Number of Variables to (Predictors+1). Also, in Step 3, set Number "
                              "of Levels for Factor 1 to 1."),
                           box_step1, "Label14");
    lbl_step1 =
        wrappedLabel(tr("Move to Step 2 (Variable Settings) by Clicking OK ----------------------------------->"),
                     box_step1, "lbl_step1");
    ok_step1 = okButton(box_step1, "ok_step1");

    auto* counts = new QGridLayout;
    counts->setVerticalSpacing(3);
    counts->addWidget(Label3, 0, 0);
    counts->addWidget(txt_fac, 0, 1);
    counts->addWidget(Label1, 1, 0);
    counts->addWidget(txt_var, 1, 1);
    // The empty third column takes the spare width, which keeps the two edit boxes next to their
    // labels.
    counts->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(box_step1);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(3);
    layout->addLayout(counts);
    layout->addWidget(Label12);
    layout->addWidget(Label14);
    // The stretch takes up the height left over, so the prompt and OK button stay at the bottom of
    // the box. The other three steps do the same.
    layout->addStretch(1);
    layout->addLayout(promptRow(lbl_step1, ok_step1));
}

void TForm1::createStep2() {
    Label4 = wrappedLabel(tr("You may set VARIABLE PARAMETERS and CORRELATIONS to match your "
                             "particular data generation needs. Otherwise, everything will be "
                             "set to defaults."),
                          box_step2, "Label4");
    btnVarInfo = named(new QPushButton(tr("Change &Variable Parameters"), box_step2), "btnVarInfo");
    btnCorrs = named(new QPushButton(tr("Change &Correlations"), box_step2), "btnCorrs");
    // Created in the order they are laid out, which is the Tab order.
    btnNames = named(new QPushButton(tr("Change Na&mes"), box_step2), "btnNames");
    btnWithin = named(new QPushButton(tr("&Within Factors..."), box_step2), "btnWithin");
    btnVarInfo->setMinimumWidth(220);
    btnCorrs->setMinimumWidth(220);
    btnShapes = named(new QPushButton(tr("Score Sha&pes..."), box_step2), "btnShapes");
    chkExact = named(new QCheckBox(tr("E&xact samples"), box_step2), "chkExact");
    chkExact->setToolTip(
        tr("Make each cell's sample means, SDs and correlations exactly the requested ones "
           "before limits and rounding"));
    lbl_step2 = wrappedLabel(tr("Move to Step 3 (Factor/Group Settings) by Clicking OK "
                                "------------------------------->"),
                             box_step2, "lbl_step2");
    ok_step2 = okButton(box_step2, "ok_step2");

    auto* layout = new QVBoxLayout(box_step2);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(Label4);
    layout->addWidget(btnVarInfo, 0, Qt::AlignHCenter);
    layout->addWidget(btnCorrs, 0, Qt::AlignHCenter);
    // Two buttons a row below the first two, so that the box's text above keeps its
    // lines at the window's least height.
    const auto pairRow = [&layout](QWidget* left, QWidget* right) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(left);
        row->addWidget(right);
        row->addStretch(1);
        layout->addLayout(row);
    };
    pairRow(btnNames, btnWithin);
    pairRow(btnShapes, chkExact);
    layout->addStretch(1);
    layout->addLayout(promptRow(lbl_step2, ok_step2));
}

// All three level rows are created at once and kept for the window's whole life; showStage decides
// which of them the user sees.
void TForm1::createStep3() {
    Label2 = wrappedLabel(tr("You may set cell values (otherwise everything will be default)."), box_step3, "Label2");
    lbl_l1 = named(new QLabel(tr("Number of Levels for Factor 1 (1-8):"), box_step3), "lbl_l1");
    txt_l1 = named(new QLineEdit(box_step3), "txt_l1");
    lbl_l2 = named(new QLabel(tr("Number of Levels for Factor 2 (1-4):"), box_step3), "lbl_l2");
    txt_l2 = named(new QLineEdit(box_step3), "txt_l2");
    lbl_l3 = named(new QLabel(tr("Number of Levels for Factor 3 (1-2):"), box_step3), "lbl_l3");
    txt_l3 = named(new QLineEdit(box_step3), "txt_l3");
    btnCellMeans = named(new QPushButton(tr("&Setup Cell Settings and Sample Sizes"), box_step3), "btnCellMeans");
    lbl_step3 = wrappedLabel(tr("Move to Step 4 (Generating Data) by Clicking OK ----------------------------------->"),
                             box_step3, "lbl_step3");
    ok_step3 = okButton(box_step3, "ok_step3");

    auto* levels = new QGridLayout;
    levels->setVerticalSpacing(2);
    const QColor colors[] = {look::kMaroon, look::kNavy, look::kPurple};
    QLabel* labels[] = {lbl_l1, lbl_l2, lbl_l3};
    QLineEdit* boxes[] = {txt_l1, txt_l2, txt_l3};
    // Index i is the row of factor i + 1, and label and box share its colour. Both must keep their
    // place when hidden: if only one did, the row could still change height.
    for (int i = 0; i < 3; ++i) {
        look::setBold(labels[i], true);
        look::setTextColor(labels[i], colors[i]);
        look::setTextColor(boxes[i], colors[i]);
        boxes[i]->setFixedWidth(50);
        keepPlaceWhenHidden(labels[i]);
        keepPlaceWhenHidden(boxes[i]);
        levels->addWidget(labels[i], i, 0);
        levels->addWidget(boxes[i], i, 1);
    }
    levels->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(box_step3);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(3);
    layout->addWidget(Label2);
    layout->addLayout(levels);
    layout->addWidget(btnCellMeans, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addLayout(promptRow(lbl_step3, ok_step3));
}

// The seed has its own inner box. The two check boxes reach the design at different times:
// chkLevelLabels writes to it on each toggle, while chkLongData is read only when a run starts.
void TForm1::createStep4() {
    GroupBox3 = named(new QGroupBox(box_step4), "GroupBox3");
    GroupBox3->setStyleSheet(plainBoxStyle(QStringLiteral("GroupBox3"), look::kCream));
    Label8 = wrappedLabel(tr("Set an Integer Seed (the starting place) for the Generator:"), GroupBox3, "Label8");
    txtseed = named(new QLineEdit(GroupBox3), "txtseed");
    txtseed->setFixedWidth(110);
    btn_random = named(new QPushButton(tr("Set &Randomly"), GroupBox3), "btn_random");

    auto* seedRow = new QHBoxLayout;
    seedRow->addWidget(txtseed);
    seedRow->addWidget(btn_random);
    seedRow->addStretch(1);
    auto* seedLayout = new QVBoxLayout(GroupBox3);
    seedLayout->setContentsMargins(6, 4, 6, 4);
    seedLayout->setSpacing(3);
    seedLayout->addWidget(Label8);
    seedLayout->addLayout(seedRow);

    Label5 = wrappedLabel(tr("Default name for Files is VORNDATA.TXT"), box_step4, "Label5");
    btnSaveData = named(new QPushButton(tr("Change File &Name"), box_step4), "btnSaveData");
    lbl_step4 = wrappedLabel(tr("Generate Data and Save Files by Clicking OK ----------------------------------->"),
                             box_step4, "lbl_step4");
    ok_step4 = okButton(box_step4, "ok_step4");
    // A choice of the run, not of the design: the setup file does not keep it.
    chkLevelLabels = named(new QCheckBox(tr("Write level &labels instead of numbers"), box_step4), "chkLevelLabels");
    chkLevelLabels->setToolTip(
        tr("The data file's factor columns hold the levels' labels (Change Names) instead of "
           "their numbers; a level without a label keeps its number."));

    chkLongData =
        named(new QCheckBox(tr("Write the data file lon&g: a line per case and variable"), box_step4), "chkLongData");

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(Label5, 1);
    fileRow->addWidget(btnSaveData);

    auto* layout = new QVBoxLayout(box_step4);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(GroupBox3);
    layout->addLayout(fileRow);
    layout->addWidget(chkLevelLabels);
    layout->addWidget(chkLongData);
    layout->addStretch(1);
    layout->addLayout(promptRow(lbl_step4, ok_step4));
}

void TForm1::connectHandlers() {
    connect(ok_step1, &QPushButton::clicked, this, &TForm1::ok_step1Click);
    // textChanged is emitted when code fills a box as well as when the user types, unlike
    // textEdited. Opening a file or resetting can therefore set off the same stage changes as
    // typing, and the stage that must hold in the end has to be applied after the boxes are
    // filled.
    connect(txt_fac, &QLineEdit::textChanged, this, &TForm1::txt_facChange);
    connect(txt_var, &QLineEdit::textChanged, this, &TForm1::txt_varChange);
    connect(btnVarInfo, &QPushButton::clicked, this, &TForm1::btnVarInfoClick);
    connect(btnCorrs, &QPushButton::clicked, this, &TForm1::btnCorrsClick);
    connect(btnWithin, &QPushButton::clicked, this, &TForm1::btnWithinClick);
    connect(btnNames, &QPushButton::clicked, this, &TForm1::btnNamesClick);
    connect(chkLevelLabels, &QCheckBox::toggled, this, [this](bool on) { m_design.LevelLabelsInData = on; });
    connect(chkExact, &QCheckBox::toggled, this, &TForm1::chkExactToggle);
    connect(btnShapes, &QPushButton::clicked, this, &TForm1::btnShapesClick);
    connect(ok_step2, &QPushButton::clicked, this, &TForm1::ok_step2Click);
    connect(txt_l1, &QLineEdit::textChanged, this, &TForm1::txt_l1Change);
    connect(txt_l2, &QLineEdit::textChanged, this, &TForm1::txt_l2Change);
    connect(txt_l3, &QLineEdit::textChanged, this, &TForm1::txt_l3Change);
    connect(btnCellMeans, &QPushButton::clicked, this, &TForm1::btnCellMeansClick);
    connect(ok_step3, &QPushButton::clicked, this, &TForm1::ok_step3Click);
    // The seed box's handler is empty, so a new seed takes the window back to no earlier stage,
    // unlike the counts and levels.
    connect(txtseed, &QLineEdit::textChanged, this, &TForm1::txtseedChange);
    connect(btn_random, &QPushButton::clicked, this, &TForm1::btn_randomClick);
    connect(btnSaveData, &QPushButton::clicked, this, &TForm1::btnSaveDataClick);
    // The slot carries the name of the action, not of the button: this OK starts the run.
    connect(ok_step4, &QPushButton::clicked, this, &TForm1::btnGenerateClick);
    connect(OpenVORNFile1, &QAction::triggered, this, &TForm1::OpenVORNFile1Click);
    connect(SaveVORNFile1, &QAction::triggered, this, &TForm1::SaveVORNFile1Click);
    connect(Reset1, &QAction::triggered, this, &TForm1::Reset1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(About1, &QAction::triggered, this, &TForm1::About1Click);
    connect(ShowResults1, &QAction::triggered, this, &TForm1::ShowResults1Click);
    connect(UserGuide1, &QAction::triggered, this, &TForm1::UserGuide1Click);
    connect(MakeClassSet1, &QAction::triggered, this, &TForm1::MakeClassSet1Click);
}

// --- Step 1 ----------------------------------------------------------------------

void TForm1::ok_step1Click() {
    guardedAction(m_dialogs, this, [this] {
        const vorn::Step1Result result = vorn::ApplyStep1(m_design, *m_windows.texts);
        // A rejected entry stops here without a stage event, so the later steps stay as they were.
        // The focus goes to the factor box if that count failed, and to the variable box for any
        // other failure.
        if (!result.Passed()) {
            m_dialogs.message(this, QString::fromStdString(result.message));
            (result.failed == vorn::Step1Field::Factors ? txt_fac : txt_var)->setFocus();
            return;
        }
        // The event depends on the number of variables, so it is chosen only after ApplyStep1 has
        // passed and worked on the design.
        showStage(vorn::Step1Event(m_design.NumVars));
    });
}

void TForm1::txt_facChange() { countsChanged(); }

void TForm1::txt_varChange() { countsChanged(); }

// Any change to either count, even one typed back to its old value, raises the event; the text is
// not compared or checked here. ok_step1Click does the checking.
void TForm1::countsChanged() { showStage(vorn::WizardEvent::CountsChanged); }

// --- Step 2 ----------------------------------------------------------------------

void TForm1::openStep2Editor(EditorWindow* editor, StringGrid* grid, int columnWidth,
                             void (*prepare)(const vorn::DesignState&, vorn::DesignTexts&)) {
    // The shared path of the two step 2 editors. The opening stage is applied before the grid is
    // prepared, so that the editor's own signals, which arrive while exec() runs, are applied
    // after it and decide the final stage.
    showStage(vorn::WizardEvent::Step2EditorOpened);
    guardedAction(m_dialogs, this, [&] {
        grid->setAllColumnWidths(columnWidth);
        prepare(m_design, *m_windows.texts);
        editor->startEditing();
        // exec() blocks until the dialog closes, and setWindows' connections run meanwhile. An
        // editor that closes with InputInvalid set is shown again. The grid is prepared and
        // startEditing called only once, before the loop, not on each return.
        do {
            editor->exec();
        } while (m_design.InputInvalid);
    });
}

void TForm1::btnVarInfoClick() {
    openStep2Editor(m_windows.varInfo, m_windows.varInfo->StringGrid1, kVarInfoColumnWidth, &vorn::PrepareVarInfoGrid);
}

void TForm1::btnCorrsClick() {
    openStep2Editor(m_windows.correlations, m_windows.correlations->StringGrid1, kCorrColumnWidth,
                    &vorn::PrepareCorrGrid);
}

// The within factors change no step's state: the data are generated as without them.
void TForm1::btnWithinClick() {
    WithinDialog dialog(m_design, m_dialogs, this);
    dialog.exec();
}

// Names change no step's figures, so the editor leaves the steps as they are.
void TForm1::btnNamesClick() {
    guardedAction(m_dialogs, this, [this] {
        NamesEditor editor(m_design, *m_windows.texts, m_dialogs, this);
        editor.exec();
    });
}

// Like the within factors, a choice kept beside the steps: it changes no step's state.
void TForm1::chkExactToggle(bool checked) { m_design.Extensions.exact_samples = checked; }

// The shapes change no step's state either: the run checks them.
void TForm1::btnShapesClick() {
    ShapeDialog dialog(m_design, m_dialogs, this);
    dialog.exec();
}

void TForm1::ok_step2Click() {
    // The stage change comes before the focus because Qt ignores setFocus() on a disabled widget.
    showStage(vorn::WizardEvent::Step2Ok);
    txt_l1->setFocus();
}

// --- Step 3 ----------------------------------------------------------------------

void TForm1::txt_l1Change() { showStage(vorn::WizardEvent::LevelChanged); }

// A change to any of the three level boxes has the same effect, so factors 2 and 3 pass through
// the handler of factor 1.
void TForm1::txt_l2Change() { txt_l1Change(); }

void TForm1::txt_l3Change() { txt_l1Change(); }

void TForm1::btnCellMeansClick() {
    guardedAction(m_dialogs, this, [this] {
        // The opening result is tested in a fixed order: lines to show in the run box, then a bad
        // level count, then a refusal without a message. Each returns before the editor is shown
        // and before CellSetupClosed is raised, so the stage stays as it was.
        const vorn::CellSetupOpenResult opening = vorn::CellSetupOpen(m_design, *m_windows.texts);
        if (!opening.info_lines.empty()) {
            m_windows.runBox->showLines(toQStringList(opening.info_lines));
            return;
        }
        if (!opening.levels.Ok()) {
            m_dialogs.message(this, QString::fromStdString(opening.levels.Message()));
            // The focus value is a position in designBoxes(); with 4, for instance, the cursor
            // goes to txt_l2, once the user has closed the message.
            designBoxes()[static_cast<std::size_t>(opening.focus)]->setFocus();
            return;
        }
        if (!opening.open)
            return;

        StringGrid* grid = m_windows.cellSetup->StringGrid1;
        grid->setFixedCounts(m_design.NumFactors, 1);
        grid->setFrozenColumns(m_design.NumFactors + 1);  // the cell sizes stay in view
        // The bound is inclusive to take in the column of cell sizes after the factor columns.
        // With two factors, columns 0 and 1 are the levels and column 2 the sizes, which are the
        // same three columns frozen above.
        for (int column = 0; column <= m_design.NumFactors; ++column)
            grid->setColumnWidth(column, kCellLevelColumnWidth);
        m_windows.cellSetup->startEditing();
        // As in step 2, the editor is shown again until the core accepts how it was closed, but
        // here CellSetupShowAgain decides instead of the InputInvalid flag alone.
        do {
            m_windows.cellSetup->exec();
        } while (vorn::CellSetupShowAgain(m_design));
        // Raised only when the loop has ended. If the editor was accepted, its step3Enabled signal
        // has already applied CellEditorAccepted, so this event's row is laid over that one.
        showStage(vorn::WizardEvent::CellSetupClosed);
    });
}

void TForm1::ok_step3Click() { showStage(vorn::WizardEvent::Step3Ok); }

// --- Step 4 ----------------------------------------------------------------------

void TForm1::txtseedChange() {}

void TForm1::btn_randomClick() {
    guardedAction(m_dialogs, this, [this] { vorn::SetSeedRandomly(m_design, *m_windows.texts); });
}

void TForm1::btnSaveDataClick() {
    guardedAction(m_dialogs, this, [this] {
        const QString path =
            m_dialogs.saveFileName(this, tr("Text files (*.TXT)"), QStringLiteral("VORN"), QStringLiteral("TXT"));
        // An empty path means that the user cancelled the dialog; the design then keeps the file
        // name it had.
        if (path.isEmpty())
            return;
        vorn::SetDataFileName(m_design, path.toStdString());
    });
}

void TForm1::btnGenerateClick() {
    guardedAction(m_dialogs, this, [this] {
        WindowRunHost host(m_dialogs, this);
        // The layout must be set before RunGeneration, which takes it from the design. It is
        // written on every run, so an unticked box puts Wide back after an earlier Long run.
        m_design.DataFileFormat = chkLongData->isChecked() ? vorn::DataFormat::Long : vorn::DataFormat::Wide;
        vorn::RunGeneration(m_design, *m_windows.texts, m_windows.about->captions(), host);
        // A run that stopped before its closing message leaves the results window and its menu
        // item alone, so the results of the last finished run can still be shown.
        if (!host.finished())
            return;
        // The window is created at the first finished run and used again for later ones. This
        // window is passed as its parent, and ShowResults1Click relies on m_results being null
        // until now.
        if (!m_results)
            m_results = new ResultsWindow(m_dialogs, this);
        ShowResults1->setEnabled(true);
        // The window is filled before it is shown, so it never appears with an earlier run's
        // figures.
        m_results->showResults(m_design);
        ShowResults1Click();
    });
}

// --- Menu ------------------------------------------------------------------------

void TForm1::OpenVORNFile1Click() {
    // The core reads and checks the whole file before it touches a box; a rejected or
    // unreadable file leaves the window as it was.
    guardedAction(m_dialogs, this, [this] {
        const QString path = m_dialogs.openFileName(this, tr("Text Files (*.TXT)"), QStringLiteral("TXT"));
        if (path.isEmpty())
            return;
        WindowSetupHost host(*this);
        // The host lets the core work the window during the command: it runs step 1 and applies
        // the Open stages. On a refusal the return skips the lines below, so the check box and a
        // running after-Open line stay as they were.
        if (!vorn::OpenSetupFileCommand(path.toStdString(), m_design, *m_windows.texts, host)) {
            m_dialogs.message(this, QString::fromUtf8(vorn::kNotSetupFileMessage));
            return;
        }
        // The check box is brought into line with the opened design. If that changes it, toggled
        // is emitted and chkExactToggle writes the same value back, which does no harm.
        chkExact->setChecked(m_design.Extensions.exact_samples);
        // Started only after the command has succeeded, because it needs the opened file's number
        // of variables. From here each accepted step moves the line on, until it is empty or a
        // Reset stops it.
        m_afterOpen.Start(m_design.NumVars);
        showAfterOpenLine();
    });
}

void TForm1::SaveVORNFile1Click() {
    guardedAction(m_dialogs, this, [this] {
        // Names or within factors that step 1 made unusable would be written into a file
        // that is then refused on opening; the run refuses them the same way.
        vorn::CheckRunNames(m_design).ValueOrThrow();
        const QString path =
            m_dialogs.saveFileName(this, tr("Text Files (*.TXT)"), QStringLiteral("VORN_INPUT"), QStringLiteral("TXT"));
        // Cancelling writes nothing. The names are checked before the dialog opens, so the user
        // does not choose a file for a design that cannot be saved.
        if (path.isEmpty())
            return;
        vorn::SaveSetupFile(path.toStdString(), m_design, *m_windows.texts);
    });
}

void TForm1::Reset1Click() {
    // The emptied boxes' text-changed handlers run first; Reset's own row then wins.
    guardedAction(m_dialogs, this, [this] { vorn::ResetDesign(m_design, *m_windows.texts); });
    showStage(vorn::WizardEvent::Reset);
}

void TForm1::Exit1Click() { close(); }

void TForm1::About1Click() { m_windows.about->exec(); }

void TForm1::ShowResults1Click() {
    if (!m_results)
        return;
    // The window is fitted to the screen only when it is about to appear. If it is already open,
    // the size and place the user gave it are kept, and it is only brought to the front.
    if (!m_results->isVisible())
        fitResizableWindow(m_results, availableArea(m_results));
    m_results->show();
    m_results->raise();
    m_results->activateWindow();
}

void TForm1::MakeClassSet1Click() {
    guardedAction(m_dialogs, this, [this] {
        // The sets are made from the design as a saved setup file holds it, exactly as
        // vorn-batch makes them from that file.
        QTemporaryDir folder;
        // The folder and its contents are deleted when this object goes out of scope. The dialog
        // reads the setup file in it, so exec() must return before the function ends; a dialog
        // left open without blocking would lose its file.
        if (!folder.isValid())
            throw vorn::FileError("Cannot create a temporary folder: " + folder.errorString().toStdString());
        const std::string setup = folder.filePath(QStringLiteral("CLASS_SETUP.TXT")).toStdString();
        // Saving records the file's name in the design; the temporary file is not the
        // user's, so the name the user last saved under is put back.
        const std::string savedName = m_design.SaveFileName;
        vorn::CheckRunNames(m_design).ValueOrThrow();
        vorn::SaveSetupFile(setup, m_design, *m_windows.texts);
        m_design.SaveFileName = savedName;
        // Only the file name is passed on, without its folder: a data file set to
        // "out/VORNDATA.TXT" gives "VORNDATA.TXT".
        const QString name = QFileInfo(QString::fromStdString(m_design.DataFileName)).fileName();
        ClassSetDialog dialog(m_dialogs, setup, name.toStdString(), this);
        dialog.exec();
    });
}

void TForm1::UserGuide1Click() { showUserGuide(this); }

// --- Helpers ---------------------------------------------------------------------

void TForm1::afterOpenAccepted(vorn::AfterOpenStep step) {
    // Reached both from showStage, for the OK buttons of steps 2 and 3, and from the editors'
    // signals connected in setWindows. Steps accepted while no opened file is being followed come
    // through here too.
    m_afterOpen.Accepted(step);
    showAfterOpenLine();
}

void TForm1::showAfterOpenLine() {
    // An empty line means there is nothing to tell, and the whole status bar is hidden. The bar
    // must be shown or hidden before fitTo runs, because fitTo adds the bar's height only while it
    // is not hidden.
    const QString line = QString::fromStdString(m_afterOpen.Line());
    lbl_afterOpen->setText(line);
    statusBar()->setVisible(!line.isEmpty());
    // The steps keep their size; the line comes below them.
    fitTo(m_fitArea);
}

// factor counts from 1 and must be 1, 2 or 3, since factor - 1 indexes both arrays without a
// check. The label and box are switched together; their kept size policy leaves the row's space in
// place.
void TForm1::setLevelRowVisible(int factor, bool visible) {
    QLabel* const labels[] = {lbl_l1, lbl_l2, lbl_l3};
    QLineEdit* const boxes[] = {txt_l1, txt_l2, txt_l3};
    labels[factor - 1]->setVisible(visible);
    boxes[factor - 1]->setVisible(visible);
}
