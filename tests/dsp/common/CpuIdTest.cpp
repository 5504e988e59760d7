/*
 * Checks the CPUID feature decoder against hand-built register values and against the live
 * processor. The first test starts from one register set with every wanted bit on. Each case then
 * clears one bit or narrows xcr0, so each expected row shows which register a feature depends on.
 * The second test runs detect() and compares it with the CPU_Features flags, the hot loops'
 * availability, the lane widths and, under GCC, the compiler's own runtime check.
 */
#include <dsp/common/CPU_Features.h>
#include <dsp/common/CpuId.h>
#include <dsp/common/HotLoops.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
using quenz::cpuid::decode;
using quenz::cpuid::Registers;

// The shift is on an unsigned 1, so n must lie in 0..31; bit (3) is 8.
constexpr std::uint32_t bit (int n) { return 1u << n; }

/** A processor of the x86-64-v3 level with AVX-512F, as its registers read where the OS saves every state. */
Registers fullProcessor()
{
    Registers r;
    r.leaf1Edx = bit (25) | bit (26);
    r.leaf1Ecx = bit (0) | bit (9) | bit (12) | bit (13) | bit (19) | bit (20) | bit (22) | bit (23) | bit (27) | bit (28) | bit (29);
    r.leaf7Ebx = bit (3) | bit (5) | bit (8) | bit (16);
    r.extendedEcx = bit (0) | bit (5);
    r.xcr0 = 0xe7;
    return r;
}
} // namespace

TEST (CpuId, AFeatureCountsOnlyWhereTheOperatingSystemSavesItsRegisters)
{
    struct Case
    {
        const char* name;
        Registers registers;
        bool avx, avx2, fma3, avx512f, v3;
    };
    auto noZmm = fullProcessor();
    noZmm.xcr0 = 0x7; // as under a host (or valgrind) that offers no AVX-512 state
    auto noYmm = fullProcessor();
    noYmm.xcr0 = 0x3;
    auto noOsXsave = fullProcessor();
    // OSXSAVE's bit is cleared together with xcr0, so the row expects avx, avx2 and fma3 false
    // even though their own feature bits stay set.
    noOsXsave.leaf1Ecx &= ~bit (27);
    noOsXsave.xcr0 = 0;
    auto noAvx512Bit = fullProcessor();
    // Only the AVX-512F bit goes, and v3 stays true, so the x86-64-v3 level does not need
    // AVX-512F.
    noAvx512Bit.leaf7Ebx &= ~bit (16);
    auto noMovbe = fullProcessor();
    // MOVBE is none of the four vector flags, yet v3 turns false: the level needs more than avx,
    // avx2 and fma3.
    noMovbe.leaf1Ecx &= ~bit (22);

    for (const auto& c : { Case { "everything", fullProcessor(), true, true, true, true, true },
                           Case { "no ZMM state", noZmm, true, true, true, false, true },
                           Case { "no AVX-512F", noAvx512Bit, true, true, true, false, true },
                           Case { "no YMM state", noYmm, false, false, false, false, false },
                           Case { "no OSXSAVE", noOsXsave, false, false, false, false, false },
                           Case { "no MOVBE", noMovbe, true, true, true, true, false },
                           Case { "nothing", Registers {}, false, false, false, false, false } })
    {
        const auto f = decode (c.registers);
        EXPECT_EQ (f.avx, c.avx) << c.name;
        EXPECT_EQ (f.avx2, c.avx2) << c.name;
        EXPECT_EQ (f.fma3, c.fma3) << c.name;
        EXPECT_EQ (f.avx512f, c.avx512f) << c.name;
        EXPECT_EQ (f.x86_64_v3(), c.v3) << c.name;
        // Every case's leaf1Edx is either fullProcessor's two bits or zero, so sse2 is expected
        // exactly where that register is non-zero.
        EXPECT_EQ (f.sse2, c.registers.leaf1Edx != 0) << c.name;
    }
}

TEST (CpuId, TheLanesAndTheHotLoopsAreDecidedFromOneAnswer)
{
    const auto features = quenz::cpuid::detect();
    const auto flags = quenz::CPU_Features::Flags::detect();
    EXPECT_EQ (flags.avx2, features.avx2);
    EXPECT_EQ (flags.avx512f, features.avx512f);
    EXPECT_EQ (quenz::hotloops::available(), features.x86_64_v3());
    // The wide lanes are never wider than what the wide loops' level allows: both come from cpuid.
    const quenz::CPU_Features record { flags };
    // A double is 64 bits, so four lanes fill 256 bits and eight fill 512; each width is allowed
    // only where its feature was found.
    EXPECT_TRUE (record.doubleLanes < 4 || features.avx2);
    EXPECT_TRUE (record.doubleLanes < 8 || features.avx512f);

#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__)
    // The compiler's runtime reads cpuid and XGETBV the same way.
    __builtin_cpu_init();
    EXPECT_EQ (features.x86_64_v3(), __builtin_cpu_supports ("x86-64-v3") != 0);
    EXPECT_EQ (features.avx512f, __builtin_cpu_supports ("avx512f") != 0);
    EXPECT_EQ (features.avx2, __builtin_cpu_supports ("avx2") != 0);
#endif
}
