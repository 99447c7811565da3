// message.h: the library's one way to print a message from inside a routine (a failure
// that the routine reports through its return value), next to the fatal stop of fatal.h.
#ifndef DZ_INTERNAL_MESSAGE_H
#define DZ_INTERNAL_MESSAGE_H

#include <stdarg.h>
#include <stdio.h>

namespace dz {

// Prints the formatted text on standard output as it is given (line ends included, when
// the text has them); nothing is flushed.
__attribute__((format(printf, 1, 2))) inline void message(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

} // namespace dz

#endif // DZ_INTERNAL_MESSAGE_H
