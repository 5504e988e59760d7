/*
 * Tests the master clipper as a stereo effect at 48 kHz: tiny signals pass at 0 dB with a
 * one-sample delay, a constant 1 settles near 0.7071, no output sample goes above the ceiling, and
 * the gain is applied before clipping. ClipperRig declares the parameters before the clipper and
 * the clipper before the rig. Members are built in that order, so each one refers only to members
 * that already exist.
 */
#include "support/AudioAnalysis.h"
#include "support/EffectRig.h"
#include "support/TestSignals.h"

#include <dsp/common/FastMath.h>
#include <dsp/effects/MasterClipper.h>
#include <parameters/MixerParams.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using quenz::test::EffectRig;
using quenz::test::testRate;

/** The clipper on the master parameters, stereo at 48 kHz in blocks of 512. */
struct ClipperRig
{
    explicit ClipperRig (float ceilingDb = 0.0f, float gainDb = 0.0f)
        : rig (clipper, { .sampleRate = testRate, .maxBlockSize = 512, .numChannels = 2 })
    {
        params.ceiling->setPlainValueExact (ceilingDb);
        params.gain->setPlainValueExact (gainDb);
        // The clipper is reset after both values are set, so each test starts from a fresh state.
        clipper.reset();
    }

    quenz::dsp::MasterEffectsParams master;
    quenz::dsp::MasterClipperParams& params = master.clipper;
    quenz::dsp::MasterClipper clipper { params };
    EffectRig rig;
};

/** A square wave of the given period in samples, ±amplitude. */
std::vector<float> square (std::size_t numSamples, std::size_t period, float amplitude)
{
    std::vector<float> out (numSamples);
    for (std::size_t n = 0; n < numSamples; ++n)
        out[n] = (n % period) < period / 2 ? amplitude : -amplitude;
    return out;
}
} // namespace

TEST (MasterClipper, SmallSignalsPassFlatFromDCToNyquistOneSampleLate)
{
    ClipperRig c;
    constexpr float a = 0.001f;

    std::vector<double> frequencies;
    // Steps of ×1.25 from 20 Hz up to just under 24 kHz, plus 23.9 kHz right next to Nyquist.
    for (auto f = 20.0; f < 24000.0; f *= 1.25)
        frequencies.push_back (f);
    frequencies.push_back (23900.0);
    const auto response = c.rig.responseDb (frequencies, a);
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        EXPECT_NEAR (response[i], 0.0, 0.05) << frequencies[i] << " Hz";

    // 0 Hz and the Nyquist frequency themselves: a constant and an alternating sequence.
    c.clipper.reset();
    EXPECT_NEAR (quenz::test::gainToDb (c.rig.process (std::vector<float> (4800, a)).back() / a), 0.0, 0.05);
    c.clipper.reset();
    const auto nyquist = c.rig.process (square (4800, 2, a));
    EXPECT_NEAR (quenz::test::gainToDb (std::abs (nyquist.back()) / a), 0.0, 0.05);

    const auto response1 = c.rig.impulseResponse (64, a);
    const auto largest = std::max_element (response1.begin(), response1.end(), [] (float x, float y) { return std::abs (x) < std::abs (y); });
    // The largest impulse-response sample is at index 1, so the clipper delays the signal by
    // exactly one sample.
    EXPECT_EQ (largest - response1.begin(), 1);
}

TEST (MasterClipper, AtUnityGainAndCeilingAConstantOneSettlesOnTheCurve)
{
    ClipperRig c { 0.0f, 0.0f };
    const auto out = c.rig.process (std::vector<float> (4800, 1.0f));
    // The test expects about 1/√2 for a steady 1.0 when gain and ceiling are both at 0 dB.
    EXPECT_NEAR (out.back(), 0.7071f, 1.0e-4f);
}

TEST (MasterClipper, NoSampleExceedsTheCeiling)
{
    // Up to +24 dBFS in (a +6 dB gain on +18 dBFS noise and squares): never above cl, and the
    // loud input does reach it.
    for (const auto ceilingDb : { -12.0f, -0.1f, 0.0f, 12.0f })
    {
        // The ceiling as a linear gain; -12 dB gives about 0.251.
        const auto cl = quenz::dbGain (ceilingDb);
        const std::vector<std::vector<float>> inputs {
            quenz::test::whiteNoise (9600, 7, 7.94),
            square (9600, 2, 7.94f),
            square (9600, 7, 7.94f),
            square (9600, 480, 7.94f),
        };
        for (std::size_t i = 0; i < inputs.size(); ++i)
        {
            ClipperRig c { ceilingDb, 6.0f };
            const auto out = c.rig.process (inputs[i]);
            const auto level = quenz::test::peak (out);
            EXPECT_LE (level, cl) << ceilingDb << " dB, input " << i;
            // The peak must also come within 10% of the ceiling, so a clipper that simply turned
            // everything down would fail.
            EXPECT_GT (level, 0.9f * cl) << ceilingDb << " dB, input " << i;
        }
    }
}

TEST (MasterClipper, TheGainComesFirst)
{
    ClipperRig c { 12.0f, 6.0f };
    const std::array frequencies { 1000.0 };
    // A 0.001 sine stays far below a 12 dB ceiling, so only the +6 dB gain shows in the response.
    EXPECT_NEAR (c.rig.responseDb (frequencies, 0.001)[0], 6.02, 0.03);
}
