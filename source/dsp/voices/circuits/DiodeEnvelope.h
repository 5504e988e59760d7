#pragma once

// The diode envelope circuit of the cowbell and the rim: a trigger pulse charges a capacitor
// through a diode and a charge resistor, and a discharge resistor across the capacitor lets it
// fall back. The capacitor voltage is the envelope.
//
//   input source (1 nOhm) -- diode >|-- R_c 1 kOhm --+-- C --+-- ground
//                                                    +-- R_d 20 kOhm
//
// While the pulse is high the capacitor charges with the time constant (R_c || R_d) C towards
// (pulse level - diode drop) R_d / (R_c + R_d). When the pulse ends the diode blocks, and the
// capacitor discharges through R_d alone: the envelope falls with R_d C, which the voices set through the
// capacitance (their "snappy" controls).
//
// Tree, root first (children in order):
//   diode (root; Is 2.64 nA, Vt 39.75 mV, the refined Wright omega)
//     polarity inverter
//       series S2
//         series S1
//           R_c
//           parallel P1 (R_d, C trapezoidal)
//         input source

#include <wdf/Wdf.h>

#include <cmath>

namespace quenz::dsp
{
class DiodeEnvelopeWDF
{
public:
    static constexpr float chargeResistance = 1000.0f; // R_c, Ohm
    static constexpr float dischargeResistance = 20000.0f; // R_d, Ohm
    static constexpr float initialCapacitance = 470.0e-9f; // until a voice sets its own, F

    /** C takes the sample rate: impedances are recomputed up to the diode, its state cleared. */
    void prepare (float sampleRate) noexcept { C.prepare (sampleRate); }

    /** Discharges the capacitor. */
    void reset() noexcept { C.reset(); }

    /** Capacitance in farads; a value different from the current one propagates up to the diode. */
    void setCapacitance (float farads) noexcept { C.setCapacitanceValue (farads); }
    [[nodiscard]] float getCapacitance() const noexcept { return C.getCapacitanceValue(); }

    /**
     * How near zero the envelope of a silent input must have fallen to read exactly 0. With the
     * input at 0 the capacitor does not discharge to 0 V but to a rest a few nanovolts off (the
     * diode's omega is not exact there), and the voices multiply the envelope by oscillators and
     * resonators that run on: any remainder would sound for ever, far below the hit but never
     * silent. A tenth of a microvolt is far below the envelope's volts, and beyond its rest.
     */
    static constexpr float restWindow = 1.0e-7f;

    /** What the envelope reads: exactly 0 once a silent input has let it fall to its rest. */
    [[nodiscard]] static float reading (float x, float capacitorVoltage) noexcept
    {
        return x == 0.0f && std::abs (capacitorVoltage) <= restWindow ? 0.0f : capacitorVoltage;
    }

    /** One sample with input voltage x; returns v(C) after the sample's incident pass. */
    float processSample (float x) noexcept
    {
        source.setVoltage (x);
        diode.compute();
        return reading (x, C.voltage());
    }

    /** Replaces the n samples of one channel (the trigger pulses) with the envelope. */
    void process (float* samples, int n) noexcept
    {
        auto loop = beginLoop();
        for (int i = 0; i < n; ++i)
            samples[i] = loop.processSample (*this, samples[i]);
        endLoop (loop);
    }

    /** A run of samples with the capacitor state held in locals: the tree's arithmetic,
        operation for operation, without the zero waves of its resistors, so the samples are
        the same as processSample's. */
    struct Loop
    {
        float z; // the wave C reflects next
        float reflected; // the wave it reflected in the last sample

        float processSample (const DiodeEnvelopeWDF& c, float x) noexcept
        {
            const float p1Up = c.P1.getPort2Weight() * z;
            const float s1Up = -p1Up;
            const float down = -c.diode.reflect (s1Up + x);

            const float s2Sum = (down + s1Up) + x;
            const float s1Down = s1Up - c.S2.getPort1Reflect() * s2Sum;
            const float p1Down = p1Up - c.S1.getPort2Reflect() * (s1Down + p1Up);
            const float next = (p1Down + p1Up) - z;
            const float out = (next + z) / 2.0f;
            reflected = z;
            z = next;
            return reading (x, out);
        }
    };

    Loop beginLoop() const noexcept { return { C.getIncidentWave(), C.getReflectedWave() }; }
    void endLoop (const Loop& loop) noexcept { C.setWaves (loop.z, loop.reflected); }

    using Resistor = qlib::wdf::ResistorT<float>;
    using Capacitor = qlib::wdf::CapacitorT<float>;
    using Source = qlib::wdf::ResistiveVoltageSourceT<float>;
    using Parallel1 = qlib::wdf::WDFParallelT<float, Resistor, Capacitor>;
    using Series1 = qlib::wdf::WDFSeriesT<float, Resistor, Parallel1>;
    using Series2 = qlib::wdf::WDFSeriesT<float, Series1, Source>;
    using Inverter = qlib::wdf::PolarityInverterT<float, Series2>;
    using Diode = qlib::wdf::DiodeT<float, Inverter, qlib::wdf::Omega::Omega>;

    Resistor Rd { dischargeResistance };
    Capacitor C { initialCapacitance, 48000.0f };
    Parallel1 P1 { Rd, C };
    Resistor Rc { chargeResistance };
    Series1 S1 { Rc, P1 };
    Source source { 1.0e-9f };
    Series2 S2 { S1, source };
    Inverter inverter { S2 };
    Diode diode { inverter, 2.64e-9f, 0.03975f };
};

/** The cowbell's pulse shaper is this circuit; its capacitor is C_s. */
using CowbellPulseShaper = DiodeEnvelopeWDF;
} // namespace quenz::dsp
