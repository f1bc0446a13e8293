/*
 * Clears the upper halves of the AVX registers when the processor supports AVX; on other compilers
 * or architectures the call does nothing.
 */
#include "storage/VectorUnit.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace {
__attribute__((target("avx"))) void zeroUpperHalves()
{
    _mm256_zeroupper();
}
} // namespace

void prepareVectorUnit()
{
    // The processor is checked once, and the static keeps the answer for later calls.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        zeroUpperHalves();
}
#else
void prepareVectorUnit() { }
#endif
