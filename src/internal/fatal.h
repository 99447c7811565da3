// fatal.h: the library's one way to stop on an unrecoverable condition.
#ifndef DZ_INTERNAL_FATAL_H
#define DZ_INTERNAL_FATAL_H

namespace dz {

// Prints `line` and a line end on standard output, flushes it, and ends the process with
// exit status 1. Every fatal condition of the library goes through here.
[[noreturn]] void fatal(const char *line);

} // namespace dz

#endif // DZ_INTERNAL_FATAL_H
