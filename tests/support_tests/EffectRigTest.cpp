/*
 * Checks the effect test rig against two small effects with known behaviour. A one-pole low-pass
 * must measure at its closed-form gain and give the same impulse response on every channel and for
 * every block size. A hard clipper must count as unity gain below its limit and keep noisy bursts
 * within ±0.5. The rig must also catch a heap allocation inside process.
 */
#include "support/AllocationGuard.h"
#include "support/AudioAnalysis.h"
#include "support/EffectRig.h"
#include "support/TestSignals.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>

using namespace quenz::test;

namespace
{
/**
 * A one-pole low-pass, y = (1 − a) x + a y', with a = e^(−2π fc / fs): a closed-form response for
 * the rig to measure. It copies each block into scratch memory first, as effects that keep their
 * dry signal do.
 */
class OnePoleLowPass : public quenz::dsp::VoiceEffect
{
public:
    explicit OnePoleLowPass (double cutoffHz)
        : cutoff (cutoffHz)
    {
    }

    [[nodiscard]] std::string_view getName() const override { return "one pole"; }

    std::uint64_t prepare (double sampleRate, int maxBlockSize) override
    {
        // Pole radius from the cutoff: at 1000 Hz and 44100 Hz, 2π·1000/44100 ≈ 0.1425, so a ≈
        // e^−0.1425 ≈ 0.867.
        a = std::exp (-2.0 * std::numbers::pi * cutoff / sampleRate);
        reset();
        // Arena bytes for the single dry copy per block: one 4-byte float per sample, reused by
        // each channel in turn.
        return 4 * (std::uint64_t) maxBlockSize;
    }

    void reset() override { state.fill (0.0); }

    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override
    {
        // Allocated once per call and overwritten per channel, since each channel is copied in
        // full before it is filtered.
        auto* dry = arena.allocate<float> ((std::size_t) block.getNumSamples(), 16);
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto* samples = block.getWritePointer (ch);
            std::copy (samples, samples + block.getNumSamples(), dry);
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                // Each channel keeps its own state across blocks, so the state array caps the rig
                // at two channels.
                state[(std::size_t) ch] = (1.0 - a) * dry[i] + a * state[(std::size_t) ch];
                samples[i] = (float) state[(std::size_t) ch];
                // Set only by the allocation test; growing the vector inside process is the heap
                // allocation the rig must report.
                if (allocates)
                    grown.assign (16, 0.0f);
            }
        }
    }

    /** |H| in dB at a frequency. */
    [[nodiscard]] double gainDbAt (double frequency, double sampleRate) const
    {
        // z here stands for e^(−jω), the unit delay at this frequency. At 0 Hz, z = 1 and |H| = (1
        // − a)/(1 − a) = 1, so 0 dB.
        const auto z = std::polar (1.0, -2.0 * std::numbers::pi * frequency / sampleRate);
        return gainToDb (std::abs ((1.0 - a) / (1.0 - a * z)));
    }

    double cutoff;
    double a = 0.0;
    std::array<double, 2> state {};
    bool allocates = false;
    std::vector<float> grown;
};

/** Limits every sample to ±0.5. */
class HardClip : public quenz::dsp::VoiceEffect
{
public:
    [[nodiscard]] std::string_view getName() const override { return "clip"; }
    std::uint64_t prepare (double, int) override { return 0; }
    void reset() override {}
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView) override
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.getWritePointer (ch)[i] = std::clamp (block.getReadPointer (ch)[i], -0.5f, 0.5f);
    }
};
} // namespace

TEST (EffectRig, ResponseAtGivenFrequenciesMatchesTheClosedForm)
{
    // Two rates, because a depends on the sample rate and the measurement must follow it.
    for (const auto sampleRate : { 44100.0, 96000.0 })
    {
        OnePoleLowPass lowPass { 1000.0 };
        EffectRig rig { lowPass, { .sampleRate = sampleRate } };
        const std::array frequencies { 50.0, 500.0, 1000.0, 4000.0, 15000.0 };
        const auto measured = rig.responseDb (frequencies);
        for (std::size_t i = 0; i < frequencies.size(); ++i)
            EXPECT_NEAR (measured[i], lowPass.gainDbAt (frequencies[i], sampleRate), 0.01) << frequencies[i] << " Hz at " << sampleRate;
        // The rig passes prepare's return value through. 4 × 512 holds only if the rig prepares
        // with its default block size of 512.
        EXPECT_EQ (rig.reportedBytes, 4u * 512u);
        EXPECT_LE (rig.mostBytesUsed, rig.reportedBytes);
    }
}

TEST (EffectRig, ImpulseResponseOnEveryChannelAndAlikeInAnyBlockSize)
{
    OnePoleLowPass lowPass { 2000.0 };
    EffectRig rig { lowPass, { .numChannels = 2 } };
    // Each sample is (1 − a)·aⁿ. Sample 0 is 1 − a, the first output after a unit impulse from
    // zero state.
    const auto response = rig.impulseResponse (1000);
    ASSERT_EQ (response.size(), 1000u);
    for (std::size_t n : { 0u, 1u, 10u, 999u })
        EXPECT_NEAR (response[n], (1.0 - lowPass.a) * std::pow (lowPass.a, (double) n), 1.0e-7) << n;

    // The filter state still holds the previous run's decay, and without a reset it would leak
    // into this output.
    lowPass.reset();
    // The second channel's impulse comes 50 samples later, so its output is the same response
    // delayed by 50.
    const auto both = rig.processChannels ({ impulse (100), impulse (100, 50) });
    EXPECT_EQ (std::vector<float> (both[0].begin(), both[0].begin() + 50), std::vector<float> (response.begin(), response.begin() + 50));
    EXPECT_EQ (both[1][49], 0.0f);
    EXPECT_EQ (both[1][50], response[0]);

    const auto noise = whiteNoise (3000, 4);
    lowPass.reset();
    // Filter state carries across blocks, so 1-sample and 17-sample blocks must give identical
    // output.
    const auto inOne = rig.process (noise, 1);
    lowPass.reset();
    EXPECT_EQ (rig.process (noise, 17), inOne);
}

TEST (EffectRig, DistortionDoesNotCountInTheResponseAndBurstsStayBounded)
{
    HardClip clip;
    EffectRig rig { clip };
    const std::array frequencies { 100.0, 3000.0 };
    for (const auto gain : rig.responseDb (frequencies, 0.25))
        EXPECT_NEAR (gain, 0.0, 1.0e-4);
    // Clipped hard, a sine keeps a fundamental of 4/π × 0.5 and puts the rest into harmonics
    // (at low frequencies, where the sampled square is close to the continuous one).
    const std::array lowFrequencies { 100.0, 250.0 };
    // At amplitude 100, the fundamental is 2/π ≈ 0.637, so the measured gain is 20·log10(0.00637)
    // ≈ −43.9 dB.
    for (const auto gain : rig.responseDb (lowFrequencies, 100.0))
        EXPECT_NEAR (gain, gainToDb (2.0 / std::numbers::pi / 100.0), 0.02);

    // Both bursts peak above 0.5 (amplitudes 2 and 3), so the output peak must sit exactly at the
    // clip limit.
    const auto bursts = mix (noiseBurst (4800, 100, 400, 3, 2.0), toneBurst (500.0, 48000.0, 4800, 2000, 1000, 3.0));
    EXPECT_EQ (peak (rig.process (bursts)), 0.5f);
}

TEST (EffectRig, AllocationInProcessIsCaught)
{
    if (! AllocationGuard::isCounting())
        GTEST_SKIP() << "allocations are not counted in this build";
    OnePoleLowPass lowPass { 1000.0 };
    lowPass.allocates = true;
    EffectRig rig { lowPass };
    // The rig must report the allocation as a nonfatal failure whose message contains "heap
    // allocation".
    EXPECT_NONFATAL_FAILURE (rig.process (impulse (100)), "heap allocation");
}
