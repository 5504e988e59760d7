#pragma once

#include <cstdint>

/**
 * What the processor offers, read once from cpuid and from the operating system's register
 * state (XGETBV): the one answer both the lanes' width and the hot loops' build are decided from.
 *
 * A feature counts only where the operating system saves the registers it uses: AVX and what
 * builds on it need the YMM state enabled in XCR0, AVX-512 the opmask and ZMM states as well.
 * Reading the flags the kernel lists (/proc/cpuinfo) instead would disagree with cpuid wherever
 * something between the program and the processor answers cpuid itself (a virtual machine, or
 * valgrind, which offers no AVX-512): the plug-in must never run an instruction cpuid denies.
 */
namespace quenz::cpuid
{
/** The raw answers the features are decoded from. */
struct Registers
{
    std::uint32_t leaf1Ecx = 0, leaf1Edx = 0; // cpuid 1
    std::uint32_t leaf7Ebx = 0; // cpuid 7, sub-leaf 0 (0 where the processor has no leaf 7)
    std::uint32_t extendedEcx = 0; // cpuid 0x80000001 (0 where it is missing)
    std::uint64_t xcr0 = 0; // XGETBV 0: the register states the operating system saves (0 without OSXSAVE)
};

/** The features, each usable: the processor has it and the operating system saves its registers. */
struct Features
{
    bool sse = false, sse2 = false, sse3 = false, ssse3 = false, sse41 = false, sse42 = false;
    bool popcnt = false, cx16 = false, lahf = false;
    bool avx = false, avx2 = false, fma3 = false, fma4 = false, f16c = false;
    bool bmi1 = false, bmi2 = false, lzcnt = false, movbe = false;
    bool avx512f = false;

    /** Everything the x86-64-v3 level (the hot loops' wide build) may use. */
    [[nodiscard]] bool x86_64_v3() const noexcept;
};

/** The features the registers describe. */
[[nodiscard]] Features decode (const Registers& registers) noexcept;

/** This processor's registers (all 0 on other architectures). Safe on any thread: no lock, no allocation. */
[[nodiscard]] Registers read() noexcept;

/** decode (read()). */
[[nodiscard]] Features detect() noexcept;
} // namespace quenz::cpuid
