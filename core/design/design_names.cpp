/*
 * Supplies the text for a design's columns, levels and key effects, using a numbered default
 * wherever no name was given, and decides whether a set of given names is acceptable. CheckNames
 * tests the rules and the column names and labels, then passes on to CheckKeyNames, which compares
 * the names as the keys spell them. The first refusal ends the check and carries the field to
 * blame with a full sentence; nullopt means accepted. Comparisons are byte for byte, so "Dose" and
 * "dose" are different names.
 */
#include "design/design_names.h"

#include <map>

#include "base/errors.h"
#include "design/var_label.h"

namespace vorn {

namespace {

// UTF-8 continuation bytes belong to the character before them.
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

std::string Quoted(std::string_view name) { return "\"" + VisibleText(name) + "\""; }

// Each name the keys give an effect, a variable or the error row, with the given name's
// field that stands for it (empty for a default) and the text a refusal names it by.
struct KeyName {
    std::string field;
    std::string what;
};

// The keys' names all different (CheckNames); every name already follows the rules.
std::optional<NameRefusal> CheckKeyNames(const DesignNames& names, int vars, int factors) {
    // The residual's name is taken from the start with an empty field, so a given name equal to it
    // is itself the one refused.
    std::map<std::string, KeyName> taken{{std::string(kResidualName), {"", "the keys' residual row"}}};
    const auto add = [&](const std::string& name, const KeyName& key) -> std::optional<NameRefusal> {
        // On a clash emplace leaves the map alone and `at` points to the earlier holder, which the
        // refusal may have to blame instead.
        const auto [at, added] = taken.emplace(name, key);
        if (added)
            return std::nullopt;
        // Two defaults never meet, nor a default and the residual.
        const bool own_refused = !key.field.empty();
        // Blame must land on a name the user typed. With factor 1 named "F2" and factor 2 unnamed,
        // the clash shows up at factor 2, whose field is empty, so "factor 1 name" is refused and
        // "factor 2 in the keys" is the other.
        const std::string& refused = own_refused ? key.field : at->second.field;
        const std::string& other = own_refused ? at->second.what : key.what;
        return NameRefusal{refused, refused + " " + Quoted(name) + " must differ from the answer keys' other names; " +
                                        other + " is named so too"};
    };
    // Main effects first, then the interactions by size, as the keys list them.
    for (int size = 1; size <= factors; ++size)
        for (unsigned mask = 1; mask < (1U << factors); ++mask) {
            // Bit f - 1 of the mask stands for factor f. With three factors, size 2 keeps masks 3,
            // 5 and 6: factors 1 and 2, 1 and 3, 2 and 3.
            std::vector<int> members;
            KeyName key;
            for (int f = 1; f <= factors; ++f)
                if ((mask & (1U << (f - 1))) != 0) {
                    members.push_back(f);
                    if (!names.Factor(f).empty())
                        key.field = FactorNameField(f);  // the last given one of the effect
                }
            if (static_cast<int>(members.size()) != size)
                continue;
            // A given name may hold a colon, so interactions need checking too: factor 1 named
            // "F2:F3" meets the default interaction of factors 2 and 3.
            const std::string name = KeyEffectName(names, members);
            key.what = size == 1
                           ? (key.field.empty() ? "factor " + std::to_string(members[0]) + " in the keys" : key.field)
                           : "the interaction " + name;
            if (auto refused = add(name, key))
                return refused;
        }
    // Variables go into the same map as the effects, so a variable may not share a name with a
    // factor or an interaction either.
    for (int v = 1; v <= vars; ++v) {
        const std::string field = names.Variable(v).empty() ? std::string() : VariableNameField(v);
        if (auto refused = add(KeyVariableName(names, v),
                               {field, field.empty() ? "variable " + std::to_string(v) + " in the keys" : field}))
            return refused;
    }
    return std::nullopt;
}

}  // namespace

// Counts UTF-8 code points, not bytes: a two-byte "é" is 1. A letter followed by a separate
// combining accent counts as 2.
int CharacterCount(std::string_view text) {
    int characters = 0;
    for (const char c : text)
        characters += StartsCharacter(c) ? 1 : 0;
    return characters;
}

// Gives the first broken rule as the end of a sentence, which CheckNames puts after the field and
// the quoted name. An empty name is refused here, so callers for whom empty means the default must
// test that first.
std::optional<std::string> NameRuleBroken(std::string_view name) {
    if (name.empty())
        return "must not be empty";
    for (const char c : name) {
        if (c == ',')
            return "must not hold a comma";
        if (c == '"')
            return "must not hold a double quote";
        if (c == '\n' || c == '\r')
            return "must not hold a line break";
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
        // non-ASCII name would be refused as holding a control character.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "must not hold a control character";
    }
    const int characters = CharacterCount(name);
    if (name.front() == ' ' || name.back() == ' ')
        return "must not begin or end with a blank";
    if (characters > kMaxNameLength)
        return "must have at most " + std::to_string(kMaxNameLength) + " characters, not " + std::to_string(characters);
    return std::nullopt;
}

std::string VariableNameField(int v) { return "variable " + std::to_string(v) + " name"; }
std::string FactorNameField(int f) { return "factor " + std::to_string(f) + " name"; }
std::string LevelLabelField(int f, int level) {
    return "factor " + std::to_string(f) + " level " + std::to_string(level) + " label";
}

// The default is the heading WriteDataFile gives the column, such as "factor2".
std::string FactorName(const DesignNames& names, int f) {
    const std::string& name = names.Factor(f);
    return name.empty() ? "factor" + std::to_string(f) : name;
}

std::string VariableName(const DesignNames& names, int v) {
    const std::string& name = names.Variable(v);
    return name.empty() ? "score" + std::to_string(v) : name;
}

// The keys' default is "F2" where the column's is "factor2", so a name can be free among the
// columns and still clash in the keys.
std::string KeyFactorName(const DesignNames& names, int f) {
    const std::string& name = names.Factor(f);
    return name.empty() ? "F" + std::to_string(f) : name;
}

std::string KeyVariableName(const DesignNames& names, int v) {
    const std::string& name = names.Variable(v);
    return name.empty() ? VarLabel(v) : name;
}

// Joins in the order given: factors 1 and 3, with factor 1 named "dose", make "dose:F3".
std::string KeyEffectName(const DesignNames& names, const std::vector<int>& factors) {
    std::string name;
    for (const int f : factors)
        name += (name.empty() ? "" : ":") + KeyFactorName(names, f);
    return name;
}

std::string ColumnEffectName(std::string name) {
    for (char& c : name)
        if (c == ':')
            c = 'x';
    return name;
}

std::string LevelText(const DesignState& design, int f, int level) {
    const std::string& label = design.Extensions.names.Level(f, level);
    return label.empty() ? std::to_string(level) : label;
}

// Looks only at levels the design has now; labels kept from a larger design do not count.
bool UsesLevelLabels(const DesignState& design) {
    for (int f = 1; f <= design.NumFactors; ++f)
        for (int level = 1; level <= design.Levels[static_cast<std::size_t>(f)]; ++level)
            if (!design.Extensions.names.Level(f, level).empty())
                return true;
    return false;
}

// `levels` is indexed from 1, as the factors are, so `factors` may be at most kMaxFactors. Names
// beyond the given counts are not checked.
std::optional<NameRefusal> CheckNames(const DesignNames& names, int vars, int factors,
                                      const std::array<Int32, kMaxFactors + 1>& levels) {
    const auto broken = [](const std::string& field, const std::string& name) -> std::optional<NameRefusal> {
        if (name.empty())
            return std::nullopt;  // no name: the default
        if (const std::optional<std::string> rule = NameRuleBroken(name))
            return NameRefusal{field, field + " " + Quoted(name) + " " + *rule};
        return std::nullopt;
    };
    // Each column's name, and the field it came from: empty for a default.
    std::map<std::string, std::string> columns;
    const auto column = [&](const std::string& field, const std::string& given,
                            const std::string& name) -> std::optional<NameRefusal> {
        const std::string own = given.empty() ? std::string() : field;
        const auto [at, added] = columns.emplace(name, own);
        if (added)
            return std::nullopt;
        // Two defaults never meet, so one of the two is a given name.
        const std::string& refused = own.empty() ? at->second : own;
        // With factor 1 named "score1" and variable 1 unnamed, the default arrives second: "factor
        // 1 name" is refused and the other is "column score1".
        const std::string other = own.empty() ? "column " + name : at->second.empty() ? "column " + name : at->second;
        return NameRefusal{refused, refused + " " + Quoted(name) + " must differ from the other column names; " +
                                        other + " is named so too"};
    };
    for (int f = 1; f <= factors; ++f) {
        if (auto refused = broken(FactorNameField(f), names.Factor(f)))
            return refused;
        if (auto refused = column(FactorNameField(f), names.Factor(f), FactorName(names, f)))
            return refused;
        // Starts afresh for each factor, so two factors may use the same labels.
        std::map<std::string, int> labels;
        for (int level = 1; level <= levels[static_cast<std::size_t>(f)]; ++level) {
            const std::string& label = names.Level(f, level);
            if (auto refused = broken(LevelLabelField(f, level), label))
                return refused;
            // Unlabelled levels stay out of the map; otherwise two of them would count as
            // duplicates.
            if (label.empty())
                continue;
            const auto [at, added] = labels.emplace(label, level);
            if (!added)
                return NameRefusal{LevelLabelField(f, level), LevelLabelField(f, level) + " " + Quoted(label) +
                                                                  " must differ from the other labels of factor " +
                                                                  std::to_string(f) + "; level " +
                                                                  std::to_string(at->second) + " has it too"};
        }
    }
    for (int v = 1; v <= vars; ++v) {
        if (auto refused = broken(VariableNameField(v), names.Variable(v)))
            return refused;
        if (auto refused = column(VariableNameField(v), names.Variable(v), VariableName(names, v)))
            return refused;
    }
    // Comes last because CheckKeyNames relies on each name having passed the rules.
    return CheckKeyNames(names, vars, factors);
}

}  // namespace vorn
