/*
 * Applies the main window's actions to two objects the caller owns: DesignState for the numbers
 * and DesignTexts for the box texts and grid sizes. Step 1 turns box texts into counts and derives
 * the table's dimensions from them, while the seed functions go the other way and write the number
 * back as text. No function here keeps state of its own.
 */
#include "wizard/wizard_logic.h"

#include <optional>
#include <utility>

#include "base/path_parts.h"
#include "numeric/number_text.h"
#include "wizard/var_info_logic.h"

namespace vorn {

std::string FactorsMessage() {
    return "You must enter an appropriate integer value for the NUMBER OF FACTORS; that is, "
           "the number of FACTORS must be 1-" +
           std::to_string(kMaxFactors) + ".";
}

std::string VariablesMessage() {
    return "You must enter an appropriate integer value for the NUMBER OF VARIABLES; that is, "
           "the number of VARIABLES must be 1-" +
           std::to_string(kMaxVars) + ".";
}

// Each count is stored as soon as its box parses, but the derived sizes are set only after both
// have passed. After a refusal, the totals and grids therefore still belong to the former counts.
Step1Result ApplyStep1(DesignState& design, DesignTexts& texts) {
    Step1Result result;

    const std::optional<Int32> factors = ParseCount(texts.BoxText(Box::Factors), kMaxFactors);
    if (!factors) {
        result.failed = Step1Field::Factors;
        result.message = FactorsMessage();
        return result;
    }
    design.NumFactors = *factors;

    const std::optional<Int32> variables = ParseCount(texts.BoxText(Box::Variables), kMaxVars);
    if (!variables) {
        result.failed = Step1Field::Variables;
        result.message = VariablesMessage();
        return result;
    }
    design.NumVars = *variables;
    result.corrs_enabled = design.NumVars >= 2;

    // A lone variable correlates only with itself, and its correlation button stays unusable, so
    // the entry is set here. With two or more variables both matrices are left as they are.
    if (design.NumVars == 1) {
        design.CorrMatrix[1][1] = 1.0;
        design.GenCorrMatrix[1][1] = 1.0;
    }
    // With 2 factors and 3 variables TotalColumns is 6 and, below, FirstScoreColumn is 3.
    design.TotalColumns = design.NumFactors + 1 + design.NumVars;
    texts.SetGridSize(Grid::VarInfo, kVarInfoColumns, design.NumVars + 1);
    texts.SetGridSize(Grid::Correlations, design.NumVars + 1, design.NumVars + 1);
    // Levels of 2, 3 and 1 give 7 rows. A zero in any of the three makes the product 0 and leaves
    // 1.
    design.TotalRows = design.Levels[1] * design.Levels[2] * design.Levels[3] + 1;
    design.FirstScoreColumn = design.NumFactors + 1;
    return result;
}

// For "out/run.v2.dat" the stem is "run.v2" and the report "run.v2_INFO.TXT". The folder is
// dropped, so data files of the same name in different folders share their report and setup names.
OutputFileNames DeriveOutputFileNames(const std::string& data_path) {
    const std::string stem = SplitPath(data_path).stem;
    return {data_path, stem + "_INFO.TXT", stem + "_SETUP.TXT"};
}

void SetDataFileName(DesignState& design, const std::string& data_path) {
    OutputFileNames names = DeriveOutputFileNames(data_path);
    design.DataFileName = std::move(names.data);
    design.InfoFileName = std::move(names.info);
    design.SetupFileName = std::move(names.setup);
}

// The boxes are emptied before the numbers are set, so whatever a text-changed handler does
// meanwhile, the counts and flags end with the values given here.
void ResetDesign(DesignState& design, DesignTexts& texts) {
    texts.SetBoxText(Box::Factors, std::string());
    texts.SetBoxText(Box::Variables, std::string());
    texts.SetBoxText(Box::Level1, std::string());
    design.NumFactors = 0;
    design.NumVars = 0;
    design.VarParamsAccepted = false;
    design.CorrAccepted = false;
}

// Advances the caller's generator, so repeated calls continue its sequence. The cast loses
// nothing, as the draw stays within seven digits.
Int32 SetSeedRandomly(DesignState& design, DesignTexts& texts, ClockRandom& generator) {
    const auto seed = static_cast<Int32>(generator.NextInt(kSeedRange));
    design.Seed = seed;
    texts.SetBoxText(Box::Seed, std::to_string(seed));
    return seed;
}

Int32 SetSeedRandomly(DesignState& design, DesignTexts& texts) {
    const Int32 seed = ClockSeed();
    design.Seed = seed;
    texts.SetBoxText(Box::Seed, std::to_string(seed));
    return seed;
}

}  // namespace vorn
