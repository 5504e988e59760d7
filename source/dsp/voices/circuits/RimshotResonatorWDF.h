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
class RimshotResonatorWDF : public BridgedTNetwork<BridgedTImpedanceCalc>
{
public:
    using O = PulseShaperOmega;

    using Source = qlib::wdf::ResistiveVoltageSourceT<float>;
    using ParallelR = qlib::wdf::WDFParallelT<float, Resistor, Adaptor>;
    using SeriesR = qlib::wdf::WDFSeriesT<float, ParallelR, Resistor>;
    using SeriesS = qlib::wdf::WDFSeriesT<float, Source, Capacitor>;
    using ParallelS = qlib::wdf::WDFParallelT<float, SeriesS, Resistor>;
    using SeriesTop = qlib::wdf::WDFSeriesT<float, ParallelS, SeriesR>;
    using Diode = qlib::wdf::DiodeT<float, SeriesTop, O>;

    RimshotResonatorWDF() noexcept : BridgedTNetwork(1.0e6f, 4.7e-9f, 5600.0f) {}

    /** The three capacitors take the sample rate (full propagation) and their states are cleared. */
    void prepare(float sampleRate) noexcept
    {
        BridgedTNetwork::prepare(sampleRate);
        C3.prepare(sampleRate);
    }

    void reset() noexcept
    {
        BridgedTNetwork::reset();
        C3.reset();
    }

    /** One sample: the drive source takes the sample, the diode computes the tree, and the output
        v(C2) + v(Rg) is read after the incident pass. */
    float processSample(float drive) noexcept
    {
        source.setVoltage(drive);
        diode.compute();
        return outputVoltage();
    }

    // The junction's elements and R-type adaptor (Rfb, C1, C2, Rg, rtype) come from the network;
    // setComponentValues carries a changed up-port resistance on through P_r, S_r and S_top to
    // the diode, so every adaptor stays matched to the ports below it.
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
