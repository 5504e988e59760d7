#pragma once

#include "FloatLanes.h"

#include <dsp/FirstOrderFilter.h>

namespace quenz::dsp
{
/** One voice's tilt shelf over a block, its coefficients held: the samples filtered in place. */
struct TiltLanePiece
{
    float* samples = nullptr;
    int numSamples = 0;
    qlib::dsp::FirstOrderFilter<float>* shelf = nullptr; // its coefficients and state, the state left at the block's end
};

/**
 * The tilt shelves of several voices, run side by side: one voice per lane of a vector of floats.
 * A first-order section is a chain of dependent steps (an add, a multiply and a subtraction per
 * sample); in lanes, those of four or eight voices go through the same instructions. Each lane
 * gives, bit for bit, its voice's shelf alone (qlib::dsp::FirstOrderFilter).
 *
 * Voices queue their blocks (TiltEQEffect::processUntilLanes) while their gains hold, and run()
 * runs them: in groups of one length, of eight lanes where the CPU has AVX2, else four
 * (setLaneCount).
 */
class TiltLanes : public floatlanes::Batch<TiltLanePiece>
{
public:
    using Piece = TiltLanePiece;

    /** The kernels chosen from the CPU record: make the lanes where locks are allowed. */
    TiltLanes();

    /** Runs one piece alone: the reference that every lane gives. */
    static void runAlone (const Piece& piece) noexcept { piece.shelf->process (piece.samples, piece.numSamples); }
};
} // namespace quenz::dsp
