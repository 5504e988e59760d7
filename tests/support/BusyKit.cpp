/*
 * Renders the whole plug-in for tests. randomiseKit sets parameters from a seeded generator.
 * BusyKitScore turns block positions into 16th-note hits. renderBusyKit drives an instance block
 * by block under a test play head and appends each block's channels one after another. renderPair
 * plays a sparse two-voice pattern and feeds expectPairRendersAsAlone. That check renders it once
 * with one lane and once with four, from equal seeds, and compares the outputs bit for bit. Each
 * run draws all its random values from one generator.
 */
#include "BusyKit.h"

#include "PluginInstance.h"
#include "processor/AudioPathRig.h"

#include <processor/PluginFactory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace quenz::test
{
void randomiseKit (Quenz& plugin, std::mt19937& random)
{
    // With 64 steps or fewer, a step index is drawn and spread evenly over 0 to 1. For example, 3
    // steps give 0, 0.5 or 1, and a 2-step switch gives 0 or 1.
    constexpr int maxOptions = 64; // more steps than this: a continuous parameter
    auto& params = plugin.getState().params;
    // These parameters keep whatever values they already hold, so voices are never muted or soloed
    // away and the master never bypasses.
    std::vector<const juce::RangedAudioParameter*> held { params.mixer.bypass.get() };
    for (const auto* voice : plugin.drumVoices.voices)
    {
        held.push_back (voice->mixerParams->mute.get());
        held.push_back (voice->mixerParams->solo.get());
    }

    params.doForAllParameters ([&] (juce::RangedAudioParameter& parameter, std::size_t) {
        if (std::find (held.begin(), held.end(), &parameter) != held.end())
            return;
        if (const auto options = parameter.getNumSteps(); options <= maxOptions)
        {
            const auto option = std::uniform_int_distribution<int> { 0, options - 1 }(random);
            parameter.setValue ((float) option / (float) (options - 1));
            return;
        }
        const auto& range = parameter.getNormalisableRange();
        // The draw is uniform in plain units and then normalised, so a skewed range is sampled
        // evenly in plain values, not in normalised ones.
        const auto plain = std::uniform_real_distribution<float> { range.start, range.end }(random);
        parameter.setValue (parameter.convertTo0to1 (plain));
    });
}

// For example, at 48000 Hz and 120 bpm a 16th note lasts 48000 × 60 / 120 / 4 = 6000 samples.
BusyKitScore::BusyKitScore (double sampleRate, juce::int64 end)
    : samplesPerStep (sampleRate * 60.0 / bpm / 4.0),
      endSample (end)
{
}

void BusyKitScore::addNotes (juce::MidiBuffer& midi, juce::int64 firstSample, int n, std::mt19937& random)
{
    std::uniform_int_distribution<int> velocities { 1, 127 };
    // A step sounds at the sample ceil(step × samplesPerStep). nextStep persists across calls, so
    // each step is emitted once, and blocks must come in order from sample 0. At 44100 Hz (5512.5
    // samples a step), step 1 lands on 5513, which is position 9 in the 64-sample block starting
    // at 5504.
    for (; (juce::int64) std::ceil ((double) nextStep * samplesPerStep) < std::min (firstSample + n, endSample); ++nextStep)
    {
        const auto position = (int) ((juce::int64) std::ceil ((double) nextStep * samplesPerStep) - firstSample);
        for (const auto& facts : voiceTable)
        {
            // Even steps play each voice's upper note and odd steps its lower one. Velocities are
            // drawn in voiceTable order.
            const auto key = nextStep % 2 == 0 ? facts.upperNote : facts.lowerNote;
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocities (random)), position);
        }
    }
}

std::vector<float> renderBusyKit (const BusyKitRun& run)
{
    std::unique_ptr<juce::AudioProcessor> plugin { createQuenzForHost() };
    auto& quenz = dynamic_cast<Quenz&> (*plugin);
    plugin->enableAllBuses();
    // The generator is seeded even for setting 0, because the score's velocities come from it too.
    std::mt19937 random { 1000u + (unsigned) run.setting };
    if (run.setting > 0)
        randomiseKit (quenz, random);
    // The reverb draws its line lengths at random at every preparation; from a fixed seed, two
    // runs build the same reverb.
    quenz.mixer.getSendRack().getReverb().fixLengthSeeds (1000u + (std::uint32_t) run.setting);
    plugin->prepareToPlay (run.sampleRate, run.blockSize);

    TestPlayHead playHead;
    plugin->setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), run.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    // Rendering runs whole blocks, so the last block may run past length; no notes start at or
    // after endSample. The reserve allows for that extra block.
    const auto length = (juce::int64) (run.seconds * run.sampleRate);
    BusyKitScore score { run.sampleRate, length };
    std::vector<float> rendered;
    rendered.reserve ((std::size_t) (buffer.getNumChannels() * (length + run.blockSize)));
    for (juce::int64 sample = 0; sample < length; sample += run.blockSize)
    {
        // Beats are seconds × bpm / 60, and the bar start assumes four beats a bar. For example,
        // at 48000 Hz, sample 132000 is 5.5 beats and its bar starts at beat 4.
        const auto ppq = (double) sample / run.sampleRate * BusyKitScore::bpm / 60.0;
        playHead.set (BusyKitScore::bpm, ppq, true, 4.0 * std::floor (ppq / 4.0));
        midi.clear();
        score.addNotes (midi, sample, run.blockSize, random);
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            rendered.insert (rendered.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + run.blockSize);
    }
    // playHead is destroyed before the plug-in at return, so the plug-in must not keep its
    // address.
    plugin->setPlayHead (nullptr);
    return rendered;
}
namespace
{
    /** The output while only the two voices play: hits of either or both, together, apart in a block or a block apart; random settings move halfway. */
    std::vector<float> renderPair (Voice first, Voice second, int lanes, unsigned seed, double sampleRate, int blockSize)
    {
        auto plugin = createQuenz();
        plugin->drumVoices.lanes.setLaneCount (lanes);
        plugin->enableAllBuses();
        std::mt19937 random { seed };
        if (seed > 0)
            randomiseKit (*plugin, random);
        // The reverb's line lengths are drawn afresh in each instance unless their seeds are fixed.
        plugin->mixer.getSendRack().getReverb().fixLengthSeeds (7u);
        plugin->prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        std::vector<float> output;
        const auto& a = voiceTable[(std::size_t) first];
        const auto& b = voiceTable[(std::size_t) second];
        std::uniform_int_distribution<int> offsets { 0, blockSize - 1 };
        std::uniform_int_distribution<int> velocities { 1, 127 };
        std::uniform_int_distribution<int> which { 0, 3 };
        // For example, 0.8 s at 48000 Hz in blocks of 256 is 38400 / 256 = 150 blocks. Hits fall
        // on every ninth block, and the settings move at block 75.
        const int blocks = (int) (0.8 * sampleRate) / blockSize;
        for (int block = 0; block < blocks; ++block)
        {
            midi.clear();
            // Halfway the random settings move: what glides (shelves, levels) glides in both runs.
            if (seed > 0 && block == blocks / 2)
                randomiseKit (*plugin, random);
            if (block % 9 == 0)
            {
                const auto hits = which (random); // 0 both, 1 the second, 2 the first, 3 both from the block's start
                if (hits != 1)
                    midi.addEvent (juce::MidiMessage::noteOn (1, a.upperNote, (juce::uint8) velocities (random)), hits == 3 ? 0 : offsets (random));
                if (hits != 2)
                    midi.addEvent (juce::MidiMessage::noteOn (1, b.lowerNote, (juce::uint8) velocities (random)), hits == 3 ? 0 : offsets (random));
            }
            plugin->processBlock (buffer, midi);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                output.insert (output.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
        }
        return output;
    }
} // namespace

void expectPairRendersAsAlone (Voice first, Voice second)
{
    struct Case
    {
        unsigned seed;
        double sampleRate;
        int blockSize;
    };
    // Seed 0 keeps the defaults. The 37-sample block puts hits and glides at positions that no
    // power-of-two block reaches.
    for (const auto c : { Case { 0, 48000.0, 256 }, Case { 1, 44100.0, 64 }, Case { 2, 96000.0, 512 }, Case { 3, 48000.0, 37 } })
    {
        const auto alone = renderPair (first, second, 1, c.seed, c.sampleRate, c.blockSize);
        const auto paired = renderPair (first, second, 4, c.seed, c.sampleRate, c.blockSize);
        // A nonzero peak makes sure the comparison is not between two silences.
        float level = 0.0f;
        for (const auto x : alone)
            level = std::max (level, std::abs (x));
        EXPECT_GT (level, 0.0f) << "seed " << c.seed << ": the voices sound";
        // ASSERT stops this check before the loop below could read past the end of paired.
        ASSERT_EQ (paired.size(), alone.size());
        std::size_t difference = 0;
        // memcmp compares bits, so 0.0 against −0.0 counts as a difference, which == would miss.
        // The count is the length of the identical prefix. Its index follows the block-by-channel
        // layout.
        while (difference < alone.size() && std::memcmp (&alone[difference], &paired[difference], sizeof (float)) == 0)
            ++difference;
        EXPECT_EQ (difference, alone.size()) << "seed " << c.seed << ": the first different sample is number " << difference;
    }
}
} // namespace quenz::test
