#pragma once

#include "VoiceModel.h"
#include "circuits/DiodeEnvelope.h"
#include "circuits/RimshotResonatorWDF.h"

#include <dsp/FirstOrderFilter.h>
#include <dsp/StateVariableFilter.h>
#include <dsp/effects/VoiceChains.h>
#include <parameters/voices/RimParams.h>

#include <array>

namespace quenz::dsp
{
/**
 * The rim: two rimshot resonators ring at two pitches. Each is driven by the trigger pulse plus
 * a low-passed copy of its own previous output scaled by 2 x "decay", soft-clipped; "decay" 0
 * leaves only the pulse. A diode envelope, whose capacitor "snappy" sets (1 uF down to 9 nF),
 * gates the balanced sum of the two; the result is high-passed at "cutoff", made up in level by
 * 2 (cutoff / 500 Hz)^1.5 and soft-clipped.
 *
 * A higher pitch lowers the resonator's feedback resistance and raises its ring. A changed
 * resistor or capacitor is carried through the whole resonator tree to the diode, so every
 * adaptor stays matched to the ports below it; a change and its undo give the circuit back exactly.
 *
 * A prepared or reset voice has run its circuits to rest (the diodes leak a little), so a hit
 * sounds the same whichever block it falls in.
 *
 * Scratch: one block per resonator.
 */
class RimVoice final : public VoiceModel<Voice::Rimshot, RimVoice, RimParams, VoiceChainOfSlot<Voice::Rimshot>>
{
public:
    using VoiceModel::VoiceModel;

    std::size_t prepareVoice (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh (int, qlib::core::ArenaAllocatorView) override {}
    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

    /** The envelope capacitor for a "snappy" setting, in farads. */
    [[nodiscard]] static float envelopeCapacitance (float snappy) noexcept;

private:
    /** One resonator with its feedback path. */
    struct Ring
    {
        RimshotResonatorWDF circuit;
        qlib::dsp::FirstOrderCoefficients<float> feedback; // low-pass of the previous output, DC gain 2 x decay
        float feedbackState = 0.0f; // of the low-pass, transposed direct form II
        float previous = 0.0f; // the resonator's last output sample

        void reset() noexcept
        {
            circuit.reset();
            feedbackState = 0.0f;
            previous = 0.0f;
        }

        /** Writes the resonator's output for the pulses into out. */
        void process (const float* pulses, float* out, int numSamples) noexcept;
    };

    /** Every control of one block, read once. */
    struct Controls
    {
        float snappy;
        float decay;
        float cutoff; // Hz, of the output high-pass
        std::array<float, 2> feedbackResistance; // Rfb, ohms: pitch and its offset
        std::array<float, 2> groundResistance; // Rg, ohms
        std::array<float, 2> c58, c59; // farads
        std::array<float, 2> feedbackCutoff; // Hz
        std::array<float, 2> balance; // linear gains
    };

    [[nodiscard]] Controls readControls() const noexcept;

    /** Sets the circuits and filters from the controls (recomputing only what changed). */
    void applyControls (const Controls& c) noexcept;

    /** Renders n samples of pulses in place; rung holds two scratch blocks of n samples. */
    void render (float* samples, std::array<float*, 2> rung, int n, const Controls& c) noexcept;

    /** Runs the circuits without pulses until they are at rest. */
    void settle() noexcept;

    DiodeEnvelopeWDF envelope;
    std::array<Ring, 2> rings;
    qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::highpass> highPass;
    float sampleRate = 48000.0f;
};
} // namespace quenz::dsp
