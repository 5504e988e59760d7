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

    /** Replaces n samples by the resonator's output. */
    void process (float* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            samples[i] = processSample (samples[i]);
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
