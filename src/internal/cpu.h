// cpu.h: what the processor offers, asked once for the whole library. Every run-time choice
// of a vector path goes through these, so that a build with DZ_PORTABLE_PATHS defined (the
// CMake option of that name) takes the portable loops everywhere: the tests run that way too
// (scripts/test.sh with PORTABLE=1), on machines whose processor would otherwise always take
// the vector paths.
#pragma once

namespace dz::cpu {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(DZ_PORTABLE_PATHS)
inline bool avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
inline bool bmi2() {
    static const bool yes = __builtin_cpu_supports("bmi2");
    return yes;
}
inline bool avx512f() {
    static const bool yes = __builtin_cpu_supports("avx512f");
    return yes;
}
// AVX-512 F with the 52-bit multiply-adds.
inline bool avx512ifma() {
    static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512ifma");
    return yes;
}
// AVX-512 F with the DQ and VL extensions.
inline bool avx512dqvl() {
    static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                            __builtin_cpu_supports("avx512vl");
    return yes;
}
#else
inline bool avx2() { return false; }
inline bool bmi2() { return false; }
inline bool avx512f() { return false; }
inline bool avx512ifma() { return false; }
inline bool avx512dqvl() { return false; }
#endif

}  // namespace dz::cpu
