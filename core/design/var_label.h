#pragma once

#include <string>

namespace vorn {

// "Var01".."Var09", "Var10".."Var36": the five-character label of variable k, as the
// report, the keys and the messages that name a variable write it.
[[nodiscard]] inline std::string VarLabel(int k) { return (k < 10 ? "Var0" : "Var") + std::to_string(k); }

}  // namespace vorn
