#include <processor/MidiSwing.h>

#include "support/AllocationGuard.h"
#include "support/ParamSetters.h"

#include <parameters/GlobalParams.h>
#include <params/ParamHolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace
{
using quenz::test::setParam;

struct SwingRig
{
    SwingRig (float amount, quenz::SwingRhythm rhythm)
    {
        setParam (*swing.swing_amount, amount);
        setParam (*swing.swing_rhythm, (float) rhythm);
        midiSwing.prepare (48000.0);
    }

    /**
     * Feeds note-ons at absolute positions through blocks of blockSize (host at 120 bpm from
     * startPpq) and returns the absolute positions at which they come out, in order.
     */
    std::vector<int> run (const std::vector<int>& positions, int blockSize, int totalSamples, double startPpq = 0.0, double bpm = 120.0)
    {
        std::vector<int> out;
        const auto beatsPerSecond = bpm * (1.0 / 60.0);
        for (int start = 0; start < totalSamples; start += blockSize)
        {
            juce::MidiBuffer midi;
            for (const auto p : positions)
                if (p >= start && p < start + blockSize)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), p - start);
            const auto ppq = startPpq + (double) start / 48000.0 * beatsPerSecond;
            for (const auto event : midiSwing.process (midi, blockSize, beatsPerSecond, ppq, true))
            {
                EXPECT_LT (event.samplePosition, blockSize);
                out.push_back (start + event.samplePosition);
            }
        }
        return out;
    }

    qlib::params::ParamHolder root;
    quenz::SwingParams swing { root };
    quenz::MidiSwing midiSwing { swing };
};
} // namespace

TEST (MidiSwing, FullEighthSwingMovesTheOffbeatAndCarriesItAcrossBlocks)
{
    // 48 kHz, 120 bpm, "1/8", swing 1: half a quarter note (12000) moves to 0.5^0.4 of it.
    for (const auto blockSize : { 24000, 4096, 512, 64, 7 })
    {
        SwingRig rig { 1.0f, quenz::SwingRhythm::Eighth };
        EXPECT_EQ (rig.run ({ 12000 }, blockSize, 24000), std::vector<int> { 18188 }) << blockSize;
        EXPECT_EQ (rig.midiSwing.getPending().getNumEvents(), 0);
    }
}

TEST (MidiSwing, SixteenthSwingWorksOnEighthNoteSteps)
{
    SwingRig rig { 1.0f, quenz::SwingRhythm::Sixteenth };
    // Half an eighth note (6000) goes to 0.5^0.4 of an eighth, after the step at 12000 likewise.
    EXPECT_EQ (rig.run ({ 6000, 18000 }, 512, 24576), (std::vector<int> { 9094, 21094 }));
}

TEST (MidiSwing, GridLinesStayAndWithoutSwingEveryEventKeepsItsSample)
{
    SwingRig full { 1.0f, quenz::SwingRhythm::Eighth };
    EXPECT_EQ (full.run ({ 0, 24000, 48000 }, 480, 48480), (std::vector<int> { 0, 24000, 48000 }));

    // An event at every sample of half a second of blocks, with the song starting on a beat and
    // part-way into one: none moves, not even by the one sample a rounding could cost.
    for (const auto rhythm : { quenz::SwingRhythm::Eighth, quenz::SwingRhythm::Sixteenth })
    {
        for (const auto startPpq : { 0.0, 7.3 })
        {
            SwingRig none { 0.0f, rhythm };
            std::vector<int> in (24000);
            std::iota (in.begin(), in.end(), 0);
            const auto out = none.run (in, 512, 24064, startPpq);
            ASSERT_EQ (out.size(), in.size());
            const auto moved = std::mismatch (out.begin(), out.end(), in.begin());
            EXPECT_TRUE (moved.first == out.end()) << "from ppq " << startPpq << ": " << *moved.second << " -> " << *moved.first;
        }
    }
}

TEST (MidiSwing, SwingNeverMovesAnEventEarlier)
{
    // Every 31st sample, so over the run the events fall on every offset of a block; swings so
    // slight as well that their delay can fall below the rounding of the round trip.
    std::vector<int> in;
    for (int p = 0; p < 48000; p += 31)
        in.push_back (p);
    for (const auto amount : { 1.0e-7f, 0.001f, 0.02f, 0.5f, 1.0f })
    {
        for (const auto rhythm : { quenz::SwingRhythm::Eighth, quenz::SwingRhythm::Sixteenth })
        {
            SwingRig rig { amount, rhythm };
            const auto out = rig.run (in, 512, 72192, 3.3);
            ASSERT_EQ (out.size(), in.size()) << amount;
            for (std::size_t i = 0; i < in.size(); ++i)
                ASSERT_GE (out[i], in[i]) << "swing " << amount << ", rhythm " << (int) rhythm;
        }
    }
}

TEST (MidiSwing, EventsThatCannotBePlacedOnTheGridPassUnchanged)
{
    // A host in pre-roll (before the song start) and a host reporting tempo 0 would give
    // NaN or infinite positions; those events keep theirs.
    SwingRig preRoll { 1.0f, quenz::SwingRhythm::Eighth };
    EXPECT_EQ (preRoll.run ({ 100, 3000 }, 4096, 4096, -4.0), (std::vector<int> { 100, 3000 }));

    SwingRig stopped { 1.0f, quenz::SwingRhythm::Eighth };
    EXPECT_EQ (stopped.run ({ 100, 3000 }, 4096, 4096, 0.5, 0.0), (std::vector<int> { 100, 3000 }));

    // Not prepared: no sample rate to count in.
    qlib::params::ParamHolder root;
    quenz::SwingParams swing { root };
    setParam (*swing.swing_amount, 1.0f);
    quenz::MidiSwing unprepared { swing };
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 12);
    const auto& out = unprepared.process (midi, 64, 2.0, 0.5, true);
    ASSERT_EQ (out.getNumEvents(), 1);
    EXPECT_EQ (out.getFirstEventTime(), 12);
}

enum class Between
{
    nothing,
    prepare,
    reset,
    jumpBack,
    playbackStarts,
};

TEST (MidiSwing, CarriedEventsOnlyComeOutWhereTheSongContinues)
{
    // 120 bpm, 48 kHz, "1/8", swing 1: an offbeat at 12000 moves to 18188, past the end of the
    // block 8192..12287, and is carried 5900 samples into the next block (8192 samples long).
    constexpr int blockSize = 4096;
    constexpr double beatsPerSecond = 2.0;
    const auto ppqAt = [] (int sample) { return (double) sample / 48000.0 * beatsPerSecond; };

    for (const auto& [between, comesOut] : { std::pair { Between::nothing, true }, std::pair { Between::prepare, false },
                                             std::pair { Between::reset, false }, std::pair { Between::jumpBack, false },
                                             std::pair { Between::playbackStarts, false } })
    {
        SwingRig rig { 1.0f, quenz::SwingRhythm::Eighth };
        const bool playingBefore = between != Between::playbackStarts; // played live while stopped
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 12000 - 8192);
        ASSERT_TRUE (rig.midiSwing.process (midi, blockSize, beatsPerSecond, ppqAt (8192), playingBefore).isEmpty());
        ASSERT_EQ (rig.midiSwing.getPending().getNumEvents(), 1);

        if (between == Between::prepare)
            rig.midiSwing.prepare (48000.0);
        if (between == Between::reset)
            rig.midiSwing.reset();

        midi.clear();
        const auto nextPpq = between == Between::jumpBack ? 0.0 : ppqAt (8192 + blockSize);
        const auto& out = rig.midiSwing.process (midi, 2 * blockSize, beatsPerSecond, nextPpq, true);
        EXPECT_EQ (out.getNumEvents(), comesOut ? 1 : 0) << (int) between;
        if (comesOut && ! out.isEmpty())
        {
            EXPECT_EQ (out.getFirstEventTime(), 18188 - 12288);
        }
        EXPECT_EQ (rig.midiSwing.getPending().getNumEvents(), 0) << (int) between;
    }
}

TEST (MidiSwing, EventsKeepTheirBytesAndOrder)
{
    SwingRig rig { 1.0f, quenz::SwingRhythm::Eighth };
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 90), 100);
    midi.addEvent (juce::MidiMessage::noteOff (1, 61), 100);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 64), 100);
    std::vector<juce::MidiMessage> out;
    for (const auto event : rig.midiSwing.process (midi, 24000, 2.0, 0.0, true))
        out.push_back (event.getMessage());
    ASSERT_EQ (out.size(), 3u);
    EXPECT_TRUE (out[0].isNoteOn());
    EXPECT_EQ (out[0].getVelocity(), 90);
    EXPECT_TRUE (out[1].isNoteOff());
    EXPECT_TRUE (out[2].isController());
    EXPECT_EQ (out[2].getChannel(), 2);
}

TEST (MidiSwing, ReTimingAllocatesNothingOncePrepared)
{
    SwingRig rig { 0.7f, quenz::SwingRhythm::Sixteenth };
    juce::MidiBuffer midi;
    midi.ensureSize (2048);
    for (int block = 0; block < 200; ++block)
    {
        midi.clear();
        for (int i = 0; i < 8; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), 60 * i + 7);
        const quenz::test::AllocationGuard guard;
        rig.midiSwing.process (midi, 512, 2.0, block * 512 / 24000.0, true);
    }
}

TEST (MidiSwing, AFloodKeepsToTheReservedRoomAndTheSwingCarriesOn)
{
    // "1/16" at full swing carries every event late in its eighth-note step over the blocks
    // that follow (an eighth note is 47 blocks here), so a flood piles up in the carry buffers.
    SwingRig rig { 1.0f, quenz::SwingRhythm::Sixteenth };
    constexpr int floodBlockSize = 256;
    const auto floodOf = [] (int numEvents) {
        juce::MidiBuffer flood;
        for (int i = 0; i < numEvents; ++i)
            flood.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 18, (juce::uint8) 100), i * floodBlockSize / numEvents);
        return flood;
    };
    const juce::MidiBuffer quiet;
    int block = 0;
    const auto runBlocks = [&] (const juce::MidiBuffer& midi, int numBlocks) {
        std::size_t eventsOut = 0;
        for (const auto end = block + numBlocks; block < end; ++block)
        {
            const quenz::test::AllocationGuard guard;
            eventsOut += (std::size_t) rig.midiSwing.process (midi, floodBlockSize, 2.0, block * floodBlockSize / 24000.0, true).getNumEvents();
        }
        return eventsOut;
    };

    // A block of a thousand events loses none of them.
    const auto thousand = floodOf (1000);
    EXPECT_EQ (runBlocks (thousand, 1) + runBlocks (quiet, 60), 1000u);

    // Three thousand in every block: what does not fit is dropped, the rest comes out.
    const auto flood = floodOf (3000);
    const auto floodOut = runBlocks (flood, 20);
    EXPECT_GT (floodOut, 1000u);
    EXPECT_LT (floodOut, 20u * 3000u);

    // Once it is over, the carried events come out, and then a note swings as before.
    runBlocks (quiet, 60);
    EXPECT_EQ (rig.midiSwing.getPending().getNumEvents(), 0);
    EXPECT_EQ (rig.run ({ 6000 }, floodBlockSize, 12288, 4.0), std::vector<int> { 9094 });
}
