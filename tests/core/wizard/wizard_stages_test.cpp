#include "wizard/wizard_stages.h"

#include <array>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vorn {
namespace {

using enum WizardControl;

// The table is walked as the main window walks it, over every state a user can reach
// from the start; beside it the test keeps, by the wizard's rules and not by the table,
// which OK has passed since the steps were last undone. A wrong row then shows as a
// state the rules forbid, or as an OK that does not open its step.

// The group box whose disabled state shuts a control whatever the control's own state;
// none for the boxes themselves, step 1's OK (its box never changes) and the menu item.
std::optional<WizardControl> BoxOf(WizardControl control) {
    switch (control) {
        case btnVarInfo:
        case btnCorrs:
        case btnNames:
        case lbl_step2:
        case ok_step2: return box_step2;
        case btnCellMeans:
        case lbl_step3:
        case ok_step3: return box_step3;
        case btn_random:
        case btnSaveData:
        case lbl_step4:
        case ok_step4: return box_step4;
        default: return std::nullopt;
    }
}

// The step whose box holds the control; 0 for the Save menu item, which is in none.
int StepOf(WizardControl control) {
    switch (BoxOf(control).value_or(control)) {
        case ok_step1: return 1;
        case box_step2: return 2;
        case box_step3: return 3;
        case box_step4: return 4;
        default: return 0;
    }
}

std::string NameOf(WizardControl control) { return std::string(WizardControlName(control)); }

// What the factors and variables boxes hold: nothing step 1 takes, one variable, or more.
enum class Counts { Empty, OneVariable, Variables };

// What the user has passed since the steps were last undone.
struct Progress {
    bool step1 = false;        // step 1's OK
    bool editor = false;       // a step 2 editor's OK, with its condition
    bool step2 = false;        // step 2's OK
    bool cell_editor = false;  // the cell editor's OK
    bool step3 = false;        // step 3's OK
    bool file_name = false;    // Change File Name offered, by step 3's OK or an Open
    bool save = false;         // Save offered, by step 3's OK until Reset

    friend auto operator<=>(const Progress&, const Progress&) = default;
};

struct WizardState {
    std::array<bool, kWizardControlCount> enabled;
    bool level_rows_shown = true;
    Counts counts = Counts::Empty;
    Progress passed;

    [[nodiscard]] bool Enabled(WizardControl control) const { return enabled[static_cast<std::size_t>(control)]; }
    // What the user can press, type into or read ungreyed.
    [[nodiscard]] bool Usable(WizardControl control) const {
        const std::optional<WizardControl> box = BoxOf(control);
        return Enabled(control) && (!box || Enabled(*box));
    }

    friend auto operator<=>(const WizardState&, const WizardState&) = default;
};

// One event: its row of the table, then what the wizard's rules say it passes or undoes.
void Apply(WizardState& state, WizardEvent event) {
    const WizardStage& stage = StageOf(event);
    for (WizardControl control : stage.enabled)
        state.enabled[static_cast<std::size_t>(control)] = true;
    for (WizardControl control : stage.disabled)
        state.enabled[static_cast<std::size_t>(control)] = false;
    if (stage.level_rows == LevelRows::Hide)
        state.level_rows_shown = false;
    else if (stage.level_rows == LevelRows::ShowExisting)
        state.level_rows_shown = true;  // every design that passed step 1 has factor 1

    Progress& passed = state.passed;
    switch (event) {
        case WizardEvent::Start: break;
        case WizardEvent::CountsChanged: passed = Progress{.save = passed.save}; break;
        case WizardEvent::Step1PassedOneVariable:
        case WizardEvent::Step1Passed: passed.step1 = true; break;
        case WizardEvent::Step2EditorOpened:
            passed.step2 = passed.cell_editor = passed.step3 = passed.file_name = false;
            break;
        case WizardEvent::Step2EditorAccepted: passed.editor = true; break;
        case WizardEvent::Step2EditorCancelled: break;
        case WizardEvent::Step2Ok: passed.step2 = true; break;
        case WizardEvent::LevelChanged: passed.step3 = passed.file_name = false; break;
        case WizardEvent::CellSetupClosed: break;
        case WizardEvent::CellEditorAccepted: passed.cell_editor = true; break;
        case WizardEvent::Step3Ok: passed.step3 = passed.file_name = passed.save = true; break;
        case WizardEvent::Reset: passed = Progress{}; break;
        case WizardEvent::OpenNeedsCellEditor: passed.cell_editor = passed.step3 = false; break;
        case WizardEvent::OpenEnded: passed.file_name = true; break;
    }
}

WizardState StartState() {
    WizardState state;
    state.enabled.fill(true);  // as every widget is built
    Apply(state, WizardEvent::Start);
    return state;
}

// What a user does, each a sequence of events.
enum class Action { TypeCounts, Step1Ok, Step2Editor, Step2Ok, TypeLevel, CellSetup, Step3Ok, Reset, Open };

struct Move {
    Action action;
    std::string name;
    bool accepted = false;  // an editor closed by its OK
    WizardState to;
};

std::vector<Move> MovesFrom(const WizardState& from) {
    std::vector<Move> moves;
    const auto add = [&](Action action, std::string name, const std::vector<WizardEvent>& events, bool accepted,
                         Counts counts) {
        WizardState to = from;
        to.counts = counts;
        for (WizardEvent event : events)
            Apply(to, event);
        moves.push_back({action, std::move(name), accepted, to});
    };
    const auto step1 = [](Counts counts) { return Step1Event(counts == Counts::OneVariable ? 1 : 2); };
    const Counts counts = from.counts;

    // The factors and variables boxes always take typing, to any count.
    add(Action::TypeCounts, "type no counts", {WizardEvent::CountsChanged}, false, Counts::Empty);
    add(Action::TypeCounts, "type 1 variable", {WizardEvent::CountsChanged}, false, Counts::OneVariable);
    add(Action::TypeCounts, "type 3 variables", {WizardEvent::CountsChanged}, false, Counts::Variables);
    if (counts != Counts::Empty)
        add(Action::Step1Ok, "step 1's OK", {step1(counts)}, false, counts);
    if (from.Usable(btnVarInfo) || from.Usable(btnCorrs)) {
        add(Action::Step2Editor, "a step 2 editor's OK",
            {WizardEvent::Step2EditorOpened, WizardEvent::Step2EditorAccepted}, true, counts);
        add(Action::Step2Editor, "a step 2 editor's OK before the other's", {WizardEvent::Step2EditorOpened}, false,
            counts);
        add(Action::Step2Editor, "a step 2 editor's Cancel",
            {WizardEvent::Step2EditorOpened, WizardEvent::Step2EditorCancelled}, false, counts);
    }
    if (from.Usable(ok_step2))
        add(Action::Step2Ok, "step 2's OK", {WizardEvent::Step2Ok}, false, counts);
    if (from.Usable(box_step3) && from.level_rows_shown)
        add(Action::TypeLevel, "type a level", {WizardEvent::LevelChanged}, false, counts);
    if (from.Usable(btnCellMeans)) {
        add(Action::CellSetup, "the cell editor's Cancel", {WizardEvent::CellSetupClosed}, false, counts);
        add(Action::CellSetup, "the cell editor's OK", {WizardEvent::CellEditorAccepted, WizardEvent::CellSetupClosed},
            true, counts);
    }
    if (from.Usable(ok_step3))
        add(Action::Step3Ok, "step 3's OK", {WizardEvent::Step3Ok}, false, counts);

    // Reset empties the counts and the first level box, whose handlers run first.
    for (bool level_filled : {false, true}) {
        std::vector<WizardEvent> events;
        if (counts != Counts::Empty)
            events.push_back(WizardEvent::CountsChanged);
        if (level_filled)
            events.push_back(WizardEvent::LevelChanged);
        events.push_back(WizardEvent::Reset);
        add(Action::Reset, level_filled ? "Reset with a level" : "Reset", events, false, Counts::Empty);
    }

    // Open sets the boxes (a handler runs where a text changes), passes step 1, sets the
    // levels and brings its own cell layout.
    for (Counts opened : {Counts::OneVariable, Counts::Variables})
        for (bool counts_change : {false, true})
            for (bool levels_change : {false, true}) {
                if (!counts_change && opened != counts)
                    continue;
                std::vector<WizardEvent> events;
                if (counts_change)
                    events.push_back(WizardEvent::CountsChanged);
                events.push_back(step1(opened));
                if (levels_change)
                    events.push_back(WizardEvent::LevelChanged);
                events.push_back(WizardEvent::OpenNeedsCellEditor);
                events.push_back(WizardEvent::OpenEnded);
                add(Action::Open, opened == Counts::OneVariable ? "Open (1 variable)" : "Open (3 variables)", events,
                    false, opened);
            }
    return moves;
}

// Every state reachable from the start, with the way the walk first came to it.
struct Reachable {
    std::vector<WizardState> states;
    std::vector<std::pair<std::size_t, std::string>> came_by;  // the state before and the move
    std::map<WizardState, std::size_t> index;

    [[nodiscard]] std::string PathTo(std::size_t state) const {
        std::string path;
        for (std::size_t at = state; at != 0; at = came_by[at].first)
            path = " > " + came_by[at].second + path;
        return "start" + path;
    }
};

const Reachable& AllReachable() {
    static const Reachable reachable = [] {
        Reachable r;
        r.states.push_back(StartState());
        r.came_by.emplace_back(0, "");
        r.index.emplace(r.states.front(), 0);
        for (std::size_t at = 0; at < r.states.size(); ++at) {
            for (Move& move : MovesFrom(r.states[at])) {
                if (r.index.contains(move.to))
                    continue;
                r.index.emplace(move.to, r.states.size());
                r.came_by.emplace_back(at, move.name);
                r.states.push_back(move.to);
            }
        }
        return r;
    }();
    return reachable;
}

std::set<std::string> UsableNames(const WizardState& state) {
    std::set<std::string> names;
    for (WizardControl control : AllWizardControls())
        if (state.Usable(control))
            names.insert(NameOf(control));
    return names;
}

TEST(WizardStages, ControlNamesAreDistinct) {
    std::set<std::string> names;
    for (WizardControl control : AllWizardControls())
        names.insert(NameOf(control));
    EXPECT_EQ(names.size(), kWizardControlCount);
    EXPECT_EQ(names.count(""), 0U);
}

TEST(WizardStages, Step1PicksItsRowByTheNumberOfVariables) {
    EXPECT_EQ(Step1Event(1), WizardEvent::Step1PassedOneVariable);
    EXPECT_EQ(Step1Event(2), WizardEvent::Step1Passed);
    EXPECT_EQ(Step1Event(36), WizardEvent::Step1Passed);
}

TEST(WizardStages, NoRowDisablesStepOneOrEnablesStepFoursPromptOrBoth) {
    for (int e = 0; e <= static_cast<int>(WizardEvent::OpenEnded); ++e) {
        const WizardStage& stage = StageOf(static_cast<WizardEvent>(e));
        SCOPED_TRACE(e);
        EXPECT_EQ(stage.event, static_cast<WizardEvent>(e));
        for (WizardControl control : stage.disabled)
            EXPECT_NE(StepOf(control), 1) << NameOf(control);
        for (WizardControl control : stage.enabled) {
            EXPECT_NE(control, lbl_step4);  // greyed for the life of the window
            for (WizardControl off : stage.disabled)
                EXPECT_NE(control, off) << NameOf(control) << " both enabled and disabled";
        }
    }
}

bool AnyUsable(const WizardState& state, int step) {
    for (WizardControl control : AllWizardControls())
        if (StepOf(control) == step && state.Usable(control))
            return true;
    return false;
}

// The wizard's order, each rule true of every state the user can reach.
struct OrderRule {
    const char* says;
    bool (*holds)(const WizardState&);
};

const OrderRule kOrderRules[] = {
    {"step 1's OK is always usable", [](const WizardState& s) { return s.Usable(ok_step1); }},
    {"step 2 opens by step 1's OK", [](const WizardState& s) { return !AnyUsable(s, 2) || s.passed.step1; }},
    {"the names editor opens wherever the variable editor does",
     [](const WizardState& s) { return s.Usable(btnNames) == s.Usable(btnVarInfo); }},
    {"Change Correlations needs two variables or more",
     [](const WizardState& s) { return !s.Usable(btnCorrs) || s.counts == Counts::Variables; }},
    {"step 2's OK and prompt wait for an editor's OK",
     [](const WizardState& s) { return !(s.Usable(ok_step2) || s.Usable(lbl_step2)) || s.passed.editor; }},
    {"step 3 and the level rows open by step 2's OK",
     [](const WizardState& s) { return !(AnyUsable(s, 3) || s.level_rows_shown) || s.passed.step2; }},
    {"step 3's OK and prompt wait for the cell editor's OK",
     [](const WizardState& s) { return !(s.Usable(ok_step3) || s.Usable(lbl_step3)) || s.passed.cell_editor; }},
    // The box opens once the cell editor has closed; its buttons wait for their own rules.
    {"step 4 opens only after step 2's OK", [](const WizardState& s) { return !AnyUsable(s, 4) || s.passed.step2; }},
    {"a run and a drawn seed wait for step 3's OK",
     [](const WizardState& s) { return !(s.Usable(ok_step4) || s.Usable(btn_random)) || s.passed.step3; }},
    {"Change File Name waits for step 3's OK or an Open",
     [](const WizardState& s) { return !s.Usable(btnSaveData) || s.passed.file_name; }},
    {"Save waits for step 3's OK and ends with Reset",
     [](const WizardState& s) { return !s.Enabled(SaveVORNFile1) || s.passed.save; }},
    {"step 4's prompt stays greyed", [](const WizardState& s) { return !s.Enabled(lbl_step4); }},
};

// In every reachable state a step is open only once the OKs that lead to it have passed.
TEST(WizardStages, NoStepOpensBeforeTheOksThatLeadToIt) {
    const Reachable& reachable = AllReachable();
    for (std::size_t i = 0; i < reachable.states.size(); ++i) {
        const WizardState& state = reachable.states[i];
        for (const OrderRule& rule : kOrderRules)
            EXPECT_TRUE(rule.holds(state)) << rule.says << ", broken at " << reachable.PathTo(i);
    }
}

// What each action must open, close or leave, from every reachable state it can start in.
TEST(WizardStages, EachActionOpensWhatItsStepPromises) {
    const Reachable& reachable = AllReachable();
    for (std::size_t i = 0; i < reachable.states.size(); ++i) {
        const WizardState& from = reachable.states[i];
        for (const Move& move : MovesFrom(from)) {
            const WizardState& to = move.to;
            SCOPED_TRACE(reachable.PathTo(i) + " > " + move.name);
            switch (move.action) {
                case Action::TypeCounts:
                case Action::Reset:
                    for (WizardControl control : AllWizardControls()) {
                        if (StepOf(control) > 1) {
                            EXPECT_FALSE(to.Usable(control)) << NameOf(control);
                        }
                    }
                    EXPECT_FALSE(to.level_rows_shown);
                    EXPECT_EQ(to.Enabled(SaveVORNFile1),
                              move.action == Action::TypeCounts && from.Enabled(SaveVORNFile1));
                    break;
                case Action::Open: EXPECT_TRUE(to.Enabled(btnSaveData)); [[fallthrough]];
                case Action::Step1Ok:
                    EXPECT_TRUE(to.Usable(box_step2));
                    EXPECT_TRUE(to.Usable(btnVarInfo));
                    EXPECT_EQ(to.Usable(btnCorrs), to.counts == Counts::Variables);
                    break;
                case Action::Step2Editor:
                    for (WizardControl control : AllWizardControls()) {
                        if (StepOf(control) > 2) {
                            EXPECT_FALSE(to.Usable(control)) << NameOf(control);
                        }
                    }
                    EXPECT_FALSE(to.level_rows_shown);
                    if (move.accepted) {
                        EXPECT_TRUE(to.Usable(ok_step2));
                        EXPECT_TRUE(to.Usable(lbl_step2));
                    }
                    break;
                case Action::Step2Ok:
                    EXPECT_TRUE(to.Usable(box_step3));
                    EXPECT_TRUE(to.Usable(btnCellMeans));
                    EXPECT_TRUE(to.level_rows_shown);
                    break;
                case Action::TypeLevel:
                    for (WizardControl control : AllWizardControls()) {
                        if (StepOf(control) == 4) {
                            EXPECT_FALSE(to.Usable(control)) << NameOf(control);
                        }
                    }
                    // The new levels count only once the cell setup button is used again.
                    EXPECT_EQ(to.Usable(ok_step3), from.Usable(ok_step3));
                    EXPECT_EQ(to.Usable(lbl_step3), from.Usable(lbl_step3));
                    break;
                case Action::CellSetup:
                    EXPECT_TRUE(to.Usable(box_step4));
                    if (move.accepted) {
                        EXPECT_TRUE(to.Usable(ok_step3));
                        EXPECT_TRUE(to.Usable(lbl_step3));
                    }
                    break;
                case Action::Step3Ok:
                    for (WizardControl control : {box_step4, btn_random, btnSaveData, ok_step4, SaveVORNFile1})
                        EXPECT_TRUE(to.Usable(control)) << NameOf(control);
                    break;
            }
        }
    }
}

// An action makes usable only its own step's parts, and an OK the next step's: an Open
// or an editor never opens a later step than its own.
TEST(WizardStages, NoActionOpensMoreThanItsStep) {
    const std::map<Action, std::set<std::string>> may_open = {
        {Action::TypeCounts, {}},
        {Action::Step1Ok, {"box_step2", "btnVarInfo", "btnCorrs", "btnNames"}},
        {Action::Step2Editor, {"ok_step2", "lbl_step2"}},
        {Action::Step2Ok, {"box_step3", "btnCellMeans"}},
        {Action::TypeLevel, {}},
        // Change File Name, which an Open enables inside a shut step 4, opens with its box.
        {Action::CellSetup, {"ok_step3", "lbl_step3", "box_step4", "btnSaveData"}},
        {Action::Step3Ok, {"box_step4", "btn_random", "btnSaveData", "ok_step4", "SaveVORNFile1"}},
        {Action::Reset, {}},
        {Action::Open, {"box_step2", "btnVarInfo", "btnCorrs", "btnNames"}},
    };
    const Reachable& reachable = AllReachable();
    for (std::size_t i = 0; i < reachable.states.size(); ++i) {
        const std::set<std::string> before = UsableNames(reachable.states[i]);
        for (const Move& move : MovesFrom(reachable.states[i])) {
            SCOPED_TRACE(reachable.PathTo(i) + " > " + move.name);
            for (const std::string& name : UsableNames(move.to)) {
                if (!before.contains(name)) {
                    EXPECT_TRUE(may_open.at(move.action).contains(name)) << name << " opened";
                }
            }
        }
    }
}

// The steps can be walked back and forth in any order the controls allow, and from
// wherever the user stands a run is still within reach.
TEST(WizardStages, EveryReachableStateCanStillReachARun) {
    const Reachable& reachable = AllReachable();
    std::vector<std::vector<std::size_t>> comes_from(reachable.states.size());
    for (std::size_t i = 0; i < reachable.states.size(); ++i)
        for (const Move& move : MovesFrom(reachable.states[i]))
            comes_from[reachable.index.at(move.to)].push_back(i);

    std::vector<bool> reaches_run(reachable.states.size(), false);
    std::deque<std::size_t> pending;
    for (std::size_t i = 0; i < reachable.states.size(); ++i)
        if (reachable.states[i].Usable(ok_step4)) {
            reaches_run[i] = true;
            pending.push_back(i);
        }
    for (; !pending.empty(); pending.pop_front())
        for (std::size_t before : comes_from[pending.front()])
            if (!reaches_run[before]) {
                reaches_run[before] = true;
                pending.push_back(before);
            }
    for (std::size_t i = 0; i < reachable.states.size(); ++i)
        EXPECT_TRUE(reaches_run[i]) << reachable.PathTo(i);
    // Both kinds of design reach step 4's OK.
    for (Counts counts : {Counts::OneVariable, Counts::Variables}) {
        bool ran = false;
        for (const WizardState& state : reachable.states)
            ran = ran || (state.counts == counts && state.Usable(ok_step4));
        EXPECT_TRUE(ran) << static_cast<int>(counts);
    }
}

}  // namespace
}  // namespace vorn
