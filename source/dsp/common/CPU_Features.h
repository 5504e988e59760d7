#pragma once

#include <memory>

namespace quenz
{
/**
 * What the CPU offers that the DSP may use; one record per process, shared by every instance.
 * The processor holds it for its life; an effect that picks its SIMD kernel (the disperser) takes
 * it once when it is built, which is why it sits with the DSP rather than with the processor.
 */
struct CPU_Features
{
    /** The vector features we log and decide from. */
    struct Flags
    {
        bool sse = false, sse2 = false, sse3 = false, sse41 = false, sse42 = false;
        bool avx = false, avx2 = false, fma3 = false, fma4 = false;
        bool avx512f = false; // decided from, not logged

        static Flags detect();
    };

    explicit CPU_Features (const Flags& flags);

    /** The AVX kernels also use fused multiply-adds, so they need both. */
    const bool useAVX;

    /** Doubles in the widest vector the lane kernels may use: 8 with AVX-512, 4 with AVX2, else 2. */
    const int doubleLanes;

    /** The live record, made (and its features logged) when no instance holds one. */
    static std::shared_ptr<CPU_Features> get_shared_instance();

    /** Logs the nine feature lines and the AVX decision, and makes a record from the flags. */
    static std::shared_ptr<CPU_Features> make_and_log (const Flags& flags);
};
} // namespace quenz
