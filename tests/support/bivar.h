// bivar.h: the dense bivariate reference value of the tests: rows (the y-index) of
// x-coefficients, x^i*y^j at j*(dx+1) + i, the library's own layout.
#ifndef DZ_TESTS_SUPPORT_BIVAR_H
#define DZ_TESTS_SUPPORT_BIVAR_H

#include <stdint.h>

#include <vector>

namespace dztest {

struct Bivar {
    int dx = 0, dy = 0;
    std::vector<int64_t> c; // (dy + 1) * (dx + 1)
    Bivar() {}
    Bivar(int dx_, int dy_) : dx(dx_), dy(dy_), c((size_t)(dx_ + 1) * (dy_ + 1), 0) {}
    int64_t &at(int i, int j) { return c[(size_t)j * (dx + 1) + i]; }
    int64_t at(int i, int j) const { return c[(size_t)j * (dx + 1) + i]; }
};

} // namespace dztest

#endif // DZ_TESTS_SUPPORT_BIVAR_H
