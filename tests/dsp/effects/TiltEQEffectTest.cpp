/*
 * Tests the tilt EQ against a reference shelf. A tilt or gain of zero must pass the voice
 * bit-exact. The response must match the bilinear transform of an analogue shelf pre-warped at the
 * pivot. A changing tilt must glide sample by sample, while a new pivot applies at the next block.
 * A pivot above Nyquist must be clamped, and the effect must report its parameters. The fixture
 * writes the three controls into one chain's tilt parameters and provides the reference shelf and
 * a windowed level meter that renders are compared with.
 */
#include "EffectReports.h"
#include "VoiceEffectBlocks.h"

#include <dsp/common/FastMath.h>
#include <dsp/effects/TiltEQEffect.h>

#include <libs/dsp/FilterResponse.h>
#include <support/AudioAnalysis.h>
#include <support/EffectRig.h>
#include <support/TestSignals.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
using namespace quenz;
using namespace quenz::test;

struct TiltEQEffectTest : ::testing::Test
{
    void set (float tilt, float gainDb, float pivot)
    {
        // The pivot is stored in the tone parameter.
        setPlain (tiltParams.tilt, tilt);
        setPlain (tiltParams.gain, gainDb);
        setPlain (tiltParams.tone, pivot);
    }

    /**
     * The analogue shelf (√(H L) q + L) / (q / r + 1), r = √(H / L), with L and H the gains the
     * tilt and gain controls stand for, at the frequency that the bilinear transform pre-warped
     * at the pivot maps onto f.
     */
    static double bilinearShelfDb (double tilt, double gainDb, double pivot, double f)
    {
        // Both gains come from one dB figure with opposite signs; at tilt 0.5 and 12 dB they are
        // −6 dB and +6 dB, so √(H L) is 1 and r equals H.
        const double low = dbGain ((float) (-tilt * gainDb));
        const double high = dbGain ((float) (tilt * gainDb));
        const auto q = qlib::dsp::test::prototypeFrequency (f, pivot, testRate);
        // The shelf tends to L as q falls towards zero and to √(H L) · r = H as q grows, so the
        // low end is cut and the high end boosted for a positive tilt.
        const auto h = (std::sqrt (high * low) * q + low) / (q / std::sqrt (high / low) + 1.0);
        return qlib::dsp::test::decibels (h);
    }

    /** The level of a steady sine at f in 64-sample windows, in dB. */
    static std::vector<double> windowLevelsDb (const std::vector<float>& signal)
    {
        // The window length is given in seconds, 64 samples at the test rate.
        return envelopeDb (signal, testRate, 64.0 / testRate);
    }

    VoiceEffectBlocks blocks;
    // A reference into the blocks, so every set call changes the parameters that each effect built
    // from tiltParams reads.
    dsp::TiltEQParams& tiltParams = blocks.hatA.chainParams.tilt;
};
} // namespace

TEST_F (TiltEQEffectTest, NoTiltOrNoGainPassesTheVoiceBitExact)
{
    const auto input = mix (whiteNoise (9600, 3, 0.7), sine (200.0, testRate, 9600, 0.5));
    // Every case zeroes the tilt, the gain or both, including a negative tilt with no gain, so the
    // shelf is flat and the output must equal the input exactly.
    for (const auto& [tilt, gain] : { std::array { 0.0f, 12.0f }, std::array { 1.0f, 0.0f }, std::array { -0.6f, 0.0f } })
    {
        set (tilt, gain, 1000.0f);
        EXPECT_EQ (renderFresh<dsp::TiltEQEffect> (tiltParams, input), input) << tilt << " " << gain;
    }
}

TEST_F (TiltEQEffectTest, ResponseIsTheBilinearTransformOfTheShelfPrewarpedAtThePivot)
{
    for (const float tilt : { 0.5f, -0.5f })
        for (const float pivot : { 100.0f, 1000.0f, 10000.0f })
        {
            set (tilt, 12.0f, pivot);
            dsp::TiltEQEffect effect { tiltParams };
            EffectRig rig { effect };
            // The response is checked near DC, at the pivot itself and near Nyquist, each within
            // 0.05 dB of the reference.
            const std::array frequencies { 20.0, (double) pivot, 0.45 * testRate };
            const auto measured = rig.responseDb (frequencies, 0.25, 0.5);
            for (std::size_t k = 0; k < frequencies.size(); ++k)
                EXPECT_NEAR (measured[k], bilinearShelfDb (tilt, 12.0, pivot, frequencies[k]), 0.05)
                    << "tilt " << tilt << ", pivot " << pivot << " Hz, at " << frequencies[k] << " Hz";
        }
}

TEST_F (TiltEQEffectTest, FullTiltSpansTheWholeGainAcrossTheBand)
{
    set (1.0f, 16.0f, 1000.0f);
    dsp::TiltEQEffect effect { tiltParams };
    EffectRig rig { effect };
    const std::array frequencies { 10.0, 1000.0, 0.49 * testRate };
    const auto measured = rig.responseDb (frequencies, 0.25, 1.0);
    // At 10 Hz and 0.49 × rate the shelf sits near its asymptotes of −16 and +16 dB; the pivot
    // sits at 0 dB between them.
    EXPECT_NEAR (measured[0], -16.0, 0.1);
    EXPECT_NEAR (measured[1], 0.0, 0.1);
    EXPECT_NEAR (measured[2], 16.0, 0.1);
}

TEST_F (TiltEQEffectTest, WhileTheTiltGlidesTheResponseFollowsSampleBySample)
{
    set (0.0f, 12.0f, 1000.0f);
    dsp::TiltEQEffect effect { tiltParams };
    EffectRig rig { effect, { .maxBlockSize = 512 } };
    const auto input = sine (12000.0, testRate, 2560, 0.25);
    auto output = rig.process ({ input.begin(), input.begin() + 512 });

    set (1.0f, 12.0f, 1000.0f);
    const auto rest = rig.process ({ input.begin() + 512, input.end() });
    output.insert (output.end(), rest.begin(), rest.end());

    // The 25 ms glide (1200 samples) from sample 512 on: the level climbs window after window,
    // inside the 512-sample blocks as much as across their edges.
    const auto levels = windowLevelsDb (output);
    // The change starts at sample 512, which is window 8; windows 9 to 25 cover the 1200-sample
    // glide, and each must be more than 0.2 dB louder than the one before.
    for (std::size_t w = 9; w < 8 + 1200 / 64; ++w)
        EXPECT_GT (levels[w] - levels[w - 1], 0.2) << "window " << w;
    // Window 7 is the last one wholly at tilt 0, so the rise from it to the last window is the
    // full shelf gain at 12 kHz.
    EXPECT_NEAR (levels.back() - levels[7], bilinearShelfDb (1.0, 12.0, 1000.0, 12000.0), 0.1);
}

TEST_F (TiltEQEffectTest, ANewPivotTakesEffectWholeAtTheNextBlock)
{
    set (1.0f, 12.0f, 1000.0f);
    dsp::TiltEQEffect effect { tiltParams };
    EffectRig rig { effect, { .maxBlockSize = 512 } };
    const auto input = sine (1000.0, testRate, 4096, 0.25);
    // 3584 samples are seven whole 512-sample blocks, so the pivot changes on a block edge.
    rig.process ({ input.begin(), input.begin() + 3584 });

    setPlain (tiltParams.tone, 4000.0f);
    const auto next = rig.process ({ input.begin() + 3584, input.end() });
    // The level is read after the block's first 16 samples and taken relative to the 0.25 input
    // amplitude; it must match the shelf for a 4 kHz pivot, not some point between 1 and 4 kHz.
    const auto level = quenz::test::gainToDb (amplitudeAt (std::span<const float> { next }.subspan (16), testRate, 1000.0) / 0.25);
    EXPECT_NEAR (level, bilinearShelfDb (1.0, 12.0, 4000.0, 1000.0), 0.05);
}

TEST_F (TiltEQEffectTest, APivotAboveTheHighestDesignFrequencyIsHeldJustBelowNyquist)
{
    // At 16 kHz a 10 kHz pivot lies beyond Nyquist, where the pre-warp would turn the shelf
    // unstable; it is held at 0.49 × 16 kHz = 7840 Hz.
    const auto input = whiteNoise (16000, 4, 0.5);
    const auto renderWithPivot = [&] (float pivot) {
        set (1.0f, 16.0f, pivot);
        return renderFresh<dsp::TiltEQEffect> (tiltParams, input, { .sampleRate = 16000.0 });
    };
    const auto held = renderWithPivot (10000.0f);
    // Bit-equal output shows the 10 kHz pivot was replaced by exactly 7840 Hz.
    EXPECT_EQ (held, renderWithPivot (7840.0f));
    // A peak below 10 shows the held shelf stayed bounded on noise.
    EXPECT_LT (peak (held), 10.0f);
}

TEST_F (TiltEQEffectTest, ReportsItsTiltAsAmountAndGainAndPivotAsItsSection)
{
    expectReport (dsp::TiltEQEffect { tiltParams },
                  { .name = "Tilt EQ",
                    .amounts = { tiltParams.tilt.get() },
                    .sections = { { "Tilt", { tiltParams.gain.get(), tiltParams.tone.get() } } } });
}
