#include "EffectReports.h"
#include "VoiceEffectBlocks.h"

#include <dsp/effects/RingModEffect.h>

#include <support/AudioAnalysis.h>
#include <support/EffectRig.h>
#include <support/TestSignals.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using namespace quenz;
using namespace quenz::test;

struct RingModEffectTest : ::testing::Test
{
    void set (float mix, float rate, float lowCutHz, float delayMs)
    {
        setPlain (ringMod.ringMod, mix);
        setPlain (ringMod.rate, rate);
        setPlain (ringMod.lowCut, lowCutHz);
        setPlain (ringMod.delay, delayMs);
    }

    std::vector<float> render (const std::vector<float>& input, double sampleRate = testRate)
    {
        dsp::RingModEffect effect { ringMod };
        EffectRig rig { effect, { .sampleRate = sampleRate } };
        return rig.process (input);
    }

    /** At mix 1 the dry voice is in the output at sin (π / 4); what is left is the wet path. */
    static std::vector<float> wetAtFullMix (const std::vector<float>& output, const std::vector<float>& input)
    {
        const auto dryGain = std::sin (std::numbers::pi / 4.0);
        std::vector<float> wet (output.size());
        for (std::size_t i = 0; i < output.size(); ++i)
            wet[i] = (float) (output[i] - dryGain * input[i]);
        return wet;
    }

    VoiceEffectBlocks blocks;
    dsp::RingModParams& ringMod = blocks.hatA.chainParams.ringMod;
};
} // namespace

TEST_F (RingModEffectTest, NoMixPassesTheVoiceBitExact)
{
    set (0.0f, 80.0f, 200.0f, 2.0f);
    const auto input = mix (whiteNoise (9600, 3, 0.7), sine (700.0, testRate, 9600, 0.5));
    EXPECT_EQ (render (input), input);
}

TEST_F (RingModEffectTest, SilenceInGivesExactSilenceOut)
{
    // Without a voice the carrier meets both diode pairs alike and cancels.
    set (1.0f, 150.0f, 100.0f, 0.1f);
    const std::vector<float> silence (24000, 0.0f);
    EXPECT_EQ (render (silence), silence);
}

TEST_F (RingModEffectTest, ASteadyToneGetsSidebandsAtTheToneAroundTheCarrierRate)
{
    for (const float rate : { 40.0f, 150.0f })
    {
        set (1.0f, rate, 100.0f, 1.0f);
        const auto input = sine (2000.0, testRate, 48000, 0.5);
        const auto wholeWet = wetAtFullMix (render (input), input);
        const auto wet = segment (wholeWet, testRate, 0.5);
        const auto tone = amplitudeAt (wet, testRate, 2000.0);
        for (const double sideband : { 2000.0 - rate, 2000.0 + rate })
            EXPECT_GT (amplitudeAt (wet, testRate, sideband), 0.1) << rate << " Hz carrier, at " << sideband << " Hz";
        // The ring balances the carrier against the voice: the tone itself is all but gone.
        EXPECT_LT (tone, 0.01) << rate;
        EXPECT_LT (amplitudeAt (wet, testRate, 2000.0 + 0.5 * rate), 0.001) << rate;
    }
}

TEST_F (RingModEffectTest, AfterAResetTheCarrierStartsAtZero)
{
    // A steady input turns the ring into the carrier itself: its wet path starts at 0, just
    // after the 4.8-sample delay, and swings positive first, as a sine from phase 0 does (a
    // carrier starting anywhere else would start the wet path near ±0.7).
    set (1.0f, 100.0f, 100.0f, 0.1f);
    dsp::RingModEffect effect { ringMod };
    EffectRig rig { effect };
    rig.process (sine (900.0, testRate, 7000, 0.5));
    effect.reset();

    const std::vector<float> steady (480, 1.0f);
    const auto wet = wetAtFullMix (rig.process (steady), steady);
    for (std::size_t n = 0; n < 6; ++n)
        EXPECT_LT (std::abs (wet[n]), 0.05f) << n;
    for (std::size_t n = 6; n < 48; ++n)
        ASSERT_GT (wet[n], 0.0f) << n;
    EXPECT_GT (*std::max_element (wet.begin(), wet.begin() + 96), 0.3f);
}

TEST_F (RingModEffectTest, TheDelayShiftsTheWetPathInterpolatingFractionsUpTo1024Samples)
{
    const auto input = noiseBurst (12000, 100, 3000, 9, 0.8);
    const auto wetWithDelay = [&] (float delayMs, double sampleRate) {
        set (1.0f, 120.0f, 150.0f, delayMs);
        return wetAtFullMix (render (input, sampleRate), input);
    };
    const auto expectShifted = [] (const std::vector<float>& later, const std::vector<float>& earlier, double shift) {
        const auto whole = (std::size_t) shift;
        const auto fraction = shift - (double) whole;
        double largestError = 0.0;
        for (std::size_t n = whole + 1; n < later.size(); ++n)
        {
            const auto expected = (1.0 - fraction) * earlier[n - whole] + fraction * earlier[n - whole - 1];
            largestError = std::max (largestError, std::abs (later[n] - expected));
        }
        EXPECT_LT (largestError, 1.0e-4) << "shift " << shift;
    };

    // 0.5 ms and 2 ms at 48 kHz: 24 and 96 samples; 24.5 samples between them.
    const auto at24 = wetWithDelay (0.5f, testRate);
    EXPECT_GT (peak (at24), 0.2f);
    expectShifted (wetWithDelay (2.0f, testRate), at24, 72.0);
    expectShifted (wetWithDelay ((float) (24.5 / 48.0), testRate), at24, 0.5);

    // 10 ms at 192 kHz asks for 1920 samples and gets the longest delay, 1024 samples.
    const auto at480 = wetWithDelay (2.5f, 192000.0);
    const auto longest = wetWithDelay (10.0f, 192000.0);
    expectShifted (longest, at480, 1024.0 - 480.0);
    EXPECT_EQ (wetWithDelay (5.4f, 192000.0), longest);
}

TEST_F (RingModEffectTest, ReportsItsMixAsAmountAndRateDelayAndLowCutAsItsSection)
{
    expectReport (dsp::RingModEffect { ringMod },
                  { .name = "Ring Mod.",
                    .amounts = { ringMod.ringMod.get() },
                    .sections = { { "Ring Mod", { ringMod.rate.get(), ringMod.delay.get(), ringMod.lowCut.get() } } } });
}
