#pragma once

#include "CompressorLanes.h"
#include "DriveLanes.h"
#include "SaturationLanes.h"
#include "ShaperLanes.h"
#include "TiltLanes.h"

#include <core/ArenaAllocator.h>

#include <cstddef>

namespace quenz::dsp
{
/**
 * The work that the voices' chains hand to lanes shared across voices, in the order a chain
 * meets it: the tilt EQ's shelf, the transistor drive's stages, the saturation's loop, the
 * transient shaper's envelopes, the compressor's envelope. A block of the kit runs in stages:
 * every voice runs its chain up to its next piece of lanes work
 * (FixedVoiceEffectsChain::processLaneStage), then run() runs what they queued, side by side,
 * then the next stage. A chain that has no effect of a stage passes it by. Every chain orders
 * these effects as the stages are ordered.
 *
 * setLaneCount chooses for all five: 1 runs every voice alone (the reference); otherwise the
 * saturation takes that many lanes of doubles, and the others eight lanes of floats for 8 (with
 * AVX2) or four. Each gives, bit for bit, what its voice gives alone.
 *
 * Audio thread: queue and run allocate, lock and log nothing.
 */
class VoiceLanes
{
public:
    /** The stages of lanes work, in chain order; a chain's block takes numStages + 1 calls. */
    enum Stage : int
    {
        tiltStage = 0,
        driveStage = 1,
        saturationStage = 2,
        shaperStage = 3,
        compressorStage = 4,
        numStages = 5
    };

    /** Each at the widest the CPU has: the saturation at its vector of doubles, the others at eight floats with AVX2. */
    VoiceLanes() = default;

    /** 1 (voices alone), 2, 4 or 8 (other counts go down to the next of these). Not while a block runs. */
    void setLaneCount (int lanes) noexcept
    {
        saturation.setLaneCount (lanes);
        tilt.setLaneCount (saturation.getLaneCount());
        drive.setLaneCount (saturation.getLaneCount());
        shaper.setLaneCount (saturation.getLaneCount());
        compressor.setLaneCount (saturation.getLaneCount());
    }
    [[nodiscard]] int getLaneCount() const noexcept { return saturation.getLaneCount(); }

    /** Runs all queued work and empties the queues. */
    void run (qlib::core::ArenaAllocatorView scratch) noexcept
    {
        tilt.run();
        drive.run();
        saturation.run (scratch);
        shaper.run();
        compressor.run();
    }

    /** The scratch run takes for blocks of at most maxBlockSize samples. */
    [[nodiscard]] static std::size_t scratchBytes (int maxBlockSize) noexcept { return SaturationLanes::scratchBytes (maxBlockSize); }

    TiltLanes tilt;
    DriveLanes drive;
    SaturationLanes saturation;
    ShaperLanes shaper;
    CompressorLanes compressor;
};
} // namespace quenz::dsp
