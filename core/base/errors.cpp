/*
 * Turns errors into text and into exceptions. VisibleText escapes control characters,
 * InvalidFloatMessage quotes such an escaped text in a fixed sentence, and ThrowFailure converts a
 * stored Failure into the exception class of its kind.
 */
#include "base/errors.h"

#include "base/expected.h"

namespace vorn {

std::string VisibleText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string visible;
    visible.reserve(text.size());
    for (const char ch : text) {
        // Without the cast a signed char of 0x80 or above would be negative and be escaped,
        // breaking UTF-8 text.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte != 0x7F) {
            visible += ch;
            continue;
        }
        switch (ch) {
            case '\r': visible += "\\r"; break;
            case '\n': visible += "\\n"; break;
            case '\t': visible += "\\t"; break;
            case '\0': visible += "\\0"; break;
            default:
                visible += "\\x";
                visible += kHex[byte >> 4];
                visible += kHex[byte & 0xF];
        }
    }
    return visible;
}

std::string InvalidFloatMessage(const std::string& raw_text) {
    const std::string text = VisibleText(raw_text);
    static constexpr std::string_view kTail = "' is not a valid floating point value";
    std::string message;
    message.reserve(text.size() + kTail.size() + 1);
    message += '\'';
    message += text;
    message += kTail;
    return message;
}

void ThrowFailure(const Failure& failure) {
    switch (failure.kind) {
        case ErrorKind::Input: throw InputError(failure.message);
        case ErrorKind::File: throw FileError(failure.message);
        case ErrorKind::Floating: throw FloatingFault(failure.message);
        // Stopped, OutOfMemory and Internal have no class built from a message alone, so they keep
        // only their kind.
        default: throw Error(failure.kind, failure.message);
    }
}

}  // namespace vorn
