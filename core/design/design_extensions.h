#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The settings of a design that the setup file's own lines have no place for. They are
// stored in the extension block after those lines (formats/extension_block.h); a design
// that uses none of them is exactly the design the setup file's lines describe, and its
// files carry no block. Each later kind of setting joins this record as a member of its
// own, with its lines in the block.

// Names of the design's columns and levels, numbered from 1 as the user counts them. A
// missing or empty entry is no name: the data file, the keys and the packages then use
// the default (design/design_names.h). Entries beyond the design's counts are kept but
// not used, so that shrinking and growing a design in step 1 does not lose them.
struct DesignNames {
    [[nodiscard]] const std::string& Variable(int v) const { return At(variables, v); }
    [[nodiscard]] const std::string& Factor(int f) const { return At(factors, f); }
    [[nodiscard]] const std::string& Level(int f, int level) const {
        static const std::vector<std::string> none;
        return At(
            f >= 1 && static_cast<std::size_t>(f) <= levels.size() ? levels[static_cast<std::size_t>(f - 1)] : none,
            level);
    }
    void SetVariable(int v, std::string name) { Put(variables, v, std::move(name)); }
    void SetFactor(int f, std::string name) { Put(factors, f, std::move(name)); }
    void SetLevel(int f, int level, std::string label) {
        if (levels.size() < static_cast<std::size_t>(f))
            levels.resize(static_cast<std::size_t>(f));
        Put(levels[static_cast<std::size_t>(f - 1)], level, std::move(label));
    }

    std::vector<std::string> variables;            // variable v at [v - 1]
    std::vector<std::string> factors;              // factor f at [f - 1]
    std::vector<std::vector<std::string>> levels;  // level l of factor f at [f - 1][l - 1]

    friend bool operator==(const DesignNames&, const DesignNames&) = default;

private:
    static const std::string& At(const std::vector<std::string>& names, int k) {
        static const std::string empty;
        return k >= 1 && static_cast<std::size_t>(k) <= names.size() ? names[static_cast<std::size_t>(k - 1)] : empty;
    }
    static void Put(std::vector<std::string>& names, int k, std::string name) {
        if (names.size() < static_cast<std::size_t>(k))
            names.resize(static_cast<std::size_t>(k));
        names[static_cast<std::size_t>(k - 1)] = std::move(name);
    }
};

struct DesignExtensions {
    DesignNames names;

    friend bool operator==(const DesignExtensions&, const DesignExtensions&) = default;
};

}  // namespace vorn
