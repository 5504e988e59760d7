#pragma once

#include "VoiceModel.h"
#include "circuits/BridgedTResonator.h"
#include "circuits/PulseShaper.h"
#include "filters/ClickFilter.h"

#include <dsp/StateVariableFilter.h>
#include <dsp/effects/VoiceChains.h>
#include <parameters/voices/KickParams.h>

#include <array>

namespace quenz::dsp
{
/**
 * Kick b, a circuit-model kick: the trigger pulse, amplified by "drive" (+4 to +24 dB), is shaped
 * by the kick pulse shaper and drives the bridged-T resonator. Every sample both capacitors are
 * set to 1 / (m Ω S), S = √(Rfb Rg), which puts the resonance at m times Ω(f), the angular
 * frequency that the calibration Ω(f) = 2π (1.88181e-4 f² + 1.14477 f − 0.0578418) gives for
 * the wanted pitch f. The pitch multiplier m = 1 + scale × body × envelope follows the raw
 * trigger pulse with an instant attack and the "pitch mod decay" release, so each hit starts high
 * and falls onto the pitch.
 *
 * A very slow low-pass of the output, 1 / (1 + s R 33 µF) with R from "length" (a time constant
 * of 1.551 to 1.789 s), is fed back into the excitation: a servo that holds the circuit's DC at
 * zero. The circuit itself inverts at DC (its output v(C2) + v(Rg) is −A / (1 + A) ≈ −0.99 times
 * the excitation there), so the feedback is not inverted again: inverted, the loop would be
 * positive with a gain of 0.99 and add up the DC every hit leaves behind, until the soft clip
 * ran lopsided and the hits grew louder and duller the longer the voice played. In the audio
 * band the low-pass is over 50 dB down and leaves the ring alone.
 *
 * The output is doubled, soft-clipped, low-passed by the click filter and freed of DC by a 10 Hz
 * fourth-order Butterworth high-pass.
 *
 * While the multiplier moves, the resonator's scattering matrix is recalculated every sample;
 * once the envelope has fallen below what the multiplier resolves, the capacitance stops
 * changing and so does the matrix. A new click setting waits, while the voice is idle, until it
 * renders again, and then glides over 50 ms.
 *
 * Scratch: the pitch multiplier, one float per sample.
 */
class KickVoiceB final : public VoiceModel<Voice::Kick_B, KickVoiceB, KickBParams, VoiceChainOfSlot<Voice::Kick_B>>
{
public:
    using VoiceModel::VoiceModel;

    std::size_t prepareVoice (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void restartVoice() override;
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena) override;
    [[nodiscard]] bool idleRefreshIsTimeless() const noexcept override { return true; }
    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

    /** Ω(f): the angular frequency (rad/s) the circuit is tuned to for a pitch of f Hz. */
    [[nodiscard]] static float calibratedResonance (float frequency) noexcept;

private:
    /** processVoice's work: run in the build of the hot loops chosen for this processor. */
    void renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena);

    /** Click filter, DC blocks, settled shaper, resonator, envelope and feedback as prepareVoice
        leaves them at the current settings. */
    void startAtRest() noexcept;

    /** Every control of one block, read once. */
    struct Controls
    {
        float triggerGain; // of the pulse, from "drive"
        float frequency; // Hz, snapped when pitchSnap is set
        float decay; // "length", 0 to 1
        float pitchDepth; // scale × body: the multiplier is 1 + pitchDepth × envelope
        float click; // Hz
        float pulseCutoff; // Hz
        float pulseWidth; // ms
        float pitchRelease; // ms
        float feedbackResistance; // Rfb, ohms
        float groundResistance; // Rg, ohms
    };

    /** The slow low-pass from the output back into the excitation, in transposed direct form II. */
    struct OutputFeedback
    {
        /** The bilinear transform of 1 / (1 + s R 33 µF) at sampleRate, R in ohms. */
        void setResistance (double resistance, double sampleRate) noexcept;
        void reset() noexcept { state = lastOutput = 0.0f; }

        float b0 = 0.0f, b1 = 0.0f, a1 = 0.0f;
        float state = 0.0f;
        float lastOutput = 0.0f; // the voice's last output sample, fed back at the next
    };

    [[nodiscard]] Controls readControls() const noexcept;

    /** Follows the raw pulses with the pitch envelope and writes the multiplier m for each sample. */
    void followPitch (const float* pulses, float* multiplier, int numSamples, const Controls& c) noexcept;

    /** Amplifies the pulses by the trigger gain and shapes them into the click, then drives the
        resonator, retuned every sample by the multiplier, with the click plus the fed-back output;
        writes the resonator's output over the pulses. Shaper and resonator run side by side. */
    void ringResonator (float* samples, const float* multiplier, int numSamples, const Controls& c) noexcept;

    /** Doubles and soft-clips the ring, then the click filter and the DC block. */
    void finishOutput (float* samples, int numSamples, const Controls& c) noexcept;

    KickPulseShaper pulseShaper; // its input low-pass is "pulse cutoff"
    KickResonatorWDF resonator; // its element values are set every rendered sample
    ClickFilter click;
    float sampleRate = 48000.0f;
    float envelopeAttack = 1.0f; // the pitch envelope's attack coefficient: 1 rises at once
    float envelope = 0.0f; // the pitch envelope, following the raw pulse level
    OutputFeedback feedback;
    std::array<qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::highpass>, 2> dcBlock; // 10 Hz, Q 1.307 then 0.541
};
} // namespace quenz::dsp
