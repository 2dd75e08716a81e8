#pragma once

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/errors.h"

namespace vorn {

// Why an action did not give its value: the kind, which decides what a caller does (the
// batch program its exit status), and the exact text the user sees.
struct Failure {
    ErrorKind kind = ErrorKind::Input;
    std::string message;
};

// A refusal of the user's input: the common failure of the editors and the checks.
[[nodiscard]] inline Failure Refused(std::string message) { return {ErrorKind::Input, std::move(message)}; }

// The exception a failure stands for, for a caller that ends its action on it.
[[noreturn]] void ThrowFailure(const Failure& failure);

// The result of an action whose caller decides on the outcome: either its value or the
// Failure that stopped it, as tl::expected<T, E> carries one or the other. Built from a
// T (or anything a T is built from) or a Failure. Ignoring one loses the message, hence
// [[nodiscard]]; reading Value() of a failure, or Error() of a success, is a bug the
// asserts catch.
template <typename T>
class [[nodiscard]] Expected {
public:
    template <typename U = T>
    requires std::is_constructible_v<T, U&&> &&
        (!std::is_same_v<std::remove_cvref_t<U>, Failure>)&&(!std::is_same_v<std::remove_cvref_t<U>, Expected>)
            Expected(U&& value)
        : content_(std::in_place_index<0>, std::forward<U>(value)) {}
    Expected(Failure failure) : content_(std::in_place_index<1>, std::move(failure)) {}

    [[nodiscard]] bool Ok() const noexcept { return content_.index() == 0; }
    explicit operator bool() const noexcept { return Ok(); }

    [[nodiscard]] T& Value() & {
        assert(Ok());
        return std::get<0>(content_);
    }
    [[nodiscard]] const T& Value() const& {
        assert(Ok());
        return std::get<0>(content_);
    }
    [[nodiscard]] T&& Value() && {
        assert(Ok());
        return std::get<0>(std::move(content_));
    }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    // The value, or `fallback` on a failure.
    template <typename U>
    [[nodiscard]] T ValueOr(U&& fallback) const& {
        return Ok() ? std::get<0>(content_) : static_cast<T>(std::forward<U>(fallback));
    }
    // The value, or the failure's exception thrown.
    T& ValueOrThrow() & {
        if (!Ok())
            ThrowFailure(Error());
        return std::get<0>(content_);
    }

    [[nodiscard]] const Failure& Error() const& {
        assert(!Ok());
        return std::get<1>(content_);
    }
    [[nodiscard]] ErrorKind Kind() const { return Error().kind; }
    [[nodiscard]] const std::string& Message() const { return Error().message; }

private:
    std::variant<T, Failure> content_;
};

// The result of an action that gives no value: success, or the Failure. Message() is
// empty on success, so a caller may show it either way.
template <>
class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Failure failure) : failed_(true), failure_(std::move(failure)) {}

    [[nodiscard]] bool Ok() const noexcept { return !failed_; }
    explicit operator bool() const noexcept { return Ok(); }
    void ValueOrThrow() const {
        if (failed_)
            ThrowFailure(failure_);
    }

    [[nodiscard]] const Failure& Error() const {
        assert(failed_);
        return failure_;
    }
    [[nodiscard]] ErrorKind Kind() const { return Error().kind; }
    [[nodiscard]] const std::string& Message() const noexcept { return failure_.message; }

private:
    bool failed_ = false;
    Failure failure_;
};

}  // namespace vorn
