#pragma once

#include "DrumVoice.h"
#include "SilentVoice.h"
#include "Voice.h"

#include <core/ArenaAllocator.h>

namespace quenz
{
struct DrumVoicesParams;
}

#include <array>
#include <cstddef>
#include <cstdint>

namespace quenz::dsp
{
/**
 * The processor's eighteen voices with their two arenas: the object arena, in which the voices
 * place their effect chains while they are built (never reset), and the voice arena, the scratch
 * memory each voice's block uses in turn (sized at preparation for the hungriest voice).
 *
 * The voices are members in construction order; `voices` lists them in voice index order.
 * Members are destroyed in reverse: the voices (tonal first, kick a last) before the arenas.
 * A slot whose model is not built yet holds a SilentVoice.
 */
class DrumVoices
{
public:
    static constexpr std::size_t objectArenaBytes = 108000;
    static constexpr std::size_t voiceArenaSlackBytes = 64;

    /**
     * Builds the voices and wires each to the humanizer context (may be null), its index, MIDI
     * input and, when the parameter tree is given, its mixer channel; logs the object arena's use.
     */
    explicit DrumVoices (HumanizeContext* humanizeContext = nullptr, DrumVoicesParams* params = nullptr);

    DrumVoices (const DrumVoices&) = delete;
    DrumVoices& operator= (const DrumVoices&) = delete;

    /**
     * Prepares every voice in index order, logging each one's scratch need, and sizes the voice
     * arena to the largest need plus 64 bytes. Message thread. Returns the arena size.
     */
    std::size_t prepare (double newSampleRate, int maxBlockSize);

    [[nodiscard]] DrumVoice& operator[] (Voice voice) const noexcept { return *voices[(std::size_t) voice]; }

    std::array<std::int32_t, 16> stepMasks {};
    double sampleRate = 0.0;

    qlib::core::ArenaAllocator objectArena { objectArenaBytes };
    qlib::core::ArenaAllocator voiceArena;

    // In construction order.
    SilentVoice kickA { Voice::Kick_A };
    SilentVoice kickB { Voice::Kick_B };
    SilentVoice snareA { Voice::Snare_A };
    SilentVoice snareB { Voice::Snare_B };
    SilentVoice clap { Voice::Clap };
    SilentVoice hatA { Voice::High_Hat_Closed_A };
    SilentVoice hatB { Voice::High_Hat_Closed_B };
    SilentVoice hatOpen { Voice::High_Hat_Open };
    SilentVoice ride { Voice::Ride };
    SilentVoice crash { Voice::Crash };
    SilentVoice tomLow { Voice::Tom_Low };
    SilentVoice tomHigh { Voice::Tom_High };
    SilentVoice congaLow { Voice::Conga_Low };
    SilentVoice congaHigh { Voice::Conga_High };
    SilentVoice rim { Voice::Rimshot };
    SilentVoice block { Voice::Block };
    SilentVoice cowbell { Voice::Cowbell };
    SilentVoice tonal { Voice::Tonal };

    /** In voice index order. */
    const std::array<DrumVoice*, numVoices> voices {
        &kickA, &kickB, &snareA, &snareB, &hatA, &hatB, &hatOpen, &tomLow, &tomHigh,
        &clap, &rim, &congaLow, &congaHigh, &ride, &tonal, &cowbell, &block, &crash,
    };
};
} // namespace quenz::dsp
