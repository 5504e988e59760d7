#pragma once

#include "VoiceModel.h"
#include "circuits/PulseShaper.h"
#include "filters/ClickFilter.h"

#include <dsp/effects/VoiceChains.h>
#include <parameters/voices/KickParams.h>

#include <array>

namespace quenz::dsp
{
/**
 * A two-pole resonator in transposed direct form II whose feedback and two states saturate,
 * sat (d, u) = u / √(1 + (d u)²), so that its states stay below 1 / d however hard it is hit.
 *
 * Its poles lie at w = 2π f / fs with radius² a2 = (1 + D − αD) / (1 + D + αD), α = sin w / 2Q,
 * so the ring loses about αD / (1 + D) nepers per sample: the damping D and Q set the decay
 * together, and D → 0 rings for ever. Small signals see this linear filter; loud ones are
 * compressed in every state, which bends the pitch and the decay of the first cycles.
 *
 * At low frequencies the loop gives a constant back at almost full gain (1 − 2 (1 + D)(1 − cos w)
 * / a0, within 1e-5 of 1 at 25 Hz), so when the second state saturates harder than the first
 * (d1 above d0) its share, which should cancel the constant, falls short and the loop holds a DC
 * level for ever: a latch. A watch on the output releases it: once the output has stood still
 * (within 1 % and away from 0) for 0.1 s, which no ringing or decaying tail does, the loop opens
 * and both states fade out with a 20 ms time constant, until the next pulse closes it again.
 * Where the loop does not latch (the default drives among them) the watch never acts.
 *
 * The saturations act once per sample, on values that move little from one sample to the next,
 * and sat (d, sat (d, u)) = sat (d √2, u): at twice the rate a drive squeezes as √2 times that
 * drive would. The drives are therefore scaled by √(48 kHz / fs), so the loop squeezes as much
 * per second at every rate and a hit is as loud (48 kHz keeps the drives as set).
 */
class SaturatingResonator
{
public:
    /** Coefficients for frequency f (Hz), quality q and damping D at sampleRate, in double
        precision and stored in single; the drives' scale for the rate with them. */
    void setCoefficients (double frequency, double q, double damping, double sampleRate) noexcept;

    /** Clears both states and the latch watch. */
    void reset() noexcept
    {
        s1 = s2 = 0.0f;
        latch = {};
    }

    /** Whether the watch found the loop latched and is leaking its states away. */
    [[nodiscard]] bool isReleasingLatch() const noexcept { return latch.releasing; }

    /** What the latch watch carries from sample to sample. */
    struct LatchWatch
    {
        float held = 0.0f; // the output where it began to stand still
        int stillSamples = 0; // how long it has stood there
        bool releasing = false; // latched: the states leak until the next pulse
    };

    /** Filters n samples in place with the drives d0, d1 (the states) and d2 (the feedback). */
    void process (float* samples, int numSamples, const std::array<float, 3>& drives) noexcept;

    /** The coefficients, drives and states for one block, in locals. */
    struct Run
    {
        float b0, b1, b2, a1, a2;
        float d0, d1, d2;
        float s1, s2;
        LatchWatch latch;
        int latchSamples; // how long the output must stand still to count as latched
        float leak; // the states' factor per sample while a latch is released

        float processSample (float x) noexcept;
    };

    [[nodiscard]] Run beginRun (const std::array<float, 3>& drives) const noexcept
    {
        return { b0, b1, b2, a1, a2, drives[0] * driveScale, drives[1] * driveScale, drives[2] * driveScale, s1, s2, latch, latchSamples, leak };
    }

    void endRun (const Run& run) noexcept
    {
        s1 = run.s1;
        s2 = run.s2;
        latch = run.latch;
    }

private:
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f; // the transposed form's two delayed, saturated sums
    LatchWatch latch;
    int latchSamples = 4800; // 0.1 s
    float leak = 0.99895889f; // a 20 ms time constant
    float driveScale = 1.0f; // √(48 kHz / fs): the drives' squeeze per second at every rate
};

/**
 * Kick a: the trigger pulse is shaped into a click by the kick pulse shaper (its input low-pass
 * is "tame"), rung through the saturating resonator, low-passed by the click filter and
 * soft-clipped with a gain of 40, so most of a hit is the clipped body and the ring-out shows
 * the resonator once the output has fallen below the clip's knee.
 *
 * "length" sets the damping on a logarithmic scale: D = 1e-4 (damp / 1e-4)^X with
 * X = 1 − 0.65 length, from D = damp at length 0 down towards 1e-4 at length 1.
 *
 * The resonator's settings change at block edges without a ramp; the click cutoff glides over
 * 50 ms and an idle voice finishes a glide under way, but takes a new click setting only when it
 * renders again. "portam" is shown among the resonator settings; the sound does not use it.
 */
class KickVoiceA final : public VoiceModel<Voice::Kick_A, KickVoiceA, KickAParams, VoiceChainOfSlot<Voice::Kick_A>>
{
public:
    using VoiceModel::VoiceModel;

    std::size_t prepareVoice (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void restartVoice() override;
    void softReset() override { reset(); }
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena) override;
    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

private:
    /** processVoice's work: run in the build of the hot loops chosen for this processor. */
    void renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena);

    /** Shaper settled, resonator and click filter at the current settings with cleared states:
        where prepareVoice leaves the voice. */
    void startAtRest() noexcept;

    /** Reads every control once and stores the resonator's settings and the click target. */
    void readControls() noexcept;

    /** The resonator's coefficients from the stored settings. */
    void updateResonator() noexcept;

    KickPulseShaper pulseShaper; // its input low-pass is "tame"
    std::array<float, 3> drive { 2.0f, 2.0f, 2.0f }; // d0, d1 saturate the states, d2 the feedback
    float damp = 0.5f; // the damping at length 0
    float frequency = 50.0f; // Hz, snapped when pitchSnap is set
    float q = 0.45f;
    float lengthExponent = 1.0f - 0.65f * 0.41f; // X = 1 − 0.65 × length
    float sampleRate = 48000.0f;
    SaturatingResonator resonator;
    ClickFilter click;
};
} // namespace quenz::dsp
