/*
 * These tests drive a PulseVoice through VoiceRig and compare its rendered output, sample by
 * sample, with the rectangular pulses that pulsesAt builds. MIDI notes, pad clicks queued through
 * pendingHit, block splits, velocity modes, pulse length changes and reset are each checked
 * against that output or against the trigger's reported pulse offsets. Each rig starts fresh,
 * except where a test calls block several times to follow the trigger's state from one block to
 * the next.
 */
#include "support/PulseVoice.h"
#include "support/VoiceRig.h"

#include <parameters/blocks/VoiceTable.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using quenz::test::Hit;
using quenz::test::PulseVoice;
using quenz::test::RigSettings;
using quenz::test::VoiceRig;

namespace
{
constexpr int pulseLength = 48; // 1 ms at 48 kHz

/** Rectangular pulses of the given level at the given starts, added up, over totalSamples. */
std::vector<float> pulsesAt (int totalSamples, const std::vector<int>& starts, float level = 1.0f, int length = pulseLength)
{
    // Starts from silence, so any sample not covered by a start stays exactly 0.
    std::vector<float> expected ((size_t) totalSamples, 0.0f);
    // Overlapping pulses add: starts 100 and 130 give 1 on 100..129, 2 on 130..147 and 1 on
    // 148..177. A pulse that would run past totalSamples is cut at the end.
    for (const auto start : starts)
        for (int i = start; i < std::min (start + length, totalSamples); ++i)
            expected[(size_t) i] += level;
    return expected;
}
} // namespace

TEST (Trigger, AnswersBothNotesOfItsVoiceAtTheEventOffsetWhateverTheBlockSplit)
{
    // Voice 3 answers to 63 and 39.
    const std::vector<Hit> hits {
        { 100, 63 },
        { 130, 39 }, // overlaps the pulse before: they add up
        { 505, 63 }, // crosses the edge of 512-sample blocks
        { 700, 39, 100, 10 }, // any MIDI channel
        { 1000, 64 }, // voice 4
        { 1100, 62 }, // voice 2
        { 1200, 87 }, // 63 + 24
        { 1300, 15 }, // 39 - 24
        { 1400, juce::MidiMessage::noteOff (1, 63, (juce::uint8) 100) },
        { 1500, 63, 0 }, // a note-on of velocity 0 is a note-off
        { 1600, juce::MidiMessage::controllerEvent (1, 63, 100) },
        { 1700, juce::MidiMessage::aftertouchChange (1, 63, 100) },
        { 2000, 63, 1 },
    };
    // Only the note-ons on 63 and 39 with nonzero velocity appear here. The velocity-1 hit at 2000
    // is still expected at full level 1.
    const auto expected = pulsesAt (3000, { 100, 130, 505, 700, 2000 });

    // Block size 1 puts every event at a block start. Size 17 splits at offsets that don't line up
    // with the hits. Size 512 makes the pulse from 505 run on into the second block.
    for (const auto blockSize : { 1, 17, 512 })
    {
        // A new rig for each block size, so no queued pulse carries over between runs.
        VoiceRig<PulseVoice> rig { RigSettings { .voiceIndex = 3 } };
        EXPECT_EQ (rig.render (3000, blockSize, hits), expected) << "blocks of " << blockSize;
    }
}

TEST (Trigger, EveryVoiceAnswersItsTwoNotesAndNoNeighbour)
{
    for (int i = 0; i < (int) quenz::numVoices; ++i)
    {
        // Only 60+i and 36+i should sound. 61+i, 59+i, 37+i and 35+i are the notes of the
        // neighbouring voices and must leave this voice silent.
        const std::vector<Hit> hits { { 10, 60 + i }, { 100, 36 + i }, { 150, 61 + i }, { 200, 59 + i }, { 250, 37 + i }, { 300, 35 + i } };
        VoiceRig<PulseVoice> rig { RigSettings { .voiceIndex = i } };
        EXPECT_EQ (rig.render (400, 400, hits), pulsesAt (400, { 10, 100 })) << quenz::voiceTable[(std::size_t) i].displayName;
    }
}

TEST (Trigger, VelocityFollowsTheVoiceCurveInModeOneOnly)
{
    struct Case
    {
        quenz::Voice voice;
        int mode;
        float floor, ceiling;
        int velocity;
        float level;
    };
    // Level = (sqrt(ceiling) - floor^k)·v² + floor^k, with v = velocity/127. For Ride, velocity
    // 127 gives sqrt(0.64) = 0.8. The Kick_A row's 0.03125 equals 0.25^2.5.
    const auto curve = [] (float k, float floor, float ceiling, int velocity) {
        const auto softest = std::pow (floor, k);
        const auto v = (float) velocity / 127.0f;
        return (std::sqrt (ceiling) - softest) * v * v + softest;
    };
    // The mode 0, 2 and 3 rows expect level 1 even at velocity 1, so only mode 1 follows the
    // curve.
    const Case cases[] = {
        { quenz::Voice::Kick_A, 1, 0.25f, 1.0f, 64, 0.03125f + (1.0f - 0.03125f) * (64.0f / 127.0f) * (64.0f / 127.0f) },
        { quenz::Voice::Kick_A, 1, 0.25f, 1.0f, 127, 1.0f },
        { quenz::Voice::Snare_B, 1, 0.1f, 1.0f, 1, curve (0.75f, 0.1f, 1.0f, 1) },
        { quenz::Voice::Conga_High, 1, 0.5f, 1.0f, 90, curve (1.5f, 0.5f, 1.0f, 90) },
        { quenz::Voice::Tonal, 1, 0.3f, 1.0f, 40, curve (1.0f, 0.3f, 1.0f, 40) },
        { quenz::Voice::Crash, 1, 0.25f, 1.0f, 1, curve (0.5f, 0.25f, 1.0f, 1) },
        { quenz::Voice::Ride, 1, 0.25f, 0.64f, 127, 0.8f },
        { quenz::Voice::Kick_A, 2, 0.25f, 1.0f, 1, 1.0f },
        { quenz::Voice::Kick_A, 0, 0.25f, 1.0f, 1, 1.0f },
        { quenz::Voice::Kick_A, 3, 0.25f, 1.0f, 1, 1.0f },
    };
    for (const auto& c : cases)
    {
        VoiceRig<PulseVoice> rig { RigSettings { .voiceIndex = (int) c.voice } };
        rig.voice.velocityMode = c.mode;
        rig.voice.minLevel = c.floor;
        rig.voice.maxLevel = c.ceiling;
        const auto output = rig.render (64, 64, { { 0, 60 + (int) c.voice, c.velocity } });
        EXPECT_NEAR (output[0], c.level, 1.0e-6f) << quenz::getVoiceFacts (c.voice).displayName << " mode " << c.mode << " velocity " << c.velocity;
        // The level holds unchanged for the whole pulse and ends after exactly pulseLength
        // samples.
        EXPECT_EQ (output[47], output[0]);
        EXPECT_EQ (output[48], 0.0f);
    }
}

TEST (Trigger, APulseCrossingTheBlockEdgeSetsTheFirstOffsetOnlyWhereItStarts)
{
    VoiceRig<PulseVoice> rig;
    juce::MidiBuffer midi;
    // A hit at 54 in a 64-sample block plays 10 samples here and its other 38 in the next block.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 54);

    const auto first = rig.block (64, midi);
    EXPECT_EQ (rig.voice.getTrigger().firstPulseOffset, 54);
    EXPECT_EQ (first, pulsesAt (64, { 54 }));

    const auto second = rig.block (64);
    // The block's only sample comes from a pulse started earlier, so no first offset is reported
    // (-1).
    EXPECT_EQ (rig.voice.getTrigger().firstPulseOffset, -1);
    EXPECT_EQ (second, pulsesAt (64, { 0 }, 1.0f, pulseLength - 10));
}

TEST (Trigger, TellsWhereEachPulseOfTheBlockStartsEarliestFirst)
{
    VoiceRig<PulseVoice> rig;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 40);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 90);
    rig.block (128, midi);
    const auto& trigger = rig.voice.getTrigger();
    // Both starts are reported in time order.
    EXPECT_EQ (std::vector<std::int32_t> (trigger.getPulseStarts().begin(), trigger.getPulseStarts().end()), (std::vector<std::int32_t> { 40, 90 }));

    // A pad click and a note: the click sits in a later slot of the ring than the note, yet
    // starts first; the second note's pulse goes on from the block before and is no new start.
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 5);
    // The value given to pendingHit acts as the click's velocity, as the level check at 653 shows.
    // -1 means no click is waiting.
    rig.voice.getTrigger().pendingHit.exchange (64);
    rig.block (128, midi);
    // The pulse from 90 still runs 10 samples into this block, but it is not counted as a start.
    EXPECT_EQ (std::vector<std::int32_t> (trigger.getPulseStarts().begin(), trigger.getPulseStarts().end()), (std::vector<std::int32_t> { 0, 5 }));
    EXPECT_EQ (trigger.earliestPulseOffset, 0);

    rig.block (128);
    // A block in which no pulse starts reports an empty list.
    EXPECT_TRUE (trigger.getPulseStarts().empty());
}

TEST (Trigger, APadClickPlaysOnceFromTheStartOfTheNextBlock)
{
    VoiceRig<PulseVoice> rig;
    rig.voice.velocityMode = 1;
    rig.voice.getTrigger().pendingHit.exchange (64);

    const auto first = rig.block (100);
    // Mode 1 velocity 64 gives the same level as the Kick_A case above.
    EXPECT_NEAR (first[0], 0.03125f + (1.0f - 0.03125f) * (64.0f / 127.0f) * (64.0f / 127.0f), 1.0e-6f);
    EXPECT_EQ (rig.voice.getTrigger().pendingHit.load(), -1);
    EXPECT_EQ (rig.voice.getTrigger().firstPulseOffset, 0);
    EXPECT_EQ (rig.block (100)[0], 0.0f);
}

TEST (Trigger, AFifthPendingPulseOverwritesTheSlotTheRingPointsAt)
{
    VoiceRig<PulseVoice> rig;
    std::vector<Hit> hits;
    for (int i = 0; i < 5; ++i)
        hits.emplace_back (i, 60);
    // The fifth hit (at 4) lands on slot 0 and drops the hit at 0.
    EXPECT_EQ (rig.render (128, 128, hits), pulsesAt (128, { 1, 2, 3, 4 }));

    // Finished slots are free again.
    EXPECT_EQ (rig.render (128, 128, hits), pulsesAt (128, { 1, 2, 3, 4 }));
}

TEST (Trigger, AChangedPulseLengthAppliesToPulsesQueuedAfterwards)
{
    VoiceRig<PulseVoice> rig;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 40);
    const auto first = rig.block (64, midi);

    // 2 ms is 96 samples at 48 kHz. The pulse already queued at 40 keeps its 48 samples, ending 8
    // samples into the next block.
    rig.voice.getTrigger().pulseMs = 2.0;
    juce::MidiBuffer later;
    later.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 32);
    auto output = first;
    const auto second = rig.block (256, later);
    output.insert (output.end(), second.begin(), second.end());

    auto expected = pulsesAt (320, { 40 });
    // The new note at offset 32 of the second block lands at 96 in the joined output and covers
    // 96..191.
    for (int i = 64 + 32; i < 64 + 32 + 96; ++i)
        expected[(size_t) i] += 1.0f;
    EXPECT_EQ (output, expected);
}

TEST (Trigger, ResetEmptiesTheQueueButKeepsAPendingClick)
{
    VoiceRig<PulseVoice> rig;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 60);
    rig.block (64, midi);
    rig.voice.getTrigger().pendingHit.exchange (100);
    // The pulse from 60 has 44 samples left when reset is called. Reset must drop them but keep
    // the waiting click.
    rig.voice.getTrigger().reset();

    EXPECT_EQ (rig.voice.getTrigger().pendingHit.load(), 100);
    const auto output = rig.block (64);
    EXPECT_EQ (output, pulsesAt (64, { 0 })); // the click, not the rest of the old pulse on top
}
