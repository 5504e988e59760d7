/*
 * Reads the CPU's instruction-set flags from cpuid, derives from them whether selected DSP uses
 * AVX and how many doubles its vectors hold, and logs both. One record is shared through a weak
 * pointer guarded by a spin lock, so every caller gets the same record while any holder keeps it
 * alive.
 */
#include "CPU_Features.h"
#include "CpuId.h"

#include <juce_core/juce_core.h>

namespace quenz
{
namespace
{
    juce::String yesNo (bool value) { return value ? "TRUE" : "FALSE"; }
} // namespace

CPU_Features::Flags CPU_Features::Flags::detect()
{
    // From the same cpuid answer as the hot loops' choice, never from the kernel's list of flags:
    // where the two differ, the lanes must not be wider than the instructions cpuid allows.
    const auto f = cpuid::detect();
    return { f.sse, f.sse2, f.sse3, f.sse41, f.sse42, f.avx, f.avx2, f.fma3, f.fma4, f.avx512f };
}

// Doubles per vector: 8 for AVX-512F, but only when AVX2 is there too; 4 for AVX2; otherwise 2.
// useAVX needs both AVX and FMA3.
CPU_Features::CPU_Features (const Flags& flags)
    : useAVX (flags.avx && flags.fma3),
      doubleLanes (flags.avx512f && flags.avx2 ? 8 : flags.avx2 ? 4 : 2)
{
}

std::shared_ptr<CPU_Features> CPU_Features::make_and_log (const Flags& flags)
{
    juce::Logger::writeToLog ("CPU supports SSE: " + yesNo (flags.sse));
    juce::Logger::writeToLog ("CPU supports SSE2: " + yesNo (flags.sse2));
    juce::Logger::writeToLog ("CPU supports SSE3: " + yesNo (flags.sse3));
    juce::Logger::writeToLog ("CPU supports SSE4.1: " + yesNo (flags.sse41));
    juce::Logger::writeToLog ("CPU supports SSE4.2: " + yesNo (flags.sse42));
    juce::Logger::writeToLog ("CPU supports AVX: " + yesNo (flags.avx));
    juce::Logger::writeToLog ("CPU supports AVX2: " + yesNo (flags.avx2));
    juce::Logger::writeToLog ("CPU supports FMA3: " + yesNo (flags.fma3));
    juce::Logger::writeToLog ("CPU supports FMA4: " + yesNo (flags.fma4));

    auto record = std::make_shared<CPU_Features> (flags);
    juce::Logger::writeToLog ("Using AVX-acceleration for selected DSP: " + yesNo (record->useAVX));
    return record;
}

std::shared_ptr<CPU_Features> CPU_Features::get_shared_instance()
{
    static juce::SpinLock lock;
    static std::weak_ptr<CPU_Features> current;

    const juce::SpinLock::ScopedLockType guard { lock };
    // A record still held elsewhere is returned as is, so detection and logging run again only
    // once every holder has released it.
    if (auto live = current.lock())
        return live;

    auto record = make_and_log (Flags::detect());
    current = record;
    return record;
}
} // namespace quenz
