// message.h: the library's one way to print a message from inside a routine (a failure
// that the routine reports through its return value), next to the fatal stop of fatal.h,
// and the scope that silences it on one thread.
#ifndef DZ_INTERNAL_MESSAGE_H
#define DZ_INTERNAL_MESSAGE_H

#include <stdarg.h>
#include <stdio.h>

namespace dz {

// Whether a MessageSilence lives on the calling thread (src/scalar/fatal.cpp).
bool messages_silenced();

// Silences message on the calling thread for its lifetime (scopes nest; other threads
// keep printing). Only the safe layer makes one, around the core routines it calls, whose
// failures it reports through its own error record; no existing entry point sets one, so
// their printed words are those below.
class MessageSilence {
  public:
    MessageSilence();
    ~MessageSilence();
    MessageSilence(const MessageSilence &) = delete;
    MessageSilence &operator=(const MessageSilence &) = delete;
};

// Prints the formatted text on standard output as it is given (line ends included, when
// the text has them); nothing is flushed. Prints nothing while a MessageSilence lives on
// the calling thread.
__attribute__((format(printf, 1, 2))) inline void message(const char *format, ...) {
    if (messages_silenced()) return;
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

} // namespace dz

#endif // DZ_INTERNAL_MESSAGE_H
