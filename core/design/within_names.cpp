/*
 * Gives a within factor and its levels the text to show, falling back to their numbers where the
 * design names none.
 */
#include "design/within_names.h"

namespace vorn {

std::string WithinFactorName(const WithinDesign& within, int w) {
    const std::string& name = within.factors[static_cast<std::size_t>(w - 1)].name;
    return name.empty() ? "within" + std::to_string(w) : name;
}

std::string WithinLevelText(const WithinDesign& within, int w, int level, bool labels) {
    const std::vector<std::string>& given = within.factors[static_cast<std::size_t>(w - 1)].labels;
    // Levels count from 1, so level 2 reads given[1]; one past the list gets its number.
    if (labels && level >= 1 && static_cast<std::size_t>(level) <= given.size() &&
        !given[static_cast<std::size_t>(level - 1)].empty())
        return given[static_cast<std::size_t>(level - 1)];
    return std::to_string(level);
}

}  // namespace vorn
