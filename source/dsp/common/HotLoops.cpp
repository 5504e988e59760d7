#include "HotLoops.h"
#include "CpuId.h"

namespace quenz::hotloops
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Asks cpuid (and XGETBV) directly, as the CPU record does: no lock and no guard variable, so
// the audio thread may be the first to ask, and the lanes' width and this choice always agree.
bool available() noexcept
{
    return cpuid::detect().x86_64_v3();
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
