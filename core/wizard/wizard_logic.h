#pragma once

#include <string>

#include "design/design_state.h"
#include "design/design_texts.h"
#include "numeric/clock_random.h"

namespace vorn {

// The main window's logic that needs no widget: step 1, the output file names of
// "Change File Name", Reset's numbers and "Set Randomly". The window calls these and
// then shows what they decided.

// Which box step 1 found at fault, so the window can put the focus there.
enum class Step1Field { None, Factors, Variables };

struct Step1Result {
    Step1Field failed = Step1Field::None;
    std::string message;         // the message box text; empty when step 1 passed
    bool corrs_enabled = false;  // "Change Correlations" is usable: NumVars >= 2

    [[nodiscard]] bool Passed() const { return failed == Step1Field::None; }
};

// The two messages of step 1, each a fixed sentence, the maximum and a full stop.
[[nodiscard]] std::string FactorsMessage();    // "... the number of FACTORS must be 1-3."
[[nodiscard]] std::string VariablesMessage();  // "... the number of VARIABLES must be 1-36."

// Step 1's OK. Reads the factors box as a decimal integer in 1..3 and stores it as
// NumFactors; then the variables box in 1..36 as NumVars. A box that fails stops the
// step with its message; a factors count that passed before a failing variables box
// stays stored. When both pass: entry (1,1) of both correlation matrices becomes 1 for
// a single variable, TotalColumns, TotalRows (from Levels as they stand, so 1 before
// any levels were parsed) and FirstScoreColumn are stored, the variable grid gets
// NumVars + 1 rows (7 columns) and the correlation grid NumVars + 1 rows and columns.
[[nodiscard]] Step1Result ApplyStep1(DesignState& design, DesignTexts& texts);

// The names a run writes after "Change File Name" picked `data_path`: the data file at
// that full path; the report and setup file as bare names in the working directory,
// made of the path's file name with its extension removed, then "_INFO.TXT" or
// "_SETUP.TXT". The extension is the part from the last "." of the file name on.
struct OutputFileNames {
    std::string data;
    std::string info;
    std::string setup;
};
[[nodiscard]] OutputFileNames DeriveOutputFileNames(const std::string& data_path);

// Stores DeriveOutputFileNames(data_path) as DataFileName, InfoFileName, SetupFileName.
void SetDataFileName(DesignState& design, const std::string& data_path);

// Reset's share of the design: empties the factors, variables and level-1 boxes (the
// windows fire their text-changed handlers on a real change), then NumFactors and
// NumVars := 0 and both acceptance flags := false. Everything else stays.
void ResetDesign(DesignState& design, DesignTexts& texts);

// "Set Randomly": draws a seed in 0..9999999 from `generator` (one step; the caller
// reseeds it from the clock), stores it as Seed and writes it in decimal into the seed
// box. Returns the seed.
Int32 SetSeedRandomly(DesignState& design, DesignTexts& texts, ClockRandom& generator);

// The same with a generator freshly seeded from the clock.
Int32 SetSeedRandomly(DesignState& design, DesignTexts& texts);

}  // namespace vorn
