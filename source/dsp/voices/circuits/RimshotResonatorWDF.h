#pragma once

// The rimshot resonator: the bridged-T junction (same amplifier model and scattering calculation
// as the other resonators) below a diode root, with its up port facing a resistor network:
//
//   diode (root)
//     series S_top
//       parallel P_s
//         series S_s (drive source of 100 Ohm, C3 10 nF)
//         R_100k
//       series S_r
//         parallel P_r (R_10k, the bridged-T R-type adaptor over Rfb, C1, C2, Rg)
//         R_47k

#include <dsp/voices/circuits/BridgedTResonator.h>
#include <dsp/voices/circuits/PulseShaperOmega.h>
#include <wdf/Wdf.h>

namespace quenz::dsp
{
class RimshotResonatorWDF
{
public:
    using ImpedanceCalc = BridgedTImpedanceCalc;
    using O = PulseShaperOmega;

    using Resistor = qlib::wdf::ResistorT<float>;
    using Capacitor = qlib::wdf::CapacitorT<float>;
    using Source = qlib::wdf::ResistiveVoltageSourceT<float>;
    using Adaptor = qlib::wdf::RtypeAdaptor<float, 0, ImpedanceCalc, Resistor, Capacitor, Capacitor, Resistor>;
    using ParallelR = qlib::wdf::WDFParallelT<float, Resistor, Adaptor>;
    using SeriesR = qlib::wdf::WDFSeriesT<float, ParallelR, Resistor>;
    using SeriesS = qlib::wdf::WDFSeriesT<float, Source, Capacitor>;
    using ParallelS = qlib::wdf::WDFParallelT<float, SeriesS, Resistor>;
    using SeriesTop = qlib::wdf::WDFSeriesT<float, ParallelS, SeriesR>;
    using Diode = qlib::wdf::DiodeT<float, SeriesTop, O>;

    /** The three capacitors take the sample rate (full propagation) and their states are cleared. */
    void prepare(float sampleRate) noexcept
    {
        {
            qlib::wdf::ScopedDeferImpedancePropagation defer { rtype };
            C1.prepare(sampleRate);
            C2.prepare(sampleRate);
        }
        C3.prepare(sampleRate);
    }

    void reset() noexcept
    {
        C1.reset();
        C2.reset();
        C3.reset();
    }

    /** Sets Rfb, Rg, C1 and C2. Values equal to the current ones are not set again; when any
        changed, the R-type adaptor recomputes its scattering matrix once and the new up-port
        resistance is carried on through P_r, S_r and S_top to the diode, so every adaptor stays
        matched to the ports below it. */
    void setComponentValues(float feedbackResistance, float groundResistance, float capacitance1, float capacitance2) noexcept
    {
        qlib::wdf::ScopedDeferImpedancePropagation defer { rtype };
        Rfb.setResistanceValue(feedbackResistance);
        Rg.setResistanceValue(groundResistance);
        C1.setCapacitanceValue(capacitance1);
        C2.setCapacitanceValue(capacitance2);
    }

    /** One sample: the drive source takes the sample, the diode computes the tree, and the output
        v(C2) + v(Rg) is read after the incident pass. */
    float processSample(float drive) noexcept
    {
        source.setVoltage(drive);
        diode.compute();
        return C2.voltage() + Rg.voltage();
    }

    Resistor Rfb { 1.0e6f };
    Capacitor C1 { 4.7e-9f, 48000.0f };
    Capacitor C2 { 4.7e-9f, 48000.0f };
    Resistor Rg { 5600.0f };
    Adaptor rtype { Rfb, C1, C2, Rg };
    Resistor R10k { 10.0e3f };
    ParallelR Pr { R10k, rtype };
    Resistor R47k { 47.0e3f };
    SeriesR Sr { Pr, R47k };
    Source source { 100.0f };
    Capacitor C3 { 10.0e-9f, 48000.0f };
    SeriesS Ss { source, C3 };
    Resistor R100k { 100.0e3f };
    ParallelS Ps { Ss, R100k };
    SeriesTop Stop { Ps, Sr };
    Diode diode { Stop, 2.64e-9f, 0.0265f };
};
} // namespace quenz::dsp
