/*
 * Clears the upper register halves where the processor reports AVX; other builds get an empty
 * function.
 */
#include "rtVectorState.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>

namespace rt {

namespace {

bool hasAvx() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
}

// Compiled for AVX by itself; callers must check hasAvx() first.
[[gnu::target("avx")]] void zeroUpper() {
    _mm256_zeroupper();
}

}  // namespace

void ClearUpperVectorState() {
    if (hasAvx())
        zeroUpper();
}

}  // namespace rt

#else

namespace rt {

void ClearUpperVectorState() {}

}  // namespace rt

#endif
