#pragma once

#include "VoiceModel.h"
#include "noise/GaussianNoise.h"

#include <dsp/SmoothedBufferValue.h>
#include <dsp/StateVariableFilter.h>
#include <dsp/effects/VoiceChains.h>
#include <parameters/voices/RideCrashParams.h>

#include <array>
#include <cstdint>

namespace quenz::dsp
{
/**
 * The crash: Gaussian noise, its negative half scaled down by the noise scale, excites a short
 * feedback comb (up to 127 samples, read between slots by third-order Lagrange interpolation,
 * each write saturated so the loop cannot run away). The comb's output is high-passed, then
 * swept by a resonant low-pass that follows the envelope (20 kHz at the hit, towards 5 kHz as it
 * falls), scaled by the envelope, soft-clipped to ±0.65 and high-passed at 550 Hz.
 *
 * The envelope is a follower of the trigger pulse (its width and attack are parameters) to the
 * fourth power; the sweep reads it once every 32 samples. Every filter keeps its cutoff below
 * 0.49 fs, so the sweep's 20 kHz top stays stable at 22.05 kHz.
 *
 * The level follows the rate a little, and is meant to: the noise is white per sample, so at
 * 96 kHz half of it lies above the band the sweep passes, and the comb's saturating writes
 * squeeze that noise sample by sample. Through its chain a hit is 1.2 dB quieter at 96 kHz than
 * at 48 kHz, the rate the crash is voiced at.
 */
class CrashVoice final : public VoiceModel<Voice::Crash, CrashVoice, CrashParams, VoiceChainOfSlot<Voice::Crash>>
{
public:
    static constexpr int combSlots = 128;
    static constexpr float maxDelay = 127.0f;
    static constexpr int sweepChunk = 32;
    static constexpr float outputCutoff = 550.0f;
    static constexpr float clipLevel = 0.65f;
    static constexpr float clipDrive = 5.0f;
    static constexpr std::uint32_t seed = 336860180u;

    CrashVoice (CrashParams& voiceParams, qlib::core::ArenaAllocator& chainArena);

    std::size_t prepareVoice (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void restartVoice() override;
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena) override;
    [[nodiscard]] bool idleRefreshIsTimeless() const noexcept override { return true; }
    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

    /** The comb's delay in samples for a `pitch` value at a rate: fs over the pitch's frequency, within 1 to 127. */
    [[nodiscard]] float combDelay (float pitch, float sampleRate) const noexcept;

    /** The soft clip before the output high-pass: 0.65 · 5x / sqrt (1 + 25x²), within ±0.65. */
    static void clipOutput (float* samples, int n) noexcept;

    /** The comb's memory: what its saturating writes left there. */
    [[nodiscard]] const std::array<float, 256>& getCombMemory() const noexcept { return comb; }

private:
    /** processVoice's work: run in the build of the hot loops chosen for this processor. */
    void renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena);

    using HighPass = qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::highpass>;
    using LowPass = qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::lowpass>;

    void runComb (float* io, const float* feedback, int n, float delay) noexcept;

    qlib::dsp::SmoothedBufferValue<float> feedback;
    GaussianNoise noise { seed };
    HighPass noiseFilter;
    HighPass outputFilter;
    LowPass sweepFilter;
    std::array<float, 256> comb {}; // slot i and slot i + 128 hold the same value
    std::int32_t writeIndex = 0;
    float follower = 0.0f;
    float sampleRate = 48000.0f;
};
} // namespace quenz::dsp
