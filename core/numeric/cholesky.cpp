/*
 * Builds the factor in place column by column, subtracting the finished columns' products from
 * column i before dividing it by its pivot's root.
 */
#include "numeric/cholesky.h"

#include "numeric/checked_store.h"
#include "numeric/extended.h"

namespace vorn {

void CholeskyFactor(int n, double* packed) {
    double* const p = packed;
    for (int i = 1; i <= n; ++i) {
        if (i > 1) {
            for (int r = i; r <= n; ++r) {
                double s = p[PackedIndex(r, i)];
                for (int k = 1; k <= i - 1; ++k) {
                    // Each step rounds to a double, so taking k in another order can change the
                    // last bits.
                    s = Store(s - Extended(p[PackedIndex(r, i - k)]) * p[PackedIndex(i, i - k)]);
                }
                p[PackedIndex(r, i)] = s;
            }
        }
        if (p[PackedIndex(i, i)] <= 0.0)
            p[PackedIndex(i, i)] = 0.0;
        const double d = Store(Sqrt(Extended(p[PackedIndex(i, i)])));
        // The first pass overwrites the pivot itself, so its root must already be in d.
        for (int r = i; r <= n; ++r) {
            p[PackedIndex(r, i)] = d == 0.0 ? 0.0 : Store(p[PackedIndex(r, i)] / Extended(d));
        }
    }
}

}  // namespace vorn
