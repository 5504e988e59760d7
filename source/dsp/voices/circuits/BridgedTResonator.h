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
    static float matchedUpResistance (float Ra, float Rb, float Rc, float Rd) noexcept
    {
        const Terms t { Ra, Rb, Rc, Rd };
        return matchedUpResistance (t);
    }

    /** The scattering matrix with port 0 matched; returns R0. S[0][0] is exactly 0. */
    static float computeMatched (float Ra, float Rb, float Rc, float Rd, Matrix& S) noexcept
    {
        const Terms t { Ra, Rb, Rc, Rd };
        const float R0 = matchedUpResistance (t);
        fill (R0, Ra, Rb, Rc, Rd, t, S);
        S[0][0] = 0.0f;
        return R0;
    }

    /** The scattering matrix for any port 0 resistance R0, as when port 0 is a child of its own
        (the junction at the root of a tree). */
    static void compute (float R0, float Ra, float Rb, float Rc, float Rd, Matrix& S) noexcept
    {
        fill (R0, Ra, Rb, Rc, Rd, Terms { Ra, Rb, Rc, Rd }, S);
    }

private:
    struct Terms
    {
        Terms (float Ra, float Rb, float Rc, float Rd) noexcept
            : P ((Ra + Rb) * (Rc + Rd + outputResistance) + Rc * (Rd + outputResistance)),
              Q (Ra * Rb * (Rc + Rd + outputResistance) + Ra * Rd * (Rc + outputResistance)
                 + outputResistance * (Rb * Rc + Rb * Rd + Rc * Rd)),
              W (gain * (Ra * Rd + Rb * Rc + Rb * Rd + Rc * Rd) + P)
        {
        }

        float P, Q, W;
    };

    static float matchedUpResistance (const Terms& t) noexcept { return (t.Q + inputResistance * t.W) / t.P; }

    /** S = I - 2 diag(R) N / D, N the current numerators n_kj. */
    static void fill (float R0, float Ra, float Rb, float Rc, float Rd, const Terms& t, Matrix& S) noexcept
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

/** The entries of the matched junction's scattering matrix that the resonator with an ideal
    source at port 0 needs. Rfb and Rg are resistors, which reflect nothing, and the matched up
    port's own wave never reaches its reflection, so only columns 0, 2 and 3 (the source's and the
    capacitors' waves) meet a non-zero wave; of the incident waves only the capacitors' and Rg's
    are read (the output is v(C2) + v(Rg)). */
struct BridgedTLoopCoefficients
{
    float s02, s03; // the wave up to the source, from the capacitors
    float s20, s22, s23; // C1's incident wave, from the source and the capacitors
    float s30, s32, s33; // C2's
    float s40, s42, s43; // Rg's

    static BridgedTLoopCoefficients fromMatrix (const BridgedTScattering::Matrix& S) noexcept
    {
        return { S[0][2], S[0][3], S[2][0], S[2][2], S[2][3], S[3][0], S[3][2], S[3][3], S[4][0], S[4][2], S[4][3] };
    }

    /** The coefficients of the matched junction with these port resistances: computeMatched's
        arithmetic for these entries alone, operation for operation (so the same bits), written
        without branches or loops so that a voice retuning every sample can compute a run of
        samples side by side. */
    static BridgedTLoopCoefficients matched (float Ra, float Rb, float Rc, float Rd) noexcept
    {
        constexpr float Rin = BridgedTScattering::inputResistance;
        constexpr float A = BridgedTScattering::gain;
        constexpr float Ro = BridgedTScattering::outputResistance;

        const float P = (Ra + Rb) * (Rc + Rd + Ro) + Rc * (Rd + Ro);
        const float Q = Ra * Rb * (Rc + Rd + Ro) + Ra * Rd * (Rc + Ro) + Ro * (Rb * Rc + Rb * Rd + Rc * Rd);
        const float W = A * (Ra * Rd + Rb * Rc + Rb * Rd + Rc * Rd) + P;
        const float R0 = (Q + Rin * W) / P;

        const float sAB = Ra + Rb;
        const float sABC = sAB + Rc;
        const float cdo = Rc + Rd + Ro;
        const float dO = Rd + Ro;
        const float twoOverD = 2.0f / (R0 * P + Q + Rin * W);

        const float n02 = -(Ra * cdo + Rc * Ro);
        const float n03 = Rb * Ro - Ra * Rd;
        const float n04 = -(Ra * Rc + Ro * sABC);

        const float scale0 = R0 * twoOverD;
        const float scale2 = Rb * twoOverD;
        const float scale3 = Rc * twoOverD;
        const float scale4 = Rd * twoOverD;
        return { 0.0f - scale0 * n02,
                 0.0f - scale0 * n03,
                 0.0f - scale2 * (n02 - A * Rc * Rin),
                 1.0f - scale2 * (R0 * cdo - n02 + Rd * Ro + Rin * (A * (Rc + Rd) + cdo)),
                 0.0f - scale2 * (R0 * dO + Rd * (Ra + Ro) + Rin * (A * Rd + dO)),
                 0.0f - scale3 * (n03 + A * Rin * sAB),
                 0.0f - scale3 * (R0 * dO + Rd * (Ra + Ro) + Rin * (A * (Rd - Ra) + dO)),
                 1.0f - scale3 * (R0 * (sAB + dO) + (Ra + Ro) * (Rb + Rd) + Rin * (A * (Rb + Rd) + sAB + dO)),
                 0.0f - scale4 * (n04 - A * Rin * sABC),
                 0.0f - scale4 * (R0 * Rc + Ra * Rc + Ro * (Ra + Rc) + Rin * (A * (Ra + Rc) + Rc)),
                 0.0f - scale4 * -(R0 * sAB + Rb * (Ra + Ro) + Rin * (A * Rb + sAB)) };
    }
};

/** Loop coefficients for up to N samples, one array per entry, so that a run of them is computed
    side by side. */
template <int N>
struct BridgedTLoopCoefficientRun
{
    void set (int i, const BridgedTLoopCoefficients& k) noexcept
    {
        s02[i] = k.s02, s03[i] = k.s03;
        s20[i] = k.s20, s22[i] = k.s22, s23[i] = k.s23;
        s30[i] = k.s30, s32[i] = k.s32, s33[i] = k.s33;
        s40[i] = k.s40, s42[i] = k.s42, s43[i] = k.s43;
    }

    BridgedTLoopCoefficients get (int i) const noexcept
    {
        return { s02[i], s03[i], s20[i], s22[i], s23[i], s30[i], s32[i], s33[i], s40[i], s42[i], s43[i] };
    }

    alignas (16) float s02[N], s03[N], s20[N], s22[N], s23[N], s30[N], s32[N], s33[N], s40[N], s42[N], s43[N];
};

/** The resonator's samples with the capacitor states held in locals: the tree's own arithmetic,
    operation for operation, without the products of the zero waves that the resistors reflect
    (adding a zero changes no sum). A voice runs it over a block between the resonator's
    beginLoop and endLoop. */
template <typename F>
struct BridgedTLoopOf
{
    F z1, z2; // the waves C1 and C2 reflect next: their last incident waves
    F reflected1, reflected2; // the waves they reflected in the last sample

    /** One sample with the given excitation; returns v(C2) + v(Rg). The coefficients are a
        BridgedTLoopCoefficients, or for resonators side by side (F a vector of floats) a struct
        of their lanes with the same members. */
    template <typename Coefficients>
    F processSample (const Coefficients& k, F excitation) noexcept
    {
        const F up = k.s02 * z1 + k.s03 * z2;
        const F down = 2.0f * excitation - up;
        const F c1 = (k.s20 * down + k.s22 * z1) + k.s23 * z2;
        const F c2 = (k.s30 * down + k.s32 * z1) + k.s33 * z2;
        const F rg = (k.s40 * down + k.s42 * z1) + k.s43 * z2;
        const F out = (c2 + z2) / 2.0f + rg / 2.0f;
        reflected1 = z1;
        reflected2 = z2;
        z1 = c1;
        z2 = c2;
        return out;
    }
};

using BridgedTLoop = BridgedTLoopOf<float>;

/** BridgedTLoopCoefficients of resonators side by side, one per lane of F. */
template <typename F>
struct BridgedTLoopCoefficientLanes
{
    F s02, s03;
    F s20, s22, s23;
    F s30, s32, s33;
    F s40, s42, s43;
};

/** The R-type adaptor's impedance calculation: matched up port, children Rfb, C1, C2, Rg. */
struct BridgedTImpedanceCalc
{
    template <typename Adaptor>
    static float calcImpedance (Adaptor& adaptor) noexcept
    {
        const auto R = adaptor.getPortImpedances();
        BridgedTScattering::Matrix S;
        const float R0 = BridgedTScattering::computeMatched (R[0], R[1], R[2], R[3], S);
        adaptor.setSMatrixData (S);
        return R0;
    }
};

/** The same junction as the root of a tree (a RootRtypeAdaptor over port 0's own subtree and
    Rfb, C1, C2, Rg): no port is matched, port 0's resistance is that of its child. */
struct BridgedTRootImpedanceCalc
{
    template <typename Adaptor>
    static void calcImpedance (Adaptor& adaptor) noexcept
    {
        const auto R = adaptor.getPortImpedances();
        BridgedTScattering::Matrix S;
        BridgedTScattering::compute (R[0], R[1], R[2], R[3], R[4], S);
        adaptor.setSMatrixData (S);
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
    BridgedTNetwork (float feedbackResistance, float capacitance, float groundResistance) noexcept
        : Rfb { feedbackResistance },
          C1 { capacitance, 48000.0f },
          C2 { capacitance, 48000.0f },
          Rg { groundResistance }
    {
    }

    /** Both capacitors take the sample rate (one recalculation) and their states are cleared. */
    void prepare (float sampleRate) noexcept
    {
        qlib::wdf::ScopedDeferImpedancePropagation defer { rtype };
        C1.prepare (sampleRate);
        C2.prepare (sampleRate);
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
    void setComponentValues (float feedbackResistance, float groundResistance, float capacitance1, float capacitance2) noexcept
    {
        qlib::wdf::ScopedDeferImpedancePropagation defer { rtype };
        Rfb.setResistanceValue (feedbackResistance);
        Rg.setResistanceValue (groundResistance);
        C1.setCapacitanceValue (capacitance1);
        C2.setCapacitanceValue (capacitance2);
    }

    /** The same with one capacitance for C1 and C2. */
    void setComponentValues (float feedbackResistance, float groundResistance, float capacitance) noexcept
    {
        setComponentValues (feedbackResistance, groundResistance, capacitance, capacitance);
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

    BridgedTResonatorWDF() noexcept
        : BridgedTNetwork<Calc> (820.0e3f, 27.0e-9f, 680.0f)
    {
    }

    /** One sample: the source takes the excitation, the tree computes its waves, and the output
        v(C2) + v(Rg) is read after the incident pass. */
    float processSample (float excitation) noexcept
    {
        source.setVoltage (excitation);
        source.compute();
        return this->outputVoltage();
    }

    /** The loop's coefficients for the current element values. */
    BridgedTLoopCoefficients loopCoefficients() const noexcept
    {
        const auto& r = this->rtype;
        return { r.getSMatrixEntry (0, 2), r.getSMatrixEntry (0, 3), r.getSMatrixEntry (2, 0), r.getSMatrixEntry (2, 2),
                 r.getSMatrixEntry (2, 3), r.getSMatrixEntry (3, 0), r.getSMatrixEntry (3, 2), r.getSMatrixEntry (3, 3),
                 r.getSMatrixEntry (4, 0), r.getSMatrixEntry (4, 2), r.getSMatrixEntry (4, 3) };
    }

    /** The capacitor states, for a run of samples through BridgedTLoop. */
    BridgedTLoop beginLoop() const noexcept
    {
        return { this->C1.getIncidentWave(), this->C2.getIncidentWave(), this->C1.getReflectedWave(), this->C2.getReflectedWave() };
    }

    /** Takes the states back from a run. The resistors' and the source's waves are left as they
        were: no later sample reads them. */
    void endLoop (const BridgedTLoop& loop) noexcept
    {
        this->C1.setWaves (loop.z1, loop.reflected1);
        this->C2.setWaves (loop.z2, loop.reflected2);
    }

    /** Replaces n samples of excitation with the output, at the current element values. */
    void process (float* samples, int n) noexcept
    {
        const auto k = loopCoefficients();
        auto loop = beginLoop();
        for (int i = 0; i < n; ++i)
            samples[i] = loop.processSample (k, samples[i]);
        endLoop (loop);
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
