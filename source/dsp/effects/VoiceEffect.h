#pragma once

#include "TweakParams.h"

#include <core/ArenaAllocator.h>
#include <dsp/BufferView.h>

#include <cstdint>
#include <string_view>

namespace quenz::dsp
{
class VoiceLanes;

/**
 * What every voice effect, master effect and fixed chain offers its owner. Owners (voices, the
 * mixer, the editor's render) drive effects only through these operations.
 *
 * Scratch memory: process() may take 16-byte-aligned pieces (qlib::core::scratchAlignment) of
 * the arena it is given; whatever it takes is given back by the caller when it returns. prepare()
 * reports the most one call may take for a block of at most maxBlockSize samples, each piece
 * counted with qlib::core::scratchBytes (its size rounded up to the alignment), so owners can
 * size their arenas. An effect that gets no piece (nullptr: an arena smaller than reported)
 * passes its block on unchanged.
 */
class VoiceEffect
{
public:
    virtual ~VoiceEffect() = default;

    /** The effect's display name (a static string). */
    [[nodiscard]] virtual std::string_view getName() const = 0;

    /** Recomputes everything that depends on the sample rate; returns the scratch bytes one block needs. */
    virtual std::uint64_t prepare (double sampleRate, int maxBlockSize) = 0;

    /**
     * Clears filter and envelope memories (and, in most effects, snaps the smoothers).
     *
     * reset() and idleRefresh() set the effect's state from its parameters (and from what
     * prepare() set) alone: called again, with no parameter changed and nothing else called in
     * between, they would change nothing. Chains skip such repeats.
     */
    virtual void reset() = 0;

    /** Processes the block in place: one channel for voice chains, two for bus chains. */
    virtual void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) = 0;

    /**
     * process() in two calls, for owners that run some of the work of several voices side by
     * side (VoiceLanes): processUntilLanes runs the block up to the work it hands to lanes, the
     * owner runs the lanes, and processAfterLanes finishes the block; the result is that of
     * process(). What processUntilLanes takes from the arena, at most getLanesHeldBytes() for a
     * block of the prepared size, stays taken until processAfterLanes returns: the owner rewinds
     * the arena only after that, and gives processAfterLanes room above it. By default the whole
     * block runs in processUntilLanes. An effect that hands work to lanes says at which of the
     * lanes' stages with `static constexpr int laneStage` (VoiceLanes::Stage).
     */
    virtual void processUntilLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena, VoiceLanes&)
    {
        process (block, arena);
    }

    virtual void processAfterLanes (const qlib::dsp::BufferView<float>&, qlib::core::ArenaAllocatorView) {}

    /**
     * For chains (FixedVoiceEffectsChain): the block in VoiceLanes::numStages + 1 calls, stage 0
     * to numStages, the owner running the lanes after each call but the last. Call `stage` runs
     * what the chain has between the lanes work of stage − 1 and that of `stage`: it finishes
     * the effect that waited for the lanes of stage − 1, runs the effects after it and opens the
     * effect that hands work to the lanes of `stage`. Arena as above: what an opened effect takes
     * stays taken until its finishing call returns. By default stage 0 runs the whole block.
     */
    virtual void processLaneStage (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena, VoiceLanes&, int stage)
    {
        if (stage == 0)
            process (block, arena);
    }

    [[nodiscard]] virtual std::uint64_t getLanesHeldBytes() const { return 0; }

    /** Runs instead of process() for every block in which the owner is idle. */
    virtual void idleRefresh() {}

    /** The intensity control of the effect (or of each effect of a chain). */
    [[nodiscard]] virtual AmountParameters getAmountParameters() const { return {}; }

    /** The effect's calibration sections (or those of each effect of a chain). */
    [[nodiscard]] virtual Array<TweakParams, 6> getParameterSection() const { return {}; }

protected:
    VoiceEffect() = default;
    VoiceEffect (const VoiceEffect&) = default;
    VoiceEffect& operator= (const VoiceEffect&) = default;
};
} // namespace quenz::dsp
