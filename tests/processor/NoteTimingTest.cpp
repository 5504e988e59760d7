// Every hit sounds from its own sample, whatever blocks the host cuts: the main bus is exactly
// silent before a voice's note, the hit starts on the sample where blocks of one sample start it,
// and what follows does not depend on the block sizes, nor on whether a note falls on a block's
// first sample or inside a block, nor on whether a retrigger shares its block with the hit
// before. The host plays (it has a play head, swing off), as hosts do, so the notes pass the
// swing re-timing. Each voice (and each retrigger case) is its own test, so that ctest spreads
// them over the cores.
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
#include <span>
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
    const std::vector noiseVoices { quenz::Voice::Snare_A, quenz::Voice::Snare_B, quenz::Voice::Clap, quenz::Voice::Ride, quenz::Voice::Crash };
    const auto matchOf = [&] (quenz::Voice voice) {
        return std::find (noiseVoices.begin(), noiseVoices.end(), voice) != noiseVoices.end() ? Match::level : Match::samples;
    };
    std::vector<TimingCase> cases;
    for (int v = 0; v < (int) quenz::numVoices; ++v)
        cases.push_back ({ (quenz::Voice) v, { 3001 }, matchOf ((quenz::Voice) v) });

    // A retrigger while the first hit still rings: the ringing goes on up to the new note's
    // sample, where the hit starts again. Every voice at its defaults, 20 ms after the first note
    // (the rim, which has died away by then, 5 ms after it); the fade-ins of the hat op, the ride
    // and the conga low with a second note 20 ms after the first and a third 60 ms after that, so
    // that in blocks of 4096 two hits share a block and the third starts a block of its own.
    for (int v = 0; v < (int) quenz::numVoices; ++v)
    {
        const auto voice = (quenz::Voice) v;
        cases.push_back ({ voice, { 1000, voice == quenz::Voice::Rimshot ? 1241 : 1961 }, matchOf (voice) });
    }
    cases.push_back ({ quenz::Voice::High_Hat_Open, { 1000, 1961, 4841 }, Match::samples, { { "hat_open_attack", 0.5f } } });
    cases.push_back ({ quenz::Voice::Ride, { 1000, 1961, 4841 }, Match::level, { { "ride_attack", 30.0f } } });
    cases.push_back ({ quenz::Voice::Conga_Low, { 1000, 1961, 4841 }, Match::samples, { { "cong_low_attack", 5.0f } } });
    return cases;
}

std::string timingCaseName (const TimingCase& c)
{
    auto name = std::string (quenz::getVoiceFacts (c.voice).displayName);
    std::replace (name.begin(), name.end(), ' ', '_');
    if (c.hitSamples.size() > 1)
        name += "_Retriggered";
    if (! c.settings.empty())
        name += "_WithAttack";
    return name;
}

[[maybe_unused]] void PrintTo (const TimingCase& c, std::ostream* os)
{
    *os << timingCaseName (c);
}

/** Where the blocks of a render fall against the last note. */
enum class Grid
{
    fromZero, // blocks of the size from sample 0 on
    noteFirst, // the last note on a block's first sample (the first block shorter); drawn sizes: each note
    noteInside, // the last note halfway into its block
};

/** The block sizes of a render: a fixed size, or (size 0) sizes drawn from 1 to the largest. */
struct Blocks
{
    int size;
    Grid grid;
    unsigned seed = 0;
};

std::string describe (const Blocks& blocks)
{
    const auto sizes = blocks.size > 0 ? "blocks of " + std::to_string (blocks.size) : "drawn block sizes";
    switch (blocks.grid)
    {
        case Grid::noteFirst:
            return sizes + (blocks.size > 0 ? ", the last note on a block's first sample" : ", each note on a block's first sample");
        case Grid::noteInside:
            return sizes + ", the last note inside its block";
        case Grid::fromZero:
            break;
    }
    return sizes + " from sample 0";
}

/** The blocks compared with the reference (blocks of 4096 from sample 0) and with blocks of one. */
std::vector<Blocks> comparedBlocks()
{
    std::vector<Blocks> blocks;
    for (const auto size : { 8, 16, 32, 48, 64, 100, 512, 1000, 4096 })
    {
        blocks.push_back ({ size, Grid::noteFirst });
        blocks.push_back ({ size, Grid::noteInside });
    }
    // A host that changes its block size from block to block; once with every note on a block's first sample.
    blocks.push_back ({ 0, Grid::fromZero, 56u });
    blocks.push_back ({ 0, Grid::noteFirst, 72u });
    return blocks;
}

/** The lengths of the blocks of a render of total samples. */
std::vector<int> blockLengths (const Blocks& blocks, const std::vector<int>& hits, int total)
{
    std::vector<int> lengths;
    if (blocks.size == 0)
    {
        std::mt19937 random { blocks.seed };
        std::uniform_int_distribution<int> drawnSizes { 1, timingMaxBlock };
        for (int start = 0; start < total;)
        {
            auto n = std::min (total - start, drawnSizes (random));
            if (blocks.grid == Grid::noteFirst)
                for (const auto hit : hits)
                    if (hit > start && hit < start + n)
                        n = hit - start;
            lengths.push_back (n);
            start += n;
        }
        return lengths;
    }

    const auto size = blocks.size;
    const auto last = hits.back();
    auto first = size;
    if (blocks.grid == Grid::noteFirst)
        first = last % size;
    else if (blocks.grid == Grid::noteInside)
        first = ((last - size / 2) % size + size) % size;
    if (first == 0)
        first = size;
    for (int start = 0; start < total;)
    {
        const auto n = std::min (total - start, start == 0 ? first : size);
        lengths.push_back (n);
        start += n;
    }
    return lengths;
}

/** The main bus's left channel (the hits are centred) rendered by a fresh plug-in in the given
    blocks, prepared as a host with that buffer size prepares it (drawn sizes: for the largest),
    with the host playing at 120 bpm from the song's start. */
std::vector<float> renderMainBusInBlocks (const TimingCase& c, const Blocks& blocks)
{
    std::unique_ptr<juce::AudioProcessor> plugin { quenz::createQuenzForHost() };
    for (const auto& [id, value] : c.settings)
        for (auto* parameter : plugin->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == id)
                quenz::test::setParam (*ranged, value);
    plugin->prepareToPlay (timingSampleRate, blocks.size > 0 ? blocks.size : timingMaxBlock);
    quenz::test::TestPlayHead playHead;
    plugin->setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), timingMaxBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (256);

    const auto& facts = quenz::getVoiceFacts (c.voice);
    const auto total = c.hitSamples.back() + (int) (comparedSeconds * timingSampleRate);
    std::vector<float> mainBus;
    mainBus.reserve ((std::size_t) total);
    int start = 0;
    for (const auto n : blockLengths (blocks, c.hitSamples, total))
    {
        midi.clear();
        for (const auto hit : c.hitSamples)
            if (hit >= start && hit < start + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, facts.upperNote, (juce::uint8) 100), hit - start);
        playHead.set (120.0, (double) start / timingSampleRate * 2.0, true);
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        plugin->processBlock (buffer, midi);
        mainBus.insert (mainBus.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        start += n;
    }
    plugin->setPlayHead (nullptr);
    return mainBus;
}

/** The index of the first sample whose magnitude exceeds floor (the size when there is none). */
std::size_t firstAbove (const std::vector<float>& render, float floor)
{
    return (std::size_t) std::distance (render.begin(), std::find_if (render.begin(), render.end(), [floor] (float x) { return std::abs (x) > floor; }));
}

/** Where a hit starts to sound, relative to its peak: for a voice matched sample by sample, the
    first sample above -120 dB (the block-wise steps leave rounding residue of -200 dB and less on
    a hit's first samples, differently in different blocks); for noise that follows the block
    split, the first sample above -60 dB, where the hit is heard. */
constexpr float onsetFloorSamples = 1.0e-6f;
constexpr float onsetFloorNoise = 1.0e-3f;
constexpr std::size_t noiseOnsetSpread = 48; // 1 ms: noise drawn from another sample rises past the floor a little earlier or later

class NoteTiming : public ::testing::TestWithParam<TimingCase>
{
};
} // namespace

TEST_P (NoteTiming, SilentBeforeTheNoteAndAlikeInAnyBlocks)
{
    const auto& c = GetParam();
    const auto first = (std::size_t) c.hitSamples.front();

    // The reference: blocks of 4096, the notes inside the first block.
    const auto referenceRender = renderMainBusInBlocks (c, { timingMaxBlock, Grid::fromZero });
    const auto reference = std::vector<float> (referenceRender.begin() + (std::ptrdiff_t) first, referenceRender.end());
    const auto peak = quenz::test::peak (reference);
    ASSERT_GT (peak, 1.0e-3f) << "the note makes no sound";

    // Blocks of one sample: where the hit starts to sound.
    const auto onsetFloor = (c.match == Match::samples ? onsetFloorSamples : onsetFloorNoise) * peak;
    const auto single = renderMainBusInBlocks (c, { 1, Grid::fromZero });
    const auto onset = firstAbove (single, onsetFloor);
    ASSERT_LT (onset, single.size()) << "blocks of 1: the note makes no sound";
    for (std::size_t h = 1; h < c.hitSamples.size(); ++h)
    {
        // Each further note comes while the one before still rings.
        const auto lastMs = std::span<const float> (referenceRender).subspan ((std::size_t) c.hitSamples[h] - 48, 48);
        ASSERT_GT (quenz::test::peak (lastMs), 1.0e-3f * peak) << "the hit before note " << h + 1 << " has died away";
    }

    auto toCompare = comparedBlocks();
    toCompare.insert (toCompare.begin(), { 1, Grid::fromZero });
    for (const auto& blocks : toCompare)
    {
        SCOPED_TRACE (describe (blocks));
        const auto render = blocks.size == 1 ? single : renderMainBusInBlocks (c, blocks);

        const auto before = std::span<const float> (render).first (first);
        EXPECT_EQ (quenz::test::peak (before), 0.0f) << "sound before the note, first at " << firstAbove (render, 0.0f);
        if (c.match == Match::samples)
        {
            EXPECT_EQ (firstAbove (render, onsetFloor), onset) << "the note starts elsewhere than in blocks of one";
        }
        else
        {
            EXPECT_NEAR ((double) firstAbove (render, onsetFloor), (double) onset, (double) noiseOnsetSpread) << "the note starts elsewhere than in blocks of one";
        }

        const auto after = std::span<const float> (render).subspan (first);
        if (c.match == Match::samples)
        {
            const auto allowed = peak * (float) std::pow (10.0, timingSamplesWithinDb / 20.0);
            auto worst = 0.0f;
            std::size_t worstAt = 0;
            for (std::size_t i = 0; i < after.size(); ++i)
                if (const auto d = std::abs (after[i] - reference[i]); ! (d <= worst))
                {
                    worst = d;
                    worstAt = i;
                }
            EXPECT_LE (worst, allowed) << "differs from the render in blocks of 4096 by "
                                       << quenz::test::gainToDb (worst / peak) << " dB of the peak, "
                                       << (double) worstAt / timingSampleRate << " s after the note";
        }
        else
        {
            const auto level = quenz::test::gainToDb (quenz::test::rms (after));
            const auto expected = quenz::test::gainToDb (quenz::test::rms (reference));
            EXPECT_NEAR (level, expected, 0.5) << "the level of the first 500 ms";

            // Where the hit is loud, no stretch of it is muted or lifted.
            const auto floorDb = quenz::test::gainToDb (peak) - 30.0;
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
