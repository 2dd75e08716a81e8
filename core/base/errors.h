#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace vorn {

// What an error is about, so a caller decides what to do by kind (the batch program
// its exit status) without knowing every class.
enum class ErrorKind {
    Input,        // the user's input or a setup file's content cannot be taken
    File,         // a file could not be created, opened, written or read
    Floating,     // a floating-point fault during generation
    Stopped,      // writes were stopped by a signal
    OutOfMemory,  // an allocation failed (std::bad_alloc)
    Internal,     // a fault of the program itself: a broken invariant (std::logic_error and the like)
};

// The root of every exception the core throws for a fault the user sees. what() and
// Message() are the exact text shown; Message() is the same text whole, as what()
// ends at a NUL that a quoted text may hold (a setup file can bring one).
class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind), message_(message) {}

    [[nodiscard]] ErrorKind Kind() const noexcept { return kind_; }
    [[nodiscard]] const std::string& Message() const noexcept { return message_; }

private:
    ErrorKind kind_;
    std::string message_;
};

// Input the program cannot take: a design the generator refuses, contents that do not
// match their counts.
class InputError : public Error {
public:
    explicit InputError(const std::string& message) : Error(ErrorKind::Input, message) {}
};

// A text that should hold a number does not, e.g. "'abc' is not a valid floating
// point value".
class ConversionError : public InputError {
public:
    using InputError::InputError;
};

// A file could not be created, opened, written or read. what() names the file and
// the system's reason.
class FileError : public Error {
public:
    explicit FileError(const std::string& message) : Error(ErrorKind::File, message) {}
};

// A floating-point fault in generation, with the runtime's text ("Floating point
// overflow", "Invalid floating point operation", "Floating point division by zero").
class FloatingFault : public Error {
public:
    explicit FloatingFault(const std::string& message) : Error(ErrorKind::Floating, message) {}
};

// A write stopped because a stop was requested (RequestWriteStop, usually from a signal
// handler). Not a FileError: nothing is wrong with the file, and the caller reports it
// as an interruption.
class WritesStopped : public Error {
public:
    explicit WritesStopped(int signal)
        : Error(ErrorKind::Stopped, "Stopped by signal " + std::to_string(signal)), signal_(signal) {}
    // The signal number given to RequestWriteStop.
    [[nodiscard]] int Signal() const noexcept { return signal_; }

private:
    int signal_;
};

// `text` with every control character (bytes 0-31 and 127) shown as an escape, so that
// a message quoting a file's text or a path neither garbles a terminal nor ends early:
// "\r", "\n", "\t", "\0", others as "\x1B". Other bytes stay as they are.
[[nodiscard]] std::string VisibleText(std::string_view text);

// The message of a text that is no floating point number, quoting the text.
[[nodiscard]] std::string InvalidFloatMessage(const std::string& text);

}  // namespace vorn
