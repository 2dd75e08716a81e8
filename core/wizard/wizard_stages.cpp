/*
 * Holds the table that turns each wizard event into changes of the window's controls, with the
 * lookups around it. No widget is touched here: StageOf hands out a row, and its user applies the
 * two lists and the level rows. A row is a difference, not a full state, so a control in neither
 * list stays as earlier events left it. The outcome therefore depends on the order of events, each
 * step being opened by the one before it.
 */
#include "wizard/wizard_stages.h"

#include <algorithm>
#include <stdexcept>

namespace vorn {

namespace {

using enum WizardControl;

// What a change of the counts undoes: everything after step 1.
const std::vector<WizardControl> kAfterStep1 = {box_step2, ok_step2,  lbl_step2,    box_step3,  ok_step3,
                                                lbl_step3, box_step4, ok_step4,     lbl_step4,  btnVarInfo,
                                                btnCorrs,  btnNames,  btnCellMeans, btn_random, btnSaveData};

// What opening a step 2 editor undoes: steps 3 and 4.
const std::vector<WizardControl> kAfterStep2 = {box_step3, ok_step3,     lbl_step3,  box_step4,  ok_step4,
                                                lbl_step4, btnCellMeans, btn_random, btnSaveData};

// The table is built once, on the first call, and lives until the program ends, so references to
// its rows stay valid. It copies kAfterStep1 and kAfterStep2 at that moment, so the first call
// must come after those vectors have been initialised.
const std::vector<WizardStage>& Stages() {
    // A usual path is Step1Passed opening the step 2 box, Step2EditorAccepted its OK, Step2Ok the
    // step 3 box, CellEditorAccepted that step's OK, and Step3Ok step 4. Reset does not list
    // btn_random, btnSaveData or the step labels; those are disabled by CountsChanged, which
    // emptying the count boxes sets off.
    static const std::vector<WizardStage> stages = {
        {WizardEvent::Start,
         {},
         {box_step2, btnVarInfo, btnCorrs, btnNames, lbl_step2, ok_step2, box_step3, btnCellMeans, lbl_step3, ok_step3,
          box_step4, btn_random, btnSaveData, lbl_step4, ok_step4, SaveVORNFile1},
         LevelRows::Hide},
        {WizardEvent::CountsChanged, {}, kAfterStep1, LevelRows::Hide},
        {WizardEvent::Step1PassedOneVariable, {box_step2, btnVarInfo, btnNames}, {btnCorrs}, LevelRows::Keep},
        {WizardEvent::Step1Passed, {box_step2, btnVarInfo, btnCorrs, btnNames}, {}, LevelRows::Keep},
        {WizardEvent::Step2EditorOpened, {}, kAfterStep2, LevelRows::Hide},
        {WizardEvent::Step2EditorAccepted, {ok_step2, lbl_step2}, {}, LevelRows::Keep},
        {WizardEvent::Step2EditorCancelled, {}, {btnCellMeans}, LevelRows::Keep},
        {WizardEvent::Step2Ok, {box_step3, btnCellMeans}, {}, LevelRows::ShowExisting},
        {WizardEvent::LevelChanged, {}, {box_step4, ok_step4, lbl_step4, btn_random, btnSaveData}, LevelRows::Keep},
        {WizardEvent::CellSetupClosed, {box_step4}, {}, LevelRows::Keep},
        {WizardEvent::CellEditorAccepted, {ok_step3, lbl_step3}, {}, LevelRows::Keep},
        {WizardEvent::Step3Ok, {box_step4, btn_random, btnSaveData, SaveVORNFile1, ok_step4}, {}, LevelRows::Keep},
        {WizardEvent::Reset,
         {ok_step1},
         {SaveVORNFile1, box_step2, ok_step2, box_step3, ok_step3, box_step4, ok_step4, btnVarInfo, btnCorrs, btnNames,
          btnCellMeans},
         LevelRows::Keep},
        // The accepted cell sizes belong to the former layout, so step 3's OK and step 4
        // stay shut until the cell editor has been accepted again.
        {WizardEvent::OpenNeedsCellEditor, {}, {ok_step3, lbl_step3, box_step4, ok_step4, btn_random}, LevelRows::Keep},
        {WizardEvent::OpenEnded, {btnSaveData}, {}, LevelRows::Keep},
    };
    return stages;
}

}  // namespace

// The list is kept by hand beside the enumeration and kWizardControlCount. Too many entries would
// not compile, but too few would be filled up silently with the enumerator of value 0, ok_step1,
// so all three must change together.
const std::array<WizardControl, kWizardControlCount>& AllWizardControls() {
    static const std::array<WizardControl, kWizardControlCount> all = {
        ok_step1,  box_step2, btnVarInfo, btnCorrs,   btnNames,    lbl_step2, ok_step2, box_step3,    btnCellMeans,
        lbl_step3, ok_step3,  box_step4,  btn_random, btnSaveData, lbl_step4, ok_step4, SaveVORNFile1};
    return all;
}

// There is no default case, so a compiler can warn when a new control lacks its name. The views
// point at string literals and never dangle.
std::string_view WizardControlName(WizardControl control) {
    switch (control) {
        case ok_step1: return "ok_step1";
        case box_step2: return "box_step2";
        case btnVarInfo: return "btnVarInfo";
        case btnCorrs: return "btnCorrs";
        case btnNames: return "btnNames";
        case lbl_step2: return "lbl_step2";
        case ok_step2: return "ok_step2";
        case box_step3: return "box_step3";
        case btnCellMeans: return "btnCellMeans";
        case lbl_step3: return "lbl_step3";
        case ok_step3: return "ok_step3";
        case box_step4: return "box_step4";
        case btn_random: return "btn_random";
        case btnSaveData: return "btnSaveData";
        case lbl_step4: return "lbl_step4";
        case ok_step4: return "ok_step4";
        case SaveVORNFile1: return "SaveVORNFile1";
    }
    // Reached only by a value outside the enumeration, which gets an empty name.
    return {};
}

// Rows are found by their event, not by position, so their order in the table is free; were an
// event listed twice, the first row would win.
const WizardStage& StageOf(WizardEvent event) {
    const std::vector<WizardStage>& stages = Stages();
    const auto found =
        std::find_if(stages.begin(), stages.end(), [event](const WizardStage& stage) { return stage.event == event; });
    // An event added to the enumeration without a row ends here with an exception, where
    // dereferencing end() would be undefined.
    if (found == stages.end())
        throw std::logic_error("wizard event without a stage");
    return *found;
}

// The limit of 2 matches corrs_enabled in ApplyStep1, so the event and that flag agree on
// btnCorrs: 1 variable disables it, 2 enable it. Meant for a count that step 1 has accepted, since
// 0 would also pick the row for one variable.
WizardEvent Step1Event(int num_vars) {
    return num_vars >= 2 ? WizardEvent::Step1Passed : WizardEvent::Step1PassedOneVariable;
}

}  // namespace vorn
