#pragma once

#include <map>
#include <string>
#include <vector>

#include "design/missing_settings.h"

namespace vorn {

// The missing values' lines of the extension block (formats/extension_block.h), per
// variable v with a rule, in this order:
//   variable v missing = 0.2             the share of every cell without its own
//   variable v cell c missing = 0.1      cell c's own share
//   variable v missing mechanism = MAR   MCAR, MAR or MNAR
//   variable v missing driver = 1        MAR only: the driving variable
//   variable v missing type = RIGHT      MAR and MNAR: RIGHT, LEFT, MID or TAIL
// A share is written in the shortest decimal form that reads back as the same double,
// with a point ("0.2", "0"); it is read strictly so: digits, then a point and digits,
// no sign, exponent or blank.

// The lines of `missing` for variables 1..vars and cells 1..cells, "label = value".
[[nodiscard]] std::vector<std::string> MissingBlockLines(const MissingSettings& missing, int vars, int cells);

// A missing values' line refused: the line and what is wrong, for the block's reader
// to word as its other refusals.
struct MissingLineRefusal {
    int line = 0;
    std::string problem;
};

// Reads the missing values' lines of one block against a design of `vars` variables
// and `cells` cells. Throws MissingLineRefusal.
class MissingBlockReader {
public:
    MissingBlockReader(int vars, int cells) : vars_(vars), cells_(cells) {}

    // Whether the label's words are one of the lines above (the variable and cell may
    // still be out of range; Setting refuses them).
    [[nodiscard]] static bool Recognizes(const std::vector<std::string>& words);

    // One line Recognizes, its label written as the writer writes it.
    void Setting(int line, const std::string& label, const std::vector<std::string>& words, const std::string& value);

    // The rules whole, checked across their lines: a share for every cell, a driver for
    // MAR and only for MAR, that driver another variable, a type only for MAR and MNAR.
    [[nodiscard]] MissingSettings Finish() const;

private:
    struct Lines {
        int first = 0;  // the variable's first line
        int share = 0, mechanism = 0, driver = 0, type = 0;
    };

    int vars_;
    int cells_;
    std::map<int, VariableMissing> rules_;  // by variable
    std::map<int, Lines> lines_;
};

}  // namespace vorn
