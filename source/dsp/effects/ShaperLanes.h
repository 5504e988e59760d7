#pragma once

#include "FloatLanes.h"

#include <dsp/PeakFollower.h>

#include <cmath>

namespace quenz::dsp
{
/** One voice's fast and slow envelopes over a block. */
struct ShaperLanePiece
{
    const float* samples = nullptr;
    int numSamples = 0;
    qlib::dsp::PeakFollower fastFollower, slowFollower;
    float* fast = nullptr; // the envelopes at the block's start, left at its end
    float* slow = nullptr;
    float* fastEnvelope = nullptr; // written: the envelopes after each sample
    float* slowEnvelope = nullptr;
};

/**
 * The transient shapers' envelopes of several voices, followed side by side: one voice per lane
 * of a vector of floats. Each envelope is a chain of dependent steps (a multiply, an add and a
 * choice per sample); in lanes, those of four or eight voices go through the same instructions.
 * Each lane gives, bit for bit, its voice's envelopes alone (qlib::dsp::PeakFollower::step).
 *
 * Voices queue their blocks (TransientShaperEffect::processUntilLanes) and run() runs them: in
 * groups of one length, of eight lanes where the CPU has AVX2, else four (setLaneCount).
 */
class ShaperLanes : public floatlanes::Batch<ShaperLanePiece>
{
public:
    using Piece = ShaperLanePiece;

    /** The kernels chosen from the CPU record: make the lanes where locks are allowed. */
    ShaperLanes();

    /**
     * Runs one piece alone: the reference that every lane gives. Inline, so that a caller's
     * x86-64-v3 copy (hotloops::run) takes it in.
     */
    static void runAlone (const Piece& piece) noexcept
    {
        auto f = *piece.fast;
        auto s = *piece.slow;
        for (int i = 0; i < piece.numSamples; ++i)
        {
            const auto a = std::abs (piece.samples[i]);
            f = piece.fastFollower.step (f, a);
            s = piece.slowFollower.step (s, a);
            piece.fastEnvelope[i] = f;
            piece.slowEnvelope[i] = s;
        }
        *piece.fast = f;
        *piece.slow = s;
    }
};
} // namespace quenz::dsp
