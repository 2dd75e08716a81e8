#pragma once

#include "base/int32.h"
#include "numeric/extended.h"
#include "numeric/random_source.h"

namespace vorn {

// Missing values with a known mechanism, as mice::ampute defines its types: a value is
// missing with a probability that is a logistic function of a shifted linear score of the
// driver's standardized score z,
//   P(missing | z) = 1 / (1 + exp(-(g(z) + shift))),
//   RIGHT g(z) = z           (more missing at high z)
//   LEFT  g(z) = -z          (at low z)
//   MID   g(z) = 0.75 - |z|  (near the centre)
//   TAIL  g(z) = |z| - 0.75  (at both extremes).
// The shift is solved so that the expected share over z ~ N(0, 1) equals the target.
// Everything here that decides whether a value is missing is computed in Extended from
// + - * / and the portable logarithm alone, so that the same seed gives the same blanks
// on every machine.
enum class MissingType { Right, Left, Mid, Tail };

// g(z) above, in Extended.
[[nodiscard]] Extended MissingScore(MissingType type, Extended z);

// exp(x) for |x| <= 1000 from + - * / alone (the library's exp differs between
// platforms in its last bits): x = k ln 2 + r with |r| <= ln 2 / 2, exp(r) by its
// Taylor series to the term r^24 / 24!, times 2^k; relative error below 1e-18.
[[nodiscard]] Extended PortableExp(Extended x);

// 1 / (1 + exp(-t)) by PortableExp, t clamped to [-1000, 1000].
[[nodiscard]] Extended PortableLogistic(Extended t);

// The expected share missing, E[1 / (1 + exp(-(g(z) + shift)))] over z ~ N(0, 1), by
// 20-point Gauss-Legendre rules on the unit panels of [-10, 10] (split at the kink of
// |z| at 0; beyond 10 the normal mass is below 1e-23), in Extended with PortableExp:
// absolute error below 1e-15 and the same bits on every machine.
[[nodiscard]] Extended ExpectedMissingShare(MissingType type, Extended shift);

// The shift whose ExpectedMissingShare is `share`, 0 < share < 1, by bisection on a
// bracket that starts at [-1, 1] and doubles outward until it holds the share, stopped
// when the bracket is narrower than 1e-13 (the share's derivative in the shift is at most
// 1/4, so the share is met to better than 1e-13). Deterministic: the same bits everywhere.
[[nodiscard]] Extended SolveMissingShift(MissingType type, double share);

// The same in PortableExtended, for tests that compare the hardware's bits with it.
[[nodiscard]] PortableExtended SolveMissingShiftPortable(MissingType type, double share);

// Whether a value whose driver has standardized score z is missing, given the uniform
// deviate u (0 < u < 1) drawn for it: u < P(missing | z), decided in the logit scale as
//   Log(u / (1 - u)) < g(z) + shift,
// which is the same comparison without the exponential (1 - u is exact in Extended).
[[nodiscard]] bool MissingByLogit(double u, MissingType type, Extended shift, Extended z);

// The state word that starts the missing values' stream for a run of seed `seed`: the
// same generator as the scores', in a module state of its own, started from
//   -(1 + ((|seed| XOR 0x5BD1E995) mod 2147483561)),
// moved one on when that magnitude equals the scores' own (|seed|, or 1 for 0), so the
// two streams never start alike. Drawing from it leaves the scores' stream untouched.
[[nodiscard]] Int32 MissingStreamState(Int32 seed);

}  // namespace vorn
