#include "wizard/wizard_stages.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vorn {
namespace {

std::set<std::string> Names(const std::vector<WizardControl>& controls) {
    std::set<std::string> names;
    for (WizardControl control : controls)
        names.insert(std::string(WizardControlName(control)));
    return names;
}

std::set<std::string> Split(const std::string& words) {
    std::istringstream in(words);
    std::set<std::string> names;
    for (std::string word; in >> word;)
        names.insert(word);
    return names;
}

// The enabled and visible state, event by event, as the wizard is designed: names
// written out here from the design rather than taken from the table under test.
struct StageCase {
    WizardEvent event;
    const char* enabled;
    const char* disabled;
    LevelRows rows;
};

TEST(WizardStages, EachEventChangesTheDesignedControls) {
    const StageCase cases[] = {
        {WizardEvent::Start, "",
         "box_step2 btnVarInfo btnCorrs lbl_step2 ok_step2 box_step3 btnCellMeans lbl_step3 "
         "ok_step3 box_step4 btn_random btnSaveData lbl_step4 ok_step4 SaveVORNFile1",
         LevelRows::Hide},
        {WizardEvent::CountsChanged, "",
         "box_step2 ok_step2 lbl_step2 box_step3 ok_step3 lbl_step3 box_step4 ok_step4 lbl_step4 "
         "btnVarInfo btnCorrs btnCellMeans btn_random btnSaveData",
         LevelRows::Hide},
        {WizardEvent::Step1Passed, "box_step2 btnVarInfo btnCorrs", "", LevelRows::Keep},
        {WizardEvent::Step1PassedOneVariable, "box_step2 btnVarInfo", "btnCorrs", LevelRows::Keep},
        {WizardEvent::Step2EditorOpened, "",
         "box_step3 ok_step3 lbl_step3 box_step4 ok_step4 lbl_step4 btnCellMeans btn_random "
         "btnSaveData",
         LevelRows::Hide},
        {WizardEvent::Step2EditorAccepted, "ok_step2 lbl_step2", "", LevelRows::Keep},
        {WizardEvent::Step2EditorCancelled, "", "btnCellMeans", LevelRows::Keep},
        {WizardEvent::Step2Ok, "box_step3 btnCellMeans", "", LevelRows::ShowExisting},
        {WizardEvent::LevelChanged, "", "box_step4 ok_step4 lbl_step4 btn_random btnSaveData", LevelRows::Keep},
        {WizardEvent::CellSetupClosed, "box_step4", "", LevelRows::Keep},
        {WizardEvent::CellEditorAccepted, "ok_step3 lbl_step3", "", LevelRows::Keep},
        {WizardEvent::Step3Ok, "box_step4 btn_random btnSaveData SaveVORNFile1 ok_step4", "", LevelRows::Keep},
        {WizardEvent::Reset, "ok_step1",
         "SaveVORNFile1 box_step2 ok_step2 box_step3 ok_step3 box_step4 ok_step4 btnVarInfo "
         "btnCorrs btnCellMeans",
         LevelRows::Keep},
        {WizardEvent::OpenNeedsCellEditor, "", "ok_step3 lbl_step3 box_step4 ok_step4 btn_random", LevelRows::Keep},
        {WizardEvent::OpenEnded, "btnSaveData", "", LevelRows::Keep},
    };
    for (const StageCase& c : cases) {
        SCOPED_TRACE(std::string("enabling ") + c.enabled + "; disabling " + c.disabled);
        const WizardStage& stage = StageOf(c.event);
        EXPECT_EQ(stage.event, c.event);
        EXPECT_EQ(Names(stage.enabled), Split(c.enabled));
        EXPECT_EQ(Names(stage.disabled), Split(c.disabled));
        EXPECT_EQ(stage.level_rows, c.rows);
    }
}

TEST(WizardStages, ControlNamesAreDistinct) {
    std::set<std::string> names;
    for (WizardControl control : AllWizardControls())
        names.insert(std::string(WizardControlName(control)));
    EXPECT_EQ(names.size(), kWizardControlCount);
    EXPECT_EQ(names.count(""), 0U);
}

TEST(WizardStages, Step1PicksItsRowByTheNumberOfVariables) {
    EXPECT_EQ(Step1Event(1), WizardEvent::Step1PassedOneVariable);
    EXPECT_EQ(Step1Event(2), WizardEvent::Step1Passed);
    EXPECT_EQ(Step1Event(36), WizardEvent::Step1Passed);
}

// Walks the table as the window does and checks the states a user meets.
class WizardWalk {
public:
    WizardWalk() { Apply(WizardEvent::Start); }

    void Apply(WizardEvent event) {
        const WizardStage& stage = StageOf(event);
        for (WizardControl control : stage.enabled)
            enabled_[control] = true;
        for (WizardControl control : stage.disabled)
            enabled_[control] = false;
    }

    [[nodiscard]] std::set<std::string> Enabled() const {
        std::set<std::string> names;
        for (WizardControl control : AllWizardControls()) {
            const auto found = enabled_.find(control);
            if (found == enabled_.end() || found->second)
                names.insert(std::string(WizardControlName(control)));
        }
        return names;
    }

private:
    std::map<WizardControl, bool> enabled_;
};

TEST(WizardStages, AWholePassOpensStepFourButNeverItsLabel) {
    WizardWalk walk;
    EXPECT_EQ(walk.Enabled(), Split("ok_step1"));
    for (WizardEvent event :
         {WizardEvent::Step1Passed, WizardEvent::Step2EditorOpened, WizardEvent::Step2EditorAccepted,
          WizardEvent::Step2Ok, WizardEvent::CellEditorAccepted, WizardEvent::CellSetupClosed, WizardEvent::Step3Ok})
        walk.Apply(event);
    EXPECT_EQ(walk.Enabled(), Split("ok_step1 box_step2 btnVarInfo btnCorrs lbl_step2 ok_step2 box_step3 "
                                    "btnCellMeans lbl_step3 ok_step3 box_step4 btn_random btnSaveData ok_step4 "
                                    "SaveVORNFile1"));

    walk.Apply(WizardEvent::LevelChanged);  // step 3's OK stays
    EXPECT_EQ(walk.Enabled().count("ok_step3"), 1U);
    EXPECT_EQ(walk.Enabled().count("box_step4"), 0U);

    walk.Apply(WizardEvent::CountsChanged);  // back to step 1; the menu item stays
    EXPECT_EQ(walk.Enabled(), Split("ok_step1 SaveVORNFile1"));
    walk.Apply(WizardEvent::Reset);
    EXPECT_EQ(walk.Enabled(), Split("ok_step1"));
}

TEST(WizardStages, NoRowEnablesTheStepFourLabelOrDisablesStepOnesOk) {
    for (int e = 0; e <= static_cast<int>(WizardEvent::OpenEnded); ++e) {
        const WizardStage& stage = StageOf(static_cast<WizardEvent>(e));
        SCOPED_TRACE(e);
        EXPECT_EQ(Names(stage.enabled).count("lbl_step4"), 0U);
        EXPECT_EQ(Names(stage.disabled).count("ok_step1"), 0U);
        std::vector<std::string> both;
        const std::set<std::string> on = Names(stage.enabled);
        const std::set<std::string> off = Names(stage.disabled);
        std::set_intersection(on.begin(), on.end(), off.begin(), off.end(), std::back_inserter(both));
        EXPECT_TRUE(both.empty()) << both.front();
    }
}

}  // namespace
}  // namespace vorn
