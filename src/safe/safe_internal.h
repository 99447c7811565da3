// safe_internal.h: what the dz_ routines share: the error record helpers, the guard that
// turns the core's fatal stops and allocation failures into codes, and the checked loading
// of input polynomials (reduced, trimmed copies when needed).
#ifndef DZ_SAFE_INTERNAL_H
#define DZ_SAFE_INTERNAL_H

#include <stdint.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "dizida2.h"
#include "internal/fatal.h"
#include "internal/message.h"

namespace dz {
namespace safe {

// Stores code and a printf-style message in *err (when not null); returns code.
int fail(dz_error *err, int code, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

// Marks *err as a success; returns DZ_OK.
int ok(dz_error *err);

// The code of a fatal line of the core ("division by zero" -> DZ_EZERODIV, ...).
int code_of_fatal(const char *line);

// Runs body() (returning a code) with the fatal stop trapped and the core's messages
// silenced (the layer reports failures through its error record only); allocation
// failures and fatal stops come back as codes with their message.
template <class Body> int guarded(dz_error *err, Body &&body) {
    try {
        FatalTrap trap;
        MessageSilence quiet;
        return body();
    } catch (const std::bad_alloc &) {
        return fail(err, DZ_ENOMEM, "out of memory");
    } catch (const std::length_error &) {
        return fail(err, DZ_ENOMEM, "out of memory (size beyond the address space)");
    } catch (const FatalStop &stop) {
        return fail(err, code_of_fatal(stop.line), "%s", stop.line);
    }
}

// A checked input polynomial: c points at residues in [0, p) (the caller's array when it
// already holds residues, otherwise `own`), d is the trimmed degree.
struct Poly {
    const int64_t *c = nullptr;
    int d = -1;
    std::vector<int64_t> own;
    // A copy that may be written, of at least `room` entries (zero-padded).
    std::vector<int64_t> copy(int64_t room) const;
};

// Checks p (2 <= p < 2^63, and prime when `prime`); returns DZ_OK or the failure.
int check_modulus(int64_t p, bool prime, dz_error *err);

// Loads A of degree dA (named `name` in messages) into P; returns DZ_OK or DZ_EINVAL.
int load(const int64_t *A, int dA, int64_t p, const char *name, Poly &P, dz_error *err);

// Checks that an output of capacity n can take `need` entries (null allowed when
// `optional`); returns DZ_OK or DZ_EINVAL.
int check_room(const void *out, int64_t n, int64_t need, const char *name, bool optional, dz_error *err);

// Writes the d + 1 coefficients of src to out and d to *dout (when not null).
void store(const int64_t *src, int d, int64_t *out, int *dout);

// a^-1 mod p, 0 when a is not a unit.
int64_t unit_inverse(int64_t a, int64_t p);

} // namespace safe
} // namespace dz

#endif // DZ_SAFE_INTERNAL_H
