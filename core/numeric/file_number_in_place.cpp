#include "numeric/file_number_in_place.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "numeric/number_text.h"

// The file number form written on exact integers instead of digit strings; FileNumber
// stays the reference it agrees with character for character.

namespace vorn {

namespace {

#if defined(__SIZEOF_INT128__)
#define VORN_FILE_NUMBER_IN_PLACE 1

constexpr int kExpansionDigits = kFileNumberDigits;

// GCC's and Clang's 128-bit integer: ISO C++ has none, and the exact products below need
// up to 127 bits.
__extension__ typedef unsigned __int128 Uint128;

constexpr int kInPlaceMaxDecimals = 40;
constexpr double kInPlaceMinMagnitude = 1e-4;
constexpr double kInPlaceMaxMagnitude = 1e15;
// Sign, up to 16 whole digits (a magnitude just below 1E15 may round up to 1E15), the
// point and the decimals.
static_assert(kFileNumberRoom >= 1 + 16 + 1 + kInPlaceMaxDecimals);

template <typename Unsigned, std::size_t Count>
constexpr std::array<Unsigned, Count> PowersOfTen() {
    std::array<Unsigned, Count> powers{};
    Unsigned power = 1;
    for (auto& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}

// 10^0 to 10^22: the scales by which a magnitude from 1E-4 up is brought to 18 digits.
constexpr auto kPowersOfTen = PowersOfTen<Uint128, 23>();
constexpr auto kPowersOfTen64 = PowersOfTen<std::uint64_t, 19>();

// A magnitude m * 2^-shift (m below 2^53, shift 3 to 66) rounded as FixedText rounds
// it, on exact integers instead of digit strings: the value kept * 10^-kept_scale.
struct RoundedMagnitude {
    std::uint64_t kept;
    int kept_scale;
};

// The two roundings in full: first to the 18-significant-digit integer nearest the
// magnitude (ties to even, as in the correctly rounded expansion), then half away from
// zero at the requested decimal. `exponent` is floor(log10) of the magnitude or one less.
RoundedMagnitude RoundInFull(std::uint64_t m, int shift, int exponent, int decimals) {
    int scale = kExpansionDigits - 1 - exponent;  // at most 22
    Uint128 product = m * kPowersOfTen[static_cast<std::size_t>(scale)];
    auto digits = static_cast<std::uint64_t>(product >> shift);
    if (digits >= kPowersOfTen64[kExpansionDigits]) {
        --scale;
        product = m * kPowersOfTen[static_cast<std::size_t>(scale)];
        digits = static_cast<std::uint64_t>(product >> shift);
    }
    const Uint128 rest = product & ((Uint128{1} << shift) - 1);
    const Uint128 half = Uint128{1} << (shift - 1);
    if (rest > half || (rest == half && (digits & 1) != 0))
        ++digits;  // may reach 10^18, the same value as 1 followed by 17 zeros

    if (decimals >= scale)
        return {digits, scale};
    const int dropped = scale - decimals;
    if (dropped > kExpansionDigits)
        return {0, decimals};
    const std::uint64_t unit = kPowersOfTen64[static_cast<std::size_t>(dropped)];
    return {digits / unit + (digits % unit >= unit / 2 ? 1 : 0), decimals};
}

// The same result without the 18-digit integer when the magnitude scaled to `decimals`
// lies clearly off the half: the 18-digit rounding moves a value by at most half a unit
// of its 18th digit, 10^-dropped of a unit at the decimal, where `dropped` (at least 1)
// counts the digits between the decimal and the 18th. A fraction of a half or more
// rounds up either way; one below the half by more than that margin rounds down. The
// margin is taken as 2^-(3 dropped) of the unit, more than 10^-dropped / 2; for a
// fraction nearer the half the result is left open (false). The fraction is held in
// 64 bits, so magnitudes below 2^-12 (shift above 64) are left open too.
bool RoundClearOfHalf(std::uint64_t m, int shift, int decimals, int dropped, std::uint64_t& kept) {
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    if (shift > 64)
        return false;
    const Uint128 product = m * kPowersOfTen[static_cast<std::size_t>(decimals)];
    // The fraction's bits at the top of a 64-bit word, exactly.
    const auto fraction = static_cast<std::uint64_t>(product << (64 - shift));
    const bool up = fraction >= kHalf;
    kept = static_cast<std::uint64_t>(product >> shift) + (up ? 1 : 0);
    // Beyond 21 dropped digits the band below the half is narrower than the fraction's
    // last bit, for every shift up to 64, and holds no fraction at all.
    const std::uint64_t margin = dropped <= 21 ? std::uint64_t{1} << (64 - 3 * dropped) : 0;
    return up | (fraction + margin < kHalf);  // bitwise: up is as likely as not
}

// "00" to "99", two characters per pair of digits.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int n = 0; n < 100; ++n) {
        pairs[static_cast<std::size_t>(2 * n)] = static_cast<char>('0' + n / 10);
        pairs[static_cast<std::size_t>(2 * n + 1)] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}();

// Writes the two digits of `pair` (0 to 99) before `q` and returns their start.
char* PutTwoDigits(char* q, std::uint64_t pair) {
    q -= 2;
    q[0] = kDigitPairs[static_cast<std::size_t>(2 * pair)];
    q[1] = kDigitPairs[static_cast<std::size_t>(2 * pair + 1)];
    return q;
}

char* WriteFileNumberInPlace(char* out, double x, int decimals) {
    decimals = std::max(decimals, 0);
    if (decimals > kInPlaceMaxDecimals)
        return nullptr;
    const double magnitude = std::fabs(x);
    char* p = out;
    if (magnitude == 0.0) {
        *p++ = '0';
        if (decimals > 0) {
            *p++ = '.';
            p = std::fill_n(p, decimals, '0');
        }
        return p;
    }
    if (!(magnitude >= kInPlaceMinMagnitude && magnitude < kInPlaceMaxMagnitude))
        return nullptr;

    // Every magnitude here is a normal double from 2^-14 to below 2^50, so
    // magnitude = m * 2^-shift with a 53-bit m and shift from 3 to 66.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int binary_exponent = static_cast<int>(bits >> 52) - 1023;
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = 52 - binary_exponent;
    // floor(binary_exponent * log10(2)), exact for these exponents; floor(log10) of the
    // magnitude is this or one more. Scaled to at most 15 - exponent decimals, the
    // magnitude stays below 10^17, and at least `dropped` digits lie between the
    // decimal and the 18th significant one.
    const int exponent = (binary_exponent * 78913) >> 18;

    RoundedMagnitude rounded{};
    const int dropped = kExpansionDigits - 2 - exponent - decimals;
    if (dropped < 1 || !RoundClearOfHalf(m, shift, decimals, dropped, rounded.kept))
        rounded = RoundInFull(m, shift, exponent, decimals);
    else
        rounded.kept_scale = decimals;

    // Written from the right: the zeros beyond the 18th digit, the kept decimals, the
    // point, the whole digits (at least one), the sign.
    std::uint64_t kept = rounded.kept;
    const int kept_scale = rounded.kept_scale;
    // The magnitude is at least 10^exponent, so a kept value at the requested decimals
    // has at least exponent + decimals + 1 digits.
    int kept_length = kept_scale == decimals ? std::max(exponent + decimals + 1, 1) : 1;
    while (kept_length < kExpansionDigits + 1 && kept >= kPowersOfTen64[static_cast<std::size_t>(kept_length)])
        ++kept_length;
    const int whole_length = std::max(kept_length - kept_scale, 1);
    char* const end = p + (x < 0 ? 1 : 0) + whole_length + (decimals > 0 ? 1 + decimals : 0);
    char* q = end;
    for (int n = decimals - kept_scale; n > 0; --n)
        *--q = '0';
    int fraction_left = kept_scale;
    for (; fraction_left >= 2; fraction_left -= 2) {
        q = PutTwoDigits(q, kept % 100);
        kept /= 100;
    }
    if (fraction_left == 1) {
        *--q = static_cast<char>('0' + kept % 10);
        kept /= 10;
    }
    if (decimals > 0)
        *--q = '.';
    while (kept >= 100) {
        q = PutTwoDigits(q, kept % 100);
        kept /= 100;
    }
    if (kept >= 10)
        q = PutTwoDigits(q, kept);
    else
        *--q = static_cast<char>('0' + kept);
    if (x < 0)
        *--q = '-';
    return end;
}
#endif

}  // namespace

char* TryWriteFileNumber(char* out, double x, int decimals) {
#if defined(VORN_FILE_NUMBER_IN_PLACE)
    return WriteFileNumberInPlace(out, x, decimals);
#else
    (void)out;
    (void)x;
    (void)decimals;
    return nullptr;
#endif
}

}  // namespace vorn
