#include "EffectReports.h"
#include "VoiceEffectBlocks.h"

#include <dsp/effects/TransistorDriveEffect.h>

#include <support/AudioAnalysis.h>
#include <support/EffectRig.h>
#include <support/TestSignals.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using namespace quenz;
using namespace quenz::test;

/** Tom low's transistor drive. */
struct TransistorDriveEffectTest : EffectFromResetTest<dsp::TransistorDriveEffect, dsp::TransistorDriveParams>
{
    TransistorDriveEffectTest()
        : EffectFromResetTest ([] (VoiceEffectBlocks& b) -> auto& { return b.tomLow.chainParams.transistorDrive; })
    {
    }
};

std::vector<float> tomLike()
{
    return mix (decayingSine (110.0, testRate, 24000, 0.3, 0.9), noiseBurst (24000, 0, 240, 5, 0.3));
}
} // namespace

TEST_F (TransistorDriveEffectTest, AmountZeroPassesTheVoiceBitExactOnceSwitchedOff)
{
    const auto input = tomLike();
    setPlain (params.amount, 0.0f);
    EXPECT_EQ (renderFromReset (input), input);

    // Switching off from a running drive crossfades over one block, then leaves blocks alone.
    setPlain (params.amount, 0.5f);
    const auto driven = renderFromReset (input);
    EXPECT_NE (driven, input);
    setPlain (params.amount, 0.0f);
    const auto output = rig.process (input);
    const std::vector<float> afterFirstBlock (output.begin() + 480, output.end());
    EXPECT_EQ (afterFirstBlock, std::vector<float> (input.begin() + 480, input.end()));
    // Within that block the output moves from the driven signal to the dry one.
    const auto distance = [&] (std::size_t start) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + 48; ++i)
            sum += std::abs (output[i] - input[i]);
        return sum;
    };
    EXPECT_LT (distance (432), distance (0) / 5.0);

    // Switching back on starts the block from the dry signal.
    setPlain (params.amount, 0.5f);
    const auto resumed = rig.process (input);
    EXPECT_EQ (resumed[0], input[0]);
    EXPECT_NE (resumed, input);
}

TEST_F (TransistorDriveEffectTest, FullAmountLeavesOnlyTheDrivenSignal)
{
    // The driven path passes no DC, so a held level disappears unless dry signal leaks through.
    const std::vector<float> held ((std::size_t) rig.samples (1.0), 0.5f);
    setPlain (params.amount, 1.0f);
    EXPECT_LT (peak (segment (renderFromReset (held), testRate, 0.8)), 1.0e-4);
    setPlain (params.amount, 0.5f);
    EXPECT_NEAR (peak (segment (renderFromReset (held), testRate, 0.8)), 0.5 * std::sin (0.75 * std::numbers::pi / 2.0), 1.0e-3);
}

TEST_F (TransistorDriveEffectTest, SilenceAfterAResetStaysSilentFromTheFirstSample)
{
    for (const double rate : { 48000.0, 96000.0 })
        for (const float amount : { 0.1f, 1.0f })
        {
            setPlain (params.amount, amount);
            rig.prepare (rate, 480);
            const auto output = renderFromReset (std::vector<float> ((std::size_t) rig.samples (0.5), 0.0f));
            EXPECT_LT (peak (output), 1.0e-3) << rate << " " << amount;
        }
}

TEST_F (TransistorDriveEffectTest, AfterAHitTheOutputFallsToSilence)
{
    // The stages rest far from 0 V, and what the high-pass leaves of that must not keep a voice
    // sounding: a voice falls idle only once its chain's output stays below about -98 dBFS.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const float amount : { 0.5f, 1.0f })
        {
            setPlain (params.amount, amount);
            rig.prepare (rate, 480);
            auto input = tomLike();
            input.resize ((std::size_t) rig.samples (3.0), 0.0f);
            const auto output = renderFromReset (input);
            EXPECT_LT (peak (segment (output, rate, 2.0)), 1.0e-6) << rate << " " << amount;
        }
}

TEST_F (TransistorDriveEffectTest, TheDriveAddsOddHarmonicsThatGrowWithTheAmount)
{
    double previous = 0.0;
    for (const float amount : { 0.3f, 0.6f, 1.0f })
    {
        setPlain (params.amount, amount);
        const auto output = renderFromReset (sine (100.0, testRate, (std::size_t) rig.samples (1.0), 0.25));
        const auto settled = segment (output, testRate, 0.5);
        const auto third = amplitudeAt (settled, testRate, 300.0) / amplitudeAt (settled, testRate, 100.0);
        EXPECT_GT (third, previous) << amount;
        previous = third;
    }
    EXPECT_GT (previous, 0.1);
}

TEST (TransistorDriveOutputHighPass, IsThreeDecibelsDownAt16HzAtEveryRate)
{
    for (const double rate : { 48000.0, 24000.0 })
    {
        qlib::dsp::FirstOrderFilter<float> highPass;
        highPass.setCoefficients (dsp::TransistorDriveEffect::outputHighPass (rate));
        auto tone = sine (16.0, rate, (std::size_t) (4.0 * rate), 0.5);
        highPass.process (tone.data(), (int) tone.size());
        const auto gain = amplitudeAt (segment (tone, rate, 2.0), rate, 16.0) / 0.5;
        EXPECT_NEAR (gainToDb (gain), -3.0103, 0.1) << rate;
    }
}

TEST_F (TransistorDriveEffectTest, ReportsItsAmountAndNoSection)
{
    expectReport (effect, { .name = "Transistor Drive", .amounts = { params.amount.get() }, .sections = {} });
}
