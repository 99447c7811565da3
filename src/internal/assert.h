// assert.h: DZ_ASSERT, the check of an internal precondition (a bound a kernel relies on).
// It stops the process through the fatal stop, naming the condition and the file, in
// builds without NDEBUG (Debug builds); in Release builds it costs nothing.
#ifndef DZ_INTERNAL_ASSERT_H
#define DZ_INTERNAL_ASSERT_H

#include "internal/fatal.h"

#ifndef NDEBUG
#define DZ_ASSERT(cond) \
    ((cond) ? (void)0 : ::dz::fatal("internal precondition failed: " #cond " (" __FILE__ ")"))
#else
#define DZ_ASSERT(cond) ((void)0)
#endif

#endif // DZ_INTERNAL_ASSERT_H
