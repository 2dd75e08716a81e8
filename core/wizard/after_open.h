#pragma once

#include <string>

namespace vorn {

// What the main window asks for after File > Open. Open fills the boxes and grids with
// the file's texts and passes step 1, but the texts become the design's numbers only
// when each editor and step is accepted again; until then a run would use what was
// accepted before. The guide names the first of those not yet accepted, in the order
// the wizard takes them.
enum class AfterOpenStep {
    VariableEditor,     // OK in "Change Variable Parameters"
    CorrelationEditor,  // OK in "Change Correlations" (two variables or more)
    Step2Ok,
    CellEditor,  // OK in "Setup Cell Settings and Sample Sizes"
    Step3Ok,
    Done,  // all accepted: nothing to say
};

class AfterOpenGuide {
public:
    // A setup file was opened with `num_vars` variables.
    void Start(int num_vars);
    // `step` was accepted; accepting one out of order counts as well.
    void Accepted(AfterOpenStep step);
    // Nothing more to say, as after Reset.
    void Stop();

    [[nodiscard]] AfterOpenStep Next() const;
    // One line for the main window, short enough for its width, as "Setup file opened:
    // accept each editor and step again to use its values. Next: OK in Change Variable
    // Parameters." Empty when nothing is left to accept.
    [[nodiscard]] std::string Line() const;

private:
    bool pending_[5] = {false, false, false, false, false};  // by AfterOpenStep
};

}  // namespace vorn
