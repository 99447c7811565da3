// buffer.h: Buffer<T>, the owning guard of every temporary array the library allocates. The
// memory comes from array / arrayint (words and ints) or malloc (other types), which stop
// the process with "out of memory" when it runs out, and it is freed when the guard goes
// out of scope, on every return.
#ifndef DZ_INTERNAL_BUFFER_H
#define DZ_INTERNAL_BUFFER_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <type_traits>

#include "dizida2.h"
#include "internal/fatal.h"

namespace dz {

template <class T> class Buffer {
    static_assert(std::is_trivially_copyable<T>::value, "a Buffer holds plain data");

public:
    Buffer() = default;
    // n entries, not initialised (n <= 0: no memory; get() may be null).
    explicit Buffer(int64_t n) : p_(allocate(n)) {}
    ~Buffer() {
        if (p_ != nullptr) free(p_);
    }
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;

    // Frees what the guard held and takes n new entries, not initialised.
    void reset(int64_t n) {
        if (p_ != nullptr) free(p_);
        p_ = allocate(n);
    }
    // n new entries, all zero bytes.
    void reset_zero(int64_t n) {
        reset(n);
        if (n > 0) memset(p_, 0, sizeof(T) * (size_t)n);
    }
    T *get() const { return p_; }
    T &operator[](int64_t i) const { return p_[i]; }

private:
    static T *allocate(int64_t n) {
        if (n <= 0) return nullptr;
        if constexpr (std::is_same<T, int64_t>::value) {
            return array(n);
        } else if constexpr (std::is_same<T, int>::value) {
            return arrayint(n);
        } else {
            T *q = (T *)malloc(sizeof(T) * (size_t)n);
            if (q == nullptr) fatal("out of memory");
            return q;
        }
    }
    T *p_ = nullptr;
};

} // namespace dz

#endif // DZ_INTERNAL_BUFFER_H
