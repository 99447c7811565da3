// fatal.cpp: the fatal stop, the silencing of messages, and the exported data objects of
// the interface.
#include "internal/fatal.h"

#include <stdio.h>
#include <stdlib.h>

#include "dizida2.h"
#include "internal/message.h"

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
// Depth of the MessageSilence objects alive on this thread.
thread_local int silence_depth = 0;
} // namespace

FatalTrap::FatalTrap() { trap_depth++; }
FatalTrap::~FatalTrap() { trap_depth--; }

MessageSilence::MessageSilence() { silence_depth++; }
MessageSilence::~MessageSilence() { silence_depth--; }
bool messages_silenced() { return silence_depth > 0; }

void fatal(const char *line) {
    if (trap_depth > 0) throw FatalStop{line};
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
    exit(1);
}

} // namespace dz
