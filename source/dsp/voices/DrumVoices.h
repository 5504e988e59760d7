#pragma once

#include "BlockVoice.h"
#include "ClapVoice.h"
#include "CongaVoice.h"
#include "CowbellVoice.h"
#include "CrashVoice.h"
#include "DrumVoice.h"
#include "HatVoiceA.h"
#include "HatVoiceB.h"
#include "KickVoiceA.h"
#include "KickVoiceB.h"
#include "RideVoice.h"
#include "RimVoice.h"
#include "SnareVoiceA.h"
#include "SnareVoiceB.h"
#include "TomVoice.h"
#include "TonalVoice.h"

#include <core/ArenaAllocator.h>
#include <dsp/effects/PlacedObjectBytes.h>
#include <dsp/effects/VoiceLanes.h>
#include <parameters/DrumVoicesParams.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace quenz::dsp
{
/** The objects arena the kit's voices were laid out for. */
inline constexpr std::size_t defaultVoiceObjectArenaBytes = 108000;

/**
 * The objects arena for these voice models: the default size, or all they place when that is
 * more. A model declares what it places as PlacedObjectBytes.h says.
 */
template <typename... Models>
inline constexpr std::size_t objectArenaBytesFor = std::max (defaultVoiceObjectArenaBytes, (placedObjectBytes<Models> + ... + 0));

/** A pair of voices whose models render side by side, through their renderModelPair. */
template <typename First, typename Second>
[[nodiscard]] DrumVoice::ModelPair modelPairOf (First& first, Second& second) noexcept
{
    return { &first, &second, [] (DrumVoice& a, const qlib::dsp::BufferView<float>& aBlock, DrumVoice& b, const qlib::dsp::BufferView<float>& bBlock, qlib::core::ArenaAllocatorView arena) {
                renderModelPair (static_cast<First&> (a), aBlock, static_cast<Second&> (b), bBlock, arena);
            } };
}

/**
 * The processor's eighteen voices with their two arenas: the object arena, in which the voices
 * place their effect chains while they are built (never reset), and the voice arena, the scratch
 * memory each voice's block uses in turn (sized at preparation for the hungriest voice).
 *
 * The object arena is sized from the voice models it holds (objectArenaBytesFor), so placing the
 * chains cannot run out of room: nothing throws out of the host's call that creates the plug-in.
 *
 * Each voice is built over its group of the voice parameters, which must outlive it. The voices
 * are members in construction order; `voices` lists them in voice index order. Members are
 * destroyed in reverse: the voices (tonal first, kick a last) before the arenas.
 */
class DrumVoices
{
public:
    /** The object arena's size: 108000 bytes unless the voice models place more. */
    static constexpr std::size_t getObjectArenaBytes() noexcept;
    static constexpr std::size_t voiceArenaSlackBytes = 64;

    /**
     * Builds the voices over their parameter groups and wires each to the humanizer context
     * (may be null), its index and MIDI input; logs the object arena's use.
     */
    explicit DrumVoices (DrumVoicesParams& voiceParams, HumanizeContext* humanizeContext = nullptr);

    DrumVoices (const DrumVoices&) = delete;
    DrumVoices& operator= (const DrumVoices&) = delete;

    /**
     * Prepares every voice in index order, logging each one's scratch need, and sizes the voice
     * arena to the largest need plus 64 bytes. Sizes the lanes arena for a block of every voice at
     * once and the largest need above them, a pair's two needs counted together. Message thread. Returns the voice arena's size.
     */
    std::size_t prepare (double newSampleRate, int maxBlockSize);

    [[nodiscard]] DrumVoice& operator[] (Voice voice) const noexcept { return *voices[(std::size_t) voice]; }

    std::array<std::int32_t, 16> stepMasks {};
    double sampleRate = 0.0;

    DrumVoicesParams& params;
    qlib::core::ArenaAllocator objectArena { getObjectArenaBytes() };
    qlib::core::ArenaAllocator voiceArena;

    /** The voices' saturation loops side by side, and the arena that holds every voice's block at once for them. */
    VoiceLanes lanes;
    qlib::core::ArenaAllocator lanesArena;

    // In construction order.
    KickVoiceA kickA { params.kickA, objectArena };
    KickVoiceB kickB { params.kickB, objectArena };
    SnareVoiceA snareA { params.snareA, objectArena };
    SnareVoiceB snareB { params.snareB, objectArena };
    ClapVoice clap { params.clap, objectArena };
    HatVoiceA<0> hatA { params.hatA, objectArena };
    HatVoiceB<0> hatB { params.hatB, objectArena };
    HatVoiceB<1> hatOpen { params.hatOpen, objectArena };
    RideVoice ride { params.ride, objectArena };
    CrashVoice crash { params.crash, objectArena };
    TomVoice<0> tomLow { params.tomLow, objectArena };
    TomVoice<2> tomHigh { params.tomHigh, objectArena };
    CongaVoice<0> congaLow { params.congaLow, objectArena };
    CongaVoice<2> congaHigh { params.congaHigh, objectArena };
    RimVoice rim { params.rim, objectArena };
    BlockVoice block { params.block, objectArena };
    CowbellVoice cowbell { params.cowbell, objectArena };
    TonalVoice tonal { params.tonal, objectArena };

    /** In voice index order. */
    const std::array<DrumVoice*, numVoices> voices {
        &kickA,
        &kickB,
        &snareA,
        &snareB,
        &hatA,
        &hatB,
        &hatOpen,
        &tomLow,
        &tomHigh,
        &clap,
        &rim,
        &congaLow,
        &congaHigh,
        &ride,
        &tonal,
        &cowbell,
        &block,
        &crash,
    };

    /**
     * The voices whose models render side by side while the lanes run (DrumVoice::ModelPair):
     * the two of a pair are neighbours in index order.
     */
    const std::array<DrumVoice::ModelPair, 3> modelPairs {
        modelPairOf (hatB, hatOpen),
        modelPairOf (tomLow, tomHigh),
        modelPairOf (congaLow, congaHigh),
    };
};

constexpr std::size_t DrumVoices::getObjectArenaBytes() noexcept
{
    return objectArenaBytesFor<decltype (kickA), decltype (kickB), decltype (snareA), decltype (snareB), decltype (clap),
                               decltype (hatA), decltype (hatB), decltype (hatOpen), decltype (ride), decltype (crash),
                               decltype (tomLow), decltype (tomHigh), decltype (congaLow), decltype (congaHigh),
                               decltype (rim), decltype (block), decltype (cowbell), decltype (tonal)>;
}
} // namespace quenz::dsp
