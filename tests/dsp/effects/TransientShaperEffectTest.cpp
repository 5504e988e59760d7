#include "EffectReports.h"
#include "VoiceEffectBlocks.h"

#include <dsp/effects/TransientShaperEffect.h>

#include <support/EffectRig.h>
#include <support/TestSignals.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using namespace quenz;
using namespace quenz::test;

struct TransientShaperEffectTest : ::testing::Test
{
    std::vector<float> render (const std::vector<float>& input, float trans, float pump, float speed)
    {
        setPlain (shaper.trans, trans);
        setPlain (shaper.pump, pump);
        setPlain (shaper.speed, speed);
        return renderFresh<dsp::TransientShaperEffect> (shaper, input);
    }

    /**
     * The two envelopes, read back from the gain the effect applied to a positive input x (trans
     * 1): with pump p the gain is 1 + d / √(1 + d²) with d = 2.5 (f − (1 + p) s), so renders at
     * pump 0 and pump 1 give f − s and f − 2 s.
     */
    struct Envelopes
    {
        std::vector<double> fast, slow;
    };

    Envelopes envelopes (const std::vector<float>& input, float speed)
    {
        const auto noPump = render (input, 1.0f, 0.0f, speed);
        const auto fullPump = render (input, 1.0f, 1.0f, speed);
        const auto difference = [&] (const std::vector<float>& y, std::size_t i) {
            const auto q = (double) y[i] / input[i] - 1.0;
            return q / std::sqrt (1.0 - q * q) / 2.5;
        };
        Envelopes e;
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            const auto slow = difference (noPump, i) - difference (fullPump, i);
            e.slow.push_back (slow);
            e.fast.push_back (difference (noPump, i) + slow);
        }
        return e;
    }

    /** Seconds from `start` until the envelope has covered 1 − 1/e of its way from `from` to `to`. */
    static double timeConstant (const std::vector<double>& envelope, std::size_t start, double from, double to)
    {
        for (auto i = start; i < envelope.size(); ++i)
            if ((envelope[i] - to) / (from - to) <= std::exp (-1.0))
                return (double) (i - start + 1) / testRate;
        return -1.0;
    }

    VoiceEffectBlocks blocks;
    dsp::TransientShaperParams& shaper = blocks.tomLow.chainParams.transientShaper;
};
} // namespace

TEST_F (TransientShaperEffectTest, NoTransientsPassesTheVoiceBitExact)
{
    const auto input = mix (noiseBurst (9600, 100, 2000, 4, 0.8), decayingSine (70.0, testRate, 9600, 0.3));
    for (const float pump : { 0.0f, 1.0f })
        for (const float speed : { 0.0f, 1.0f })
            EXPECT_EQ (render (input, 0.0f, pump, speed), input);
}

TEST_F (TransientShaperEffectTest, EnvelopeTimeConstantsOnAStepFollowTheSpeed)
{
    struct Case
    {
        float speed;
        double riseFastMs, riseSlowMs, fallMs;
    };
    for (const auto& c : { Case { 1.0f, 1.0, 10.0, 50.0 }, Case { 0.0f, 15.0, 150.0, 750.0 } })
    {
        // A step up to 0.2, held until both envelopes have settled, then down to 0.05.
        const auto stepDown = (std::size_t) (testRate * c.riseSlowMs * 0.012);
        std::vector<float> input (stepDown + (std::size_t) (testRate * c.fallMs * 0.002), 0.2f);
        std::fill (input.begin() + (long) stepDown, input.end(), 0.05f);

        const auto e = envelopes (input, c.speed);
        EXPECT_NEAR (timeConstant (e.fast, 0, 0.0, 0.2), c.riseFastMs * 0.001, c.riseFastMs * 0.00005) << c.speed;
        EXPECT_NEAR (timeConstant (e.slow, 0, 0.0, 0.2), c.riseSlowMs * 0.001, c.riseSlowMs * 0.00005) << c.speed;
        EXPECT_NEAR (timeConstant (e.fast, stepDown, 0.2, 0.05), c.fallMs * 0.001, c.fallMs * 0.00005) << c.speed;
        EXPECT_NEAR (timeConstant (e.slow, stepDown, 0.2, 0.05), c.fallMs * 0.001, c.fallMs * 0.00005) << c.speed;
    }
}

TEST_F (TransientShaperEffectTest, OnceSettledTheGainIsOneWithoutPumpAndBelowOneWithIt)
{
    const std::vector<float> level (48000, 0.3f);
    const auto noPump = render (level, 1.0f, 0.0f, 0.6f);
    const auto fullPump = render (level, 1.0f, 1.0f, 0.6f);
    EXPECT_NEAR (noPump.back(), 0.3f, 0.3f * 1.0e-4f); // one-pole followers in float stall a hair short of their input
    EXPECT_LT (fullPump.back(), 0.3f * 0.75f);
    EXPECT_GT (noPump[48], 0.3f * 1.1f); // while the fast envelope leads, the start is lifted
}

TEST_F (TransientShaperEffectTest, TheGainStaysWithinOnePlusOrMinusTrans)
{
    const auto input = mix (mix (noiseBurst (24000, 500, 3000, 8, 0.9), noiseBurst (24000, 12000, 200, 9, 0.5)),
                            decayingSine (60.0, testRate, 24000, 0.4, 0.7));
    for (const float trans : { 0.3f, 1.0f })
        for (const float pump : { 0.0f, 1.0f })
        {
            const auto output = render (input, trans, pump, 0.8f);
            double lowest = 1.0, highest = 1.0;
            for (std::size_t i = 0; i < input.size(); ++i)
                if (std::abs (input[i]) > 1.0e-3f)
                {
                    const auto gain = (double) output[i] / input[i];
                    lowest = std::min (lowest, gain);
                    highest = std::max (highest, gain);
                }
            EXPECT_GE (lowest, 1.0 - trans - 1.0e-6) << trans << " " << pump;
            EXPECT_LE (highest, 1.0 + trans + 1.0e-6) << trans << " " << pump;
            EXPECT_GT (highest - lowest, 0.5 * trans) << trans << " " << pump; // it does shape
        }
}

TEST_F (TransientShaperEffectTest, ReportsNoAmountAndItsThreeControlsAsItsSection)
{
    expectReport (dsp::TransientShaperEffect { shaper },
                  { .name = "Transient Shaper",
                    .amounts = {},
                    .sections = { { "Transient Shaper", { shaper.trans.get(), shaper.pump.get(), shaper.speed.get() } } } });
}

TEST_F (TransientShaperEffectTest, LeavingNoTransientsMidSoundGlidesInWithoutAClickAndSettlesAsIfItHadFollowedAllAlong)
{
    // Hits every 100 ms over a steady tone; trans leaves 0 between two hits.
    auto input = sine (150.0, testRate, 48000, 0.3);
    for (std::size_t hit = 0; hit < 10; ++hit)
        input = mix (input, noiseBurst (48000, hit * 4800, 1200, (std::uint32_t) hit + 1, 0.6));
    const auto change = (std::size_t) (0.25 * testRate);
    const auto renderWithChange = [&] (float transBefore) {
        setPlain (shaper.trans, transBefore);
        setPlain (shaper.pump, 0.5f);
        setPlain (shaper.speed, 1.0f);
        dsp::TransientShaperEffect effect { shaper };
        EffectRig rig { effect };
        auto output = rig.process (std::vector<float> (input.begin(), input.begin() + (long) change));
        setPlain (shaper.trans, 0.8f);
        const auto rest = rig.process (std::vector<float> (input.begin() + (long) change, input.end()));
        output.insert (output.end(), rest.begin(), rest.end());
        return output;
    };
    const auto output = renderWithChange (0.0f);
    const auto followed = renderWithChange (1.0e-6f); // next to 0: the envelopes never rested

    EXPECT_EQ (std::vector<float> (output.begin(), output.begin() + (long) change), std::vector<float> (input.begin(), input.begin() + (long) change));
    // The gain moves from 1 no faster than trans glides: at most 0.8 / 2400 per sample, and less
    // where the envelopes agree.
    for (auto i = change; i < change + (std::size_t) (0.05 * testRate); ++i)
    {
        if (std::abs (input[i]) > 0.05f && std::abs (input[i - 1]) > 0.05f)
        {
            ASSERT_LT (std::abs ((double) output[i] / input[i] - (double) output[i - 1] / input[i - 1]), 0.02) << i;
        }
    }
    // Two release times of the slow envelope on, the envelopes agree.
    for (std::size_t i = change + (std::size_t) (0.2 * testRate); i < 48000; ++i)
        ASSERT_NEAR (output[i], followed[i], 1.0e-3f) << i;
}
