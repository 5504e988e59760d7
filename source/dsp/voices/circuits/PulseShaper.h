#pragma once

// The pulse shaper: a diode clipper that turns a trigger pulse into a shaped click.
//
// Tree, root first (children in order):
//   diode (root)
//     parallel P2
//       polarity inverter over the load resistor Rload
//       series S1
//         pulse source: resistive voltage source of 1 nOhm
//         parallel P1 of the coupling capacitor Ccouple (alpha transform) and the bleed resistor Rbleed
//
// A positive pulse reverse-biases the diode and appears across Rload; the undershoot that follows
// when Ccouple discharges forward-biases it and is clipped. At rest the diode's leakage current
// Is flows through Rload in parallel with Rbleed, which leaves v(Rload) = -Is (Rload || Rbleed).
//
// The output is read from Rload between the reflected pass and the diode's reflection, so it is
// the wave Rload received in the previous sample's incident pass: the output runs one sample
// behind the circuit.

#include <algorithm>
#include <cmath>
#include <dsp/voices/circuits/PulseShaperOmega.h>
#include <wdf/Wdf.h>

namespace quenz::dsp
{
/** The pulse shaper's circuit with the Wright omega of OmegaProvider. */
template <typename OmegaProvider>
class PulseShaperWDF
{
public:
    struct Values
    {
        float loadResistance;
        float bleedResistance;
        float couplingCapacitance;
        float couplingAlpha;
        float saturationCurrent;
        float thermalVoltage;
    };

    explicit PulseShaperWDF(const Values& values) noexcept
        : Ccouple(values.couplingCapacitance, 48000.0f, values.couplingAlpha),
          Rbleed(values.bleedResistance),
          Rload(values.loadResistance),
          diode(P2, values.saturationCurrent, values.thermalVoltage)
    {
    }

    /** Ccouple takes the sample rate: impedances are recomputed up to the diode, its state cleared. */
    void prepare(float sampleRate) noexcept { Ccouple.prepare(sampleRate); }

    /** Clears the coupling capacitor's state. */
    void reset() noexcept { Ccouple.reset(); }

    /** Each propagates through the whole circuit when the value differs from the current one. */
    void setLoadResistance(float resistance) noexcept { Rload.setResistanceValue(resistance); }
    void setBleedResistance(float resistance) noexcept { Rbleed.setResistanceValue(resistance); }

    /** One sample with source voltage x; returns v(Rload) as it was before this sample's incident
        pass. */
    float processSample(float x) noexcept
    {
        source.setVoltage(x);
        diode.incident(P2.reflected());
        const float loadVoltage = Rload.voltage();
        P2.incident(diode.reflected());
        return loadVoltage;
    }

    using Capacitor = qlib::wdf::CapacitorAlphaT<float>;
    using Resistor = qlib::wdf::ResistorT<float>;
    using Source = qlib::wdf::ResistiveVoltageSourceT<float>;
    using Parallel1 = qlib::wdf::WDFParallelT<float, Capacitor, Resistor>;
    using Series1 = qlib::wdf::WDFSeriesT<float, Source, Parallel1>;
    using Inverter = qlib::wdf::PolarityInverterT<float, Resistor>;
    using Parallel2 = qlib::wdf::WDFParallelT<float, Inverter, Series1>;
    using Diode = qlib::wdf::DiodeT<float, Parallel2, OmegaProvider>;

    Capacitor Ccouple;
    Resistor Rbleed;
    Parallel1 P1 { Ccouple, Rbleed };
    Source source { 1.0e-9f };
    Series1 S1 { source, P1 };
    Resistor Rload;
    Inverter inverter { Rload };
    Parallel2 P2 { inverter, S1 };
    Diode diode;
};

/** Kick values: Rload 4.7 kOhm, Ccouple 15 nF (alpha 0.029), Rbleed 100 kOhm, Is 2.52 nA,
    Vt 25.85 mV. */
inline constexpr PulseShaperWDF<PulseShaperOmega>::Values kickPulseShaperValues { 4700.0f, 100.0e3f, 15.0e-9f, 0.029f, 2.52e-9f, 0.02585f };

/** Tom values: a far lighter load and bleed, the same capacitor and diode. */
inline constexpr PulseShaperWDF<PulseShaperOmega>::Values tomsPulseShaperValues { 1167000.0f, 233330000.0f, 15.0e-9f, 0.029f, 2.52e-9f, 0.02585f };

/** The rest output of the kick values is -Is (Rload || Rbleed); this offset brings it to zero. */
inline constexpr float pulseShaperRestOffset = 1.1312317e-5f;

/** The kick pulse shaper (both kicks): a first-order input low-pass, the circuit, and the output
    rule out = 2 (v(Rload) + offset). */
class KickPulseShaper
{
public:
    using O = PulseShaperOmega;

    KickPulseShaper() noexcept = default;

    /** The coupling capacitor and the input low-pass take the sample rate; impedances are
        recomputed and both states cleared. */
    void prepare(float newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        circuit.prepare(newSampleRate);
        lowpassState = 0.0f;
    }

    /** Clears the capacitor's state and the low-pass state. */
    void reset() noexcept
    {
        circuit.reset();
        resetInputFilter();
    }

    /** Clears only the low-pass state; the capacitor keeps its charge. */
    void resetInputFilter() noexcept { lowpassState = 0.0f; }

    /** Cutoff of the input low-pass in Hz, used from the next process call on. */
    void setCutoff(float cutoffHz) noexcept { cutoff = cutoffHz; }
    float getCutoff() const noexcept { return cutoff; }

    /** Replaces the n samples of one channel with the shaper's output. */
    void process(float* samples, int numSamples) noexcept
    {
        updateCoefficients();
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            const float y = b0 * x + lowpassState;
            lowpassState = b1 * x - a1 * y;
            samples[i] = circuit.processSample(y);
        }

        for (int i = 0; i < numSamples; ++i)
            samples[i] = 2.0f * (samples[i] + pulseShaperRestOffset);
    }

    /** Replaces channel 0 of a block view (any type with getWritePointer and getNumSamples). */
    template <typename BlockView>
    void process(BlockView& block) noexcept
    {
        process(block.getWritePointer(0), static_cast<int>(block.getNumSamples()));
    }

    PulseShaperWDF<O> circuit { kickPulseShaperValues };

private:
    /** Bilinear transform of 1 / (1 + s / wc), pre-warped at wc. */
    void updateCoefficients() noexcept
    {
        constexpr float twoPi = 6.28318530718f;
        const float wc = twoPi * cutoff;
        const float K = wc / std::tan(wc / (2.0f * sampleRate));
        const float g = 1.0f / (1.0f + K / wc);
        b0 = g;
        b1 = g;
        a1 = g * (1.0f - K / wc);
    }

    float cutoff = 100.0f;
    float sampleRate = 48000.0f;
    float b0 = 0.0f;
    float b1 = 0.0f;
    float a1 = 0.0f;
    float lowpassState = 0.0f;
};

/** The toms' pulse shaper: tom values, no input low-pass and no offset; the output is
    2 max(0, v(Rload)), so it is never negative. */
class TomsPulseShaper
{
public:
    using O = PulseShaperOmega;

    void prepare(float sampleRate) noexcept { circuit.prepare(sampleRate); }
    void reset() noexcept { circuit.reset(); }

    void process(float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = std::max(0.0f, circuit.processSample(samples[i]));

        for (int i = 0; i < numSamples; ++i)
            samples[i] *= 2.0f;
    }

    template <typename BlockView>
    void process(BlockView& block) noexcept
    {
        process(block.getWritePointer(0), static_cast<int>(block.getNumSamples()));
    }

    PulseShaperWDF<O> circuit { tomsPulseShaperValues };
};

/** The tonal voice's pulse shaper: kick values and the kick's output rule, but no input low-pass
    of its own (the voice filters the pulse before it). */
class TonalPulseShaper
{
public:
    using O = PulseShaperOmega;

    void prepare(float sampleRate) noexcept { circuit.prepare(sampleRate); }
    void reset() noexcept { circuit.reset(); }

    void process(float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = circuit.processSample(samples[i]);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = 2.0f * (samples[i] + pulseShaperRestOffset);
    }

    template <typename BlockView>
    void process(BlockView& block) noexcept
    {
        process(block.getWritePointer(0), static_cast<int>(block.getNumSamples()));
    }

    PulseShaperWDF<O> circuit { kickPulseShaperValues };
};
} // namespace quenz::dsp
