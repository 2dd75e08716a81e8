/*
 * Spells the labels and words that the setup file's block uses for missing values, every label
 * starting from one shared prefix.
 */
#include "design/missing_settings.h"

namespace vorn {

namespace {

// The prefix ends in a blank, so callers append directly: variable 2, cell 3 gives "variable 2
// cell 3 missing".
std::string VariablePrefix(int v) { return "variable " + std::to_string(v) + " "; }

}  // namespace

std::string MissingShareField(int v) { return VariablePrefix(v) + "missing"; }
std::string MissingCellShareField(int v, int c) { return VariablePrefix(v) + "cell " + std::to_string(c) + " missing"; }
std::string MissingMechanismField(int v) { return VariablePrefix(v) + "missing mechanism"; }
std::string MissingDriverField(int v) { return VariablePrefix(v) + "missing driver"; }
std::string MissingTypeField(int v) { return VariablePrefix(v) + "missing type"; }

const char* MissingMechanismWord(MissingMechanism mechanism) {
    switch (mechanism) {
        case MissingMechanism::Mar: return "MAR";
        case MissingMechanism::Mnar: return "MNAR";
        // Mcar leaves the switch for the final return, which also answers for a value outside the
        // enumerators.
        case MissingMechanism::Mcar: break;
    }
    return "MCAR";
}

const char* MissingTypeWord(MissingType type) {
    switch (type) {
        case MissingType::Left: return "LEFT";
        case MissingType::Mid: return "MID";
        case MissingType::Tail: return "TAIL";
        // Right shares the final return in the same way.
        case MissingType::Right: break;
    }
    return "RIGHT";
}

}  // namespace vorn
