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
#include <type_traits>
#include <dsp/FirstOrderFilter.h>
#include <dsp/voices/circuits/PulseShaperOmega.h>
#include <wdf/Wdf.h>

namespace quenz::dsp
{
/** Element values of a pulse shaper circuit. */
struct PulseShaperValues
{
    float loadResistance;
    float bleedResistance;
    float couplingCapacitance;
    float couplingAlpha;
    float saturationCurrent;
    float thermalVoltage;
};

/** The pulse shaper's circuit with the Wright omega of OmegaProvider. */
template <typename OmegaProvider>
class PulseShaperWDF
{
public:
    using Values = PulseShaperValues;

    explicit PulseShaperWDF (const Values& values) noexcept
        : Ccouple (values.couplingCapacitance, 48000.0f, values.couplingAlpha),
          Rbleed (values.bleedResistance),
          Rload (values.loadResistance),
          diode (P2, values.saturationCurrent, values.thermalVoltage)
    {
    }

    /** Ccouple takes the sample rate: impedances are recomputed up to the diode, its state cleared. */
    void prepare (float sampleRate) noexcept
    {
        Ccouple.prepare (sampleRate);
        atRest = false;
    }

    /** Clears the coupling capacitor's state, and the wave at Rload the output is read from: the
        first sample after a reset shows the rest value, not the wave from before it. */
    void reset() noexcept
    {
        Ccouple.reset();
        Rload.reset();
        atRest = false;
    }

    /** Each propagates through the whole circuit when the value differs from the current one. */
    void setLoadResistance (float resistance) noexcept
    {
        Rload.setResistanceValue (resistance);
        atRest = false;
    }

    void setBleedResistance (float resistance) noexcept
    {
        Rbleed.setResistanceValue (resistance);
        atRest = false;
    }

    /** One sample with source voltage x; returns v(Rload) as it was before this sample's incident
        pass.

        Held at one input (silence between hits), the circuit comes to a state that one more sample
        leaves exactly as it was: Ccouple's two waves and the wave at Rload. From there each further
        sample of that input would compute the same again, so it returns the same reading at once. */
    float processSample (float x) noexcept
    {
        if (atRest && x == restInput)
            return restReading;

        const float capacitorIncident = Ccouple.getIncidentWave();
        const float capacitorReflected = Ccouple.getReflectedWave();
        const float loadIncident = Rload.getIncidentWave();

        source.setVoltage (x);
        diode.incident (P2.reflected());
        const float loadVoltage = Rload.voltage();
        P2.incident (diode.reflected());

        atRest = Ccouple.getIncidentWave() == capacitorIncident && Ccouple.getReflectedWave() == capacitorReflected
                 && Rload.getIncidentWave() == loadIncident;
        restInput = x;
        restReading = loadVoltage;
        return loadVoltage;
    }

    /** A run of samples with the states held in locals: processSample's arithmetic, operation
        for operation, without the zero waves of the resistors (adding a zero changes no sum), and
        with its shortcut at rest, so the samples are the same. With a GCC vector of floats for F,
        circuits of these same element values run side by side, one per lane, each lane's samples
        those of the float version. */
    template <typename F>
    struct LoopOf
    {
        static constexpr bool isFloat = std::is_arithmetic_v<F>;
        using Mask = std::conditional_t<isFloat, bool, qlib::wdf::Omega::lanes::IntsOf<F>>;

        F capacitorIncident, capacitorReflected; // Ccouple's waves after the last sample
        F loadIncident; // the wave Rload received in the last sample: the next reading
        Mask atRest;
        F restInput, restReading;

        F processSample (const PulseShaperWDF& c, F x) noexcept
        {
            if constexpr (isFloat)
            {
                if (atRest && x == restInput)
                    return restReading;
            }
            else
            {
                // Every lane at rest: nothing to compute.
                if (qlib::wdf::Omega::lanes::everyLane (atRest & (x == restInput)))
                    return restReading;
            }

            const F capacitorUp = c.Ccouple.getReflectedCoefficient() * capacitorReflected + c.Ccouple.getIncidentCoefficient() * capacitorIncident;
            const F p1Up = c.P1.getPort1Weight() * capacitorUp;
            const F s1Up = -(x + p1Up);
            const F diodeIncident = c.P2.getPort2Weight() * s1Up;
            const F loadVoltage = loadIncident / 2.0f;

            F reflected;
            if constexpr (isFloat)
                reflected = c.diode.reflect (diodeIncident);
            else
                reflected = c.diode.reflectLanes (diodeIncident);
            const F twiceVoltage = reflected + diodeIncident;
            const F s1Sum = ((twiceVoltage - s1Up) + x) + p1Up;
            const F p1Down = p1Up - c.S1.getPort2Reflect() * s1Sum;
            const F nextIncident = (p1Down + p1Up) - capacitorUp;
            const F nextLoad = -twiceVoltage;

            if constexpr (isFloat)
            {
                atRest = nextIncident == capacitorIncident && capacitorUp == capacitorReflected && nextLoad == loadIncident;
                capacitorIncident = nextIncident;
                capacitorReflected = capacitorUp;
                loadIncident = nextLoad;
                restInput = x;
                restReading = loadVoltage;
                return loadVoltage;
            }
            else
            {
                // A lane at rest with its rest input keeps its state and reads its rest value, as
                // the float version returns at once.
                const Mask resting = atRest & (x == restInput);
                const Mask nowAtRest = (nextIncident == capacitorIncident) & (capacitorUp == capacitorReflected) & (nextLoad == loadIncident);
                capacitorIncident = resting ? capacitorIncident : nextIncident;
                capacitorReflected = resting ? capacitorReflected : capacitorUp;
                loadIncident = resting ? loadIncident : nextLoad;
                atRest = resting ? atRest : nowAtRest;
                restInput = resting ? restInput : x;
                restReading = resting ? restReading : loadVoltage;
                return restReading;
            }
        }
    };

    using Loop = LoopOf<float>;

    /** Whether a circuit of this kind has the same element values, so that its states can run in
        another lane of this one's LoopOf. */
    [[nodiscard]] bool runsInLanesWith (const PulseShaperWDF& other) const noexcept
    {
        return Ccouple.getReflectedCoefficient() == other.Ccouple.getReflectedCoefficient()
               && Ccouple.getIncidentCoefficient() == other.Ccouple.getIncidentCoefficient()
               && P1.getPort1Weight() == other.P1.getPort1Weight() && P2.getPort2Weight() == other.P2.getPort2Weight()
               && S1.getPort2Reflect() == other.S1.getPort2Reflect() && diode.hasSameValuesAs (other.diode);
    }

    Loop beginLoop() const noexcept
    {
        return { Ccouple.getIncidentWave(), Ccouple.getReflectedWave(), Rload.getIncidentWave(), atRest, restInput, restReading };
    }

    /** Takes the states back from a run; no later sample reads the other elements' waves. */
    void endLoop (const Loop& loop) noexcept
    {
        Ccouple.setWaves (loop.capacitorIncident, loop.capacitorReflected);
        Rload.incident (loop.loadIncident);
        atRest = loop.atRest;
        restInput = loop.restInput;
        restReading = loop.restReading;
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

private:
    bool atRest = false; // the last sample left the circuit's state as it found it
    float restInput = 0.0f; // that sample's input
    float restReading = 0.0f; // and its reading
};

/** Kick values: Rload 4.7 kOhm, Ccouple 15 nF (alpha 0.029), Rbleed 100 kOhm, Is 2.52 nA,
    Vt 25.85 mV. */
inline constexpr PulseShaperValues kickPulseShaperValues { 4700.0f, 100.0e3f, 15.0e-9f, 0.029f, 2.52e-9f, 0.02585f };

/** Tom values: a far lighter load and bleed, the same capacitor and diode. */
inline constexpr PulseShaperValues tomsPulseShaperValues { 1167000.0f, 233330000.0f, 15.0e-9f, 0.029f, 2.52e-9f, 0.02585f };

/** The rest output of the kick values is -Is (Rload || Rbleed); this offset brings it to zero. */
inline constexpr float pulseShaperRestOffset = 1.1312317e-5f;

/** Input stage of a shaper whose voice filters the pulse itself, or not at all. */
struct NoPulseInputFilter
{
    struct Run
    {
        float processSample (float x) noexcept { return x; }
    };

    void prepare (float) noexcept {}
    void reset() noexcept {}
    void beginBlock() noexcept {}
    float processSample (float x) noexcept { return x; }
    Run beginRun() const noexcept { return {}; }
    void endRun (const Run&) noexcept {}
};

/** The kicks' input stage: a first-order low-pass (bilinear, pre-warped at its cutoff) whose
    coefficients are made once per block from the cutoff the voice last set. */
class PulseInputLowpass
{
public:
    void prepare (float newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        filter.reset();
    }

    void reset() noexcept { filter.reset(); }

    /** Cutoff in Hz, used from the next block on. */
    void setCutoff (float cutoffHz) noexcept { cutoff = cutoffHz; }
    float getCutoff() const noexcept { return cutoff; }

    void beginBlock() noexcept { filter.setCoefficients (qlib::dsp::FirstOrderCoefficients<float>::lowpass (cutoff, sampleRate)); }
    float processSample (float x) noexcept { return filter.processSample (x); }

    using Run = qlib::dsp::FirstOrderFilter<float>::Run;
    Run beginRun() const noexcept { return filter.beginRun(); }
    void endRun (const Run& run) noexcept { filter.endRun (run); }

private:
    qlib::dsp::FirstOrderFilter<float> filter;
    float cutoff = 100.0f; // Hz; the kicks set it every block
    float sampleRate = 48000.0f; // until prepared
};

/** Output rule of the kick values: out = 2 (v(Rload) + offset), zero at rest. */
struct OffsetCorrectedPulse
{
    static float apply (float loadVoltage) noexcept { return 2.0f * (loadVoltage + pulseShaperRestOffset); }
};

/** Output rule of the toms: out = 2 max(0, v(Rload)), never negative. */
struct RectifiedPulse
{
    static float apply (float loadVoltage) noexcept { return 2.0f * std::max (0.0f, loadVoltage); }

    /** apply for a GCC vector of floats, lane by lane the same (std::max (0, v) is v where 0 < v, else 0). */
    template <typename F>
    static F applyLanes (F loadVoltage) noexcept
    {
        return 2.0f * (loadVoltage > 0.0f ? loadVoltage : F {});
    }
};

/**
 * A pulse shaper: an input stage, the circuit with the given element values, and an output rule
 * applied to v(Rload). The voices' shapers differ only in these three.
 */
template <PulseShaperValues values, typename InputFilter, typename OutputRule>
class PulseShaper
{
public:
    using O = PulseShaperOmega;
    using Circuit = PulseShaperWDF<O>;

    /** The coupling capacitor and the input stage take the sample rate; impedances are
        recomputed and both states cleared. */
    void prepare (float sampleRate) noexcept
    {
        circuit.prepare (sampleRate);
        inputFilter.prepare (sampleRate);
    }

    /** Clears the capacitor's state and the input stage's. */
    void reset() noexcept
    {
        circuit.reset();
        inputFilter.reset();
    }

    /** Clears only the input stage; the capacitor keeps its charge. */
    void resetInputFilter() noexcept { inputFilter.reset(); }

    /**
     * Runs silence through the circuit until its output stops changing (at most maxSamples):
     * the coupling capacitor then holds the charge the diode's leakage leaves on it at rest.
     * A cleared capacitor is not at rest, and relaxes over the first samples a voice renders;
     * settled, the shaper answers its first pulse as one that has rested for a while, wherever
     * in a block that pulse lands.
     */
    void settle (int maxSamples) noexcept
    {
        constexpr int stillSamples = 16; // consecutive unchanged outputs that count as rest
        float last = circuit.processSample (inputFilter.processSample (0.0f));
        int still = 0;
        for (int n = 1; n < maxSamples && still < stillSamples; ++n)
        {
            const float output = circuit.processSample (inputFilter.processSample (0.0f));
            still = output == last ? still + 1 : 0;
            last = output;
        }
    }

    /** Cutoff of the input low-pass in Hz, used from the next process call on. */
    void setCutoff (float cutoffHz) noexcept
        requires requires (InputFilter& f) { f.setCutoff (1.0f); }
    {
        inputFilter.setCutoff (cutoffHz);
    }

    float getCutoff() const noexcept
        requires requires (const InputFilter& f) { f.getCutoff(); }
    {
        return inputFilter.getCutoff();
    }

    /** The input stage's and the circuit's states in locals, for a voice that runs the shaper
        side by side with its other circuits; begin and end it around one block. */
    struct Run
    {
        typename InputFilter::Run input;
        typename PulseShaperWDF<O>::Loop loop;

        /** One sample of the shaper's output. */
        float processSample (const PulseShaper& shaper, float x) noexcept
        {
            return OutputRule::apply (loop.processSample (shaper.circuit, input.processSample (x)));
        }
    };

    Run beginRun() noexcept
    {
        inputFilter.beginBlock();
        return { inputFilter.beginRun(), circuit.beginLoop() };
    }

    void endRun (const Run& run) noexcept
    {
        inputFilter.endRun (run.input);
        circuit.endLoop (run.loop);
    }

    /** Replaces the n samples of one channel with the shaper's output. */
    void process (float* samples, int numSamples) noexcept
    {
        auto run = beginRun();
        for (int i = 0; i < numSamples; ++i)
            samples[i] = run.processSample (*this, samples[i]);
        endRun (run);
    }

    /** Replaces channel 0 of a block view (any type with getWritePointer and getNumSamples). */
    template <typename BlockView>
    void process (BlockView& block) noexcept
    {
        process (block.getWritePointer (0), static_cast<int> (block.getNumSamples()));
    }

    PulseShaperWDF<O> circuit { values };

private:
    [[no_unique_address]] InputFilter inputFilter;
};

/** The kick pulse shaper (both kicks): the input low-pass, kick values, the offset rule. */
using KickPulseShaper = PulseShaper<kickPulseShaperValues, PulseInputLowpass, OffsetCorrectedPulse>;

/** The toms' pulse shaper: tom values, no input low-pass and no offset; never negative. */
using TomsPulseShaper = PulseShaper<tomsPulseShaperValues, NoPulseInputFilter, RectifiedPulse>;

/** The tonal voice's pulse shaper: kick values and the kick's output rule, but no input low-pass
    of its own (the voice filters the pulse before it). */
using TonalPulseShaper = PulseShaper<kickPulseShaperValues, NoPulseInputFilter, OffsetCorrectedPulse>;
} // namespace quenz::dsp
