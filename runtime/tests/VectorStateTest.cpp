#include "rtVectorState.h"

#include <gtest/gtest.h>

#if defined(__GNUC__) && defined(__x86_64__)
#include <cpuid.h>

namespace {

// Whether the processor says which register states are in use (XGETBV with ECX 1).
bool reportsStateInUse() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid_count(0xd, 1, &a, &b, &c, &d) && (a & 4) &&
           __builtin_cpu_supports("avx");
}

unsigned statesInUse() {
    unsigned low = 0, high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return low;
}

constexpr unsigned kUpperHalves = 4;

// Written in place, so that no compiler-made clearing follows it.
void fillAnUpperHalf() {
    asm volatile(
        "vpcmpeqb %%xmm1, %%xmm1, %%xmm1\n\t"
        "vinsertf128 $1, %%xmm1, %%ymm1, %%ymm1" ::
            : "xmm1");
}

}  // namespace

TEST(VectorState, ClearingPutsTheUpperHalvesBackAfterCodeThatLeftThemInUse) {
    if (!reportsStateInUse())
        GTEST_SKIP() << "the processor does not report its register states";
    fillAnUpperHalf();
    ASSERT_NE(statesInUse() & kUpperHalves, 0u);
    rt::ClearUpperVectorState();
    EXPECT_EQ(statesInUse() & kUpperHalves, 0u);
    // Clearing what is clear already is harmless.
    rt::ClearUpperVectorState();
    EXPECT_EQ(statesInUse() & kUpperHalves, 0u);
}

#else

TEST(VectorState, ClearingIsHarmlessWhereThereIsNothingToClear) {
    rt::ClearUpperVectorState();
}

#endif
