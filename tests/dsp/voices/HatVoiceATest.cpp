/*
 * Tests for hat voice A, each built fresh over the hat parameters of a shared parameter tree and
 * run in a rig as slot 4 with its effect chain left out, so what is measured is the voice alone.
 * The fixture's factory places the voice in the rig's object arena, and `makeRig` is called after
 * `applySettings`, so each rig is built with the settings already in place. The tests run the
 * standard voice checks, then the rectified path before the high-pass, silence without pulses, how
 * decay length scales, and the block in which a changed pulse width takes effect.
 */
#include "support/AudioAnalysis.h"
#include "support/StandardVoiceChecks.h"
#include "support/TestSignals.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/HatVoiceA.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using HatA = quenz::dsp::HatVoiceA<0>;
using quenz::test::applySettings;
using quenz::test::VoiceRig;

using quenz::test::testRate;
constexpr int hatANote = 64;

struct HatVoiceA : ::testing::Test
{
    quenz::test::VoiceParamsTree tree;
    // A reference into the tree, so the parameter handles passed to applySettings belong to the
    // same parameters the factory hands each new voice.
    quenz::dsp::HatAParams<0>& params = tree.voices.hatA;

    quenz::test::VoiceFactory<HatA> factory()
    {
        return [this] (quenz::test::VoiceArenas& arenas) { return arenas.objects.construct<HatA> (params, arenas.chains); };
    }

    std::unique_ptr<VoiceRig<HatA>> makeRig()
    {
        // With runEffects off, the rig's output is the voice's own signal, not lifted by the
        // compressors' make-up in its chain.
        return std::make_unique<VoiceRig<HatA>> (factory(), quenz::test::RigSettings { .voiceIndex = 4, .sampleRate = testRate, .runEffects = false });
    }

    std::vector<float> hit()
    {
        auto rig = makeRig();
        // One hit at sample 0, rendered in 512-sample blocks for at most five seconds and stopped
        // once the voice falls idle.
        return rig->renderUntilIdle (rig->samples (5.0), 512, { { 0, hatANote } });
    }
};

TEST_F (HatVoiceA, PassesTheStandardVoiceChecks)
{
    quenz::test::runStandardVoiceChecks ({ .slot = quenz::Voice::High_Hat_Closed_A, .make = factory(), .parameters = &params, .runEffects = false });
}

TEST_F (HatVoiceA, IsNeverNegativeBeforeItsHighPass)
{
    // Envelope and rectified resonator are both non-negative, at any setting.
    for (const auto& settings : std::vector<std::vector<quenz::test::ParameterSetting>> {
             {},
             { { params.brightness.get(), 25000.0f }, { params.res_rmult.get(), 10.0f }, { params.res_rfb.get(), 10000.0f } },
             { { params.brightness.get(), 750.0f }, { params.res_rmult.get(), 0.1f }, { params.pitch.get(), 1.0f }, { params.tone.get(), 1.0f } },
         })
    {
        applySettings (settings);
        auto rig = makeRig();
        std::vector<float> samples ((std::size_t) (0.2 * testRate), 0.0f);
        std::fill (samples.begin(), samples.begin() + 96, 1.0f); // a 2 ms pulse
        // The min shortens the last block whenever the buffer length is not a multiple of 512.
        for (std::size_t start = 0; start < samples.size(); start += 512)
            rig->voice.renderRectified (samples.data() + start, (int) std::min<std::size_t> (512, samples.size() - start), rig->arena);
        EXPECT_GE (*std::min_element (samples.begin(), samples.end()), 0.0f);
        // A floor on the peak, so that an all-zero output cannot pass the non-negative check.
        EXPECT_GT (quenz::test::peak (samples), 0.01f);
    }
}

TEST_F (HatVoiceA, StaysSilentWithoutPulsesWhateverItsOscillatorsDo)
{
    auto rig = makeRig();
    std::vector<float> samples (512);
    // Two hundred blocks of 512 samples give any free-running oscillator time to drift into every
    // phase; without a hit the output must stay exactly zero.
    for (int block = 0; block < 200; ++block)
    {
        std::fill (samples.begin(), samples.end(), 0.0f);
        rig->voice.processVoice (qlib::dsp::BufferView<float> (samples.data(), (int) samples.size()), rig->arena);
        ASSERT_EQ (quenz::test::peak (samples), 0.0f) << block;
    }
}

TEST_F (HatVoiceA, DecaysLongerWithALongerDecay)
{
    double previous = 0.0;
    for (const auto decay : { 10.0f, 40.0f, 150.0f })
    {
        applySettings ({ { params.decay.get(), decay } });
        const auto t60 = quenz::test::t60Seconds (hit(), testRate);
        // Each longer decay must raise t60 by more than 30 %; the first pass compares against 0,
        // so it only needs a positive t60.
        EXPECT_GT (t60, previous * 1.3) << decay << " ms";
        previous = t60;
    }
}

TEST_F (HatVoiceA, TakesANewPulseWidthFromTheNextBlock)
{
    // A width changed just before the block of a hit reaches the trigger in that block, too late
    // for the hit's pulse; changed a block earlier, the idle voice hands it on in time.
    const auto render = [this] (int changeBeforeBlock) {
        applySettings ({ { params.pulse_width.get(), 2.0f } });
        auto rig = makeRig();
        std::vector<float> out;
        for (int block = 0; block < 40; ++block)
        {
            if (block == changeBeforeBlock)
                applySettings ({ { params.pulse_width.get(), 5.0f } });
            juce::MidiBuffer midi;
            // The hit always falls at the start of block 4, so a change at block 4 arrives with
            // the hit, and a change at block 3 arrives one block earlier.
            if (block == 4)
                midi.addEvent (juce::MidiMessage::noteOn (1, hatANote, (juce::uint8) 100), 0);
            const auto samples = rig->block (256, midi);
            out.insert (out.end(), samples.begin(), samples.end());
        }
        return out;
    };
    // With -1 the block index never matches, so the width stays at 2 throughout.
    const auto unchanged = render (-1);
    const auto sameBlock = render (4);
    const auto blockBefore = render (3);
    EXPECT_EQ (sameBlock, unchanged);
    EXPECT_NE (blockBefore, unchanged);
    // The wider pulse charges the follower longer: a louder hit.
    EXPECT_GT (quenz::test::rms (blockBefore), 1.2 * quenz::test::rms (unchanged));
}
} // namespace
