#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace vorn {

// The wizard's stages: which of the main window's controls each event enables,
// disables, shows or hides. The window holds no step counter; these enabled and
// visible states, with DesignState, are the whole state of the wizard, and every
// change of them is one row of the table below.

// The controls whose enabled state some event changes. The ones never changed
// (box_step1, txt_fac, txt_var, lbl_step1, GroupBox1, txtTitle, GroupBox3, txtseed and
// the other menu items) are not listed.
enum class WizardControl {
    ok_step1,
    box_step2,
    btnVarInfo,
    btnCorrs,
    btnNames,
    lbl_step2,
    ok_step2,
    box_step3,
    btnCellMeans,
    lbl_step3,
    ok_step3,
    box_step4,
    btn_random,
    btnSaveData,
    lbl_step4,
    ok_step4,
    SaveVORNFile1,
};
inline constexpr std::size_t kWizardControlCount = 17;

// Every wizard control, in the order of the enumeration.
[[nodiscard]] const std::array<WizardControl, kWizardControlCount>& AllWizardControls();

// The control's name, which is also the object name of its widget or menu item.
[[nodiscard]] std::string_view WizardControlName(WizardControl control);

// The events that change the enabled or visible state.
enum class WizardEvent {
    Start,                   // the window has just been built
    CountsChanged,           // the factors or variables text changed
    Step1PassedOneVariable,  // step 1's OK passed with NumVars = 1
    Step1Passed,             // step 1's OK passed with NumVars >= 2
    Step2EditorOpened,       // the variable or correlation button, before its editor
    Step2EditorAccepted,     // that editor's OK, when its condition for step 2 holds
    Step2EditorCancelled,    // that editor's Cancel
    Step2Ok,                 // step 2's OK
    LevelChanged,            // a level text changed
    CellSetupClosed,         // the cell setup button, once its editor has closed
    CellEditorAccepted,      // the cell editor's OK
    Step3Ok,                 // step 3's OK
    Reset,                   // Reset, after its text-changed handlers have run
    OpenNeedsCellEditor,     // Open brought its own cell layout: step 3's OK must wait
    OpenEnded,               // the end of Open
};

// What an event does to the three level rows (label and box of each factor).
enum class LevelRows {
    Keep,
    Hide,
    ShowExisting,  // show the rows of the factors the design has; the others stay as they are
};

struct WizardStage {
    WizardEvent event;
    std::vector<WizardControl> enabled;
    std::vector<WizardControl> disabled;
    LevelRows level_rows = LevelRows::Keep;
};

// The row of `event`. Step 1's OK has two rows: `Step1Event` picks the one for a
// number of variables.
[[nodiscard]] const WizardStage& StageOf(WizardEvent event);
[[nodiscard]] WizardEvent Step1Event(int num_vars);

}  // namespace vorn
