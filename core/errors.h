#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn {

// A text that should hold a number does not. what() is the exact text the user sees,
// e.g. "'abc' is not a valid floating point value". Message() is the same text whole:
// what() ends at a NUL that the quoted text may hold (a setup file can bring one).
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const std::string& message) : std::runtime_error(message), message_(message) {}

    [[nodiscard]] const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

// A file could not be created, opened, written or read. what() names the file and
// the system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `text` with every control character (bytes 0-31 and 127) shown as an escape, so that
// a message quoting a file's text or a path neither garbles a terminal nor ends early:
// "\r", "\n", "\t", "\0", others as "\x1B". Other bytes stay as they are.
[[nodiscard]] std::string VisibleText(std::string_view text);

// The message of a text that is no floating point number, quoting the text.
[[nodiscard]] std::string InvalidFloatMessage(const std::string& text);

}  // namespace vorn
