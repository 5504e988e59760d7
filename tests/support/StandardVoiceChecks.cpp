/*
 * Runs a fixed table of checks against one drum voice driven through VoiceRig: which notes trigger
 * it, how velocity acts, going idle, block-size independence, resetAndSettle, random corner
 * settings and processing without allocation. runStandardVoiceChecks walks the standardVoiceChecks
 * table, skipping checks left out and those that need sound when the voice is silent, and
 * runVoiceCheck labels each run with the voice's display name. The checks build their rigs through
 * the voice's make factory with settings from settingsFor, and compare renders through expectAlike
 * using the voice's own tolerances. silentVoiceOf makes a SilentVoice factory for any slot, and
 * expectBlockSizesAlike compares hit measures across block sizes.
 */
#include "StandardVoiceChecks.h"

#include "AudioAnalysis.h"

#include <dsp/voices/SilentVoice.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

namespace quenz::test
{
namespace
{
    int upperNoteOf (const VoiceUnderTest& v) { return getVoiceFacts (v.slot).upperNote; }
    int lowerNoteOf (const VoiceUnderTest& v) { return getVoiceFacts (v.slot).lowerNote; }

    // Every rig forbids allocation; the voice index comes from the slot, and the rate and block
    // size default to 48 kHz and 512.
    RigSettings settingsFor (const VoiceUnderTest& v, double sampleRate = 48000.0, int maxBlockSize = 512)
    {
        return RigSettings { .voiceIndex = (int) toIndex (v.slot),
                             .sampleRate = sampleRate,
                             .maxBlockSize = maxBlockSize,
                             .runEffects = v.runEffects,
                             .forbidAllocation = true };
    }

    /** The renders must be alike as the likeness says; what names them in a failure. */
    void expectAlike (const std::vector<float>& actual, const std::vector<float>& expected, const Likeness& likeness, double sampleRate, const std::string& what)
    {
        ASSERT_EQ (actual.size(), expected.size()) << what;

        // A non-negative envelopeDb compares levels in 10 ms steps instead of samples, and this
        // branch returns without the sample loop; either way only the first mismatch is reported.
        if (likeness.envelopeDb >= 0.0f)
        {
            const auto a = envelopeDb (actual, sampleRate, 0.01);
            const auto b = envelopeDb (expected, sampleRate, 0.01);
            for (std::size_t i = 0; i < a.size(); ++i)
            {
                // Steps where both sides are below -80 dB are skipped, so a tail at -90 dB against
                // -120 dB does not fail on near-silence.
                if (std::max (a[i], b[i]) < -80.0)
                    continue;
                // The negated comparison makes a NaN level count as a difference.
                if (! (std::abs (a[i] - b[i]) <= likeness.envelopeDb))
                {
                    ADD_FAILURE() << what << ": the level differs by " << a[i] - b[i] << " dB at " << (double) i * 0.01 << " s";
                    return;
                }
            }
            return;
        }

        for (std::size_t i = 0; i < actual.size(); ++i)
        {
            // Written so that a NaN on either side counts as a difference.
            if (! (std::abs (actual[i] - expected[i]) <= likeness.maxDifference))
            {
                ADD_FAILURE() << what << ": sample " << i << " is " << actual[i] << " instead of " << expected[i];
                return;
            }
        }
    }

    // Only the voice's upper and lower notes may trigger it; every other note must leave it idle
    // and silent.
    void checkNotes (const VoiceUnderTest& v)
    {
        const auto upper = upperNoteOf (v);
        const auto lower = lowerNoteOf (v);

        // Every other note, on channels 1 to 16, one short block each: the voice stays idle.
        std::vector<int> answered;
        {
            auto rig = std::make_unique<VoiceRig<>> (v.make, settingsFor (v));
            for (int note = 0; note < 128; ++note)
            {
                if (note == upper || note == lower)
                    continue;
                juce::MidiBuffer midi;
                // The channel cycles through 1 to 16 with the note number, so the idle test also
                // covers every channel; the note sits at sample 5 of a 64-sample block.
                midi.addEvent (juce::MidiMessage::noteOn (1 + note % 16, note, (juce::uint8) 127), 5);
                const auto output = rig->block (64, midi);
                // The exchange clears the trigger flag for the next note; a trigger, a non-idle
                // state or any nonzero sample all count as answering.
                if (rig->voice.triggered.exchange (false) || ! rig->isIdle() || peak (output) != 0.0f)
                {
                    answered.push_back (note);
                    // A voice that answered could still be sounding in the next note's block, so a
                    // fresh rig judges each later note on its own.
                    rig = std::make_unique<VoiceRig<>> (v.make, settingsFor (v)); // start clean for the next note
                }
            }
        }
        // The message is streamed only when the check fails, so answered.front() is read only when
        // the list is not empty.
        EXPECT_TRUE (answered.empty()) << "the voice answers " << answered.size() << " other notes, the first " << answered.front();

        // The upper note is sent on channel 1 and the lower on channel 10.
        for (const auto& [note, channel] : { std::pair { upper, 1 }, std::pair { lower, 10 } })
        {
            VoiceRig<> rig { v.make, settingsFor (v) };
            const auto output = rig.render (rig.samples (0.2), 512, { { 5, note, 127, channel } });
            EXPECT_TRUE (rig.voice.triggered.load()) << "note " << note << " does not trigger the voice";
            EXPECT_FALSE (rig.isIdle()) << "the voice is idle 0.2 s after note " << note;
            if (v.sounds)
            {
                EXPECT_GT (peak (output), dsp::DrumVoice::activeLevel) << "note " << note << " makes no sound";
            }
        }
    }

    void checkVelocity (const VoiceUnderTest& v)
    {
        constexpr int velocities[] { 16, 64, 127 };
        // Mode 1 must grow louder with velocity; mode 2 must sound the same at every velocity,
        // compared with the velocity-16 render under the voice's block-size likeness.
        for (const auto mode : { 1, 2 })
        {
            std::vector<std::vector<float>> outputs;
            for (const auto velocity : velocities)
            {
                auto settings = settingsFor (v);
                settings.velocityMode = mode;
                settings.minLevel = 0.1f; // the lowest floor the processor offers: the widest spread
                VoiceRig<> rig { v.make, settings };
                outputs.push_back (rig.render (rig.samples (0.2), 512, { { 0, upperNoteOf (v), velocity } }));
            }

            if (mode == 1)
            {
                // RMS must rise strictly: 16 below 64 below 127.
                for (std::size_t i = 1; i < outputs.size(); ++i)
                    EXPECT_GT (rms (outputs[i]), rms (outputs[i - 1]))
                        << "in velocity mode 1 the first 200 ms at velocity " << velocities[i] << " are not louder than at " << velocities[i - 1];
            }
            else
            {
                for (std::size_t i = 1; i < outputs.size(); ++i)
                    expectAlike (outputs[i], outputs[0], v.blockSizes, 48000.0,
                                 "in velocity mode 2, velocity " + std::to_string (velocities[i]) + " against 16");
            }
        }
    }

    void checkIdle (const VoiceUnderTest& v)
    {
        VoiceRig<> rig { v.make, settingsFor (v) };
        // The voice has idleWithinSeconds to fall idle after a full-velocity hit; rejected blocks
        // along the way also fail.
        const auto output = rig.renderUntilIdle (rig.samples (v.idleWithinSeconds), 512, { { 0, upperNoteOf (v), 127 } });
        EXPECT_TRUE (rig.isIdle()) << "still sounding " << v.idleWithinSeconds << " s after a default hit, last block at "
                                   << gainToDb (rig.voice.peak.load()) << " dBFS";
        EXPECT_EQ (rig.numRejectedBlocks, 0) << "blocks of a default hit went bad";
        if (v.sounds)
        {
            EXPECT_GT (peak (output), dsp::DrumVoice::activeLevel) << "a default hit makes no sound";
        }
    }

    void checkBlockSizes (const VoiceUnderTest& v)
    {
        // The second hit lands inside a block of every size, on the other note.
        const auto length = (int) (0.25 * 48000.0);
        const std::vector<Hit> hits { { 3, upperNoteOf (v), 127 }, { length / 2 + 5, lowerNoteOf (v), 100 } };

        std::vector<float> reference;
        // The first size, 1, gives the reference the others are held to.
        for (const auto blockSize : { 1, 17, 512 })
        {
            VoiceRig<> rig { v.make, settingsFor (v) };
            const auto output = rig.render (length, blockSize, hits);
            if (reference.empty())
                reference = output;
            else
                expectAlike (output, reference, v.blockSizes, 48000.0, "blocks of " + std::to_string (blockSize) + " against blocks of 1");
        }
    }

    void checkResetAndSettle (const VoiceUnderTest& v)
    {
        const auto length = (int) (0.25 * 48000.0);
        const std::vector<Hit> hit { { 0, upperNoteOf (v), 127 } };

        VoiceRig<> used { v.make, settingsFor (v) };
        // Half way through a hit, with a second pulse cut short by the end of the render.
        const auto before = used.samples (0.1);
        used.render (before, 512, { { 0, upperNoteOf (v), 127 }, { before - 20, lowerNoteOf (v), 127 } });
        {
            // The guard's scope covers only resetAndSettle, so that call alone must not allocate.
            const AllocationGuard guard;
            used.voice.resetAndSettle (used.arena);
        }
        EXPECT_FALSE (used.voice.active) << "the voice is still active after resetAndSettle";
        // Played into the same rig after the reset, this hit must match a fresh rig's within the
        // afterReset likeness.
        const auto afterReset = used.render (length, 512, hit);

        VoiceRig<> fresh { v.make, settingsFor (v) };
        expectAlike (afterReset, fresh.render (length, 512, hit), v.afterReset, 48000.0, "the hit after resetAndSettle against a fresh voice's");
    }

    void checkCorners (const VoiceUnderTest& v)
    {
        if (v.parameters == nullptr)
        {
            ADD_FAILURE() << "the corner settings need the voice's parameter group";
            return;
        }

        // The group's normalised values are saved here and restored at the end; the break below
        // leaves only the corner loop, so the restore still runs.
        std::vector<juce::RangedAudioParameter*> parameters;
        v.parameters->doForAllParameters ([&parameters] (juce::RangedAudioParameter& p, std::size_t) { parameters.push_back (&p); });
        std::vector<float> saved;
        for (auto* p : parameters)
            saved.push_back (p->getValue());

        const auto describe = [&parameters] (const std::vector<bool>& ends) {
            std::ostringstream text;
            for (std::size_t i = 0; i < parameters.size(); ++i)
                text << ' ' << parameters[i]->paramID << (ends[i] ? "=end" : "=start");
            return text.str();
        };

        constexpr int blockSize = 256;
        for (const auto sampleRate : { 22050.0, 44100.0, 96000.0 })
        {
            // The same settings at every rate.
            std::mt19937 random { v.cornerSeed };
            for (int corner = 0; corner < v.numCorners; ++corner)
            {
                std::vector<bool> ends;
                for (auto* p : parameters)
                {
                    ends.push_back ((random() & 1u) != 0);
                    // Set on the shared group before the rig is built, so the voice starts from
                    // these settings.
                    p->setValue (ends.back() ? 1.0f : 0.0f);
                }

                VoiceRig<> rig { v.make, settingsFor (v, sampleRate, blockSize) };
                rig.renderUntilIdle (rig.samples (v.cornerSeconds), blockSize, { { 0, upperNoteOf (v), 127 }, { 0, lowerNoteOf (v), 127 } });
                if (rig.numRejectedBlocks > 0)
                {
                    ADD_FAILURE() << rig.numRejectedBlocks << " blocks went bad at " << sampleRate << " Hz in corner " << corner << ":" << describe (ends);
                    // After the first bad corner the rest of this rate's corners are skipped; the
                    // other rates still run.
                    break;
                }
            }
        }

        // Restored so that later checks see the group as it was.
        for (std::size_t i = 0; i < parameters.size(); ++i)
            parameters[i]->setValue (saved[i]);
    }

    void checkNoAllocation (const VoiceUnderTest& v)
    {
        auto settings = settingsFor (v, 44100.0, 512);
        settings.velocityMode = 1;
        VoiceRig<> rig { v.make, settings };

        constexpr int blockSizes[] { 512, 1, 17, 300, 64, 511 };
        const auto spacing = rig.samples (0.04);
        int position = 0;
        // Block sizes cycle through 512, 1, 17, 300, 64 and 511 until 0.4 s of samples are
        // processed, so hits fall at many offsets within blocks.
        for (int block = 0; position < rig.samples (0.4); ++block)
        {
            const auto n = blockSizes[block % 6];
            juce::MidiBuffer midi;
            // The start is the first multiple of spacing at or after position: with spacing 100
            // and position 250 it is (250 + 99) / 100 × 100 = 300; hits up to position + n are
            // sent at their offset within the block.
            for (int hit = (position + spacing - 1) / spacing * spacing; hit < position + n; hit += spacing)
            {
                // Hits alternate between the two notes, with velocities from 40 to 119.
                const auto note = (hit / spacing) % 2 == 0 ? upperNoteOf (v) : lowerNoteOf (v);
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (40 + hit % 80)), hit - position);
                // Every fifth hit also sends the other note at full velocity on the same sample:
                // upper + lower - note swaps the two.
                if ((hit / spacing) % 5 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, upperNoteOf (v) + lowerNoteOf (v) - note, (juce::uint8) 127), hit - position);
            }
            // On block 7 a pending hit is put straight into the trigger, outside MIDI.
            if (block == 7)
                rig.voice.getTrigger().pendingHit.exchange (64);
            // The last two arguments vary per block: one cycles from 0 to 15, the other is false
            // on every third block.
            rig.block (n, midi, block % 16, block % 3 != 2);
            position += n;
        }

        // The guard stays in force to the end of the function, so resetAndSettle after this busy
        // run must not allocate.
        const AllocationGuard guard;
        rig.voice.resetAndSettle (rig.arena);
    }
} // namespace

// Columns: which check, its label, whether it needs a sounding voice, and the function that runs
// it.
const std::array<VoiceCheckRow, 7> standardVoiceChecks { {
    { VoiceCheck::notes, "notes 60 + index and 36 + index, and no other", false, checkNotes },
    { VoiceCheck::velocity, "velocity in both velocity modes", true, checkVelocity },
    { VoiceCheck::idle, "idle after a default hit", false, checkIdle },
    { VoiceCheck::blockSizes, "blocks of 1, 17 and 512 alike", false, checkBlockSizes },
    { VoiceCheck::resetAndSettle, "a fresh voice after resetAndSettle", false, checkResetAndSettle },
    { VoiceCheck::corners, "no bad block at the corner settings", true, checkCorners },
    { VoiceCheck::noAllocation, "no allocation while processing", false, checkNoAllocation },
} };

void runVoiceCheck (const VoiceUnderTest& voice, VoiceCheck check)
{
    // Each check appears once in the table, so this runs at most one row.
    for (const auto& row : standardVoiceChecks)
    {
        if (row.check != check)
            continue;
        SCOPED_TRACE (std::string (getVoiceFacts (voice.slot).displayName) + ": " + std::string (row.name));
        row.run (voice);
    }
}

void runStandardVoiceChecks (const VoiceUnderTest& voice, std::initializer_list<VoiceCheck> leaveOut)
{
    for (const auto& row : standardVoiceChecks)
    {
        if (std::find (leaveOut.begin(), leaveOut.end(), row.check) != leaveOut.end())
            continue;
        // Rows that need sound are skipped here for a silent voice; runVoiceCheck called directly
        // runs them anyway.
        if (row.needsSound && ! voice.sounds)
            continue;
        runVoiceCheck (voice, row.check);
    }
}

// The factory keeps params by reference, so the group must outlive every use of the factory.
VoiceFactory<> silentVoiceOf (Voice slot, DrumVoicesParams& params)
{
    return [slot, &params] (VoiceArenas& arenas) {
        // SilentVoice needs its slot at compile time, so the fold tries each voice index and
        // constructs only where it equals the run-time slot; a slot outside the range leaves made
        // null.
        return [&]<std::size_t... I> (std::index_sequence<I...>) {
            dsp::DrumVoice* made = nullptr;
            ((slot == (Voice) I ? (void) (made = arenas.objects.construct<dsp::SilentVoice<(Voice) I>> (params.getGroup<(Voice) I>(), arenas.chains))
                                : (void) 0),
             ...);
            return made;
        }(std::make_index_sequence<numVoices> {});
    };
}
// Blocks of 17 and 512 must match blocks of 1 within 0.5 dB of level, 1 % of line and 5 % of t60;
// a reference t60 of 0.40 s allows 0.38 to 0.42 s.
void expectBlockSizesAlike (const std::function<HitMeasures (int blockSize)>& measure)
{
    const auto reference = measure (1);
    for (const auto blockSize : { 17, 512 })
    {
        const auto m = measure (blockSize);
        EXPECT_NEAR (m.levelDb, reference.levelDb, 0.5) << blockSize;
        EXPECT_NEAR (m.line / reference.line, 1.0, 0.01) << blockSize;
        EXPECT_NEAR (m.t60 / reference.t60, 1.0, 0.05) << blockSize;
    }
}
} // namespace quenz::test
