#include "support/AudioAnalysis.h"
#include "support/BusyKit.h"
#include "support/StandardVoiceChecks.h"
#include "support/TestFolders.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/CongaVoice.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace
{
using namespace quenz;
using quenz::test::applySettings;
using quenz::test::Hit;
using quenz::test::RigSettings;
using quenz::test::VoiceArenas;
using quenz::test::VoiceRig;

/** The largest difference between two renders of equal length. */
float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;
    for (std::size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}

/** Conga low on the plug-in's voice tree, rendered without its effect chain. */
struct CongaLow : ::testing::Test
{
    test::VoiceParamsTree tree;
    dsp::CongaParams<0>& params = tree.voices.congaLow;

    std::unique_ptr<VoiceRig<>> rig (double sampleRate = 48000.0)
    {
        return std::make_unique<VoiceRig<>> ([this] (VoiceArenas& a) { return a.objects.construct<dsp::CongaVoice<0>> (params, a.chains); },
                                             RigSettings { .voiceIndex = 11, .sampleRate = sampleRate, .runEffects = false });
    }

    std::vector<float> hit (double seconds, int position = 0, double sampleRate = 48000.0)
    {
        auto r = rig (sampleRate);
        return r->render (r->samples (seconds), 512, { { position, 71, 127 } });
    }
};

TEST (Congas, PassTheStandardVoiceChecks)
{
    test::VoiceParamsTree tree;
    // Before a hit the pulse circuit's rest reading, a nanovolt or so off zero, reaches the
    // resonator in the block's first samples, and the capacitor of the pulse circuit keeps its
    // charge through a reset: renders differ by far less than a millionth.
    const test::Likeness nearlyExact { .maxDifference = 1.0e-6f };
    test::runStandardVoiceChecks ({ .slot = Voice::Conga_Low,
                                    .make = [&] (VoiceArenas& a) { return a.objects.construct<dsp::CongaVoice<0>> (tree.voices.congaLow, a.chains); },
                                    .parameters = &tree.voices.congaLow,
                                    .runEffects = false,
                                    .blockSizes = nearlyExact,
                                    .afterReset = nearlyExact });
    test::runStandardVoiceChecks ({ .slot = Voice::Conga_High,
                                    .make = [&] (VoiceArenas& a) { return a.objects.construct<dsp::CongaVoice<2>> (tree.voices.congaHigh, a.chains); },
                                    .parameters = &tree.voices.congaHigh,
                                    .runEffects = false,
                                    .blockSizes = nearlyExact,
                                    .afterReset = nearlyExact });
}

TEST (Congas, LowAndHighSetAlikeSoundAlikeFromConstructionOn)
{
    test::VoiceParamsTree tree;
    // Every parameter of conga high (the tone included) takes conga low's value, away from the defaults.
    std::vector<juce::RangedAudioParameter*> low, high;
    tree.voices.congaLow.doForAllParameters ([&low] (juce::RangedAudioParameter& p, std::size_t) { low.push_back (&p); });
    tree.voices.congaHigh.doForAllParameters ([&high] (juce::RangedAudioParameter& p, std::size_t) { high.push_back (&p); });
    ASSERT_EQ (low.size(), high.size());
    applySettings ({ { tree.voices.congaLow.bite.get(), 0.6f }, { tree.voices.congaLow.attack.get(), 1.0f }, { tree.voices.congaLow.tone.get(), 0.8f } });
    for (std::size_t i = 0; i < low.size(); ++i)
        high[i]->setValue (low[i]->getValue());

    VoiceRig<> lowRig { [&] (VoiceArenas& a) { return a.objects.construct<dsp::CongaVoice<0>> (tree.voices.congaLow, a.chains); },
                        RigSettings { .voiceIndex = 11 } };
    VoiceRig<> highRig { [&] (VoiceArenas& a) { return a.objects.construct<dsp::CongaVoice<2>> (tree.voices.congaHigh, a.chains); },
                         RigSettings { .voiceIndex = 12 } };

    // Block by block in turn, so that anything the two shared would show.
    for (int block = 0; block < 300; ++block)
    {
        juce::MidiBuffer lowHits, highHits;
        if (block % 40 == 3)
        {
            lowHits.addEvent (juce::MidiMessage::noteOn (1, 71, (juce::uint8) 127), 100);
            highHits.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 127), 100);
        }
        const auto fromLow = lowRig.block (256, lowHits);
        ASSERT_EQ (fromLow, highRig.block (256, highHits)) << "block " << block;
    }
}

/** A conga of either kind on its own tree, its chain on or off. */
std::unique_ptr<VoiceRig<>> congaRig (test::VoiceParamsTree& tree, int index, double sampleRate, bool runEffects)
{
    auto make = [&tree, index] (VoiceArenas& a) -> dsp::DrumVoice* {
        if (index == 11)
            return a.objects.construct<dsp::CongaVoice<0>> (tree.voices.congaLow, a.chains);
        return a.objects.construct<dsp::CongaVoice<2>> (tree.voices.congaHigh, a.chains);
    };
    return std::make_unique<VoiceRig<>> (make, RigSettings { .voiceIndex = index, .sampleRate = sampleRate, .runEffects = runEffects });
}

TEST (Congas, AHitAtTheDefaultsSoundsAsItDid)
{
    // Renders of two hits (the second while the first rings) kept from before the pulse circuit's
    // rest was taken off exactly: what changed is a few nanovolts after each pulse.
    for (const auto& [index, file] : { std::pair { 11, "conga_low_defaults.f32" }, std::pair { 12, "conga_high_defaults.f32" } })
    {
        juce::MemoryBlock stored;
        ASSERT_TRUE (test::testDataFile (juce::String ("dsp/voices/data/") + file).loadFileAsData (stored)) << file;
        const auto* storedSamples = static_cast<const float*> (stored.getData());
        const std::vector<float> before (storedSamples, storedSamples + stored.getSize() / sizeof (float));

        test::VoiceParamsTree tree;
        auto rig = congaRig (tree, index, 48000.0, false);
        const auto note = 60 + index;
        const auto now = rig->render ((int) before.size(), 512, { { 0, note, 127 }, { rig->samples (0.1) + 37, note, 127 } });
        ASSERT_EQ (now.size(), before.size());
        EXPECT_LT (largestDifference (now, before), 1.0e-6f * test::peak (before)) << file;
    }
}

/** A conga setting as a host stores it: normalised values by parameter id, less the voice's prefix. */
using HostSetting = std::vector<std::pair<const char*, float>>;

/** Conga high at 44.1 kHz, as a host played it through the plug-in: its ring never stopped. */
const HostSetting ringingHostSetting {
    { "pitch", 0.8938f }, { "decay", 0.456f }, { "bite", 0.6865f }, { "tone", 0.8051f }, { "pulse_cutoff", 0.6735f },
    { "pulse_rp", 0.9287f }, { "pitch_low", 0.4063f }, { "pitch_high", 0.9301f }, { "res_rfb", 0.4051f }, { "attack", 0.7702f },
    { "exciter_mix", 0.2771f }, { "exciter_tone", 0.2146f }, { "exciter_drive", 0.1582f }, { "exciter_depth", 0.9257f },
    { "sat_amount", 0.7518f }, { "sat_saturation", 0.9283f }, { "sat_bassboost", 0.587f }, { "sat_bias", 0.032f },
    { "compressor_amount", 0.5596f }, { "compressor_speed", 0.5498f }, { "compressor_ratio", 0.3325f },
    { "transients_trans", 0.6863f }, { "transients_pump", 0.9784f }, { "transients_speed", 0.5602f },
    { "filter_lpf_freq_hz", 0.316f }, { "filter_hpf_freq_hz", 0.0494f }, { "filter_resonance", 0.9055f },
};

TEST (Congas, FallSilentAfterSlappedHitsAtAnySettingAndRate)
{
    // The slap multiplies the pulse circuit's output by noise that runs for ever: once a pulse has
    // passed, that output must be exactly 0, or the noise it carries rings the resonator, and the
    // chain lifts the ring above the level at which a voice stops. Each conga is hit twice (the
    // second while the first rings) at random settings of all its parameters and its chain, the
    // slap on, then kept sounding until its output has been exact silence for a block: a floor of
    // any height shows, however far below the voice's activity level it sits.
    struct Case
    {
        int index; // the voice's slot: 11 conga low, 12 conga high
        double rate;
        std::uint32_t seed; // random settings from this seed, or (0) the host's setting
    };
    std::vector<Case> cases { { 12, 44100.0, 0 } };
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (std::uint32_t setting = 0; setting < 8; ++setting)
            for (const int index : { 11, 12 })
                cases.push_back ({ index, rate, 100 * setting + (std::uint32_t) index });

    constexpr double silentWithinSeconds = 8.0;
    for (const auto& [index, rate, seed] : cases)
    {
        test::VoiceParamsTree tree;
        auto& group = index == 11 ? (qlib::params::ParamHolder&) tree.voices.congaLow : (qlib::params::ParamHolder&) tree.voices.congaHigh;
        const juce::String prefix = index == 11 ? "cong_low_" : "cong_hi_";
        std::mt19937 random { seed };
        group.doForAllParameters ([&] (juce::RangedAudioParameter& parameter, std::size_t) {
            if (seed == 0)
            {
                for (const auto& [id, value] : ringingHostSetting)
                    if (parameter.getParameterID() == prefix + id)
                        parameter.setValue (value);
            }
            else if (parameter.getParameterID() == prefix + "bite")
                parameter.setValue (std::uniform_real_distribution<float> { 0.3f, 1.0f }(random));
            else if (const auto options = parameter.getNumSteps(); options <= 64)
                parameter.setValue ((float) std::uniform_int_distribution<int> { 0, options - 1 }(random) / (float) (options - 1));
            else
                parameter.setValue (std::uniform_real_distribution<float> { 0.0f, 1.0f }(random));
        });

        auto rig = congaRig (tree, index, rate, true);
        const auto note = 60 + index;
        const auto hitsEnd = rig->samples (1.1);
        rig->render (hitsEnd, 512, { { rig->samples (0.1), note, 127 }, { rig->samples (0.6), note, 100 } });

        auto silentAt = -1.0;
        auto level = 0.0f;
        for (int sample = hitsEnd; sample < hitsEnd + rig->samples (silentWithinSeconds) && silentAt < 0.0; sample += 512)
        {
            rig->voice.activeSamples = 0; // kept sounding past the point where it would stop
            const auto block = rig->block (512);
            level = test::peak (block);
            if (level == 0.0f)
                silentAt = (double) sample / rate;
        }
        EXPECT_GE (silentAt, 0.0) << rig->voice.getName() << " at " << rate << " Hz, setting " << seed << ": still at " << level << " after " << silentWithinSeconds << " s";
    }
}

TEST_F (CongaLow, RingsHigherAsThePitchRises)
{
    double previous = 0.0;
    for (const float pitch : { 0.0f, 0.5f, 1.0f })
    {
        applySettings ({ { params.pitch.get(), pitch } });
        const auto frequency = test::spectralPeak (hit (0.5), 48000.0, 20.0, 20000.0).frequency;
        EXPECT_GT (frequency, 1.3 * previous) << "pitch " << pitch;
        previous = frequency;
    }
}

TEST_F (CongaLow, SlapZeroLeavesThePulseAloneWhileItsNoiseRunsOn)
{
    // Two hits at slap 0, then one at full slap: the first two sound the same, and the third is
    // not a fresh voice's first slapped hit, because the noise ran on under the quiet hits.
    auto r = rig();
    const auto threeHits = [&]() {
        std::vector<std::vector<float>> hits;
        for (int i = 0; i < 3; ++i)
        {
            if (i == 2)
                applySettings ({ { params.bite.get(), 1.0f } });
            hits.push_back (r->renderUntilIdle (r->samples (2.0), 512, { { 0, 71, 127 } }));
        }
        return hits;
    };
    applySettings ({ { params.bite.get(), 0.0f } });
    const auto hits = threeHits();
    ASSERT_EQ (hits[0].size(), hits[1].size());
    EXPECT_LT (largestDifference (hits[0], hits[1]), 1.0e-6f);

    const auto fresh = hit (0.2);
    EXPECT_GT (largestDifference (fresh, hits[2]), 0.05f);
}

TEST_F (CongaLow, DecayLengthensTheRingAndZeroDecayFeedsNothingBack)
{
    const auto t60 = [this] (float decay) {
        applySettings ({ { params.decay.get(), decay } });
        return test::t60Seconds (hit (1.0), 48000.0);
    };
    const auto none = t60 (0.0f);
    const auto middle = t60 (0.7f);
    const auto full = t60 (1.0f);
    EXPECT_LT (none, middle);
    EXPECT_LT (middle, full);

    // Any decay below 1e-4 feeds nothing back, just as 0 does.
    applySettings ({ { params.decay.get(), 0.0f } });
    const auto withoutFeedback = hit (0.2);
    applySettings ({ { params.decay.get(), 5.0e-5f } });
    EXPECT_EQ (hit (0.2), withoutFeedback);
}

TEST_F (CongaLow, RingsAsLongAtEveryRate)
{
    // The output fed back lengthens the ring by the same time at every rate (at 96 kHz it once
    // fed back a ninth as much, and the ring died twice as fast).
    for (const auto decay : { 0.7f, 1.0f })
    {
        applySettings ({ { params.decay.get(), decay } });
        const auto reference = test::t60Seconds (hit (1.0), 48000.0);
        for (const auto rate : { 44100.0, 96000.0, 192000.0 })
            EXPECT_NEAR (test::t60Seconds (hit (1.0, 0, rate), rate) / reference, 1.0, 0.05) << "decay " << decay << " at " << rate << " Hz";
    }
}

TEST_F (CongaLow, AttackRampsTheHitInOverItsLengthFromItsOwnSample)
{
    // 5 ms: 240 samples at 48 kHz, 480 at 96 kHz, counted from the hit's own sample wherever it
    // falls in its block: a hit further into its block than the ramp is long rises as one at the
    // block's start does, the same samples later.
    applySettings ({ { params.attack.get(), 5.0f } });
    for (const auto& [rate, position] : { std::pair { 48000.0, 300 }, std::pair { 96000.0, 500 } })
    {
        const auto atStart = hit (0.2, 0, rate);
        const auto inside = hit (0.2, position, rate);
        const std::vector<float> shifted (inside.begin() + position, inside.end());
        EXPECT_LT (largestDifference (shifted, atStart), 1.0e-6f) << "a hit " << position << " samples into its block at " << rate << " Hz";
    }

    // The ramp holds the hit down: rising from nothing, it peaks below half the unramped hit.
    const auto ramped = test::peak (hit (0.2));
    applySettings ({ { params.attack.get(), 0.0f } });
    EXPECT_LT (ramped, 0.5f * test::peak (hit (0.2)));
}
} // namespace

// While the kit's lanes run, the two congas ring side by side in the lanes of one vector: each
// sample is exactly the one a conga renders on its own.
TEST (CongaPair, SideBySideEachCongaRendersExactlyWhatItRendersAlone)
{
    quenz::test::expectPairRendersAsAlone (quenz::Voice::Conga_Low, quenz::Voice::Conga_High);
}
