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

    RimshotResonatorWDF() noexcept
        : BridgedTNetwork (1.0e6f, 4.7e-9f, 5600.0f)
    {
    }

    /** The three capacitors take the sample rate (full propagation) and their states are cleared. */
    void prepare (float sampleRate) noexcept
    {
        BridgedTNetwork::prepare (sampleRate);
        C3.prepare (sampleRate);
    }

    void reset() noexcept
    {
        BridgedTNetwork::reset();
        C3.reset();
    }

    /** One sample: the drive source takes the sample, the diode computes the tree, and the output
        v(C2) + v(Rg) is read after the incident pass. */
    float processSample (float drive) noexcept
    {
        source.setVoltage (drive);
        diode.compute();
        return outputVoltage();
    }

    /** What a loop reads of the tree: the R-type rows of the junction's port, C1, C2 and Rg
        over the junction's port and C1's and C2's waves, the adaptors' weights and reflections,
        and the diode's values. */
    template <typename F>
    struct LoopValuesOf
    {
        F junctionUp[2], toC1[3], toC2[3], toRg[3];
        F prWeight, psWeight, topReflect1, topReflect2, ssReflect, srReflect;
        Diode::ValuesOf<F> diode;
    };
    using LoopValues = LoopValuesOf<float>;

    [[nodiscard]] LoopValues loopValues() const noexcept
    {
        const auto s = [this] (int row, int column) { return rtype.getSMatrixEntry (row, column); };
        return { .junctionUp = { s (0, 2), s (0, 3) },
                 .toC1 = { s (2, 0), s (2, 2), s (2, 3) },
                 .toC2 = { s (3, 0), s (3, 2), s (3, 3) },
                 .toRg = { s (4, 0), s (4, 2), s (4, 3) },
                 .prWeight = Pr.getPort2Weight(),
                 .psWeight = Ps.getPort1Weight(),
                 .topReflect1 = Stop.getPort1Reflect(),
                 .topReflect2 = Stop.getPort2Reflect(),
                 .ssReflect = Ss.getPort2Reflect(),
                 .srReflect = Sr.getPort1Reflect(),
                 .diode = diode.getValues() };
    }

    /** A run of samples with the capacitor states held in locals: the tree's arithmetic,
        operation for operation, without the products and sums of the zero waves its resistors
        reflect (adding a zero changes no sum), so the samples are the same as processSample's.
        Written for a float or a GCC vector (resonators of their own values side by side, one
        per lane, each lane as the float version). */
    template <typename F>
    struct LoopOf
    {
        F z1, z2, z3; // the waves C1, C2 and C3 reflect next
        F reflected1, reflected2, reflected3; // the waves they reflected in the last sample

        F processSample (const LoopValuesOf<F>& v, F drive) noexcept
        {
            // Reflected pass, from the junction and the drive up to the diode.
            const F junctionUp = v.junctionUp[0] * z1 + v.junctionUp[1] * z2;
            const F prUp = v.prWeight * junctionUp;
            const F srUp = -prUp;
            const F ssUp = -(drive + z3);
            const F psUp = v.psWeight * ssUp;
            const F diodeDown = Diode::reflectWith (v.diode, -(psUp + srUp));

            // Incident pass, down both branches of S_top.
            const F topSum = (diodeDown + psUp) + srUp;
            const F psDown = psUp - v.topReflect1 * topSum;
            const F srDown = srUp - v.topReflect2 * topSum;

            const F ssSum = ((psDown + psUp) - ssUp + drive) + z3;
            const F c3 = z3 - v.ssReflect * ssSum;

            const F prDown = prUp - v.srReflect * (srDown + prUp);
            const F junctionDown = (prDown + prUp) - junctionUp;
            const auto scatter = [&] (const F (&row)[3]) { return (row[0] * junctionDown + row[1] * z1) + row[2] * z2; };
            const F c1 = scatter (v.toC1);
            const F c2 = scatter (v.toC2);
            const F rg = scatter (v.toRg);
            const F out = (c2 + z2) / 2.0f + rg / 2.0f;

            reflected1 = z1, reflected2 = z2, reflected3 = z3;
            z1 = c1, z2 = c2, z3 = c3;
            return out;
        }
    };
    using Loop = LoopOf<float>;

    Loop beginLoop() const noexcept
    {
        return { C1.getIncidentWave(), C2.getIncidentWave(), C3.getIncidentWave(),
                 C1.getReflectedWave(), C2.getReflectedWave(), C3.getReflectedWave() };
    }

    /** Takes the capacitor states back from a run; no later sample reads the other elements' waves. */
    void endLoop (const Loop& loop) noexcept
    {
        C1.setWaves (loop.z1, loop.reflected1);
        C2.setWaves (loop.z2, loop.reflected2);
        C3.setWaves (loop.z3, loop.reflected3);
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
