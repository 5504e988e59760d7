// Every hit sounds from its own sample, whatever blocks the host cuts: the main bus is exactly
// silent before a voice's note, and what follows it does not depend on the block sizes. Each
// voice (and each retrigger case) is its own test, so that ctest spreads them over the cores.
#include "AudioPathRig.h"

#include "support/AudioAnalysis.h"

#include <processor/PluginFactory.h>
#include <processor/Quenz.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double timingSampleRate = 48000.0;
constexpr int timingMaxBlock = 4096;
constexpr double comparedSeconds = 0.5;
constexpr double timingSamplesWithinDb = -60.0; // for Match::samples: the largest difference, relative to the peak

/** How the renders of one case must agree across block sizes. */
enum class Match
{
    samples, // every sample within -60 dB of the hit's peak
    level, // noise that follows the block split: the level within 0.5 dB, no 20 ms gap or burst
};

struct TimingCase
{
    quenz::Voice voice;
    std::vector<int> hitSamples; // the first one is where the main bus may start to sound
    Match match;
    std::vector<std::pair<const char*, float>> settings {}; // parameter identifiers and plain values
};

std::vector<TimingCase> allTimingCases()
{
    // Voices whose noise generator runs from the start of the block they wake in.
    const std::vector noiseVoices { quenz::Voice::Snare_A, quenz::Voice::Snare_B, quenz::Voice::Clap, quenz::Voice::Conga_Low,
                                    quenz::Voice::Conga_High, quenz::Voice::Ride, quenz::Voice::Crash };
    std::vector<TimingCase> cases;
    for (int v = 0; v < (int) quenz::numVoices; ++v)
    {
        const auto voice = (quenz::Voice) v;
        const auto noisy = std::find (noiseVoices.begin(), noiseVoices.end(), voice) != noiseVoices.end();
        cases.push_back ({ voice, { 3001 }, noisy ? Match::level : Match::samples });
    }
    // A retrigger while the first hit still rings: the ringing goes on up to the new note's
    // sample, where the fade-in starts again.
    cases.push_back ({ quenz::Voice::High_Hat_Open, { 1000, 7001 }, Match::samples, { { "hat_open_attack", 0.5f } } });
    cases.push_back ({ quenz::Voice::Ride, { 1000, 7001 }, Match::level, { { "ride_attack", 30.0f } } });
    cases.push_back ({ quenz::Voice::Conga_Low, { 1000, 7001 }, Match::samples, { { "cong_low_attack", 5.0f } } });
    return cases;
}

std::string timingCaseName (const TimingCase& c)
{
    auto name = std::string (quenz::getVoiceFacts (c.voice).displayName);
    std::replace (name.begin(), name.end(), ' ', '_');
    return name + (c.hitSamples.size() > 1 ? "_Retriggered" : "");
}

[[maybe_unused]] void PrintTo (const TimingCase& c, std::ostream* os)
{
    *os << timingCaseName (c);
}

/** Block sizes a host may use: fixed ones, and 0 for sizes drawn from 1 to the prepared maximum. */
constexpr int timingBlockSizes[] { 4096, 512, 64, 1, 0 };

/** The main bus's left channel (the hits are centred) rendered by a fresh plug-in in the given
    blocks, prepared as a host with that buffer size prepares it (drawn sizes: for the largest). */
std::vector<float> renderMainBusInBlocks (const TimingCase& c, int blockSize)
{
    std::unique_ptr<juce::AudioProcessor> plugin { quenz::createQuenzForHost() };
    for (const auto& [id, value] : c.settings)
        for (auto* parameter : plugin->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == id)
                quenz::test::setParam (*ranged, value);
    plugin->prepareToPlay (timingSampleRate, blockSize > 0 ? blockSize : timingMaxBlock);
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), timingMaxBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (256);

    const auto& facts = quenz::getVoiceFacts (c.voice);
    const auto total = c.hitSamples.back() + (int) (comparedSeconds * timingSampleRate);
    std::mt19937 random { 56u };
    std::uniform_int_distribution<int> drawnSizes { 1, timingMaxBlock };

    std::vector<float> mainBus;
    mainBus.reserve ((std::size_t) total);
    for (int start = 0; start < total;)
    {
        const auto n = std::min (total - start, blockSize > 0 ? blockSize : drawnSizes (random));
        midi.clear();
        for (const auto hit : c.hitSamples)
            if (hit >= start && hit < start + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, facts.upperNote, (juce::uint8) 100), hit - start);
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        plugin->processBlock (buffer, midi);
        mainBus.insert (mainBus.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        start += n;
    }
    return mainBus;
}

class NoteTiming : public ::testing::TestWithParam<TimingCase>
{
};
} // namespace

TEST_P (NoteTiming, SilentBeforeTheNoteAndAlikeInAnyBlocks)
{
    const auto& c = GetParam();
    const auto first = (std::size_t) c.hitSamples.front();
    std::vector<float> reference;
    for (const auto blockSize : timingBlockSizes)
    {
        SCOPED_TRACE (blockSize > 0 ? "blocks of " + std::to_string (blockSize) : std::string ("drawn block sizes"));
        const auto render = renderMainBusInBlocks (c, blockSize);

        const auto before = std::span<const float> (render).first (first);
        EXPECT_EQ (quenz::test::peak (before), 0.0f) << "sound before the note, last at "
                                                     << std::distance (std::find_if (before.rbegin(), before.rend(), [] (float x) { return x != 0.0f; }), before.rend()) - 1;

        const auto after = std::span<const float> (render).subspan (first);
        if (reference.empty())
        {
            reference.assign (after.begin(), after.end());
            ASSERT_GT (quenz::test::peak (reference), 1.0e-3f) << "the note makes no sound";
            continue;
        }

        if (c.match == Match::samples)
        {
            const auto allowed = quenz::test::peak (reference) * (float) std::pow (10.0, timingSamplesWithinDb / 20.0);
            auto worst = 0.0f;
            std::size_t worstAt = 0;
            for (std::size_t i = 0; i < after.size(); ++i)
                if (const auto d = std::abs (after[i] - reference[i]); ! (d <= worst))
                {
                    worst = d;
                    worstAt = i;
                }
            EXPECT_LE (worst, allowed) << "differs from the render in blocks of 4096 by "
                                       << quenz::test::gainToDb (worst / quenz::test::peak (reference)) << " dB of the peak, "
                                       << (double) worstAt / timingSampleRate << " s after the note";
        }
        else
        {
            const auto level = quenz::test::gainToDb (quenz::test::rms (after));
            const auto expected = quenz::test::gainToDb (quenz::test::rms (reference));
            EXPECT_NEAR (level, expected, 0.5) << "the level of the first 500 ms";

            // Where the hit is loud, no stretch of it is muted or lifted.
            const auto floorDb = quenz::test::gainToDb (quenz::test::peak (reference)) - 30.0;
            const auto windows = quenz::test::envelopeDb (after, timingSampleRate, 0.02);
            const auto expectedWindows = quenz::test::envelopeDb (reference, timingSampleRate, 0.02);
            for (std::size_t w = 0; w < windows.size(); ++w)
            {
                if (expectedWindows[w] > floorDb)
                {
                    EXPECT_NEAR (windows[w], expectedWindows[w], 6.0) << (double) w * 0.02 << " s after the note";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EveryVoice, NoteTiming, ::testing::ValuesIn (allTimingCases()), [] (const auto& info) { return timingCaseName (info.param); });
