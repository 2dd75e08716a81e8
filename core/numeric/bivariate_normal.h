#pragma once

namespace vorn {

// The standard bivariate normal distribution with correlation rho, in plain doubles,
// accurate to about 1e-15 absolute: Genz's (2004) refinement of Drezner and
// Wesolowsky's (1990) method. For |rho| < 0.925 it integrates Plackett's identity
// d/d rho P = phi2(h, k; rho) over asin(rho) by Gauss-Legendre rules of 6, 12 or 20
// points (by |rho| below 0.3, 0.75 or not); nearer +-1 it integrates the difference
// from the degenerate distribution at rho = +-1 in sqrt(1 - rho^2), the singular part
// taken out by a series. Not for figures that must match bit for bit on every machine:
// it uses the library's exp, asin and erfc.

// P(X > h, Y > k); an infinite h or k is allowed, rho in [-1, 1].
[[nodiscard]] double BivariateNormalUpper(double h, double k, double rho);

// P(X <= h, Y <= k).
[[nodiscard]] double BivariateNormalCdf(double h, double k, double rho);

// The standard normal distribution function, 0.5 erfc(-x / sqrt 2).
[[nodiscard]] double NormalCdf(double x);

}  // namespace vorn
