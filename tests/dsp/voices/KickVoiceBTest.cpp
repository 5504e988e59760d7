#include "support/AudioAnalysis.h"
#include "support/StandardVoiceChecks.h"
#include "support/TestSignals.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/KickVoiceB.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using quenz::dsp::KickVoiceB;
using quenz::test::applySettings;
using quenz::test::VoiceRig;

using quenz::test::testRate;
constexpr int kickBNote = 61;

struct KickB : ::testing::Test
{
    quenz::test::VoiceParamsTree tree;
    quenz::dsp::KickBParams& params = tree.voices.kickB;

    quenz::test::VoiceFactory<> factory()
    {
        return [this] (quenz::test::VoiceArenas& arenas) { return arenas.objects.construct<KickVoiceB> (params, arenas.chains); };
    }

    std::unique_ptr<VoiceRig<>> makeRig (double rate = testRate)
    {
        return std::make_unique<VoiceRig<>> (factory(), quenz::test::RigSettings { .voiceIndex = 1, .sampleRate = rate, .runEffects = false });
    }

    /** One hit at sample 0, rendered until the voice is idle again. */
    std::vector<float> hit()
    {
        auto rig = makeRig();
        return rig->renderUntilIdle (rig->samples (5.0), 512, { { 0, kickBNote } });
    }

    /** The centre of the spectrum from `from` to `to` seconds into a hit: where its pitch sits. */
    static double centroid (const std::vector<float>& output, double from, double to)
    {
        return quenz::test::spectralCentroid (quenz::test::segment (output, testRate, from, to - from), testRate, 20.0, 5000.0);
    }
};

TEST_F (KickB, PassesTheStandardVoiceChecks)
{
    // The soft clip takes four samples at a time through the reciprocal square root estimate and
    // the rest exactly; the click filter and the DC block carry the difference on. A reset keeps
    // the pulse shaper's charge: stopped in the middle of a pulse, the voice plays that pulse's
    // falling edge while it settles, which leaves a trace in the feedback loop. The velocity check
    // looks for louder hits; kick b's harder hits are higher instead (VelocityRaisesTheAttack).
    quenz::test::VoiceUnderTest kick { .slot = quenz::Voice::Kick_B,
                                       .make = factory(),
                                       .parameters = &params,
                                       .runEffects = false,
                                       .blockSizes = { .maxDifference = 1.0e-6f },
                                       .afterReset = { .maxDifference = 1.0e-4f } };
    quenz::test::runStandardVoiceChecks (kick, { quenz::test::VoiceCheck::velocity });

    // The corners also through the kick chain.
    kick.runEffects = true;
    quenz::test::runVoiceCheck (kick, quenz::test::VoiceCheck::corners);
}

TEST_F (KickB, VelocityRaisesTheAttack)
{
    // The pitch envelope follows the raw pulse, whose height follows the velocity: a harder hit
    // starts higher (and so loses its energy sooner). Without the envelope it is simply louder.
    const auto render = [this] (int velocity, int mode) {
        VoiceRig<> rig { factory(), { .voiceIndex = 1, .velocityMode = mode, .minLevel = 0.1f, .runEffects = false } };
        return rig.render (rig.samples (0.2), 512, { { 0, kickBNote, velocity } });
    };
    std::vector<double> attacks, levels;
    for (const auto velocity : { 16, 64, 127 })
    {
        applySettings ({ { params.pitch_mod.get(), 0.7f } });
        attacks.push_back (centroid (render (velocity, 1), 0.0, 0.01));
        EXPECT_EQ (render (velocity, 2), render (127, 2)) << "every hit at level 1 in mode 2";
        applySettings ({ { params.pitch_mod.get(), 0.0f } });
        levels.push_back (quenz::test::rms (render (velocity, 1)));
    }
    EXPECT_TRUE (std::is_sorted (attacks.begin(), attacks.end()) && attacks.front() < attacks.back());
    EXPECT_TRUE (std::is_sorted (levels.begin(), levels.end()) && levels.front() < levels.back());
}

TEST_F (KickB, RingFollowsItsFrequency)
{
    // The resonator rings for a few cycles only (Q about 2), and at the default body it has died
    // before the pitch envelope has settled; without the envelope the pitch is settled from the
    // start. The calibration puts the ring a little above the frequency, alike over the range.
    applySettings ({ { params.pitch_mod.get(), 0.0f } });
    std::vector<double> ratios;
    for (const auto frequency : { 40.0f, 55.0f, 100.0f, 200.0f })
    {
        applySettings ({ { params.frequency.get(), frequency } });
        const auto ring = quenz::test::spectralPeak (hit(), testRate, 0.5 * frequency, 3.0 * frequency);
        ratios.push_back (ring.frequency / frequency);
    }
    const auto [low, high] = std::minmax_element (ratios.begin(), ratios.end());
    EXPECT_LT (*high / *low, 1.05) << "ring / frequency from " << *low << " to " << *high;
}

TEST_F (KickB, BodyRaisesThePitchOfTheAttack)
{
    applySettings ({ { params.pitch_mod.get(), 0.0f } });
    const auto flat = hit();
    // Without the pitch envelope the pitch holds over the hit.
    const auto early = quenz::test::spectralPeak (flat, testRate, 20.0, 2000.0).frequency;
    const auto late = quenz::test::spectralPeak (quenz::test::segment (flat, testRate, 0.03), testRate, 20.0, 2000.0).frequency;
    EXPECT_NEAR (late / early, 1.0, 0.01);

    applySettings ({ { params.pitch_mod.get(), 0.7f } });
    EXPECT_GT (centroid (hit(), 0.0, 0.01), 2.0 * centroid (flat, 0.0, 0.01));
}

TEST_F (KickB, PulseWidthSetsTheLengthOfTheNextPulse)
{
    // The width is read once per block: the next hit's pulse has it. A long pulse holds the
    // pitch envelope up for as long, so the raised pitch lasts longer.
    std::vector<int> pulseSamples;
    std::vector<std::vector<float>> outputs;
    for (const auto width : { 1.0f, 10.0f })
    {
        applySettings ({ { params.pulse_width.get(), width } });
        auto rig = makeRig();
        rig->render (512, 512);
        outputs.push_back (rig->render (rig->samples (0.1), 512, { { 0, kickBNote } }));
        pulseSamples.push_back (rig->voice.getTrigger().pulseSamples);
    }
    EXPECT_EQ (pulseSamples[1], 10 * pulseSamples[0]);
    EXPECT_GT (centroid (outputs[1], 0.01, 0.02), 1.5 * centroid (outputs[0], 0.01, 0.02));
}

TEST_F (KickB, LengthChangesTheSound)
{
    std::vector<std::vector<float>> outputs;
    for (const auto length : { 0.0f, 1.0f })
    {
        applySettings ({ { params.decay.get(), length } });
        outputs.push_back (hit());
    }
    EXPECT_NE (outputs[0], outputs[1]);
}

TEST_F (KickB, HitsStayAlikeOverALongRun)
{
    // Two minutes of hits every 500 ms: the DC a hit leaves in the circuit must not pile up.
    auto rig = makeRig();
    const auto spacing = rig->samples (0.5);
    const auto first = rig->render (spacing, 512, { { 0, kickBNote } });
    std::vector<float> last;
    for (int h = 1; h < 240; ++h)
        last = rig->render (spacing, 512, { { 0, kickBNote } });

    using quenz::test::gainToDb;
    EXPECT_NEAR (gainToDb (quenz::test::peak (last)), gainToDb (quenz::test::peak (first)), 0.5);
    EXPECT_NEAR (centroid (last, 0.0, 0.5) / centroid (first, 0.0, 0.5), 1.0, 0.01);
    EXPECT_EQ (rig->numRejectedBlocks, 0);
}

TEST_F (KickB, StaysFiniteAtItsLoudestAtALowRate)
{
    // The loudest pulse through the shaper's widest input filter, beyond Nyquist at 22.05 kHz.
    applySettings ({ { params.trig_amp.get(), 1.0f }, { params.pulse_cutoff.get(), 20000.0f } });
    for (const auto width : { 0.1f, 10.0f })
    {
        applySettings ({ { params.pulse_width.get(), width } });
        auto rig = makeRig (22050.0);
        const auto output = rig->render (rig->samples (0.5), 256, { { 0, kickBNote }, { 3000, kickBNote } });
        EXPECT_EQ (rig->numRejectedBlocks, 0) << width;
        EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float x) { return std::isfinite (x) && std::abs (x) < 2.0f; })) << width;
        EXPECT_GT (quenz::test::peak (output), 0.1f) << width;
    }
}

TEST_F (KickB, TakesANewClickSettingOnlyWhenItRendersAgain)
{
    // A hit that starts the click glide from 1900 Hz down to 300 Hz is brighter in its first
    // milliseconds than one that plays at 300 Hz throughout, and alike once the glide is over.
    const auto firstMilliseconds = [] (const std::vector<float>& output) {
        return quenz::test::bandEnergy (quenz::test::segment (output, testRate, 0.0, 0.005), testRate, 1000.0, 20000.0);
    };
    const auto hitLength = (int) (0.2 * testRate);

    auto rig = makeRig();
    rig->renderUntilIdle (rig->samples (5.0), 512, { { 0, kickBNote } });
    ASSERT_TRUE (rig->isIdle());
    applySettings ({ { params.tone.get(), 300.0f } });
    rig->render (rig->samples (1.0), 512); // idle: the cutoff stays
    const auto moved = rig->render (hitLength, 512, { { 0, kickBNote } });

    const auto throughout = makeRig()->render (hitLength, 512, { { 0, kickBNote } });
    EXPECT_GT (firstMilliseconds (moved), 3.0 * firstMilliseconds (throughout));
    for (auto n = (std::size_t) (0.06 * testRate); n < moved.size(); ++n)
        ASSERT_NEAR (moved[n], throughout[n], 1.0e-4f) << n;
}
} // namespace
