#pragma once

#include <optional>
#include <string>
#include <vector>

#include "numeric/missing_mechanism.h"

namespace vorn {

// How a variable's values go missing: completely at random; at random given another
// variable's score (MAR, the driver); or not at random, given its own (MNAR).
enum class MissingMechanism { Mcar, Mar, Mnar };

// One variable's missing values as the setup file's extension block states them. The
// share of a cell is its own when given, else the variable's share for the design; a
// variable read from a file has one or the other for every cell. Checked where they are
// read (formats/extension_block.h); generation takes them as MissingRule.
struct VariableMissing {
    int variable = 0;  // 1..NumVars
    MissingMechanism mechanism = MissingMechanism::Mcar;
    MissingType type = MissingType::Right;           // MAR and MNAR
    int driver = 0;                                  // MAR only
    std::optional<double> share;                     // every cell without one of its own
    std::vector<std::optional<double>> cell_shares;  // cell c at [c - 1]

    // The share of cell c (from 1), 0 where neither is given.
    [[nodiscard]] double ShareOf(int c) const {
        const auto at = static_cast<std::size_t>(c - 1);
        if (c >= 1 && at < cell_shares.size() && cell_shares[at])
            return *cell_shares[at];
        return share.value_or(0);
    }

    friend bool operator==(const VariableMissing&, const VariableMissing&) = default;
};

struct MissingSettings {
    [[nodiscard]] bool Declared() const { return !variables.empty(); }

    std::vector<VariableMissing> variables;  // in the variables' order, one each at most

    friend bool operator==(const MissingSettings&, const MissingSettings&) = default;
};

// The block's labels of a variable's missing values.
[[nodiscard]] std::string MissingShareField(int v);
[[nodiscard]] std::string MissingCellShareField(int v, int c);
[[nodiscard]] std::string MissingMechanismField(int v);
[[nodiscard]] std::string MissingDriverField(int v);
[[nodiscard]] std::string MissingTypeField(int v);

// The words the block writes for a mechanism and a type ("MCAR", "RIGHT").
[[nodiscard]] const char* MissingMechanismWord(MissingMechanism mechanism);
[[nodiscard]] const char* MissingTypeWord(MissingType type);

}  // namespace vorn
