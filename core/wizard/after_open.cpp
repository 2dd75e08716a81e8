/*
 * Tracks which wizard steps still await acceptance after a setup file is opened, and words a
 * reminder for the earliest one. Start raises the flags, Accepted lowers them one by one, and Next
 * rescans from the first step on each call, so steps accepted out of order need no special
 * handling.
 */
#include "wizard/after_open.h"

namespace vorn {

namespace {

// Indexed by AfterOpenStep, so the order must match the enumerators. Done has no text, which is
// why Line returns before the lookup.
constexpr const char* kNextTexts[] = {
    "OK in Change Variable Parameters.",
    "OK in Change Correlations.",
    "step 2's OK.",
    "OK in Setup Cell Settings and Sample Sizes.",
    "step 3's OK.",
};

}  // namespace

void AfterOpenGuide::Start(int num_vars) {
    for (bool& pending : pending_)
        pending = true;
    // With one variable there is no correlation editor to accept.
    pending_[static_cast<int>(AfterOpenStep::CorrelationEditor)] = num_vars >= 2;
}

void AfterOpenGuide::Accepted(AfterOpenStep step) {
    if (step != AfterOpenStep::Done)
        pending_[static_cast<int>(step)] = false;
}

void AfterOpenGuide::Stop() {
    for (bool& pending : pending_)
        pending = false;
}

AfterOpenStep AfterOpenGuide::Next() const {
    for (int step = 0; step < static_cast<int>(AfterOpenStep::Done); ++step)
        if (pending_[step])
            return static_cast<AfterOpenStep>(step);
    return AfterOpenStep::Done;
}

std::string AfterOpenGuide::Line() const {
    const AfterOpenStep next = Next();
    if (next == AfterOpenStep::Done)
        return {};
    return "Setup file opened: accept each editor and step again to use its values. Next: " +
           std::string(kNextTexts[static_cast<int>(next)]);
}

}  // namespace vorn
