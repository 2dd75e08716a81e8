#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "design/missing_settings.h"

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

// Within-subject factors: the design's variables read as the cells of one to three
// factors crossed, in the order the between-subjects cells come in: the first factor's
// level changes slowest, the last one's fastest (with 2 x 3, variable 1 is level 1 of
// both, variable 2 levels 1 and 2, variable 4 levels 2 and 1, variable 6 levels 2 and 3).
// A design that declares none is as before: every variable a measure of its own. The
// product of the levels must equal the number of variables.
struct WithinFactor {
    std::string name;                 // empty: the default name (design/design_names.h)
    int levels = 0;                   // 2 or more
    std::vector<std::string> labels;  // level l at [l - 1]; a missing or empty entry is no label

    friend bool operator==(const WithinFactor&, const WithinFactor&) = default;
};

inline constexpr int kMaxWithinFactors = 3;

struct WithinDesign {
    [[nodiscard]] bool Declared() const { return !factors.empty(); }
    // The product of the levels: the number of variables the factors need (1 with none).
    [[nodiscard]] long long Cells() const {
        long long cells = 1;
        for (const WithinFactor& factor : factors)
            cells *= factor.levels;
        return cells;
    }
    // The level (from 1) of within factor w (from 1) that variable v (from 1) stands for.
    [[nodiscard]] int LevelOf(int v, int w) const {
        long long stride = 1;
        for (std::size_t k = factors.size(); k > static_cast<std::size_t>(w); --k)
            stride *= factors[k - 1].levels;
        return static_cast<int>(((v - 1) / stride) % factors[static_cast<std::size_t>(w - 1)].levels) + 1;
    }

    std::vector<WithinFactor> factors;  // within factor w at [w - 1], at most kMaxWithinFactors

    friend bool operator==(const WithinDesign&, const WithinDesign&) = default;
};

// Score shapes: per variable, normal (the default, generated as always) or skewed, the
// observed score then having the given skewness and excess kurtosis before limits and
// rounding (a Fleishman polynomial of its true score); and per design what a requested
// correlation means. A variable without an entry, or with skewed false, is normal.
struct VariableShape {
    bool skewed = false;
    double skewness = 0;
    double kurtosis = 0;  // excess

    friend bool operator==(const VariableShape&, const VariableShape&) = default;
};

struct ScoreShapes {
    [[nodiscard]] const VariableShape& Of(int v) const {
        static const VariableShape normal;
        return v >= 1 && static_cast<std::size_t>(v) <= variables.size() ? variables[static_cast<std::size_t>(v - 1)]
                                                                         : normal;
    }
    VariableShape& At(int v) {
        if (variables.size() < static_cast<std::size_t>(v))
            variables.resize(static_cast<std::size_t>(v));
        return variables[static_cast<std::size_t>(v - 1)];
    }
    // Whether variables 1..num_vars generate other than normal scores at the true
    // scores' correlations: a skewed variable, or correlations meant as written.
    [[nodiscard]] bool Used(int num_vars) const {
        if (correlations_as_written)
            return true;
        for (int v = 1; v <= num_vars; ++v)
            if (Of(v).skewed)
                return true;
        return false;
    }

    std::vector<VariableShape> variables;  // variable v at [v - 1]
    // false: a requested correlation is the true scores' (as always); true: the
    // correlation of the scores as written (limits, rounding, shape and reliability).
    bool correlations_as_written = false;

    friend bool operator==(const ScoreShapes&, const ScoreShapes&) = default;
};

// The label of the exact samples setting in the setup file's block, whose one value is
// "yes" (a design without the option writes no line).
inline constexpr std::string_view kExactSamplesField = "exact samples";

struct DesignExtensions {
    DesignNames names;
    WithinDesign within;
    ScoreShapes shapes;
    // Each cell's sample means, SDs and correlations of the observed scores made the
    // design's own before limits and rounding (generate/exact_samples.h).
    bool exact_samples = false;
    MissingSettings missing;

    friend bool operator==(const DesignExtensions&, const DesignExtensions&) = default;
};

}  // namespace vorn
