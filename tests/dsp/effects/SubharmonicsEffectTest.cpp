#include "EffectReports.h"
#include "VoiceEffectBlocks.h"

#include <dsp/effects/SubharmonicsEffect.h>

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

/** The sub gain in dB that depth and amount stand for. */
double subGainDb (double depth, double amount)
{
    return 106.0 * std::pow (depth * amount, 0.2) - 100.0;
}

struct SubharmonicsEffectTest : ::testing::Test
{
    void set (float amount, float depth)
    {
        setPlain (sub.amount, amount);
        setPlain (sub.depth, depth);
    }

    std::vector<float> render (const std::vector<float>& input) { return renderFresh<dsp::SubharmonicsEffect> (sub, input); }

    /** What the effect added to the voice. */
    static std::vector<float> added (const std::vector<float>& output, const std::vector<float>& input)
    {
        std::vector<float> difference (input.size());
        for (std::size_t i = 0; i < input.size(); ++i)
            difference[i] = output[i] - input[i];
        return difference;
    }

    /**
     * A slow input band (5 to 20 Hz) keeps the divider from turning for the first 40 ms after a
     * step, so the square holds still and the sub is the follower's envelope through the output
     * low-pass (at 500 Hz, settled within a few ms).
     */
    void holdTheSquareStill()
    {
        setPlain (sub.inHpf, 5.0f);
        setPlain (sub.inLpf, 20.0f);
        setPlain (sub.outLpf, 500.0f);
    }

    VoiceEffectBlocks blocks;
    dsp::SubharmonicsParams& sub = blocks.kickA.chainParams.subharmonics;
};
} // namespace

TEST_F (SubharmonicsEffectTest, NoAmountOrNoDepthPassesTheVoiceBitExact)
{
    const auto input = mix (decayingSine (55.0, testRate, 24000, 0.5), noiseBurst (24000, 0, 200, 3, 0.5));
    for (const auto& [amount, depth] : { std::pair { 0.0f, 1.0f }, std::pair { 1.0f, 0.0f } })
    {
        set (amount, depth);
        EXPECT_EQ (render (input), input) << amount << " " << depth;
    }
}

TEST_F (SubharmonicsEffectTest, ASineInsideTheBandGetsAnOctaveBelowAtTheSubGain)
{
    const auto input = sine (100.0, testRate, 48000, 0.5);
    const auto levelAtHalf = [&] (float amount, float depth) {
        set (amount, depth);
        const auto sub = added (render (input), input);
        return amplitudeAt (segment (sub, testRate, 0.5), testRate, 50.0);
    };

    const auto full = levelAtHalf (1.0f, 1.0f);
    EXPECT_GT (full, 0.5); // the square's fundamental at +6 dB, well above the input's level
    set (1.0f, 1.0f);
    EXPECT_NEAR (spectralPeak (segment (added (render (input), input), testRate, 0.5), testRate, 10.0, 90.0).frequency, 50.0, 0.5);

    for (const auto& [amount, depth] : { std::pair { 0.5f, 1.0f }, std::pair { 0.8f, 0.4f } })
        EXPECT_NEAR (quenz::test::gainToDb (levelAtHalf (amount, depth) / full), subGainDb (depth, amount) - subGainDb (1.0, 1.0), 0.5)
            << amount << " " << depth;
}

TEST_F (SubharmonicsEffectTest, ASteadyInputNeverTurnsTheDividerOnceTheBandHasSettled)
{
    // A constant input turns the divider only while the band filters ring after it starts; from
    // then on the square stands still and the sub is a steady offset: |level| × gain, with no
    // sub-harmonic in it.
    set (1.0f, 1.0f);
    const std::vector<float> input (3 * 48000, 0.5f);
    const auto sub = added (render (input), input);
    const auto settled = segment (sub, testRate, 1.5);
    const auto [lowest, highest] = std::minmax_element (settled.begin(), settled.end());
    EXPECT_LT (*highest - *lowest, 1.0e-6f);
    EXPECT_NEAR (std::abs (*highest), 0.5 * std::pow (10.0, subGainDb (1.0, 1.0) / 20.0), 0.01);
}

TEST_F (SubharmonicsEffectTest, TheShortestAttackFollowsARiseWithinASample)
{
    holdTheSquareStill();
    set (1.0f, 1.0f);
    const std::size_t rise = 4800, window = 960;
    std::vector<float> input (rise + window, 0.0f);
    std::fill (input.begin() + (long) rise, input.end(), 0.5f);

    // The output low-pass's own mean delay: that of the 6th-order Butterworth, 3.8637 / ωc, mapped
    // through the bilinear transform pre-warped at 500 Hz.
    const auto lowPassDelay = (1.0 / 1.9318508 + 1.0 / 0.70710677 + 1.0 / 0.5176381) / (2.0 * std::tan (std::numbers::pi * 500.0 / testRate));

    for (const auto& [attackMs, expectedDelay] : { std::pair { 0.01f, 0.0 }, std::pair { 1.0f, 48.0 } })
    {
        setPlain (sub.attack, attackMs);
        const auto output = added (render (input), input);
        const auto plateau = (double) output.back();
        double missing = 0.0; // the area between the plateau and the sub, in samples at full level
        for (auto i = rise; i < output.size(); ++i)
            missing += 1.0 - output[i] / plateau;
        EXPECT_NEAR (missing - lowPassDelay, expectedDelay, std::max (1.0, 0.05 * expectedDelay)) << attackMs;
    }
}

TEST_F (SubharmonicsEffectTest, TheReleaseLetsTheSubRingOnAfterTheVoiceStops)
{
    holdTheSquareStill();
    set (1.0f, 1.0f);
    const std::size_t stop = 48000;
    std::vector<float> input (stop + 2400, 0.0f);
    std::fill (input.begin(), input.begin() + (long) stop, 0.5f);

    for (const float releaseMs : { 10.0f, 50.0f })
    {
        setPlain (sub.release, releaseMs);
        const auto output = added (render (input), input);
        const auto at = [&] (double ms) { return std::abs ((double) output[stop + (std::size_t) (ms * 48.0)]); };
        const auto measured = 0.028 / std::log (at (8.0) / at (36.0)); // the divider turns again at about 40 ms
        EXPECT_NEAR (measured, releaseMs * 0.001, releaseMs * 0.00005) << releaseMs;
    }
}

TEST_F (SubharmonicsEffectTest, TurningTheAmountDownFadesOutInOneBlockThenPassesTheVoiceAndStartsAfresh)
{
    set (1.0f, 1.0f);
    dsp::SubharmonicsEffect effect { sub };
    EffectRig rig { effect, { .maxBlockSize = 480 } };
    const auto input = sine (80.0, testRate, 4800, 0.5);
    rig.process (input);

    setPlain (sub.amount, 0.0f);
    const auto fade = rig.process ({ input.begin(), input.begin() + 480 });
    EXPECT_GT (std::abs (fade.front() - input.front()), 0.05f); // starts from the processed voice
    EXPECT_NEAR (fade.back(), input[479], 0.01f); // ends on the dry one
    EXPECT_EQ (rig.process (input), input);

    // Back on, it sounds exactly like an effect that was never on.
    setPlain (sub.amount, 1.0f);
    const auto again = rig.process (input);
    setPlain (sub.amount, 0.0f);
    dsp::SubharmonicsEffect fresh { sub };
    EffectRig freshRig { fresh, { .maxBlockSize = 480 } };
    setPlain (sub.amount, 1.0f);
    EXPECT_EQ (freshRig.process (input), again);
}

TEST_F (SubharmonicsEffectTest, ReportsItsAmountAndSixControlsAsItsSection)
{
    expectReport (dsp::SubharmonicsEffect { sub },
                  { .name = "Subharmonics",
                    .amounts = { sub.amount.get() },
                    .sections = { { "Subharmonics",
                                    { sub.depth.get(), sub.inHpf.get(), sub.inLpf.get(), sub.outLpf.get(), sub.attack.get(),
                                      sub.release.get() } } } });
}
