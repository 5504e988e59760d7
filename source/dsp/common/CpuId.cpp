/*
 * Reads the processor's cpuid leaves and XCR0 into Registers, then decodes them into Features;
 * detect is read followed by decode. Any leaf the processor lacks stays 0, as does every register
 * on other architectures or compilers, and a 0 decodes to no features. AVX and every feature built
 * on it count only when OSXSAVE is set and XCR0 shows that the operating system saves the XMM and
 * YMM states.
 */
#include "CpuId.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define QUENZ_HAS_CPUID 1
#else
#define QUENZ_HAS_CPUID 0
#endif

namespace quenz::cpuid
{
namespace
{
    // Tests one bit: has (0x20, 5) is true and has (0x20, 4) is false.
    constexpr bool has (std::uint32_t reg, int bit) noexcept { return ((reg >> bit) & 1u) != 0; }

    // XCR0's register states.
    constexpr std::uint64_t xmmAndYmmStates = 0x6; // SSE (1) and AVX (2)
    constexpr std::uint64_t avx512States = 0xe0; // opmask (5), upper halves of ZMM0-15 (6), ZMM16-31 (7)
} // namespace

bool Features::x86_64_v3() const noexcept
{
    // The x86-64-v2 level, which v3 requires in full before adding its own features.
    const bool v2 = sse3 && ssse3 && sse41 && sse42 && popcnt && cx16 && lahf;
    return v2 && avx && avx2 && bmi1 && bmi2 && f16c && fma3 && lzcnt && movbe;
}

Features decode (const Registers& r) noexcept
{
    Features f;
    f.sse = has (r.leaf1Edx, 25);
    f.sse2 = has (r.leaf1Edx, 26);
    f.sse3 = has (r.leaf1Ecx, 0);
    f.ssse3 = has (r.leaf1Ecx, 9);
    f.cx16 = has (r.leaf1Ecx, 13);
    f.sse41 = has (r.leaf1Ecx, 19);
    f.sse42 = has (r.leaf1Ecx, 20);
    f.movbe = has (r.leaf1Ecx, 22);
    f.popcnt = has (r.leaf1Ecx, 23);
    f.lahf = has (r.extendedEcx, 0);
    f.lzcnt = has (r.extendedEcx, 5);
    f.bmi1 = has (r.leaf7Ebx, 3);
    f.bmi2 = has (r.leaf7Ebx, 8);

    // The wide registers' instructions need the operating system to save those registers.
    const bool osSavesYmm = has (r.leaf1Ecx, 27) && (r.xcr0 & xmmAndYmmStates) == xmmAndYmmStates;
    f.avx = osSavesYmm && has (r.leaf1Ecx, 28);
    f.fma3 = f.avx && has (r.leaf1Ecx, 12);
    f.f16c = f.avx && has (r.leaf1Ecx, 29);
    f.fma4 = f.avx && has (r.extendedEcx, 16);
    f.avx2 = f.avx && has (r.leaf7Ebx, 5);
    // Through f.avx this also needs XCR0's bits 1 and 2, so all of 0xe6 must be set.
    f.avx512f = f.avx && has (r.leaf7Ebx, 16) && (r.xcr0 & avx512States) == avx512States;
    return f;
}

Registers read() noexcept
{
    Registers r;
#if QUENZ_HAS_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    const unsigned maxLeaf = __get_cpuid_max (0, nullptr);
    // Leaf 1 is read only when the highest standard leaf reaches it; otherwise its registers stay
    // 0.
    if (maxLeaf >= 1 && __get_cpuid (1, &a, &b, &c, &d))
    {
        r.leaf1Ecx = c;
        r.leaf1Edx = d;
    }
    if (maxLeaf >= 7 && __get_cpuid_count (7, 0, &a, &b, &c, &d))
        r.leaf7Ebx = b;
    // The extended leaves have their own maximum, asked for with 0x80000000.
    if (__get_cpuid_max (0x80000000u, nullptr) >= 0x80000001u && __get_cpuid (0x80000001u, &a, &b, &c, &d))
        r.extendedEcx = c;
    // XGETBV is only there where the operating system has enabled it (OSXSAVE).
    if (has (r.leaf1Ecx, 27))
    {
        std::uint32_t low = 0, high = 0;
        // ECX 0 selects XCR0, which comes back split across EDX (high half) and EAX (low half).
        __asm__ volatile ("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        r.xcr0 = ((std::uint64_t) high << 32) | low;
    }
#endif
    return r;
}

Features detect() noexcept
{
    return decode (read());
}
} // namespace quenz::cpuid
