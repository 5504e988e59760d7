#pragma once

// The hats' resonator: the bridged-T junction of BridgedTResonator.h (same nodes, amplifier
// model and scattering), excited through a port of its own instead of an ideal source above it,
// so the junction is the root of a five-port tree:
//   0  input: a 22 kOhm source in series with the coupling capacitor Cin (1 nF)   in+ to ground
//   1  Rfb                                                                         out to in-
//   2  C1                                                                          in- to T
//   3  C2                                                                          T to out
//   4  Rg                                                                          T to ground
// No port is matched, so the whole 5 x 5 matrix scatters every sample.
//
// The root reads its children's reflected waves right after the incident pass: the excitation
// set before a sample reaches the junction one sample later, and C2's voltage read after the
// sample is the wave it has just stored. The hats' brightness and resonance were voiced with
// this order.

#include <dsp/voices/circuits/BridgedTResonator.h>
#include <wdf/Wdf.h>

#include <array>

namespace quenz::dsp
{
class HatResonatorWDF
{
public:
    /** The root's scattering: the bridged-T junction with every port resistance given. */
    using ImpedanceCalc = BridgedTRootImpedanceCalc;

    using Resistor = qlib::wdf::ResistorT<float>;
    using Capacitor = qlib::wdf::CapacitorT<float>;
    using Source = qlib::wdf::ResistiveVoltageSourceT<float>;
    using InputPort = qlib::wdf::WDFSeriesT<float, Source, Capacitor>;
    using Root = qlib::wdf::RootRtypeAdaptorGatheringAfterIncident<float, ImpedanceCalc, InputPort, Resistor, Capacitor, Capacitor, Resistor>;

    /** The three capacitors take the sample rate (one scattering recalculation) and are discharged. */
    void prepare (float sampleRate) noexcept
    {
        {
            qlib::wdf::ScopedDeferImpedancePropagation defer { root };
            Cin.prepare (sampleRate);
            C1.prepare (sampleRate);
            C2.prepare (sampleRate);
        }
        reset();
    }

    /** Discharges the capacitors and silences the input; element values stay. */
    void reset() noexcept
    {
        input.setVoltage (0.0f);
        input.reset();
        Cin.reset();
        C1.reset();
        C2.reset();
        Rfb.reset();
        Rg.reset();
        root.gatherReflectedWaves();
    }

    /** Rfb and Rg in ohms, C1 = C2 in farads: one scattering recalculation when any changed,
        none otherwise. */
    void setComponentValues (float feedbackResistance, float groundResistance, float capacitance) noexcept
    {
        qlib::wdf::ScopedDeferImpedancePropagation defer { root };
        Rfb.setResistanceValue (feedbackResistance);
        Rg.setResistanceValue (groundResistance);
        C1.setCapacitanceValue (capacitance);
        C2.setCapacitanceValue (capacitance);
    }

    /** One sample: the input source takes −x, the root scatters, and the output
        v(C2) + v(Rg) = 2 v(T) − v(out) is read. */
    float processSample (float x) noexcept
    {
        input.setVoltage (-x);
        root.compute();
        return C2.voltage() + Rg.voltage();
    }

    /** The root's scattering as a loop reads it: the rows of the input port, C1, C2 and Rg, each
        over the input port's, C1's and C2's waves, and the input port's reflection. */
    template <typename F>
    struct LoopCoefficientsOf
    {
        F toInput[3], toC1[3], toC2[3], toRg[3];
        F inputReflect;
    };
    using LoopCoefficients = LoopCoefficientsOf<float>;

    [[nodiscard]] LoopCoefficients loopCoefficients() const noexcept
    {
        const auto row = [this] (int port) {
            return std::array<float, 3> { root.getSMatrixEntry (port, 0), root.getSMatrixEntry (port, 2), root.getSMatrixEntry (port, 3) };
        };
        const auto input = row (0), c1 = row (2), c2 = row (3), rg = row (4);
        return { { input[0], input[1], input[2] }, { c1[0], c1[1], c1[2] }, { c2[0], c2[1], c2[2] }, { rg[0], rg[1], rg[2] }, inputPort.getPort2Reflect() };
    }

    /**
     * A run of samples with the states held in locals: the root's arithmetic, operation for
     * operation, without the products and sums of the zero waves its resistors reflect (adding a
     * zero changes no sum), so the samples are the same as processSample's. Between samples the
     * root holds the input port's wave, which is -(source + Cin's wave), and the capacitors'.
     * Written for a float or a vector of the compiler's vector extension (resonators side by
     * side, one per lane, each lane as the float version).
     */
    template <typename F>
    struct LoopOf
    {
        F source; // the wave the input source reflected at the last gathering: minus the last input
        F zin, z1, z2; // the waves Cin, C1 and C2 reflect next

        F processSample (const LoopCoefficientsOf<F>& k, F x) noexcept
        {
            const F input = -(source + zin);
            const auto scatter = [&] (const F (&row)[3]) { return (row[0] * input + row[1] * z1) + row[2] * z2; };
            const F toInput = scatter (k.toInput);
            const F toC1 = scatter (k.toC1);
            const F toC2 = scatter (k.toC2);
            const F toRg = scatter (k.toRg);
            zin = zin - k.inputReflect * ((toInput + source) + zin);
            z1 = toC1;
            z2 = toC2;
            source = -x;
            // v(C2) is (a + b) / 2 with both waves the one just stored.
            return (toC2 + toC2) / 2.0f + toRg / 2.0f;
        }
    };
    using Loop = LoopOf<float>;

    Loop beginLoop() const noexcept { return { input.getReflectedWave(), Cin.getIncidentWave(), C1.getIncidentWave(), C2.getIncidentWave() }; }

    /** Takes the states back from a run and gathers them into the root, with the last input on
        the source, as after processSample. */
    void endLoop (const Loop& loop) noexcept
    {
        input.setVoltage (loop.source);
        Cin.setWaves (loop.zin, loop.zin);
        C1.setWaves (loop.z1, loop.z1);
        C2.setWaves (loop.z2, loop.z2);
        root.gatherReflectedWaves();
    }

    /** Replaces n samples by the resonator's output. */
    void process (float* samples, int n) noexcept
    {
        auto loop = beginLoop();
        const auto k = loopCoefficients();
        for (int i = 0; i < n; ++i)
            samples[i] = loop.processSample (k, samples[i]);
        endLoop (loop);
    }

    Source input { 22000.0f };
    Capacitor Cin { 1.0e-9f, 48000.0f };
    InputPort inputPort { input, Cin };
    Resistor Rfb { 820000.0f };
    Capacitor C1 { 27.0e-9f, 48000.0f };
    Capacitor C2 { 27.0e-9f, 48000.0f };
    Resistor Rg { 680.0f };
    Root root { inputPort, Rfb, C1, C2, Rg };
};
} // namespace quenz::dsp
