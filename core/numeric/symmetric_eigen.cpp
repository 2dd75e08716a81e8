/*
 * Diagonalises a symmetric matrix by plane rotations. Each rotation zeroes one off-diagonal entry
 * of a working copy and is applied as well to a second matrix, which starts as the identity and
 * gathers the eigenvectors. Once a sweep finds nothing left to rotate, the copy's diagonal is read
 * off as the eigenvalues.
 */
#include "numeric/symmetric_eigen.h"

namespace vorn {

namespace {

Extended Abs(const Extended& x) { return x < Extended(0.0) ? -x : x; }

// An off-diagonal entry this small beside the square root of its diagonal pair's
// product changes the eigenvalues by less than Extended resolves: 2^-66.
constexpr double kNegligible = 1.0 / 73786976294838206464.0;

constexpr int kMaxSweeps = 64;

}  // namespace

SymmetricEigen DecomposeSymmetric(const ExtendedMatrix& a) {
    const int n = a.n;
    ExtendedMatrix m(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c <= r; ++c) {
            m(r, c) = a(r, c);
            m(c, r) = a(r, c);
        }
    ExtendedMatrix v(n);
    for (int k = 0; k < n; ++k)
        v(k, k) = 1.0;
    const Extended zero(0.0);
    const Extended one(1.0);
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        bool rotated = false;
        for (int p = 0; p < n - 1; ++p) {
            for (int q = p + 1; q < n; ++q) {
                const Extended apq = m(p, q);
                if (apq == zero)
                    continue;
                // Abs keeps the root real when the two diagonal entries differ in sign. If either
                // is 0, scale is 0 and every nonzero apq is rotated.
                const Extended scale = Sqrt(Abs(m(p, p) * m(q, q)));
                if (Abs(apq) <= scale * kNegligible) {
                    m(p, q) = zero;
                    m(q, p) = zero;
                    continue;
                }
                rotated = true;
                // The smaller of the rotation's two angles: t = tan(angle), from
                // theta = cot(2 angle), with the sign of theta.
                const Extended theta = (m(q, q) - m(p, p)) / (Extended(2.0) * apq);
                // With both diagonal entries 2 and apq 1, theta is 0 and t is 1, so c = s =
                // 1/sqrt(2) and the diagonal becomes 1 and 3.
                Extended t = one / (Abs(theta) + Sqrt(theta * theta + one));
                if (theta < zero)
                    t = -t;
                const Extended c = one / Sqrt(t * t + one);
                const Extended s = t * c;
                for (int k = 0; k < n; ++k) {
                    const Extended mkp = m(k, p);
                    const Extended mkq = m(k, q);
                    m(k, p) = c * mkp - s * mkq;
                    m(k, q) = s * mkp + c * mkq;
                }
                // The rows are combined from entries the column loop has already changed; both
                // halves are needed to keep the eigenvalues.
                for (int k = 0; k < n; ++k) {
                    const Extended mpk = m(p, k);
                    const Extended mqk = m(q, k);
                    m(p, k) = c * mpk - s * mqk;
                    m(q, k) = s * mpk + c * mqk;
                }
                // Rounding can leave a residue here, and an exact zero lets the next sweep skip
                // the pair unless another rotation refills it.
                m(p, q) = zero;
                m(q, p) = zero;
                // Only columns are combined in v, so column k stays matched to m(k, k).
                for (int k = 0; k < n; ++k) {
                    const Extended vkp = v(k, p);
                    const Extended vkq = v(k, q);
                    v(k, p) = c * vkp - s * vkq;
                    v(k, q) = s * vkp + c * vkq;
                }
            }
        }
        if (!rotated)
            break;
    }
    SymmetricEigen result;
    result.values.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        result.values[static_cast<std::size_t>(k)] = m(k, k);
    result.vectors = std::move(v);
    return result;
}

}  // namespace vorn
