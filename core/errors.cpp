/*
 * Builds the message by quoting the text unchanged, control characters included.
 */
#include "errors.h"

namespace vorn {

std::string InvalidFloatMessage(const std::string& text) {
    static constexpr std::string_view kTail = "' is not a valid floating point value";
    std::string message;
    // The extra 1 is the opening quote.
    message.reserve(text.size() + kTail.size() + 1);
    message += '\'';
    message += text;
    message += kTail;
    return message;
}

}  // namespace vorn
