#pragma once

#include "FloatLanes.h"

#include <dsp/PeakFollower.h>

namespace quenz::dsp
{
/** One voice's compressor detector over a block: its levels in, in place of them its envelope after each sample. */
struct CompressorLanePiece
{
    float* levels = nullptr;
    int numSamples = 0;
    qlib::dsp::PeakFollower follower;
    float* envelope = nullptr; // the envelope at the block's start, left at its end
};

/**
 * The compressors' envelopes of several voices, followed side by side: one voice per lane of a
 * vector of floats. Each envelope is a chain of dependent steps (a multiply, an add and a choice
 * per sample) that bounds a compressor's speed; in lanes, those of four or eight voices go
 * through the same instructions. Each lane gives, bit for bit, its voice's envelope alone
 * (qlib::dsp::PeakFollower::step).
 *
 * Voices queue their blocks (CompressorEffect::processUntilLanes) and run() runs them: in groups
 * of one length, of eight lanes where the CPU has AVX2, else four (setLaneCount).
 */
class CompressorLanes : public floatlanes::Batch<CompressorLanePiece>
{
public:
    using Piece = CompressorLanePiece;

    /** The kernels chosen from the CPU record: make the lanes where locks are allowed. */
    CompressorLanes();

    /**
     * Runs one piece alone: the reference that every lane gives. Inline, so that a caller's
     * x86-64-v3 copy (hotloops::run) takes it in.
     */
    static void runAlone (const Piece& piece) noexcept
    {
        auto e = *piece.envelope;
        for (int i = 0; i < piece.numSamples; ++i)
        {
            e = piece.follower.step (e, piece.levels[i]);
            piece.levels[i] = e;
        }
        *piece.envelope = e;
    }
};
} // namespace quenz::dsp
