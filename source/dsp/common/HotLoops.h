#pragma once

#include <atomic>

/**
 * The DSP's hot loops, built twice: for the baseline x86-64 that every machine runs, and for
 * x86-64-v3 (AVX2 with its companions), taken where the processor has it. A model writes its
 * block's work once and hands it to hotloops::run as a lambda; run calls it either as it is or
 * through one thin function compiled for x86-64-v3 into which the lambda and everything it calls
 * in the same file are inlined (flattened), so the model's own loops get the wide registers. The
 * choice is one well-predicted branch per call: call run once per block, around the loops, never
 * per sample.
 *
 * Both builds give the same samples, bit for bit. The project compiles without fusing multiplies
 * and adds and without reassociating, so the wider registers carry the same IEEE operations on
 * each value in the same order; library maths (exp, tanh, sin...) are the same calls from both.
 * Only what is inlined into the x86-64-v3 function is compiled for it: a callee left out of line
 * (in another file, virtual, or too big to inline) runs its one baseline copy, so no wide
 * instruction can reach a machine without them through a shared inline function's single copy.
 *
 * Elsewhere (another architecture or compiler) run simply calls the lambda.
 */
namespace quenz::hotloops
{
/** Whether this build has the x86-64-v3 copies and this processor runs them. */
[[nodiscard]] bool available() noexcept;

/**
 * Takes the x86-64-v3 copies from now on (where available) or the baseline ones: for tests and
 * benchmarks that compare the two in one process. By default the loops take them where available.
 */
void useWide (bool wide) noexcept;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace detail
{
    /** -1 until the processor has been asked (cpuid only: safe on any thread), then 0 or 1. */
    inline std::atomic<int> wideChoice { -1 };

    int decide() noexcept;

    template <typename Body>
    [[gnu::target ("arch=x86-64-v3"), gnu::flatten]] decltype (auto) runWide (Body& body)
    {
        return body();
    }
} // namespace detail

/** Whether run takes the x86-64-v3 copies now. */
[[nodiscard]] inline bool wide() noexcept
{
    const auto choice = detail::wideChoice.load (std::memory_order_relaxed);
    return (choice < 0 ? detail::decide() : choice) != 0;
}

/** Calls body() in the build chosen now; returns what it returns. */
template <typename Body>
[[gnu::always_inline]] inline decltype (auto) run (Body&& body)
{
    if (wide())
        return detail::runWide (body);
    return body();
}
#else
[[nodiscard]] inline bool wide() noexcept
{
    return false;
}

template <typename Body>
inline decltype (auto) run (Body&& body)
{
    return body();
}
#endif
} // namespace quenz::hotloops
