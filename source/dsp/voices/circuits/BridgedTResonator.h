#pragma once

// The bridged-T resonator: a bridged-T network (Rfb, C1, C2, Rg) in the feedback path of an
// operational amplifier, joined through an R-type adaptor whose scattering matrix is computed here
// in closed form. Kick b, the congas, the clap, snare b and the rim ring through it; the hats use
// the same junction at the root of their tree.
//
// Nodes: ground, in+ and in- (the amplifier's inputs), out (its output) and T (between the two
// capacitors). Ports, each oriented first node to second node:
//   0  up port / excitation   in+ to ground
//   1  Rfb                    out to in-
//   2  C1                     in- to T
//   3  C2                     T to out
//   4  Rg                     T to ground
// The amplifier inside the junction: 1 GOhm between in+ and in-, an internal source of
// 100 (v(in+) - v(in-)) against ground and an output resistance of -0.1 Ohm from that source to
// out. The output resistance is negative on purpose: the voices' element values are tuned against
// exactly this model.

#include <wdf/Wdf.h>

namespace quenz::dsp
{
/** Closed-form scattering of the bridged-T junction.

    Each port k is a source a_k in series with its port resistance R_k, positive terminal at the
    port's first node. With a_j = 1 and every other source 0, i_k is the current out of port k's
    source into the network, and S[k][j] = delta(k, j) - 2 R_k i_k. Nodal analysis of the five
    nodes gives every current as n_kj / D with the common denominator
        D = R0 P + Q + Rin W,
    where, with Ra = R(Rfb), Rb = R(C1), Rc = R(C2), Rd = R(Rg), A the amplifier's gain, Rin its
    input and Ro its output resistance,
        P = (Ra + Rb)(Rc + Rd + Ro) + Rc (Rd + Ro),
        Q = Ra Rb (Rc + Rd + Ro) + Ra Rd (Rc + Ro) + Ro (Rb Rc + Rb Rd + Rc Rd),
        W = A (Ra Rd + Rb Rc + Rb Rd + Rc Rd) + P.
    Port 0 is reflection-free when R0 = (Q + Rin W) / P, the resistance the network shows at port 0
    with the other ports terminated in their own resistances.

    All arithmetic is single precision; no matrix is inverted at run time, so a voice can afford a
    recalculation every sample. */
struct BridgedTScattering
{
    static constexpr int numPorts = 5;
    static constexpr float inputResistance = 1.0e9f;
    static constexpr float gain = 100.0f;
    static constexpr float outputResistance = -0.1f;

    using Matrix = float[numPorts][numPorts];

    /** The up-port resistance that makes port 0 reflection-free. */
    static float matchedUpResistance(float Ra, float Rb, float Rc, float Rd) noexcept
    {
        const Terms t { Ra, Rb, Rc, Rd };
        return matchedUpResistance(t);
    }

    /** The scattering matrix with port 0 matched; returns R0. S[0][0] is exactly 0. */
    static float computeMatched(float Ra, float Rb, float Rc, float Rd, Matrix& S) noexcept
    {
        const Terms t { Ra, Rb, Rc, Rd };
        const float R0 = matchedUpResistance(t);
        fill(R0, Ra, Rb, Rc, Rd, t, S);
        S[0][0] = 0.0f;
        return R0;
    }

    /** The scattering matrix for any port 0 resistance R0, as when port 0 is a child of its own
        (the junction at the root of a tree). */
    static void compute(float R0, float Ra, float Rb, float Rc, float Rd, Matrix& S) noexcept
    {
        fill(R0, Ra, Rb, Rc, Rd, Terms { Ra, Rb, Rc, Rd }, S);
    }

private:
    struct Terms
    {
        Terms(float Ra, float Rb, float Rc, float Rd) noexcept
            : P((Ra + Rb) * (Rc + Rd + outputResistance) + Rc * (Rd + outputResistance)),
              Q(Ra * Rb * (Rc + Rd + outputResistance) + Ra * Rd * (Rc + outputResistance)
                + outputResistance * (Rb * Rc + Rb * Rd + Rc * Rd)),
              W(gain * (Ra * Rd + Rb * Rc + Rb * Rd + Rc * Rd) + P)
        {
        }

        float P, Q, W;
    };

    static float matchedUpResistance(const Terms& t) noexcept { return (t.Q + inputResistance * t.W) / t.P; }

    /** S = I - 2 diag(R) N / D, N the current numerators n_kj. */
    static void fill(float R0, float Ra, float Rb, float Rc, float Rd, const Terms& t, Matrix& S) noexcept
    {
        constexpr float Rin = inputResistance;
        constexpr float A = gain;
        constexpr float Ro = outputResistance;

        const float sAB = Ra + Rb;
        const float sABC = sAB + Rc;
        const float cdo = Rc + Rd + Ro;
        const float dO = Rd + Ro;
        const float twoOverD = 2.0f / (R0 * t.P + t.Q + Rin * t.W);

        const float n01 = Rb * cdo + Rc * Rd;
        const float n02 = -(Ra * cdo + Rc * Ro);
        const float n03 = Rb * Ro - Ra * Rd;
        const float n04 = -(Ra * Rc + Ro * sABC);

        const float n[numPorts][numPorts] = {
            { t.P, n01, n02, n03, n04 },
            { n01 - A * Rc * Rin,
              R0 * cdo + n01 + Rd * Ro + Rin * (A * Rd + cdo),
              R0 * cdo + Rd * Ro + Rin * (A * (Rc + Rd) + cdo),
              R0 * dO + Rin * (A * Rd + dO) + Ro * (Rb + Rd),
              R0 * Rc - Rb * Ro + Rin * Rc * (A + 1.0f) },
            { n02 - A * Rc * Rin,
              R0 * cdo + Rd * Ro + Rin * (A * Rd + cdo),
              R0 * cdo - n02 + Rd * Ro + Rin * (A * (Rc + Rd) + cdo),
              R0 * dO + Rd * (Ra + Ro) + Rin * (A * Rd + dO),
              R0 * Rc + Ra * Rc + Ra * Ro + Rc * Ro + Rin * Rc * (A + 1.0f) },
            { n03 + A * Rin * sAB,
              R0 * dO + Ro * (Rb + Rd) + Rin * (A * (Rb + Rd) + dO),
              R0 * dO + Rd * (Ra + Ro) + Rin * (A * (Rd - Ra) + dO),
              R0 * (sAB + dO) + (Ra + Ro) * (Rb + Rd) + Rin * (A * (Rb + Rd) + sAB + dO),
              -(R0 * sAB + Rb * (Ra + Ro) + Rin * (A + 1.0f) * sAB) },
            { n04 - A * Rin * sABC,
              R0 * Rc - Rb * Ro + Rin * (Rc - A * Rb),
              R0 * Rc + Ra * Rc + Ro * (Ra + Rc) + Rin * (A * (Ra + Rc) + Rc),
              -(R0 * sAB + Rb * (Ra + Ro) + Rin * (A * Rb + sAB)),
              R0 * sABC + Ra * Rb + Ra * Rc + Ro * sABC + Rin * (A + 1.0f) * sABC },
        };

        const float R[numPorts] = { R0, Ra, Rb, Rc, Rd };
        for (int k = 0; k < numPorts; ++k)
        {
            const float scale = R[k] * twoOverD;
            for (int j = 0; j < numPorts; ++j)
                S[k][j] = (k == j ? 1.0f : 0.0f) - scale * n[k][j];
        }
    }
};

/** The R-type adaptor's impedance calculation: matched up port, children Rfb, C1, C2, Rg. */
struct BridgedTImpedanceCalc
{
    template <typename Adaptor>
    static float calcImpedance(Adaptor& adaptor) noexcept
    {
        const auto R = adaptor.getPortImpedances();
        BridgedTScattering::Matrix S;
        const float R0 = BridgedTScattering::computeMatched(R[0], R[1], R[2], R[3], S);
        adaptor.setSMatrixData(S);
        return R0;
    }
};

/** The same junction as the root of a tree (a RootRtypeAdaptor over port 0's own subtree and
    Rfb, C1, C2, Rg): no port is matched, port 0's resistance is that of its child. */
struct BridgedTRootImpedanceCalc
{
    template <typename Adaptor>
    static void calcImpedance(Adaptor& adaptor) noexcept
    {
        const auto R = adaptor.getPortImpedances();
        BridgedTScattering::Matrix S;
        BridgedTScattering::compute(R[0], R[1], R[2], R[3], R[4], S);
        adaptor.setSMatrixData(S);
    }
};

/** The bridged-T network: its four elements below an R-type adaptor whose scattering Calc
    computes. Every circuit built around the junction holds it, so the element values are set,
    prepared and cleared in one place. Calc is the impedance calculation; the voices use
    BridgedTImpedanceCalc (a test may count recalculations through its own). */
template <typename Calc>
class BridgedTNetwork
{
public:
    using ImpedanceCalc = Calc;
    using Resistor = qlib::wdf::ResistorT<float>;
    using Capacitor = qlib::wdf::CapacitorT<float>;
    using Adaptor = qlib::wdf::RtypeAdaptor<float, 0, ImpedanceCalc, Resistor, Capacitor, Capacitor, Resistor>;

    /** Element values at construction (both capacitors alike, at 48 kHz until prepared). */
    BridgedTNetwork(float feedbackResistance, float capacitance, float groundResistance) noexcept
        : Rfb { feedbackResistance }, C1 { capacitance, 48000.0f }, C2 { capacitance, 48000.0f }, Rg { groundResistance }
    {
    }

    /** Both capacitors take the sample rate (one recalculation) and their states are cleared. */
    void prepare(float sampleRate) noexcept
    {
        qlib::wdf::ScopedDeferImpedancePropagation defer { rtype };
        C1.prepare(sampleRate);
        C2.prepare(sampleRate);
    }

    /** Clears the capacitor states. */
    void reset() noexcept
    {
        C1.reset();
        C2.reset();
    }

    /** Sets the four element values with one scattering recalculation at the end; values equal to
        the current ones are not set again, and nothing is recalculated when none changed. The new
        up-port resistance is carried on to whatever lies above the junction. */
    void setComponentValues(float feedbackResistance, float groundResistance, float capacitance1, float capacitance2) noexcept
    {
        qlib::wdf::ScopedDeferImpedancePropagation defer { rtype };
        Rfb.setResistanceValue(feedbackResistance);
        Rg.setResistanceValue(groundResistance);
        C1.setCapacitanceValue(capacitance1);
        C2.setCapacitanceValue(capacitance2);
    }

    /** The same with one capacitance for C1 and C2. */
    void setComponentValues(float feedbackResistance, float groundResistance, float capacitance) noexcept
    {
        setComponentValues(feedbackResistance, groundResistance, capacitance, capacitance);
    }

    /** The resonator's output v(C2) + v(Rg), valid after the tree's incident pass. */
    float outputVoltage() const noexcept { return C2.voltage() + Rg.voltage(); }

    Resistor Rfb;
    Capacitor C1;
    Capacitor C2;
    Resistor Rg;
    Adaptor rtype { Rfb, C1, C2, Rg };
};

/** The bridged-T resonator driven by an ideal voltage source at the root. Its output is the
    voltage across C2 plus the voltage across Rg. */
template <typename Calc = BridgedTImpedanceCalc>
class BridgedTResonatorWDF : public BridgedTNetwork<Calc>
{
public:
    using Adaptor = typename BridgedTNetwork<Calc>::Adaptor;
    using Source = qlib::wdf::IdealVoltageSourceT<float, Adaptor>;

    BridgedTResonatorWDF() noexcept : BridgedTNetwork<Calc>(820.0e3f, 27.0e-9f, 680.0f) {}

    /** One sample: the source takes the excitation, the tree computes its waves, and the output
        v(C2) + v(Rg) is read after the incident pass. */
    float processSample(float excitation) noexcept
    {
        source.setVoltage(excitation);
        source.compute();
        return this->outputVoltage();
    }

    Source source { this->rtype };
};

/** Resonator of kick b and the congas. */
class KickResonatorWDF : public BridgedTResonatorWDF<BridgedTImpedanceCalc>
{
};

/** Resonator of the clap. */
class ClapResonatorWDF : public BridgedTResonatorWDF<BridgedTImpedanceCalc>
{
};

/** Resonator of snare b (body and overtone). */
class SnareResonatorWDF : public BridgedTResonatorWDF<BridgedTImpedanceCalc>
{
};
} // namespace quenz::dsp
