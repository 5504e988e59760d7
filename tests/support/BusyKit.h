#pragma once

// The busy kit: every voice hit on every 16th note at 120 bpm, at the defaults or at random
// settings, as the tests that load the whole plug-in play it.

#include <processor/Quenz.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <random>
#include <vector>

namespace quenz::test
{
/**
 * Draws every parameter uniformly over its plain range (a switch or a choice over its options),
 * except the ones that would keep voices from the output the checks read: mutes and solos stay
 * off and the master bypass stays off. Effects have no bypass switches of their own: an amount
 * of zero is drawn like any other.
 */
void randomiseKit (Quenz& plugin, std::mt19937& random);

/** The busy kit's notes: each voice on every 16th note, its upper and lower note in turn, at random velocities. */
class BusyKitScore
{
public:
    static constexpr double bpm = 120.0;

    /** Notes from sample 0 up to (not including) endSample. */
    BusyKitScore (double sampleRate, juce::int64 endSample);

    /** Adds the notes of the block of n samples from firstSample on, their velocities drawn from random. */
    void addNotes (juce::MidiBuffer& midi, juce::int64 firstSample, int n, std::mt19937& random);

private:
    double samplesPerStep;
    juce::int64 endSample;
    juce::int64 nextStep = 0;
};

/** A run of the busy kit: the host's rate and block size, the setting (0: the defaults; n: random from seed n) and the length. */
struct BusyKitRun
{
    double sampleRate;
    int blockSize;
    int setting;
    double seconds;
};

/**
 * Renders a run on a new instance, its reverb's line lengths drawn from a seed of the setting:
 * every output channel of every block, block after block. Two runs alike render the same samples.
 */
std::vector<float> renderBusyKit (const BusyKitRun& run);

/**
 * Two voices whose models render side by side while the kit's lanes run (DrumVoice::ModelPair):
 * expects the plug-in's output, bit for bit, to be the one it gives with the lanes off (each
 * voice alone), while only these two play, their hits together, apart in a block, a block apart
 * or alone, at the defaults and at random settings, at several rates and block sizes.
 */
void expectPairRendersAsAlone (Voice first, Voice second);
} // namespace quenz::test
