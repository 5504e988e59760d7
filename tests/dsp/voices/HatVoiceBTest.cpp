#include "support/AudioAnalysis.h"
#include "support/BusyKit.h"
#include "support/StandardVoiceChecks.h"
#include "support/TestSignals.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/HatVoiceB.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace
{
using quenz::test::applySettings;
using quenz::test::VoiceRig;

using quenz::test::testRate;

template <int Variant>
struct HatB
{
    using Voice = quenz::dsp::HatVoiceB<Variant>;
    quenz::test::VoiceParamsTree tree;
    quenz::dsp::HatBParams<Variant>& params = tree.voices.template getGroup<quenz::dsp::hatBSlot<Variant>>();
    static constexpr int index = Variant == 0 ? 5 : 6;
    static constexpr int note = 60 + index;

    quenz::test::VoiceFactory<Voice> factory()
    {
        return [this] (quenz::test::VoiceArenas& arenas) { return arenas.objects.template construct<Voice> (params, arenas.chains); };
    }

    std::unique_ptr<VoiceRig<Voice>> makeRig()
    {
        return std::make_unique<VoiceRig<Voice>> (factory(), quenz::test::RigSettings { .voiceIndex = index, .sampleRate = testRate, .runEffects = false });
    }

    std::vector<float> hit()
    {
        auto rig = makeRig();
        return rig->renderUntilIdle (rig->samples (5.0), 512, { { 0, note } });
    }

    /** The voice's own output for blocks of 512 holding the given pulses (ones from their
        sample on for pulseSamples), rendered straight through the model. */
    static std::vector<float> renderModel (VoiceRig<Voice>& rig, int numBlocks, const std::vector<int>& pulseStarts, int pulseSamples = 48)
    {
        std::vector<float> out;
        std::vector<float> samples (512);
        for (int block = 0; block < numBlocks; ++block)
        {
            std::fill (samples.begin(), samples.end(), 0.0f);
            // What the trigger tells of the pulses that start in the block, as its process does.
            auto& trigger = rig.voice.getTrigger();
            trigger.firstPulseOffset = -1;
            trigger.earliestPulseOffset = -1;
            trigger.pulseStartCount = 0;
            for (const auto start : pulseStarts)
                for (int i = std::max (start, block * 512); i < std::min (start + pulseSamples, (block + 1) * 512); ++i)
                {
                    if (i == start)
                    {
                        if (trigger.firstPulseOffset == -1)
                            trigger.firstPulseOffset = trigger.earliestPulseOffset = i - block * 512;
                        trigger.pulseStarts[(std::size_t) trigger.pulseStartCount++] = i - block * 512;
                    }
                    samples[(std::size_t) (i - block * 512)] = 1.0f;
                }
            rig.voice.processVoice (qlib::dsp::BufferView<float> (samples.data(), (int) samples.size()), rig.arena);
            out.insert (out.end(), samples.begin(), samples.end());
        }
        return out;
    }
};

struct HatVoiceBClosed : ::testing::Test, HatB<0>
{
};

struct HatVoiceOpen : ::testing::Test, HatB<1>
{
};

TEST_F (HatVoiceBClosed, PassesTheStandardVoiceChecks)
{
    // The soft clip takes full groups of four samples through the reciprocal square root
    // estimate and the rest exactly: blocks of other sizes differ within the estimate's error.
    quenz::test::runStandardVoiceChecks ({ .slot = quenz::Voice::High_Hat_Closed_B,
                                           .make = factory(),
                                           .parameters = &params,
                                           .runEffects = false,
                                           .blockSizes = { .maxDifference = 1.0e-5f } });
}

TEST_F (HatVoiceOpen, PassesTheStandardVoiceChecks)
{
    // The follower and the attack ramp restart at the first sample of the block that holds a
    // new pulse, so a hit that lands inside a block falls silent from the block's start: renders
    // in blocks of different sizes differ there by design (compared below by level and decay).
    // The noise runs on over a reset, so the hit after one is alike in level only.
    quenz::test::runStandardVoiceChecks ({ .slot = quenz::Voice::High_Hat_Open,
                                           .make = factory(),
                                           .parameters = &params,
                                           .runEffects = false,
                                           .afterReset = { .envelopeDb = 1.5f } },
                                         { quenz::test::VoiceCheck::blockSizes });
}

TEST_F (HatVoiceOpen, HitsInBlocksOfOtherSizesKeepTheirLevelAndDecay)
{
    // Two hits, the second 300 samples into a block of 512, 13 into one of 17 and at the start of
    // one of 64. (The voice frame judges silence per block: in blocks of 1 a tail past the hold
    // time ends at the first sample near zero, so blocks of 1 would compare the frame, not the
    // ramp.) The metal alone: noise that runs on differently would blur the comparison.
    applySettings ({ { params.bal_extra_noise.get(), 0.0f } });
    const auto second = (int) (0.6 * testRate) / 512 * 512 + 300;
    std::vector<std::vector<float>> renders;
    for (const auto blockSize : { 64, 17, 512 })
    {
        auto rig = makeRig();
        renders.push_back (rig->render (second + rig->samples (3.0), blockSize, { { 0, note }, { second, note } }));
    }
    const auto held = [&] (const std::vector<float>& r) { return std::span<const float> (r).subspan ((std::size_t) second, (std::size_t) (0.25 * testRate)); };
    const auto tail = [&] (const std::vector<float>& r) { return std::span<const float> (r).subspan ((std::size_t) second); };
    for (std::size_t k = 0; k < renders.size(); ++k)
    {
        EXPECT_NEAR (quenz::test::gainToDb (quenz::test::rms (held (renders[k]))), quenz::test::gainToDb (quenz::test::rms (held (renders[2]))), 0.5) << "blocks " << k;
    }
    const auto reference = quenz::test::t60Seconds (tail (renders[2]), testRate);
    EXPECT_GT (reference, 0.3);
    for (std::size_t k = 0; k < 2; ++k)
    {
        EXPECT_NEAR (quenz::test::t60Seconds (tail (renders[k]), testRate) / reference, 1.0, 0.05) << "blocks " << k;
    }
}

template <typename Fixture>
void expectLongerDecays (Fixture& f, std::initializer_list<float> decays)
{
    double previous = 0.0;
    for (const auto decay : decays)
    {
        applySettings ({ { f.params.decay.get(), decay } });
        const auto t60 = quenz::test::t60Seconds (f.hit(), testRate);
        EXPECT_GT (t60, previous * 1.2) << decay << " ms";
        previous = t60;
    }
}

TEST_F (HatVoiceBClosed, DecaysLongerWithALongerDecay)
{
    expectLongerDecays (*this, { 10.0f, 40.0f, 150.0f });
}

TEST_F (HatVoiceOpen, DecaysLongerWithALongerDecay)
{
    expectLongerDecays (*this, { 200.0f, 700.0f, 1400.0f });
}

TEST_F (HatVoiceBClosed, StaysSilentWithoutPulses)
{
    auto rig = makeRig();
    applySettings ({ { params.pitch.get(), 1.0f }, { params.fm_depth.get(), 1.0f } });
    EXPECT_EQ (quenz::test::peak (renderModel (*rig, 100, {})), 0.0f);
}

TEST_F (HatVoiceOpen, StaysSilentWithoutPulses)
{
    auto rig = makeRig();
    applySettings ({ { params.bal_extra_noise.get(), 1.0f } });
    EXPECT_EQ (quenz::test::peak (renderModel (*rig, 100, {})), 0.0f);
}

TEST_F (HatVoiceBClosed, TakesANewPulseWidthFromTheNextBlock)
{
    const auto render = [this] (int changeBeforeBlock) {
        applySettings ({ { params.pulse_width.get(), 0.5f } });
        auto rig = makeRig();
        std::vector<float> out;
        for (int block = 0; block < 40; ++block)
        {
            if (block == changeBeforeBlock)
                applySettings ({ { params.pulse_width.get(), 3.0f } });
            juce::MidiBuffer midi;
            if (block == 4)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            const auto samples = rig->block (256, midi);
            out.insert (out.end(), samples.begin(), samples.end());
        }
        return out;
    };
    const auto unchanged = render (-1);
    EXPECT_EQ (render (4), unchanged);
    EXPECT_GT (quenz::test::rms (render (3)), 1.2 * quenz::test::rms (unchanged));
}

TEST_F (HatVoiceBClosed, IgnoresTheOpenHatsParameters)
{
    const auto reference = hit();
    params.attack->setValue (1.0f);
    params.bal_extra_noise->setValue (1.0f);
    params.bal_cutoff->setValue (0.0f);
    EXPECT_EQ (hit(), reference);
}

TEST_F (HatVoiceOpen, BalanceZeroIsTheMetalAloneAndOneTheNoiseAlone)
{
    // One hit from a fresh voice against one after an earlier hit and a reset: the reset
    // restarts everything but the noise, which runs on.
    const auto freshAndAfterReset = [this] {
        auto fresh = makeRig();
        const auto a = renderModel (*fresh, 40, { 0 });
        auto used = makeRig();
        renderModel (*used, 40, { 0 });
        used->voice.reset();
        return std::pair { a, renderModel (*used, 40, { 0 }) };
    };
    const auto withMetal = [this] (float frequency) {
        applySettings ({ { params.metal_osc[0].get(), frequency }, { params.metal_osc[1].get(), frequency } });
        auto rig = makeRig();
        return renderModel (*rig, 40, { 0 });
    };

    applySettings ({ { params.bal_extra_noise.get(), 0.0f } });
    const auto [metalFresh, metalAfterReset] = freshAndAfterReset();
    EXPECT_EQ (metalFresh, metalAfterReset); // no noise in it
    EXPECT_NE (withMetal (300.0f), withMetal (3000.0f));

    applySettings ({ { params.bal_extra_noise.get(), 1.0f } });
    const auto [noiseFresh, noiseAfterReset] = freshAndAfterReset();
    EXPECT_NE (noiseFresh, noiseAfterReset); // the noise runs on over a reset
    EXPECT_EQ (withMetal (300.0f), withMetal (3000.0f)); // no metal in it
    EXPECT_GT (quenz::test::peak (noiseFresh), 0.01f);
}

TEST_F (HatVoiceOpen, ItsNoiseRepeatsAfterEveryPrepare)
{
    applySettings ({ { params.bal_extra_noise.get(), 1.0f } });
    auto rig = makeRig();
    const auto first = renderModel (*rig, 20, { 0 });
    const auto second = renderModel (*rig, 20, { 0 });
    rig->prepare (testRate, 512);
    const auto afterPrepare = renderModel (*rig, 20, { 0 });
    EXPECT_EQ (afterPrepare, first);
    EXPECT_NE (second, first);
}

TEST_F (HatVoiceOpen, AHitInMidBlockRestartsTheFollowerAtItsOwnSample)
{
    // A long first hit, then a second pulse 300 samples into block 20: the samples of block 20
    // before it ring on exactly as without it; from the pulse on the follower starts again.
    applySettings ({ { params.decay.get(), 1400.0f } });
    auto rig = makeRig();
    const auto one = renderModel (*rig, 24, { 0 });
    auto again = makeRig();
    const auto two = renderModel (*again, 24, { 0, 20 * 512 + 300 });

    const auto before = [] (const std::vector<float>& r) { return std::span<const float> (r).subspan (20 * 512, 300); };
    const auto beforeOne = before (one), beforeTwo = before (two);
    EXPECT_TRUE (std::equal (beforeOne.begin(), beforeOne.end(), beforeTwo.begin()));
    EXPECT_GT (quenz::test::rms (beforeTwo), 0.01);

    const auto after = [] (const std::vector<float>& r) { return std::span<const float> (r).subspan (20 * 512 + 300, 512); };
    std::vector<float> difference;
    for (std::size_t i = 0; i < 512; ++i)
        difference.push_back (after (two)[i] - after (one)[i]);
    EXPECT_GT (quenz::test::rms (difference), 0.1 * quenz::test::rms (after (one)));
}
} // namespace

// While the kit's lanes run, hat b and hat op render side by side (their metal banks, resonators
// and lo-cuts in the lanes of vectors): each sample is exactly the one a hat renders on its own,
// whether their hits fall together, apart or alone, and wherever a hit of hat op restarts its
// follower.
TEST (HatPair, SideBySideEachHatRendersExactlyWhatItRendersAlone)
{
    quenz::test::expectPairRendersAsAlone (quenz::Voice::High_Hat_Closed_B, quenz::Voice::High_Hat_Open);
}
