#include "support/AudioAnalysis.h"
#include "support/StandardVoiceChecks.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/SnareVoiceA.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace quenz;
using namespace quenz::test;

constexpr int snareANote = 62;

struct SnareA : ::testing::Test
{
    VoiceParamsTree tree;
    dsp::SnareAParams& p = tree.voices.snareA;

    VoiceFactory<> factory()
    {
        return [this] (VoiceArenas& a) -> dsp::DrumVoice* { return a.objects.construct<dsp::SnareVoiceA> (p, a.chains); };
    }

    /** One hit, effects off. */
    std::vector<float> hit (double seconds = 0.5, int blockSize = 64)
    {
        VoiceRig rig { factory(), { .voiceIndex = 2, .runEffects = false } };
        return rig.render (rig.samples (seconds), blockSize, { Hit { 0, snareANote, 127 } });
    }

    /** The first low mode at a size and repitch, with the sizzle turned down. */
    double firstMode (float size, float repitch)
    {
        applySettings ({ { p.snare_size.get(), size }, { p.noise_level.get(), -30.0f }, { p.repitchParams.repitch.get(), repitch } });
        const auto out = hit (0.6);
        return spectralPeak (segment (out, 48000.0, 0.03), 48000.0, 100.0, 400.0).frequency;
    }
};

TEST_F (SnareA, PassesTheStandardVoiceChecks)
{
    // The noise runs on from hit to hit, so renders differ by their noise: their 10 ms levels are
    // compared. The high modes run freely through the settle blocks and a fresh voice's saws
    // still glide from their construction frequency: the first 10 ms after a reset differ more.
    runStandardVoiceChecks ({ .slot = Voice::Snare_A,
                              .make = factory(),
                              .parameters = &p,
                              .blockSizes = { .envelopeDb = 1.5f },
                              .afterReset = { .envelopeDb = 4.0f } });
}

TEST_F (SnareA, FirstModeFollowsSizeBetweenBaseAndRange)
{
    const auto range = p.modes01_range->get();
    for (const auto size : { 1.0f, 0.5f })
    {
        const auto expected = 150.0 * std::pow (range / 150.0, 1.0 - size);
        EXPECT_NEAR (firstMode (size, 0.0f), expected, 0.01 * expected) << "size " << size;
    }
}

TEST_F (SnareA, RepitchOneRaisesTheWholeSoundByHalf)
{
    EXPECT_NEAR (firstMode (1.0f, 0.0f), 150.0, 1.5);
    EXPECT_NEAR (firstMode (1.0f, 1.0f), 225.0, 2.25);
}

TEST_F (SnareA, RingLengthensTheDecayAndTheOutputStaysBelowOne)
{
    applySettings ({ { p.noise_level.get(), -30.0f }, { p.repitchParams.repitch.get(), 0.0f } });
    double previous = 0.0;
    for (const auto ring : { 50.0f, 150.0f, 300.0f })
    {
        applySettings ({ { p.snare_decay01.get(), ring } });
        const auto out = hit (1.5);
        const auto t60 = t60Seconds (out, 48000.0);
        EXPECT_GT (t60, previous * 1.2) << "ring " << ring;
        previous = t60;
        EXPECT_LT (peak (out), 1.0f);
    }
}

TEST_F (SnareA, HitsLandAtTheSameOffsetBlockAfterBlock)
{
    // Repitch 0.23 asks for a fractional number of source samples per block: the output keeps pace.
    VoiceRig rig { factory(), { .voiceIndex = 2, .runEffects = false } };
    std::vector<Hit> hits;
    for (int t = 0; t < rig.samples (20.0); t += rig.samples (0.25))
        hits.emplace_back (t, snareANote, 127);
    const auto out = rig.render (rig.samples (20.0), 64, hits);
    const auto found = onsets (out, 48000.0);
    ASSERT_EQ (found.size(), hits.size());
    const auto first = (long) found[0] - hits[0].sample;
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR ((long) found[i] - hits[i].sample, first, 2) << "hit " << i;
}

TEST_F (SnareA, AFactorJumpOnANewHitLeavesNoPulseOrDropout)
{
    // The largest sample step of two hits at a steady 1.5, against the same hits with the factor
    // jumping from 0.667 to 1.5 in the second hit's block, while the first still rings.
    const auto largestStep = [] (const std::vector<float>& x) {
        float s = 0.0f;
        for (std::size_t i = 1; i < x.size(); ++i)
            s = std::max (s, std::abs (x[i] - x[i - 1]));
        return s;
    };
    const auto render = [&] (float firstRepitch) {
        applySettings ({ { p.repitchParams.repitch.get(), firstRepitch } });
        VoiceRig rig { factory(), { .voiceIndex = 2, .runEffects = false } };
        auto out = rig.render (rig.samples (0.1), 64, { Hit { 0, snareANote, 127 } });
        applySettings ({ { p.repitchParams.repitch.get(), 1.0f } });
        const auto second = rig.render (rig.samples (0.2), 64, { Hit { 10, snareANote, 127 } });
        out.insert (out.end(), second.begin(), second.end());
        return out;
    };
    const auto steady = render (1.0f);
    const auto jump = render (-1.0f);
    EXPECT_LE (largestStep (jump), 1.1f * largestStep (steady));
}

TEST_F (SnareA, StartsFromSixteenZerosAfterReset)
{
    VoiceRig rig { factory(), { .voiceIndex = 2, .runEffects = false } };
    (void) rig.render (rig.samples (0.05), 64, { Hit { 0, snareANote, 127 } });
    rig.voice.reset();
    // A hit at the block's first sample: the queued zeros come out before it, then the hit.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, snareANote, (juce::uint8) 127), 0);
    const auto out = rig.block (64, midi);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (out[(size_t) i], 0.0f) << i;
    EXPECT_NE (out[20], 0.0f);
}

TEST_F (SnareA, AFactorChangeWhileIdleTakesHoldForTheNextHit)
{
    applySettings ({ { p.snare_size.get(), 1.0f }, { p.noise_level.get(), -30.0f }, { p.repitchParams.repitch.get(), 0.0f } });
    VoiceRig rig { factory(), { .voiceIndex = 2, .runEffects = false } };
    auto& voice = static_cast<dsp::SnareVoiceA&> (rig.voice);
    (void) rig.block (64);
    applySettings ({ { p.repitchParams.repitch.get(), 1.0f } });
    (void) rig.block (64);
    EXPECT_FLOAT_EQ (voice.getCurrentFactor(), 1.5f);
    const auto out = rig.render (rig.samples (0.6), 64, { Hit { 0, snareANote, 127 } });
    EXPECT_NEAR (spectralPeak (segment (out, 48000.0, 0.03), 48000.0, 100.0, 400.0).frequency, 225.0, 2.25);
}

TEST_F (SnareA, NoiseCutoffBeyondTheFilterLimitStaysFinite)
{
    // At 22.05 kHz a 20 kHz cutoff lies beyond 0.49 fs; with no hit the voice decays to silence.
    applySettings ({ { p.noise_cutoff.get(), 20000.0f }, { p.noise_q.get(), 5.0f } });
    VoiceRig rig { factory(), { .voiceIndex = 2, .sampleRate = 22050.0, .runEffects = false } };
    const auto out = rig.render (rig.samples (1.0), 64, { Hit { 0, snareANote, 127 } });
    for (const auto x : out)
        ASSERT_TRUE (std::isfinite (x));
    EXPECT_LT (rms (segment (out, 22050.0, 0.9)), 1.0e-4);
    EXPECT_EQ (rig.numRejectedBlocks, 0);
}
} // namespace

namespace
{
TEST_F (SnareA, SizzleStaysFiniteAtItsHottestWithBothNotesAtOnce)
{
    // Both notes at one sample double the pulse: the sigmoid sees inputs far beyond its range.
    applySettings ({ { p.noise_q.get(), 5.0f }, { p.noise_sizzle.get(), 1.0f }, { p.noise_level.get(), 6.0f } });
    VoiceRig rig { factory(), { .voiceIndex = 2, .runEffects = false } };
    const auto out = rig.render (rig.samples (0.5), 64, { Hit { 0, snareANote, 127 }, Hit { 0, snareANote - 24, 127 } });
    for (const auto x : out)
        ASSERT_TRUE (std::isfinite (x));
    EXPECT_GT (peak (out), 0.1f);
    EXPECT_EQ (rig.numRejectedBlocks, 0);
}
} // namespace
