#pragma once

#include "VoiceModel.h"
#include "circuits/DiodeEnvelope.h"
#include "ModelPairLanes.h"
#include "circuits/RimshotResonatorWDF.h"

#include <dsp/FirstOrderFilter.h>
#include <dsp/StateVariableFilter.h>
#include <dsp/effects/VoiceChains.h>
#include <parameters/voices/RimParams.h>

#include <array>
#include <cmath>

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
 * The two rings and the envelope run side by side, sample by sample, each in its own locals.
 * Scratch: two blocks are reported (room for the resonators' outputs), though the render runs in
 * place.
 */
class RimVoice final : public VoiceModel<Voice::Rimshot, RimVoice, RimParams, VoiceChainOfSlot<Voice::Rimshot>>
{
public:
    using VoiceModel::VoiceModel;

    std::size_t prepareVoice (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh (int, qlib::core::ArenaAllocatorView) override {}
    [[nodiscard]] bool idleRefreshIsTimeless() const noexcept override { return true; }
    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

    /** The envelope capacitor for a "snappy" setting, in farads. */
    [[nodiscard]] static float envelopeCapacitance (float snappy) noexcept;

private:
    /** processVoice's work: run in the build of the hot loops chosen for this processor. */
    void renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena);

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

        /** What a loop reads of the ring: the circuit's values and the feedback's coefficients. */
        template <typename F>
        struct ValuesOf
        {
            RimshotResonatorWDF::LoopValuesOf<F> circuit;
            F b0, b1, a1;
        };

        [[nodiscard]] ValuesOf<float> loopValues() const noexcept { return { circuit.loopValues(), feedback.b0, feedback.b1, feedback.a1 }; }

        /** A run of samples with the ring's states in locals, for a float or a GCC vector (the
            two rings side by side, one per lane, each lane as the float version). */
        template <typename F>
        struct LoopOf
        {
            RimshotResonatorWDF::LoopOf<F> circuit;
            F feedbackState;
            F previous;

            /** One sample of the ring for a pulse sample. */
            F processSample (const ValuesOf<F>& v, F pulse) noexcept
            {
                const F fb = v.b0 * previous + feedbackState;
                feedbackState = v.b1 * previous - v.a1 * fb;
                const F u = pulse + fb;
                previous = circuit.processSample (v.circuit, u / modelpair::squareRootOf (u * u + 1.0f));
                return previous;
            }
        };
        using Loop = LoopOf<float>;

        Loop beginLoop() const noexcept { return { circuit.beginLoop(), feedbackState, previous }; }

        void endLoop (const Loop& loop) noexcept
        {
            circuit.endLoop (loop.circuit);
            feedbackState = loop.feedbackState;
            previous = loop.previous;
        }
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

    /** Renders n samples of pulses in place. */
    void render (float* samples, int n, const Controls& c) noexcept;

    /** Runs the circuits without pulses until they are at rest. */
    void settle() noexcept;

    DiodeEnvelopeWDF envelope;
    std::array<Ring, 2> rings;
    qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::highpass> highPass;
    float sampleRate = 48000.0f;
};
} // namespace quenz::dsp
