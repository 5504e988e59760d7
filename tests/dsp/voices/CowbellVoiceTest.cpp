/*
 * Tests the cowbell voice model through a test rig. The fixture builds each voice in the rig's
 * arenas from one shared parameter tree, so settings applied before makeRig reach the voice it
 * builds. renderHeld drives processVoice directly with a constant trigger input, and heldLines
 * measures the two spectral lines once the output settles.
 */
#include "support/AudioAnalysis.h"
#include "support/StandardVoiceChecks.h"
#include "support/TestSignals.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/CowbellVoice.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using quenz::dsp::CowbellVoice;
using quenz::test::applySettings;
using quenz::test::VoiceRig;

using quenz::test::testRate;
constexpr int cowbellNote = 75;

struct Cowbell : ::testing::Test
{
    quenz::test::VoiceParamsTree tree;
    // A reference into tree, so applySettings on these parameters changes what voices built
    // afterwards read.
    quenz::dsp::CowbellParams& params = tree.voices.cowbell;

    quenz::test::VoiceFactory<CowbellVoice> factory()
    {
        // The lambda captures this, so the factory is usable only while the fixture lives.
        return [this] (quenz::test::VoiceArenas& arenas) { return arenas.objects.construct<CowbellVoice> (params, arenas.chains); };
    }

    std::unique_ptr<VoiceRig<CowbellVoice>> makeRig()
    {
        // Effects are off, so the output measured is the voice model alone.
        return std::make_unique<VoiceRig<CowbellVoice>> (factory(), quenz::test::RigSettings { .voiceIndex = 15, .sampleRate = testRate, .runEffects = false });
    }

    /** The model's output for blocks of 512 whose trigger input is held at `pulse` throughout. */
    static std::vector<float> renderHeld (VoiceRig<CowbellVoice>& rig, double seconds, float pulse)
    {
        std::vector<float> out;
        std::vector<float> samples (512);
        // Whole blocks only: a remainder shorter than 512 samples is not rendered.
        for (int block = 0; block < (int) (seconds * testRate / 512); ++block)
        {
            // Refilled every block because processVoice writes its output over the trigger input
            // in the same buffer.
            std::fill (samples.begin(), samples.end(), pulse);
            rig.voice.processVoice (qlib::dsp::BufferView<float> (samples.data(), (int) samples.size()), rig.arena);
            out.insert (out.end(), samples.begin(), samples.end());
        }
        return out;
    }

    /** With the trigger input held high the envelope settles and the two lines hold still. */
    std::pair<double, double> heldLines (bool pitchSnap, double expected1, double expected2)
    {
        auto rig = makeRig();
        rig->voice.pitchSnap = pitchSnap;
        const auto output = renderHeld (*rig, 2.0, 1.0f);
        const auto steady = quenz::test::segment (output, testRate, 0.5);
        // Each peak is searched within ±1% of its expected line, e.g. 792 to 808 Hz for 800 Hz,
        // wider than the 0.3% the tests allow.
        return { quenz::test::spectralPeak (steady, testRate, expected1 * 0.99, expected1 * 1.01).frequency,
                 quenz::test::spectralPeak (steady, testRate, expected2 * 0.99, expected2 * 1.01).frequency };
    }
};

TEST_F (Cowbell, PassesTheStandardVoiceChecks)
{
    quenz::test::runStandardVoiceChecks ({ .slot = quenz::Voice::Cowbell, .make = factory(), .parameters = &params, .runEffects = false });
}

TEST_F (Cowbell, PlaysItsTwoOscillatorsTransposedByThePitch)
{
    for (const auto pitch : { 0.0f, -0.5f, 1.0f })
    {
        applySettings ({ { params.pitch.get(), pitch }, { params.pitchOsc1.get(), 800.0f }, { params.pitchOsc2.get(), 540.0f } });
        // Two raised to the pitch: at -0.5 the factor is about 0.7071, so the 800 Hz line is
        // expected near 565.7 Hz.
        const auto factor = std::exp2 ((double) pitch);
        const auto [line1, line2] = heldLines (false, 800.0 * factor, 540.0 * factor);
        EXPECT_NEAR (line1 / (800.0 * factor), 1.0, 0.003) << "pitch " << pitch;
        EXPECT_NEAR (line2 / (540.0 * factor), 1.0, 0.003) << "pitch " << pitch;
    }
}

TEST_F (Cowbell, PitchSnapTunesEachOscillatorBeforeThePitchFactor)
{
    // 800 Hz snaps to G5 (783.99 Hz), 540 Hz to C#5 (554.37 Hz); then half an octave up.
    applySettings ({ { params.pitch.get(), 0.5f }, { params.pitchOsc1.get(), 800.0f }, { params.pitchOsc2.get(), 540.0f } });
    // The square root of two is 2^0.5, the factor for a pitch of 0.5.
    const auto factor = std::sqrt (2.0);
    const auto [line1, line2] = heldLines (true, 783.99 * factor, 554.37 * factor);
    EXPECT_NEAR (line1 / (783.99 * factor), 1.0, 0.003);
    EXPECT_NEAR (line2 / (554.37 * factor), 1.0, 0.003);
}

TEST_F (Cowbell, DecaysFasterTheSnappierItIs)
{
    // Starts far above any decay time so the first setting always passes.
    double previous = 1.0e9;
    for (const auto snappy : { 0.0f, 0.5f, 1.0f })
    {
        applySettings ({ { params.snappy.get(), snappy } });
        auto rig = makeRig();
        // One hit at sample 0, rendered until the voice idles or 5 s pass.
        const auto t60 = quenz::test::t60Seconds (rig->renderUntilIdle (rig->samples (5.0), 512, { { 0, cowbellNote } }), testRate);
        EXPECT_LT (t60, previous) << "snappy " << snappy;
        previous = t60;
    }
}

TEST_F (Cowbell, IsSilentWithoutAPulseAndADischargedCapacitor)
{
    auto rig = makeRig();
    // With the trigger held at 0 for a second, the peak must be exactly zero.
    EXPECT_EQ (quenz::test::peak (renderHeld (*rig, 1.0, 0.0f)), 0.0f);
}
} // namespace
