#include "truth/csv_number.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vorn {

namespace {

// The ten digits of `digits` (below 10^10) at out[0..9]: two halves of five, whose
// chains of divisions by ten overlap.
void TenDigits(char* out, unsigned long long digits) {
    auto high = static_cast<unsigned>(digits / 100000);
    auto low = static_cast<unsigned>(digits % 100000);
    for (int k = 4; k >= 0; --k) {
        out[k] = static_cast<char>('0' + high % 10);
        out[k + 5] = static_cast<char>('0' + low % 10);
        high /= 10;
        low /= 10;
    }
}

// 10^e <= |x| < 10^(e + 1) for e in -13..-5 prints as d.ddddddddde-XX, its digits found
// as WriteCsvNumber finds them (x 10^(9 - e), the power exact up to 10^22); nothing
// where the library's conversion decides.
char* SmallCsvNumber(char* out, double x, double magnitude) {
    // 10^(k - 13) at k, near; 10^(9 - e) at e + 13, exact.
    static constexpr std::array<double, 10> kPowers{1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4};
    static constexpr std::array<double, 9> kScales{1e22, 1e21, 1e20, 1e19, 1e18, 1e17, 1e16, 1e15, 1e14};
    int e = -13;
    while (e < -5 && magnitude >= kPowers[static_cast<std::size_t>(e + 14)])
        ++e;
    const double scaled = magnitude * kScales[static_cast<std::size_t>(e + 13)];
    const auto digits = static_cast<unsigned long long>(scaled + 0.5);
    const double fraction = scaled - static_cast<double>(static_cast<unsigned long long>(scaled));
    if (!(std::fabs(fraction - 0.5) > 1e-5 && digits >= 1000000000ULL && digits < 10000000000ULL))
        return nullptr;
    char ten[10];
    TenDigits(ten, digits);
    int last = 9;
    while (last > 0 && ten[last] == '0')
        --last;
    if (x < 0)
        *out++ = '-';
    *out++ = ten[0];
    if (last > 0) {
        *out++ = '.';
        std::memcpy(out, ten + 1, static_cast<std::size_t>(last));
        out += last;
    }
    const int exponent = -e;  // 5 to 13, two digits as printf writes them
    *out++ = 'e';
    *out++ = '-';
    *out++ = static_cast<char>('0' + exponent / 10);
    *out++ = static_cast<char>('0' + exponent % 10);
    return out;
}

}  // namespace

// Where the digits are found directly: 10^e <= |x| < 10^(e + 1) for e in -4..9 prints
// in fixed notation (for e in -13..-5 in exponent notation, SmallCsvNumber), and x 10^(9 - e) rounded to a whole number holds its ten
// significant digits. Within 1e-5 of a half, or where rounding carries into another
// exponent, the library's conversion decides (std::to_chars with the general format
// and a precision gives printf's %g bytes).
char* WriteCsvNumber(char* out, double x) {
    // printf's %g of a zero, the shares and correlations that are none: "0", or "-0".
    if (x == 0) {
        if (std::signbit(x))
            *out++ = '-';
        *out++ = '0';
        return out;
    }
    // 10^(k - 4) at k; exact from 10^0 up, the thresholds below 1 only near.
    static constexpr std::array<double, 18> kPowers{1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1,  1e2,  1e3,  1e4,
                                                    1e5,  1e6,  1e7,  1e8,  1e9, 1e10, 1e11, 1e12, 1e13};
    const double magnitude = std::fabs(x);
    if (magnitude >= 1e-4 && magnitude < 1e10) {
        int e = -4;
        while (e < 9 && magnitude >= kPowers[static_cast<std::size_t>(e + 5)])
            ++e;
        // Below 1e10, so off by less than 1e-6 from the exact product.
        const double scaled = magnitude * kPowers[static_cast<std::size_t>(13 - e)];
        const auto digits = static_cast<unsigned long long>(scaled + 0.5);
        const double fraction = scaled - static_cast<double>(static_cast<unsigned long long>(scaled));
        if (std::fabs(fraction - 0.5) > 1e-5 && digits >= 1000000000ULL && digits < 10000000000ULL) {
            // The ten digits, and the last one kept: trailing zeros of a fraction go.
            // The copies below read nine past a point anywhere in the ten, so the array
            // has room for them.
            char ten[20] = {};
            TenDigits(ten, digits);
            int last = 9;
            while (last > e && last > 0 && ten[last] == '0')
                --last;
            if (x < 0)
                *out++ = '-';
            // Whole copies of the ten digits, each then cut to its length: the room
            // holds them.
            if (e >= 0) {
                std::memcpy(out, ten, 10);
                if (last <= e)
                    return out + e + 1;
                out[e + 1] = '.';
                std::memcpy(out + e + 2, ten + e + 1, 9);
                return out + last + 2;
            }
            const int zeros = -e - 1;  // after "0.", 0 to 3
            std::memcpy(out, "0.000", 5);
            std::memcpy(out + 2 + zeros, ten, 10);
            return out + 2 + zeros + last + 1;
        }
    }
    if (magnitude >= 1e-13 && magnitude < 1e-4)
        if (char* const end = SmallCsvNumber(out, x, magnitude))
            return end;
    return std::to_chars(out, out + kCsvNumberRoom, x, std::chars_format::general, 10).ptr;
}

char* WriteCsvField(char* out, const std::optional<double>& x) {
    *out++ = ',';
    if (!x || !std::isfinite(*x))
        return out;
    return WriteCsvNumber(out, *x);
}

}  // namespace vorn
