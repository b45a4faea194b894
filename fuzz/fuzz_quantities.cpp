// roundQuantity with the two masks of the balance run ("0.0000", "0.000",
// d = 4 and 3 decimals), against its rounding rule worked out here in exact
// integer arithmetic. With u = 10^-d, the value v rounds to K·u where
//   - K is the nearest integer to v/u, so |v - K·u| < 0.495·u, unless
//   - v lies within half a unit of the (d+2)-th decimal of a halfway point
//     (v written with d+2 decimals ends in "50"): then it is a tie and K is
//     the even neighbour, so |v - K·u| < 0.505·u.
// The bound checked is thus half a unit of the d-th decimal, widened by the
// tie window of half a unit of the (d+2)-th decimal that the module
// deliberately counts as a tie. A double cannot hold K·u exactly, so the
// result must be exactly the double nearest to K·u (what reading the text of
// K·u gives): no further error is allowed at any magnitude. From 2^53 on
// every double is a whole number and must come back unchanged; infinities
// and NaN too.
//
// Input: "<d> <number>" (d is 3 or 4), a readable seed; otherwise, with at
// least 9 bytes, the mask from the first byte and the double's 8 bytes.

#include "check.h"

#include "balance/quantities.h"

#include <QStringView>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using u128 = unsigned __int128;

// |v|·2·10^(d+2) as a whole part and whether a fraction follows: the value in
// units of 1/200 of the last decimal the mask keeps. Exact for |v| < 2^53.
struct Scaled {
    u128 whole;
    bool fraction;
};

Scaled scaled(double v, int d) {
    int exponent = 0;
    const double m = std::frexp(std::fabs(v), &exponent);  // |v| = m·2^exponent, m in [0.5, 1)
    u128 x = u128(uint64_t(std::ldexp(m, 53)));              // all 53 bits, exactly
    for (int i = 0; i < d + 2; ++i) x *= 5;                  // 10^(d+2) = 5^(d+2)·2^(d+2)
    const int e = exponent - 53 + d + 2 + 1;                 // x·2^e, below 2^75
    if (e >= 0) return {x << e, false};
    if (-e >= 128) return {0, x != 0};
    return {x >> -e, (x & ((u128(1) << -e) - 1)) != 0};
}

// K by the rule above. W is never exactly at the edge of a tie window: an odd
// whole W is a multiple of 5^(d+2), so W mod 200 is a multiple of 25.
u128 roundedUnits(double v, int d) {
    const Scaled w = scaled(v, d);
    const u128 k = w.whole / 200;
    const auto within = unsigned(w.whole % 200);   // with w.fraction: position inside the unit
    if (within < 99) return k;                      // below the tie window
    if (within >= 101) return k + 1;                // above it
    return k % 2 == 0 ? k : k + 1;                  // a tie: the even neighbour
}

// The double nearest to ±K·10^-d, read from its text.
double nearestDouble(bool negative, u128 k, int d) {
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(k % 10)));
        k /= 10;
    } while (k > 0);
    if (digits.size() <= size_t(d)) digits.insert(0, size_t(d) + 1 - digits.size(), '0');
    digits.insert(digits.size() - size_t(d), 1, '.');
    if (negative) digits.insert(digits.begin(), '-');
    double out = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return out;
}

void check(QStringView mask, int d, double v) {
    const double r = quenzo::balance::roundQuantity(mask, v);
    if (std::isnan(v)) {
        FUZZ_CHECK(std::isnan(r), "NaN came back as %.17g", r);
        return;
    }
    if (std::isinf(v) || std::fabs(v) >= 0x1p53) {
        FUZZ_CHECK(r == v, "%.17g came back as %.17g", v, r);
        return;
    }
    const double want = nearestDouble(std::signbit(v), roundedUnits(v, d), d);
    FUZZ_CHECK(r == want, "%.17g with %d decimals gave %.17g instead of %.17g", v, d, r, want);
    FUZZ_CHECK(r == 0 || std::signbit(r) == std::signbit(v), "%.17g changed sign: %.17g", v, r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int d = 0;
    double v = 0;
    if (text.size() > 2 && (text[0] == '3' || text[0] == '4') && text[1] == ' ') {
        const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), v);
        if (error != std::errc() || end != text.data() + text.size()) return 0;
        d = text[0] - '0';
    } else if (size >= 9) {
        d = data[0] % 2 ? 3 : 4;
        std::memcpy(&v, data + 1, sizeof v);
    } else {
        return 0;
    }
    check(d == 3 ? QStringView(u"0.000") : QStringView(u"0.0000"), d, v);
    return 0;
}
