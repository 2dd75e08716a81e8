#pragma once

#include <optional>
#include <string>

#include "design_state.h"
#include "design_texts.h"

namespace vorn {

// The three About-box captions that a run copies.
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
};

// Seed box text -> seed: the locale real truncated toward zero to 64 bits, low 32 bits
// as a signed integer; nothing when the text is no number or does not fit in 64 bits.
[[nodiscard]] std::optional<Int32> SeedFromText(const std::string& text, char separator);

// The end-of-run message naming the three files.
[[nodiscard]] std::string RunMessage(const DesignState& design);

// The generation run of step 4: title and seed from the texts (an unreadable seed is
// replaced by a clock seed, written back into the seed box), GeneratorState, the About
// copies, GenerateData, the data file, the information report, the setup file (run
// form), then the end message. A file or generation error is shown through the host
// and ends the run; files finished before it stay. Returns true when the run
// completed.
bool RunGeneration(DesignState& design, DesignTexts& texts, const AboutCaptions& about,
                   RunHost& host);

}  // namespace vorn
