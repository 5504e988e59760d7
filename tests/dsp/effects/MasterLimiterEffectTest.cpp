#include "support/AudioAnalysis.h"
#include "support/EffectRig.h"
#include "support/TestSignals.h"

#include <dsp/effects/MasterLimiterEffect.h>
#include <parameters/MixerParams.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
using quenz::test::EffectRig;
using quenz::test::testRate;

/** The limiter on the master parameters, stereo at 48 kHz in blocks of 512. */
struct LimiterRig
{
    LimiterRig()
        : rig (limiter, { .sampleRate = testRate, .maxBlockSize = 512, .numChannels = 2 })
    {
    }

    /** Sets the parameters and prepares again, so the drive starts there without a ramp. */
    void set (float kneeDb, float hpfHz = 10.0f, float releaseMs = 100.0f, float driveDb = 0.0f, float offsetDb = 0.0f)
    {
        params.knee->setPlainValueExact (kneeDb);
        params.hpf->setPlainValueExact (hpfHz);
        params.release->setPlainValueExact (releaseMs);
        params.drive->setPlainValueExact (driveDb);
        params.driveOffset->setPlainValueExact (offsetDb);
        rig.prepare (testRate, 512);
    }

    /** Left and right through the limiter. */
    std::vector<std::vector<float>> run (std::vector<float> left, std::vector<float> right)
    {
        return rig.processChannels ({ std::move (left), std::move (right) });
    }

    quenz::dsp::MasterEffectsParams master;
    quenz::dsp::MasterLimiterParams& params = master.limiter;
    quenz::dsp::MasterLimiterEffect limiter { params };
    EffectRig rig;
};

std::vector<float> constant (std::size_t numSamples, float value) { return std::vector<float> (numSamples, value); }
} // namespace

TEST (MasterLimiterEffect, LevelsAboveTheKneeComeOutAtHalfTheirDecibels)
{
    // Steady levels with the side-chain high-pass off and no drive: the gain the envelope gets.
    const struct
    {
        const char* what;
        float level;
        float kneeDb;
        double expectedGainDb;
        double toleranceDb; // the fast dB conversions' error: up to 0.05 dB in the knee
    } cases[] = {
        { "below the knee", 0.5f, 6.0f, 0.0, 0.0 },
        { "0 dBFS, in the middle of a 6 dB knee: -(3²)/24 dB", 1.0f, 6.0f, -0.375, 0.025 },
        { "+1.58 dB in a 12 dB knee: -(7.58²)/48 dB", 1.2f, 12.0f, -1.198, 0.05 },
        { "+12 dB, above a 6 dB knee", 4.0f, 6.0f, -6.0206, 0.005 },
        { "+6 dB, hard knee: 1/sqrt(2)", 2.0f, 0.0f, -3.0103, 0.005 },
        { "0 dBFS, hard knee", 1.0f, 0.0f, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        LimiterRig l;
        l.set (c.kneeDb);
        const auto out = l.run (constant (24000, c.level), constant (24000, c.level));
        for (const auto& channel : out)
            EXPECT_NEAR (quenz::test::gainToDb (channel.back() / c.level), c.expectedGainDb, c.toleranceDb + 1.0e-6) << c.what;
    }
}

TEST (MasterLimiterEffect, TheSideChainIsTheMeanOfTheChannels)
{
    LimiterRig l;
    l.set (0.0f);
    // One channel at +12 dB and one silent read as +6 dB; in opposite phase they cancel.
    const auto oneSided = l.run (constant (4800, 4.0f), constant (4800, 0.0f));
    EXPECT_NEAR (oneSided[0].back(), 4.0f / std::numbers::sqrt2_v<float>, 2.0e-3f);
    EXPECT_EQ (quenz::test::peak (oneSided[1]), 0.0f);

    l.limiter.reset();
    const auto opposite = l.run (constant (4800, 4.0f), constant (4800, -4.0f));
    EXPECT_EQ (opposite[0].back(), 4.0f);
    EXPECT_EQ (opposite[1].back(), -4.0f);
}

TEST (MasterLimiterEffect, TheSideChainHighPassIsOffAtTheBottomOfItsRange)
{
    // At 10 Hz a steady level keeps its gain for seconds; at 100 Hz the side chain loses it and
    // the gain comes back to 1.
    for (const auto hpfHz : { 10.0f, 100.0f })
    {
        LimiterRig l;
        l.set (0.0f, hpfHz);
        const auto out = l.run (constant (96000, 2.0f), constant (96000, 2.0f));
        const auto expected = hpfHz == 10.0f ? 2.0f / std::numbers::sqrt2_v<float> : 2.0f;
        EXPECT_NEAR (out[0].back(), expected, 2.0e-3f) << hpfHz;
    }
}

TEST (MasterLimiterEffect, TheEnvelopeReleasesWithTheReleaseTimeAsItsTimeConstant)
{
    // A step from +12 dB down to +3.5 dB with a hard knee: the envelope e, read back from the
    // gain e^-0.5, falls towards 1.5 by the factor exp(-1 / (release × testRate × 0.001)) per sample,
    // so its excess over 1.5 is down to 1/e after the release time.
    for (const auto releaseMs : { 10.0f, 100.0f, 400.0f })
    {
        LimiterRig l;
        l.set (0.0f, 10.0f, releaseMs);
        const std::size_t step = 4800;
        auto input = constant (step + 96000, 1.5f);
        std::fill_n (input.begin(), step, 4.0f);
        const auto out = l.run (input, input)[0];

        auto samplesToOneOverE = -1.0;
        for (std::size_t n = step; n < out.size(); ++n)
        {
            const auto envelope = std::pow (1.5 / out[n], 2.0);
            if (envelope - 1.5 <= 2.5 / std::numbers::e)
            {
                samplesToOneOverE = (double) (n - step + 1);
                break;
            }
        }
        EXPECT_NEAR (samplesToOneOverE, releaseMs * testRate * 0.001, releaseMs * testRate * 0.001 * 0.01) << releaseMs;
    }
}

TEST (MasterLimiterEffect, DriveAndOffsetAddUpBeforeTheLimiter)
{
    LimiterRig l;
    l.set (6.0f, 100.0f, 100.0f, 6.0f, 4.0f);
    const std::array frequencies { 1000.0 };
    // A quiet sine stays below the knee: the drive is all that changes it.
    EXPECT_NEAR (l.rig.responseDb (frequencies, 0.01)[0], 10.0, 0.03);
}

TEST (MasterLimiterEffect, ANaNResetsItAtTheEndOfItsBlock)
{
    // After a loud passage and a block with a NaN, the limiter carries on as a fresh one.
    const auto tone = quenz::test::sine (1000.0, testRate, 9600, 1.0);
    LimiterRig fresh, hit;
    hit.run (constant (4096, 4.0f), constant (4096, 4.0f));
    auto broken = constant (512, 0.5f);
    broken[200] = std::numeric_limits<float>::quiet_NaN();
    const auto brokenOut = hit.run (broken, broken);
    EXPECT_TRUE (std::isnan (brokenOut[0][200]));

    EXPECT_EQ (hit.run (tone, tone), fresh.run (tone, tone));
}
