/*
 * Checks Expected<T>, which holds either a value or a Failure made of an ErrorKind and a text.
 * Half gives the first test one outcome of each sort; the other tests build their values and
 * failures directly, to cover a type that cannot be copied, the void form, and the turning of a
 * failure into a thrown exception.
 */
#include "base/expected.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/errors.h"

namespace vorn {
namespace {

// Both returns convert implicitly to Expected<int>: 8 gives the value 4, while 7 gives a failure
// of kind Input, the kind Refused sets.
Expected<int> Half(int n) {
    if (n % 2 != 0)
        return Refused(std::to_string(n) + " is odd.");
    return n / 2;
}

TEST(ExpectedTest, CarriesEitherTheValueOrTheFailure) {
    const Expected<int> half = Half(8);
    ASSERT_TRUE(half.Ok());
    EXPECT_EQ(*half, 4);
    EXPECT_EQ(half.ValueOr(-1), 4);

    const Expected<int> odd = Half(7);
    ASSERT_FALSE(odd.Ok());
    EXPECT_EQ(odd.Kind(), ErrorKind::Input);
    EXPECT_EQ(odd.Message(), "7 is odd.");
    EXPECT_EQ(odd.ValueOr(-1), -1);
}

TEST(ExpectedTest, HoldsValuesThatOnlyMove) {
    Expected<std::unique_ptr<int>> held = std::make_unique<int>(3);
    ASSERT_TRUE(held.Ok());
    // Value() is called on an rvalue so that the pointer moves out of held; a unique_ptr cannot be
    // copied.
    const std::unique_ptr<int> taken = std::move(held).Value();
    EXPECT_EQ(*taken, 3);
}

TEST(ExpectedTest, VoidIsSuccessUntilGivenAFailure) {
    const Expected<void> done;
    EXPECT_TRUE(done.Ok());
    EXPECT_EQ(done.Message(), "");
    EXPECT_NO_THROW(done.ValueOrThrow());

    const Expected<void> failed = Failure{ErrorKind::File, "Cannot write file \"a\": No space left on device"};
    ASSERT_FALSE(failed.Ok());
    EXPECT_EQ(failed.Kind(), ErrorKind::File);
    EXPECT_EQ(failed.Message(), "Cannot write file \"a\": No space left on device");
}

// A failure thrown becomes the exception class of its kind, with its text, so a caller
// up the stack that catches by class sees what a throw at the source would have given.
TEST(ExpectedTest, ThrowsTheExceptionOfItsKind) {
    const struct {
        ErrorKind kind;
        bool input, file, floating;
    } cases[] = {
        {ErrorKind::Input, true, false, false},
        {ErrorKind::File, false, true, false},
        {ErrorKind::Floating, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const Expected<int> failed = Failure{c.kind, "the text"};
        try {
            Expected<int> copy = failed;
            (void)copy.ValueOrThrow();
            FAIL() << "nothing thrown";
        } catch (const Error& error) {
            EXPECT_EQ(error.Kind(), c.kind);
            EXPECT_EQ(error.Message(), "the text");
            // Each row sets one flag, so an exception with the right kind and text still fails
            // here if its class is plain Error or that of another kind.
            EXPECT_EQ(dynamic_cast<const InputError*>(&error) != nullptr, c.input);
            EXPECT_EQ(dynamic_cast<const FileError*>(&error) != nullptr, c.file);
            EXPECT_EQ(dynamic_cast<const FloatingFault*>(&error) != nullptr, c.floating);
        }
    }
}

}  // namespace
}  // namespace vorn
