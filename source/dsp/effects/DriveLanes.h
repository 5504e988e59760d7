#pragma once

#include "FloatLanes.h"
#include "TransistorStage.h"

#include <dsp/FirstOrderFilter.h>

namespace quenz::dsp
{
/** One voice's block through both stages and the high-pass, in place. */
struct DriveLanePiece
{
    const transistorstage::Coefficients<float>* stageCoefficients = nullptr;
    transistorstage::State<float>* stages = nullptr; // the two stages, in order
    const qlib::dsp::FirstOrderCoefficients<float>* highPass = nullptr;
    float* highPassState = nullptr;
    float restingVoltage = 0.0f; // taken off the second stage's output before the high-pass
    float* samples = nullptr;
    int numSamples = 0;
};

/**
 * The transistor drives of several voices, run side by side: one voice per lane of a vector of
 * floats. A drive's two stages and its output high-pass are a long chain of dependent steps per
 * sample (a Newton step through a division); in lanes, those of four or eight voices go through
 * the same instructions. Each lane keeps its own voice's state and settings and gives, bit for
 * bit, the voice's output alone (TransistorStage.h).
 *
 * Voices queue their blocks (TransistorDriveEffect::processUntilLanes) and run() runs them: in
 * groups of one length, of eight lanes where the CPU has AVX2, else four (setLaneCount).
 */
class DriveLanes : public floatlanes::Batch<DriveLanePiece>
{
public:
    using Piece = DriveLanePiece;

    /** The kernels chosen from the CPU record: make the lanes where locks are allowed. */
    DriveLanes();

    /**
     * Runs one piece alone: the reference that every lane gives. Inline, so that a caller's
     * x86-64-v3 copy (hotloops::run) takes it in.
     */
    static void runAlone (const Piece& piece) noexcept;
};

inline void DriveLanes::runAlone (const Piece& piece) noexcept
{
    const auto& c = *piece.stageCoefficients;
    auto first = piece.stages[0];
    auto second = piece.stages[1];
    const auto hp = *piece.highPass;
    const float resting = piece.restingVoltage;
    float state = *piece.highPassState;
    // Both stages and the output high-pass in one pass: each stage's chain of dependent steps can
    // then overlap the other's.
    for (int i = 0; i < piece.numSamples; ++i)
    {
        const float driven = transistorstage::step (c, second, transistorstage::step (c, first, piece.samples[i])) - resting;
        const float y = hp.b0 * driven + state;
        state = hp.b1 * driven - hp.a1 * y;
        piece.samples[i] = y;
    }
    piece.stages[0] = first;
    piece.stages[1] = second;
    *piece.highPassState = state;
}
} // namespace quenz::dsp
