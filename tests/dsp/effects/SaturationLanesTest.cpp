// The saturation loops of several voices side by side: on 2, 4 and 8 lanes every voice's output
// is, bit for bit, the one it gives alone. Eight saturations driven through the lanes directly,
// with loops that run away or leave the curve's numerators in some lanes only; and the busy kit
// through the plug-in.
#include "VoiceEffectBlocks.h"

#include "support/AllocationGuard.h"
#include "support/BusyKit.h"
#include "support/PluginInstance.h"
#include "support/TestSignals.h"

#include <dsp/effects/SaturationEffect.h>
#include <dsp/effects/VoiceLanes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
/** The index of the first sample in which two renders differ in any bit; their length when none does. */
std::size_t firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    std::size_t i = 0;
    while (i < std::min (a.size(), b.size()) && std::memcmp (&a[i], &b[i], sizeof (float)) == 0)
        ++i;
    return i;
}

/** One voice's saturation in a lane: its input, its amount, and the amount it moves to halfway. */
struct LaneInput
{
    const char* name;
    std::vector<float> signal;
    float amount;
    float laterAmount;
};

/** A saturation with its own scratch, prepared at testRate for blocks of lanePieceSize. */
constexpr int lanePieceSize = 480;

struct PreparedSaturation
{
    explicit PreparedSaturation (const quenz::dsp::SaturationParams& params)
        : effect (params),
          arena ((std::size_t) effect.prepare (quenz::test::testRate, lanePieceSize))
    {
    }

    quenz::dsp::SaturationEffect effect;
    qlib::core::ArenaAllocator arena;
};
} // namespace

TEST (SaturationLanes, EveryLaneGivesItsVoiceAloneThroughRunawaysRampsAndFades)
{
    using quenz::test::testRate;
    constexpr std::size_t length = 24000;
    const auto kick = quenz::test::kickLike (length, 0.9);
    std::vector<float> lateKick (6000, 0.0f);
    lateKick.insert (lateKick.end(), kick.begin(), kick.end() - 6000);
    const std::array<LaneInput, 8> inputs { {
        { "kick a's defaults, then more", kick, 0.2f, 0.6f },
        { "loud 12 kHz: the loop runs away", quenz::test::sine (12000.0, testRate, length, 64.0), 0.2f, 0.2f },
        { "a field far beyond the curve", quenz::test::sine (50.0, testRate, length, 3.0e4), 1.0f, 1.0f },
        { "noise bursts, fading to dry", quenz::test::mix (quenz::test::noiseBurst (length, 1000, 2000, 11, 0.8), quenz::test::noiseBurst (length, 12000, 500, 12, 2.0)), 0.5f, 0.0f },
        { "a late kick, fading in from off", lateKick, 0.0f, 0.7f },
        { "loud 6 kHz, then more amount", quenz::test::sine (6000.0, testRate, length, 32.0), 0.2f, 0.8f },
        { "quiet low sine", quenz::test::sine (100.0, testRate, length, 0.05), 0.6f, 0.3f },
        { "very loud mid sine, then less", quenz::test::sine (2000.0, testRate, length, 2.0), 0.8f, 0.1f },
    } };

    quenz::test::VoiceEffectBlocks blocks;
    auto& v = blocks.voices;
    const std::array<quenz::dsp::SaturationParams*, 8> params { &v.kickA.chainParams.saturation, &v.kickB.chainParams.saturation,
                                                                  &v.snareA.chainParams.saturation, &v.clap.chainParams.saturation,
                                                                  &v.hatA.chainParams.saturation, &v.tomLow.chainParams.saturation,
                                                                  &v.ride.chainParams.saturation, &v.tonal.chainParams.saturation };

    for (const auto lanes : { 2, 4, 8 })
    {
        std::vector<std::unique_ptr<PreparedSaturation>> alone, onLanes;
        std::array<std::vector<float>, 8> aloneOut, lanesOut;
        for (std::size_t k = 0; k < inputs.size(); ++k)
        {
            quenz::test::setPlain (params[k]->saturation, inputs[k].amount);
            alone.push_back (std::make_unique<PreparedSaturation> (*params[k]));
            onLanes.push_back (std::make_unique<PreparedSaturation> (*params[k]));
            aloneOut[k] = lanesOut[k] = inputs[k].signal;
        }
        quenz::dsp::VoiceLanes voiceLanes;
        voiceLanes.setLaneCount (lanes);
        qlib::core::ArenaAllocator scratch { quenz::dsp::VoiceLanes::scratchBytes (lanePieceSize) };

        for (std::size_t start = 0; start < length; start += lanePieceSize)
        {
            if (start == length / 2)
                for (std::size_t k = 0; k < inputs.size(); ++k)
                    quenz::test::setPlain (params[k]->saturation, inputs[k].laterAmount);

            const auto pieceOf = [&] (std::vector<float>& out) { return qlib::dsp::BufferView<float> { out.data() + start, lanePieceSize }; };
            for (std::size_t k = 0; k < inputs.size(); ++k)
            {
                alone[k]->arena.clear();
                alone[k]->effect.process (pieceOf (aloneOut[k]), alone[k]->arena);
                onLanes[k]->arena.clear();
                onLanes[k]->effect.processUntilLanes (pieceOf (lanesOut[k]), onLanes[k]->arena, voiceLanes);
            }
            voiceLanes.run (scratch);
            for (std::size_t k = 0; k < inputs.size(); ++k)
                onLanes[k]->effect.processAfterLanes (pieceOf (lanesOut[k]), onLanes[k]->arena);
        }

        for (std::size_t k = 0; k < inputs.size(); ++k)
            EXPECT_EQ (firstDifference (lanesOut[k], aloneOut[k]), length) << lanes << " lanes: " << inputs[k].name;
    }
}

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr double lanesKitSeconds = 0.2;
#else
constexpr double lanesKitSeconds = 0.5;
#endif

struct LanesKitCase
{
    double sampleRate;
    int blockSize;
    int setting; // 0: the defaults; from 1 on: the busy kit's random setting of that seed
};

std::vector<LanesKitCase> lanesKitCases()
{
    std::vector<LanesKitCase> cases;
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto block : { 32, 256, 1024 })
            cases.push_back ({ rate, block, (int) cases.size() });
    return cases;
}

std::string lanesKitCaseName (const ::testing::TestParamInfo<LanesKitCase>& info)
{
    const auto& c = info.param;
    return "At" + std::to_string ((int) c.sampleRate) + "Block" + std::to_string (c.blockSize)
           + (c.setting == 0 ? std::string ("Defaults") : "Random" + std::to_string (c.setting));
}

[[maybe_unused]] void PrintTo (const LanesKitCase& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz, blocks of " << c.blockSize << ", setting " << c.setting;
}

/**
 * Every output channel of the busy kit, block after block, with the saturation loops on lanes.
 * Halfway through, every voice's saturation moves to a new amount (a quarter of them to 0), so
 * the loops also run while their amounts ramp and while the effects fade out and back in.
 */
std::vector<float> renderKit (const LanesKitCase& c, int lanes)
{
    auto plugin = quenz::test::createQuenz();
    plugin->drumVoices.lanes.setLaneCount (lanes);
    plugin->enableAllBuses();
    std::mt19937 random { 1000u + (unsigned) c.setting };
    if (c.setting > 0)
        quenz::test::randomiseKit (*plugin, random);
    // The reverb's line lengths are drawn afresh in each instance unless their seeds are fixed.
    plugin->mixer.getSendRack().getReverb().fixLengthSeeds (7u);
    plugin->prepareToPlay (c.sampleRate, c.blockSize);

    const auto totalSamples = (juce::int64) (lanesKitSeconds * c.sampleRate);
    quenz::test::BusyKitScore pattern { c.sampleRate, totalSamples };
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), c.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    std::vector<float> output;
    output.reserve ((std::size_t) (totalSamples + c.blockSize) * (std::size_t) buffer.getNumChannels());

    for (juce::int64 sample = 0; sample < totalSamples; sample += c.blockSize)
    {
        if (sample < totalSamples / 2 && sample + c.blockSize >= totalSamples / 2)
        {
            std::mt19937 moves { 2000u + (unsigned) c.setting };
            for (auto* parameter : plugin->getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID().endsWith ("sat_saturation"))
                    ranged->setValueNotifyingHost (moves() % 4 == 0 ? 0.0f : std::uniform_real_distribution<float> { 0.0f, 1.0f }(moves));
        }

        midi.clear();
        pattern.addNotes (midi, sample, c.blockSize, random);
        {
            const quenz::test::AllocationGuard guard;
            plugin->processBlock (buffer, midi);
        }
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            output.insert (output.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + c.blockSize);
    }
    return output;
}

class SaturationLanesKit : public ::testing::TestWithParam<LanesKitCase>
{
};
} // namespace

TEST_P (SaturationLanesKit, EveryOutputSampleIsTheOneOfTheVoicesOneByOne)
{
    const auto reference = renderKit (GetParam(), 1);
    float level = 0.0f;
    for (const auto x : reference)
        level = std::max (level, std::abs (x));
    ASSERT_GT (level, 0.0f) << "the kit sounds";

    for (const auto lanes : { 2, 4, 8 })
    {
        const auto onLanes = renderKit (GetParam(), lanes);
        ASSERT_EQ (onLanes.size(), reference.size());
        const auto first = firstDifference (onLanes, reference);
        EXPECT_EQ (first, reference.size()) << lanes << " lanes: the first different sample is number " << first
                                            << " of the output (" << onLanes[first] << " for " << reference[first] << ")";
    }
}

INSTANTIATE_TEST_SUITE_P (BusyKit, SaturationLanesKit, ::testing::ValuesIn (lanesKitCases()), lanesKitCaseName);
