// uni.cpp: the univariate factorisation of the images and of the contents, through the
// library's polfactor64s.
#include "bfactor/factor.h"
#include "dizida2.h"

namespace dz {
namespace bf {

std::vector<std::pair<Poly, int>> factor_univariate(const Poly &a, uint64_t seed, int64_t p, int64_t *lc) {
    std::vector<std::pair<Poly, int>> out;
    int d = deg(a);
    *lc = d >= 0 ? a.back() : 0;
    if (d < 1) return out;
    std::vector<int64_t> F((size_t)(2 * d));
    std::vector<int> D((size_t)d), E((size_t)d);
    int r = polfactor64s(a.data(), d, lc, F.data(), D.data(), E.data(), seed, p);
    size_t off = 0;
    for (int i = 0; i < r; i++) {
        Poly f(F.begin() + (long)off, F.begin() + (long)off + D[(size_t)i] + 1);
        off += f.size();
        out.push_back({f, E[(size_t)i]});
    }
    return out;
}

} // namespace bf
} // namespace dz
