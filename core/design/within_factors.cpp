#include "design/within_factors.h"

#include <map>

#include "base/errors.h"

namespace vorn {

namespace {

std::string Quoted(std::string_view name) { return "\"" + VisibleText(name) + "\""; }

NameRefusal Refusal(const std::string& field, const std::string& rest) { return {field, field + " " + rest}; }

// The factors whose bit is set in `mask` (bit 0: factor 1), ascending.
std::vector<int> Members(unsigned mask, int count) {
    std::vector<int> members;
    for (int f = 1; f <= count; ++f)
        if ((mask & (1U << (f - 1))) != 0)
            members.push_back(f);
    return members;
}

// The keys' names of the effects with a within factor all apart from each other and from
// the between effects', the variables' and the residual row's (CheckWithin). Every name
// already follows the rules and the between names are checked by CheckNames.
std::optional<NameRefusal> CheckWithinEffectNames(const WithinDesign& within, int vars, const DesignNames& names,
                                                  int factors) {
    const int count = static_cast<int>(within.factors.size());
    // Each name taken, as written and as a column, with what a refusal calls its owner.
    std::map<std::string, std::string> taken{{std::string(kResidualName), "the keys' residual row"}};
    std::map<std::string, std::string> columns;
    std::vector<std::string> between{""};
    for (unsigned mask = 1; mask < (1U << factors); ++mask) {
        const std::string name = KeyEffectName(names, Members(mask, factors));
        between.push_back(name);
        taken.emplace(name, "the effect " + name);
        columns.emplace(ColumnEffectName(name), "the effect " + name);
    }
    for (int v = 1; v <= vars; ++v)
        taken.emplace(KeyVariableName(names, v), "variable " + std::to_string(v) + " in the keys");
    for (unsigned mask = 1; mask < (1U << count); ++mask) {
        const std::vector<int> members = Members(mask, count);
        // The refusal names the effect's last given within name, or else its last within
        // factor's name field, where a name given resolves the clash.
        std::string field;
        for (const int w : members)
            if (!within.factors[static_cast<std::size_t>(w - 1)].name.empty())
                field = WithinNameField(w);
        for (const std::string& part : between) {
            const std::string name = (part.empty() ? "" : part + ":") + WithinEffectName(within, members);
            const std::string what = "the effect " + name;
            const auto [at, fresh] = taken.emplace(name, what);
            const auto [column, fresh_column] = columns.emplace(ColumnEffectName(name), what);
            if (fresh && fresh_column)
                continue;
            const std::string& other = !fresh ? at->second : column->second;
            return Refusal(field.empty() ? WithinNameField(members.back()) : field,
                           "makes the answer keys' effect " + Quoted(name) + " alike to " + other);
        }
    }
    return std::nullopt;
}

}  // namespace

std::string WithinNameField(int w) { return "within factor " + std::to_string(w) + " name"; }
std::string WithinLevelsField(int w) { return "within factor " + std::to_string(w) + " levels"; }
std::string WithinLabelField(int w, int level) {
    return "within factor " + std::to_string(w) + " level " + std::to_string(level) + " label";
}

std::string WithinFactorName(const WithinDesign& within, int w) {
    const auto at = static_cast<std::size_t>(w - 1);
    const bool given = at < within.factors.size() && !within.factors[at].name.empty();
    return given ? within.factors[at].name : "within" + std::to_string(w);
}

std::string WithinEffectName(const WithinDesign& within, const std::vector<int>& factors) {
    std::string name;
    for (const int w : factors)
        name += (name.empty() ? "" : ":") + WithinFactorName(within, w);
    return name;
}

std::string WithinLevelText(const WithinDesign& within, int w, int level) {
    const auto at = static_cast<std::size_t>(w - 1);
    const auto l = static_cast<std::size_t>(level - 1);
    if (at < within.factors.size() && l < within.factors[at].labels.size() && !within.factors[at].labels[l].empty())
        return within.factors[at].labels[l];
    return std::to_string(level);
}

std::optional<NameRefusal> CheckWithin(const WithinDesign& within, int vars, const DesignNames& names, int factors) {
    if (!within.Declared())
        return std::nullopt;
    const int count = static_cast<int>(within.factors.size());
    if (count > kMaxWithinFactors)
        return NameRefusal{"within factors", "The design declares " + std::to_string(count) +
                                                 " within factors; at most " + std::to_string(kMaxWithinFactors) +
                                                 " are allowed"};
    std::string product;
    for (int w = 1; w <= count; ++w) {
        const int levels = within.factors[static_cast<std::size_t>(w - 1)].levels;
        if (levels < 2 || levels > kMaxWithinLevels)
            return Refusal(WithinLevelsField(w), "must be a whole number from 2 to " +
                                                     std::to_string(kMaxWithinLevels) + ", not " +
                                                     std::to_string(levels));
        product += (w > 1 ? " x " : "") + std::to_string(levels);
    }
    if (within.Cells() != vars) {
        const std::string need =
            "levels need " + std::to_string(within.Cells()) + " variables; the design has " + std::to_string(vars);
        return NameRefusal{WithinLevelsField(count), count == 1 ? "The within factor's " + product + " " + need
                                                                : "The within factors' " + product + " " + need};
    }
    // Each column of the long data file that names a factor, and its field.
    // Each column of the long data file that names a factor, and the field it came
    // from: empty for a default.
    std::map<std::string, std::string> columns;
    for (int f = 1; f <= factors; ++f)
        columns.emplace(FactorName(names, f), names.Factor(f).empty() ? std::string() : FactorNameField(f));
    for (int w = 1; w <= count; ++w) {
        const WithinFactor& factor = within.factors[static_cast<std::size_t>(w - 1)];
        const std::string field = WithinNameField(w);
        if (!factor.name.empty())
            if (const std::optional<std::string> rule = NameRuleBroken(factor.name))
                return Refusal(field, Quoted(factor.name) + " " + *rule);
        const std::string name = WithinFactorName(within, w);
        const std::string own = factor.name.empty() ? std::string() : field;
        const auto [at, added] = columns.emplace(name, own);
        if (!added) {
            // Two defaults never meet ("factor<f>", "within<w>"), so one of the two is
            // given, and that one is refused.
            const std::string refused = own.empty() ? at->second : own;
            const std::string other = own.empty() || at->second.empty() ? "column " + name : at->second;
            return Refusal(refused,
                           Quoted(name) + " must differ from the other factor names; " + other + " is named so too");
        }
        std::map<std::string, int> labels;
        for (int level = 1; level <= factor.levels && static_cast<std::size_t>(level) <= factor.labels.size();
             ++level) {
            const std::string& label = factor.labels[static_cast<std::size_t>(level - 1)];
            if (label.empty())
                continue;
            const std::string label_field = WithinLabelField(w, level);
            if (const std::optional<std::string> rule = NameRuleBroken(label))
                return Refusal(label_field, Quoted(label) + " " + *rule);
            const auto [seen, fresh] = labels.emplace(label, level);
            if (!fresh)
                return Refusal(label_field, Quoted(label) + " must differ from the other labels of within factor " +
                                                std::to_string(w) + "; level " + std::to_string(seen->second) +
                                                " has it too");
        }
    }
    return CheckWithinEffectNames(within, vars, names, factors);
}

}  // namespace vorn
