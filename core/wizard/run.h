#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/expected.h"
#include "design/design_state.h"
#include "design/design_texts.h"

namespace vorn {

// The three About-box captions that a run copies into ProductLine, NoticeLine and
// ContactLine. A real run passes kAboutProductLine, kAboutNoticeLine and
// kAboutContactLine (about_texts.h), the same constants the About box shows.
struct AboutCaptions {
    std::string product;
    std::string notice;
    std::string contact;
};

// What a run needs from the windows: the end-of-run message box and the error box.
// Tests implement it with a recorder.
class RunHost {
public:
    virtual ~RunHost() = default;
    virtual void ShowRunMessage(const std::string& text) = 0;
    virtual void ShowError(const std::string& text) = 0;
    // An error of a known kind (a refused layout is ErrorKind::Input). Shown as
    // ShowError(text) unless a host acts on the kind, as the batch program's exit
    // status does.
    virtual void ReportError(ErrorKind /*kind*/, const std::string& text) { ShowError(text); }
};

// Seed box text -> seed: the real in the user's locale (ParseReal with `separator`),
// truncated toward zero to a 64-bit integer, whose low 32 bits read as a signed integer
// are the seed: 12.7 -> 12, -3.9 -> -3, 4294967297 -> 1. Nothing when the text is no
// number or its truncated value does not fit in 64 bits.
[[nodiscard]] std::optional<Int32> SeedFromText(const std::string& text, char separator);

// The end-of-run message naming the three files, lines parted by CR LF pairs.
[[nodiscard]] std::string RunMessage(const DesignState& design);

// Refuses (an Input failure with the message) stored cell sizes that cannot be generated from: NumFactors or NumVars outside
// 1..3 and 1..36, TotalRows outside 1..65 (0..64 cells), cell sizes stored for another
// TotalRows (CellSizesRows), or the sizes of cells 1..NumCells adding up to more than
// 3000 (counting only the positive sizes, as generation lays them out, or all of them)
// or to another total than TotalCases. This keeps a run from
// using cell sizes that the cell editor accepted for another layout, as after opening
// a setup file or changing the levels.
[[nodiscard]] Expected<void> CheckRunLayout(const DesignState& design);

// Refuses a design whose files cannot be written: a variable that asks for more than
// kMaxDecimals decimals (var_info_logic.h). The variable editor refuses such a number,
// but the values after a cell that is no number keep what an earlier OK stored.
[[nodiscard]] Expected<void> CheckRunDecimals(const DesignState& design);

// Refuses names that the design's counts make unusable (CheckNames): names kept from a
// setup file stay when step 1 or the levels change, so a name given to variable 1 as
// "score3" meets the default of a third variable added later. Such names would write a
// header with two equal columns and a setup file that does not open again. Then the
// within factors (CheckWithin), whose levels no longer fit when step 1 changes the
// number of variables.
[[nodiscard]] Expected<void> CheckRunNames(const DesignState& design);

// Refused when the run writes the data file long and two of its columns would share a
// name (LongDataRefusal).
[[nodiscard]] Expected<void> CheckRunDataFormat(const DesignState& design);

// Steps 2 and 3 of a run (below): the title, the seed from the seed box (a clock seed
// written back into it when the box holds no number), the generator's state and the
// About copies. For vorn-batch, which then generates and writes the files itself.
void StartRun(DesignState& design, DesignTexts& texts, const AboutCaptions& about);

// A file a run writes after the data file: its name, what writes it, and whether that
// must happen on the calling thread (a writer that reads the texts: the windows' texts
// belong to the windows' thread).
struct RunFile {
    std::string path;
    std::function<void(std::ostream&)> write;
    bool on_calling_thread = false;
};

// The data file at design.DataFileName, then each file of `after`, with the outcome of
// writing them whole one after another (WriteTextFile): a failure is thrown once the
// files before it are committed, and leaves its file and those after it as they were.
// `prepare`, when given, makes what the files of `after` not marked on_calling_thread
// read (the answer key): it runs once before any of those is written and before the data
// file is committed, and what it throws is thrown with no file committed. With
// `threads` 2 or more and a data file large enough to pay for it, this thread writes
// the files marked on_calling_thread into their temporary files and then the data file,
// while a second thread runs `prepare`, then helps format the data file
// (SharedDataFile); both then write the other files into their temporary files, each
// taking the next one left; every commit happens here, in order. Otherwise `prepare`
// runs here first.
void WriteRunFiles(const DesignState& design, const std::vector<RunFile>& after, int threads,
                   const std::function<void()>& prepare = {});

// The generation run of step 4:
//  1. refuse through host.ReportError(ErrorKind::Input), changing nothing, when CheckRunLayout,
//     CheckRunDecimals or CheckRunNames refuses;
//  2. Title := the title box; Seed := SeedFromText(seed box), or when that gives nothing
//     a ClockSeed() in 0..9999999, written back into the seed box in decimal;
//  3. GeneratorState := -Seed when Seed >= 0, else Seed; the About copies;
//  4. GenerateData;
//  5. the data file at DataFileName, the report at InfoFileName, the setup file (run
//     form) at SetupFileName, each written whole, committed in this order
//     (WriteRunFiles);
//  6. host.ShowRunMessage(RunMessage(design)).
// A vorn::Error from generation or a file (FileError, FloatingFault, WritesStopped...)
// goes to host.ReportError(its kind, what()), any other exception to
// host.ShowError(what()); either ends the run there: files finished before it stay,
// the file it stopped at is left as it was before the run, no end message follows.
// Returns true when the run completed.
bool RunGeneration(DesignState& design, DesignTexts& texts, const AboutCaptions& about, RunHost& host);

}  // namespace vorn
