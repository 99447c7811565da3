// fatal.h: the library's one way to stop on an unrecoverable condition.
#ifndef DZ_INTERNAL_FATAL_H
#define DZ_INTERNAL_FATAL_H

namespace dz {

// Prints `line` and a line end on standard output, flushes it, and ends the process with
// exit status 1. Every fatal condition of the library goes through here.
//
// The one exception: while a FatalTrap lives on the calling thread, fatal prints nothing
// and throws a FatalStop carrying `line` instead (the safe dz_ layer catches it and turns
// it into an error code). No existing entry point sets a trap, so their behaviour is the
// one above.
[[noreturn]] void fatal(const char *line);

// What fatal throws while a trap is set.
struct FatalStop {
    const char *line;
};

// Sets the calling thread's trap for its lifetime (traps nest). Only the safe layer makes
// one, around its calls into the core.
class FatalTrap {
  public:
    FatalTrap();
    ~FatalTrap();
    FatalTrap(const FatalTrap &) = delete;
    FatalTrap &operator=(const FatalTrap &) = delete;
};

} // namespace dz

#endif // DZ_INTERNAL_FATAL_H
