/*
 * Turns the rules for missing values into the text lines of the extension block and reads such
 * lines back. In reading, Recognizes tells whether a label belongs here, Setting checks one line
 * by itself and stores it by variable, and Finish checks what only the lines together can show.
 * Finish must therefore come after the last Setting call. Each refusal is thrown as a
 * MissingLineRefusal carrying the number of the line to blame, which is why Setting records where
 * each variable's settings stood.
 */
#include "formats/missing_block.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/errors.h"

namespace vorn {

namespace {

// A number from 1 to `maximum` as the writer writes it: decimal, no sign, no leading zero.
std::optional<int> Numbered(const std::string& word, int maximum) {
    // from_chars accepts leading zeros, so the value is turned back into text and compared: "07"
    // reads as 7 but is refused. Comparing the end pointer refuses trailing characters, and an
    // empty or overflowing word fails with an error code.
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < 1 || value > maximum ||
        word != std::to_string(value))
        return std::nullopt;
    return value;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A share as MissingBlockLines writes it, in [0, 1).
std::optional<double> ParseShare(const std::string& value) {
    const std::size_t point = value.find('.');
    const std::string_view text(value);
    // Digits are checked first because from_chars would also take forms such as ".5", "5." or a
    // minus sign. Without a point, substr(0, npos) is the whole text and the second test is
    // skipped.
    if (!AllDigits(text.substr(0, point)) || (point != std::string::npos && !AllDigits(text.substr(point + 1))))
        return std::nullopt;
    double share = 0;
    const auto [end, error] =
        std::from_chars(value.data(), value.data() + value.size(), share, std::chars_format::fixed);
    // The range is tested on the parsed double, so a long run of nines that rounds to 1 is refused
    // as well.
    if (error != std::errc() || end != value.data() + value.size() || !(share >= 0 && share < 1))
        return std::nullopt;
    return share;
}

std::string ShareText(double share) {
    std::array<char, 64> text{};
    // The fixed format matters: the plain shortest form would write 0.00001 with an exponent,
    // which ParseShare refuses.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), share, std::chars_format::fixed);
    return {text.data(), result.ptr};
}

std::string Quoted(const std::string& value) { return "\"" + VisibleText(value) + "\""; }

// Does not return, so callers may use an optional's value right after refusing the empty case.
[[noreturn]] void Refuse(int line, std::string problem) { throw MissingLineRefusal{line, std::move(problem)}; }

std::string Variables(int count) { return std::to_string(count) + (count == 1 ? " variable" : " variables"); }

}  // namespace

std::vector<std::string> MissingBlockLines(const MissingSettings& missing, int vars, int cells) {
    std::vector<std::string> lines;
    for (const VariableMissing& rule : missing.variables) {
        const int v = rule.variable;
        // A rule for a variable the design does not have is left out, as a reader with the same
        // counts would refuse its lines.
        if (v < 1 || v > vars)
            continue;
        // Tests whether a share was given, not its value, so a share of 0 is written too.
        if (rule.share)
            lines.push_back(MissingShareField(v) + " = " + ShareText(*rule.share));
        // The list of cell shares may be shorter than the number of cells, and may hold entries
        // for cells beyond it; both bounds are needed. Empty entries write no line.
        for (int c = 1; c <= cells && static_cast<std::size_t>(c) <= rule.cell_shares.size(); ++c)
            if (const std::optional<double>& share = rule.cell_shares[static_cast<std::size_t>(c - 1)])
                lines.push_back(MissingCellShareField(v, c) + " = " + ShareText(*share));
        lines.push_back(MissingMechanismField(v) + " = " + MissingMechanismWord(rule.mechanism));
        // Driver and type are written only for the mechanisms that Finish allows them for; writing
        // them always would produce a block that cannot be read back.
        if (rule.mechanism == MissingMechanism::Mar)
            lines.push_back(MissingDriverField(v) + " = " + std::to_string(rule.driver));
        if (rule.mechanism != MissingMechanism::Mcar)
            lines.push_back(MissingTypeField(v) + " = " + MissingTypeWord(rule.type));
    }
    return lines;
}

// Only the wording is checked. The words in the number positions are left to Setting, so "variable
// x missing" is recognized here and refused there.
bool MissingBlockReader::Recognizes(const std::vector<std::string>& words) {
    if (words.size() < 3 || words[0] != "variable")
        return false;
    if (words.size() == 3)
        return words[2] == "missing";
    if (words.size() == 4)
        return words[2] == "missing" && (words[3] == "mechanism" || words[3] == "driver" || words[3] == "type");
    return words.size() == 5 && words[2] == "cell" && words[4] == "missing";
}

// Must only be called with words that Recognizes accepts: it indexes them without checking their
// count and takes the last branch to be the driver. A repeated label is not noticed here; the
// later value replaces the earlier one.
void MissingBlockReader::Setting(int line, const std::string& label, const std::vector<std::string>& words,
                                 const std::string& value) {
    // Two refusals are kept apart. In a design of 5 variables, "variable 7 missing" is told how
    // many variables there are, while "variable 07 missing" or number 100 is called an unknown
    // setting.
    const std::optional<int> v = Numbered(words[1], 99);
    if (!v)
        Refuse(line, Quoted(label) + " is no setting this version of VORN knows");
    if (*v > vars_)
        Refuse(line, label + ": the design has " + Variables(vars_));
    // Any line for a variable creates its rule, so one that gives only a mechanism still reaches
    // Finish, which then asks for the shares.
    VariableMissing& rule = rules_[*v];
    rule.variable = *v;
    Lines& at = lines_[*v];
    if (at.first == 0)
        at.first = line;
    const auto share = [&] {
        const std::optional<double> parsed = ParseShare(value);
        if (!parsed)
            Refuse(line, label + " must be a share from 0 up to but not including 1, written with a point, not " +
                             Quoted(value));
        return *parsed;
    };
    if (words.size() == 5) {
        const std::optional<int> c = Numbered(words[3], 99);
        if (!c)
            Refuse(line, Quoted(label) + " is no setting this version of VORN knows");
        if (*c > cells_)
            Refuse(line, label + ": the design has " + std::to_string(cells_) + (cells_ == 1 ? " cell" : " cells"));
        // The list grows to the highest cell seen and never shrinks, so cells may come in any
        // order. Starting with cell 3 makes three entries, the first two empty.
        if (rule.cell_shares.size() < static_cast<std::size_t>(*c))
            rule.cell_shares.resize(static_cast<std::size_t>(*c));
        rule.cell_shares[static_cast<std::size_t>(*c - 1)] = share();
    } else if (words.size() == 3) {
        rule.share = share();
        at.share = line;
    } else if (words[3] == "mechanism") {
        // The value is compared with the words the writer uses, so both sides follow the same
        // spelling. A new mechanism must be added to this list and to the message below.
        constexpr std::array<MissingMechanism, 3> kAll{MissingMechanism::Mcar, MissingMechanism::Mar,
                                                       MissingMechanism::Mnar};
        const auto* found = std::find_if(kAll.begin(), kAll.end(),
                                         [&](MissingMechanism m) { return value == MissingMechanismWord(m); });
        if (found == kAll.end())
            Refuse(line, label + " must be MCAR, MAR or MNAR, not " + Quoted(value));
        rule.mechanism = *found;
        at.mechanism = line;
    } else if (words[3] == "type") {
        constexpr std::array<MissingType, 4> kAll{MissingType::Right, MissingType::Left, MissingType::Mid,
                                                  MissingType::Tail};
        const auto* found =
            std::find_if(kAll.begin(), kAll.end(), [&](MissingType t) { return value == MissingTypeWord(t); });
        if (found == kAll.end())
            Refuse(line, label + " must be RIGHT, LEFT, MID or TAIL, not " + Quoted(value));
        rule.type = *found;
        at.type = line;
    } else {
        const std::optional<int> driver = Numbered(value, 99);
        if (!driver)
            Refuse(line, label + " must be a variable's number, not " + Quoted(value));
        if (*driver > vars_)
            Refuse(line, label + " " + value + ": the design has " + Variables(vars_));
        // Whether the driver is the variable itself is left to Finish, since that matters only
        // under MAR and the mechanism's line may come later.
        rule.driver = *driver;
        at.driver = line;
    }
}

// Variables come out in ascending order, whatever the order of their lines, because the map is
// sorted by number.
MissingSettings MissingBlockReader::Finish() const {
    MissingSettings settings;
    for (const auto& [v, rule] : rules_) {
        // Setting fills both maps for the same variable, so at() finds an entry for every rule.
        const Lines& at = lines_.at(v);
        // Without a share for the whole variable each cell needs its own. With 4 cells and shares
        // for cells 1 and 3, cell 2 is the one reported, at the variable's first line because no
        // line of its own exists.
        if (!rule.share)
            for (int c = 1; c <= cells_; ++c)
                if (static_cast<std::size_t>(c) > rule.cell_shares.size() ||
                    !rule.cell_shares[static_cast<std::size_t>(c - 1)])
                    Refuse(at.first, "variable " + std::to_string(v) + " has no missing share for cell " +
                                         std::to_string(c) + " (\"" + MissingShareField(v) + "\" or \"" +
                                         MissingCellShareField(v, c) + "\")");
        const bool mar = rule.mechanism == MissingMechanism::Mar;
        if (mar && at.driver == 0)
            Refuse(at.mechanism, MissingMechanismField(v) + " MAR needs a driver (\"" + MissingDriverField(v) + "\")");
        // The test is whether a driver line was read, not what it held, so the refusal can point
        // at that line.
        if (!mar && at.driver != 0)
            Refuse(at.driver, MissingDriverField(v) + ": only MAR has a driver; " +
                                  MissingMechanismWord(rule.mechanism) + " has none");
        if (mar && rule.driver == v)
            Refuse(at.driver,
                   MissingDriverField(v) + ": a variable cannot drive its own missing values under MAR (that is MNAR)");
        // A type is refused only with MCAR. For the other mechanisms a missing type line is
        // accepted, and the rule keeps the type it started with.
        if (rule.mechanism == MissingMechanism::Mcar && at.type != 0)
            Refuse(at.type, MissingTypeField(v) + ": MCAR has no type");
        settings.variables.push_back(rule);
    }
    return settings;
}

}  // namespace vorn
