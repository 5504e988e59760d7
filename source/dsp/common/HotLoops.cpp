#include "HotLoops.h"

namespace quenz::hotloops
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Reads the processor's record that the compiler's runtime keeps (filled once, by cpuid): no
// lock and no guard variable, so the audio thread may be the first to ask.
bool available() noexcept
{
    __builtin_cpu_init();
#if defined(__clang__)
    // Processors with these have the rest of the level (movbe, lzcnt, f16c) too.
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("bmi2");
#else
    return __builtin_cpu_supports ("x86-64-v3");
#endif
}

int detail::decide() noexcept
{
    const auto choice = available() ? 1 : 0;
    wideChoice.store (choice, std::memory_order_relaxed);
    return choice;
}

void useWide (bool wide) noexcept
{
    detail::wideChoice.store (wide && available() ? 1 : 0, std::memory_order_relaxed);
}
#else
bool available() noexcept
{
    return false;
}

void useWide (bool) noexcept
{
}
#endif
} // namespace quenz::hotloops
