// fatal.cpp: the fatal stop, and the exported data objects of the interface.
#include "internal/fatal.h"

#include <stdio.h>
#include <stdlib.h>

#include "dizida2.h"

extern "C" {
uint64_t seed = 0;
uint64_t mult = 0;
int __int128zero = 0;
int __int128junk = 0;
int64_t CNTR = 0;
char assert_UINT64_size = 0;
}

static_assert(sizeof(uint64_t) == 8, "uint64_t must have 8 bytes");

namespace dz {

namespace {
// Depth of the FatalTrap objects alive on this thread.
thread_local int trap_depth = 0;
} // namespace

FatalTrap::FatalTrap() { trap_depth++; }
FatalTrap::~FatalTrap() { trap_depth--; }

void fatal(const char *line) {
    if (trap_depth > 0) throw FatalStop{line};
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
    exit(1);
}

} // namespace dz
