#include "support/AudioAnalysis.h"
#include "support/PulseVoice.h"
#include "support/StandardVoiceChecks.h"
#include "support/TestSignals.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/SnareVoiceB.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace quenz;
using namespace quenz::test;

constexpr int snareBNote = 63;

struct SnareB : ::testing::Test
{
    VoiceParamsTree tree;
    dsp::SnareBParams& p = tree.voices.snareB;

    VoiceFactory<> factory()
    {
        return [this] (VoiceArenas& a) -> dsp::DrumVoice* { return a.objects.construct<dsp::SnareVoiceB> (p, a.chains); };
    }

    /** One hit, effects off. */
    std::vector<float> hit (double seconds = 0.5)
    {
        VoiceRig rig { factory(), { .voiceIndex = 3, .runEffects = false } };
        return rig.render (rig.samples (seconds), 64, { Hit { 0, snareBNote, 127 } });
    }

    /** The tone without the sizzle and without the pitch dip, at the voice's own speed. */
    void quietNoiseSteadyPitch()
    {
        applySettings ({ { p.noise_level.get(), -30.0f }, { p.pitchmod_scale.get(), 0.0f }, { p.repitchParams.repitch.get(), 0.0f } });
    }

    double bodyPeak()
    {
        return spectralPeak (segment (hit (0.6), testRate, 0.02), testRate, 100.0, 300.0).frequency;
    }
};

TEST_F (SnareB, PassesTheStandardVoiceChecks)
{
    // The noise runs on from hit to hit, so renders differ by their noise: their 10 ms levels are
    // compared. The body retunes in 16-sample chunks of each block, so the pitch dip of a hit, and
    // with it the ring's level late in its decay, differs a little between block sizes.
    // The voice alone: the chain's compressor evens out the velocity steps.
    runStandardVoiceChecks ({ .slot = Voice::Snare_B,
                              .make = factory(),
                              .parameters = &p,
                              .runEffects = false,
                              .blockSizes = { .envelopeDb = 2.5f },
                              .afterReset = { .envelopeDb = 2.5f } });
}

TEST_F (SnareB, BodyRingsAtItsFrequency)
{
    quietNoiseSteadyPitch();
    for (const auto frequency : { 150.0f, 200.0f, 250.0f })
    {
        applySettings ({ { p.snare_freq.get(), frequency } });
        const auto found = bodyPeak();
        RecordProperty ("body_peak_over_frequency_at_" + std::to_string ((int) frequency), std::to_string (found / frequency));
        EXPECT_NEAR (found / frequency, 1.0, 0.03) << frequency << " Hz";
    }
}

TEST_F (SnareB, OvertoneSitsAboveTheBodyByItsRatio)
{
    // A hit soft enough for the saturators to stay linear: the body's third harmonic, close to
    // the overtone, would hide it in a loud one.
    quietNoiseSteadyPitch();
    for (const auto frequency : { 150.0f, 250.0f })
    {
        applySettings ({ { p.snare_freq.get(), frequency } });
        VoiceRig rig { factory(), { .voiceIndex = 3, .velocityMode = 1, .minLevel = 0.001f, .runEffects = false } };
        const auto out = rig.render (rig.samples (0.6), 64, { Hit { 0, snareBNote, 1 } });
        const auto body = spectralPeak (segment (out, testRate, 0.02), testRate, 100.0, 300.0).frequency;
        const auto overtone = spectralPeak (segment (out, testRate, 0.0, 0.1), testRate, 2.2 * body, 3.6 * body).frequency;
        EXPECT_NEAR (overtone / body, dsp::SnareVoiceB::overtoneRatio, 0.03 * dsp::SnareVoiceB::overtoneRatio) << frequency << " Hz";
    }
}

TEST_F (SnareB, BodyLengthensTheRing)
{
    quietNoiseSteadyPitch();
    double previous = 0.0;
    for (const auto body : { 0.0f, 0.5f, 1.0f })
    {
        applySettings ({ { p.snare_decay.get(), body } });
        const auto out = hit (1.5);
        const auto t60 = t60Seconds (out, testRate);
        EXPECT_GT (t60, previous * 1.2) << "body " << body;
        previous = t60;
        EXPECT_LT (peak (out), 1.0f);
    }
}

TEST_F (SnareB, PulseWidthSetsTheLengthOfTheNextHitsPulses)
{
    // The trigger's pulses rendered as they are: a 1 ms pulse queued before the change keeps its
    // length; the hit after it is 0.1 ms long, 4 samples at 48 kHz.
    applySettings ({ { p.pulse_width.get(), 1.0f } });
    VoiceRig<PulseVoice> rig { RigSettings { .voiceIndex = 3 } };
    auto& trigger = rig.voice.emplaceTrigger<dsp::SnareTrigger> (p.pulse_width.get());
    trigger.midiEnabled = true;
    trigger.prepare (testRate);

    const auto first = rig.render (64, 64, { Hit { 40, snareBNote } });
    applySettings ({ { p.pulse_width.get(), 0.1f } });
    const auto next = rig.render (256, 64, { Hit { 136, snareBNote } });

    std::vector<float> expected (256, 0.0f);
    std::fill_n (expected.begin(), 48 - 24, 1.0f);
    std::fill_n (expected.begin() + 136, 4, 1.0f);
    EXPECT_EQ (std::count (first.begin(), first.end(), 1.0f), 24);
    EXPECT_EQ (next, expected);
}

TEST (SnareBFeedbackAsinh, IsExactlyZeroAtZeroOddAndAsFineAsItsInputNearIt)
{
    // The body's loop feeds this back into itself: near 0 it must neither hold an offset nor
    // step in increments of its own rounding, or the loop never comes to rest.
    const auto f = [] (float x) { return dsp::SnareVoiceB::feedbackAsinh (x); };
    EXPECT_EQ (f (0.0f), 0.0f);
    EXPECT_TRUE (std::signbit (f (-0.0f)));

    // Odd, and its ratio to its input smooth from 1e-9 to 1e-2 (as near 1 as the cubic's slope
    // at 0 puts it): 100 inputs a decade, each ratio as near the one before as a few float
    // roundings and the curve's own slope (about -0.44 x) allow.
    float previousRatio = 0.0f;
    for (int i = 0; i <= 700; ++i)
    {
        const auto x = (float) std::pow (10.0, -9.0 + i / 100.0);
        ASSERT_EQ (f (-x), -f (x)) << x;
        const auto ratio = f (x) / x;
        ASSERT_NEAR (ratio, 1.0f, 0.005f) << x;
        if (i > 0)
        {
            ASSERT_NEAR (ratio, previousRatio, 5.0e-7f + 0.015f * x) << x;
        }
        previousRatio = ratio;
    }

    // The approximation keeps its shape: close to asinh everywhere, without a jump where the
    // float's exponent takes over (at |x| = 0.75, where |x| + sqrt (x² + 1) reaches 2).
    for (const auto x : { 1.0e-3f, 0.1f, 0.5f, 0.74f, 0.76f, 1.0f, 3.0f, 30.0f, 1.0e3f, 1.0e6f, 1.0e12f })
        EXPECT_NEAR (f (x), std::asinh (x), 0.004f * std::asinh (x)) << x;
    EXPECT_NEAR (f (std::nextafter (0.75f, 0.0f)), f (std::nextafter (0.75f, 1.0f)), 1.0e-6f);

    // A runaway reaches the output as what it is, for the voice to be reset, not as a level.
    EXPECT_TRUE (std::isnan (f (std::numeric_limits<float>::quiet_NaN())));
}
} // namespace
