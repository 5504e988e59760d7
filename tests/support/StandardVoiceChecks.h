#pragma once

// The checks every drum voice model must pass, as one table. A voice's tests describe the voice
// once (how to build it, its parameter group, how alike its renders must be) and run the table:
//
//   TEST (KickVoiceA, PassesTheStandardVoiceChecks)
//   {
//       quenz::test::runStandardVoiceChecks ({ .slot = quenz::Voice::Kick_A,
//                                              .make = [&] (auto& arenas) { return ...; },
//                                              .parameters = &params.kickA });
//   }
//
// Every render of every check runs with the allocation guard around process().

#include "VoiceRig.h"

#include <parameters/blocks/VoiceTable.h>
#include <params/ParamHolder.h>
#include <parameters/DrumVoicesParams.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace quenz::test
{
/** How alike two renders must be. */
struct Likeness
{
    float maxDifference = 0.0f; // the largest |a − b| allowed; 0: bit for bit
    /**
     * At 0 or more: compare 10 ms RMS envelopes instead of samples, within this many dB wherever
     * either is above −80 dBFS. For voices whose noise generator runs on from hit to hit.
     */
    float envelopeDb = -1.0f;
};

/** A voice model under the standard checks. */
struct VoiceUnderTest
{
    Voice slot = Voice::Kick_A;
    VoiceFactory<> make; // a fresh voice of the model
    qlib::params::ParamHolder* parameters = nullptr; // its group: the corner settings set every parameter in it
    bool sounds = true; // false while a silent placeholder holds the slot: checks that need sound are left out
    bool runEffects = true; // false: every render but the allocation check's leaves the effect chain out
    Likeness blockSizes {}; // renders in blocks of 1, 17 and 512; hits of any velocity in velocity mode 2
    Likeness afterReset {}; // the hit after resetAndSettle against a fresh voice's
    double idleWithinSeconds = 5.0; // after a hit at the default settings
    int numCorners = 200;
    double cornerSeconds = 0.1; // per corner: the attack and early decay, where instabilities show
    std::uint32_t cornerSeed = 15;
};

enum class VoiceCheck
{
    notes,
    velocity,
    idle,
    blockSizes,
    resetAndSettle,
    corners,
    noAllocation,
};

/** One row of the table: what a check is called and whether it needs a sounding voice. */
struct VoiceCheckRow
{
    VoiceCheck check;
    std::string_view name;
    bool needsSound;
    void (*run) (const VoiceUnderTest&);
};

/**
 * - notes: notes 60 + index and 36 + index (on any channel) trigger the voice, no other note
 *   does; with sound, both make some.
 * - velocity: the first 200 ms rise (RMS) with velocity 16, 64, 127 in velocity mode 1 (floor
 *   0.1), and are alike in mode 2.
 * - idle: a velocity-127 hit at the default settings has died away within idleWithinSeconds.
 * - blockSizes: two hits rendered in blocks of 1, 17 and 512 samples are alike.
 * - resetAndSettle: stopped half way through a hit by resetAndSettle, the voice plays its next
 *   hit like a fresh voice.
 * - corners: numCorners settings with every parameter of the group at one end of its range
 *   (drawn from cornerSeed), at 22.05, 44.1 and 96 kHz, both notes hit at once: no block goes
 *   bad (non-finite or 100 and louder). The parameters are put back afterwards.
 * - noAllocation: a busy render (retriggers, both notes, a pad hit, every block size, chain on
 *   and off, a reset) allocates nothing in process or resetAndSettle.
 */
extern const std::array<VoiceCheckRow, 7> standardVoiceChecks;

/** Runs one check of the table. */
void runVoiceCheck (const VoiceUnderTest& voice, VoiceCheck check);

/** Runs every check of the table that applies, each under a trace with the voice's and the check's name. */
void runStandardVoiceChecks (const VoiceUnderTest& voice, std::initializer_list<VoiceCheck> leaveOut = {});

/** What a hit measures as, for voices whose renders differ by block size sample by sample. */
struct HitMeasures
{
    double levelDb; // RMS
    double line; // Hz: a spectral peak or centre
    double t60; // s
};

/**
 * Expects the hit measured in blocks of 17 and 512 to agree with the one in blocks of 1: its
 * level within 0.5 dB, its line within 1 %, its T60 within 5 %.
 */
void expectBlockSizesAlike (const std::function<HitMeasures (int blockSize)>& measure);

/** Builds the silent placeholder of a slot over its group of params. */
[[nodiscard]] VoiceFactory<> silentVoiceOf (Voice slot, DrumVoicesParams& params);
} // namespace quenz::test
