// The bridged-T junction at the root of its tree, excited through a port of its own (a resistive
// source in series with a coupling capacitor, as the closed hat's resonator is): both orders of the
// root's reflected waves against an independent transient solve of the same circuit.
#include <dsp/voices/circuits/BridgedTResonator.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using namespace qlib::wdf;
using quenz::dsp::BridgedTRootImpedanceCalc;
using quenz::dsp::BridgedTScattering;

struct CircuitValues
{
    double sourceResistance = 22000.0;
    double couplingCapacitance = 1.0e-9;
    double feedbackResistance = 82000.0;
    double groundResistance = 0.0;
    double capacitance = 0.0; // C1 and C2
    double sampleRate = 48000.0;

    /** The closed hat's defaults: brightness 10 kHz, feedback 82 kOhm, scale 0.6. */
    static CircuitValues hatDefaults()
    {
        CircuitValues v;
        v.groundResistance = 100.0 * std::pow (100.0, std::pow (0.6, 0.37));
        v.capacitance = 1.0 / (2.0 * std::numbers::pi * 10000.0 * std::sqrt (v.feedbackResistance * v.groundResistance));
        return v;
    }
};

/** The wave digital filter: root junction over (source + Cin), Rfb, C1, C2, Rg. */
template <RootWaveOrder Order>
struct WaveCircuit
{
    using Source = ResistiveVoltageSourceT<float>;
    using Capacitor = CapacitorT<float>;
    using Resistor = ResistorT<float>;
    using InputPort = WDFSeriesT<float, Source, Capacitor>;

    explicit WaveCircuit (const CircuitValues& v)
        : source { (float) v.sourceResistance },
          cin { (float) v.couplingCapacitance, (float) v.sampleRate },
          rfb { (float) v.feedbackResistance },
          c1 { (float) v.capacitance, (float) v.sampleRate },
          c2 { (float) v.capacitance, (float) v.sampleRate },
          rg { (float) v.groundResistance }
    {
    }

    /** One sample of input x (the source is set to -x, as the hat drives it); returns v(C2) + v(Rg). */
    float process (float x)
    {
        source.setVoltage (-x);
        root.compute();
        return c2.voltage() + rg.voltage();
    }

    Source source;
    Capacitor cin;
    InputPort input { source, cin };
    Resistor rfb;
    Capacitor c1;
    Capacitor c2;
    Resistor rg;
    RootRtypeAdaptorWithOrder<float, BridgedTRootImpedanceCalc, Order, InputPort, Resistor, Capacitor, Capacitor, Resistor> root {
        input, rfb, c1, c2, rg
    };
};

/** The same circuit by modified nodal analysis in double precision, the capacitors discretised
    with the trapezoidal rule (a conductance 2 C fs beside a current source carrying the history).
    Nodes: s (between the source and Cin), in+, in-, out, T. */
class NodalCircuit
{
public:
    explicit NodalCircuit (const CircuitValues& values)
        : v (values)
    {
    }

    /** Solves one sample with the source's EMF at in+'s side equal to x. */
    void step (double x)
    {
        Matrix m {};
        const auto conductance = [&m] (int p, int q, double g) {
            m[(std::size_t) p][(std::size_t) p] += g;
            if (q >= 0)
            {
                m[(std::size_t) q][(std::size_t) q] += g;
                m[(std::size_t) p][(std::size_t) q] -= g;
                m[(std::size_t) q][(std::size_t) p] -= g;
            }
        };
        const auto current = [&m] (int p, int q, double i) { // i flows out of p into q inside the element
            m[(std::size_t) p][numNodes] -= i;
            if (q >= 0)
                m[(std::size_t) q][numNodes] += i;
        };

        conductance (s, -1, 1.0 / v.sourceResistance);
        m[s][numNodes] += x / v.sourceResistance;
        conductance (inPlus, inMinus, 1.0 / BridgedTScattering::inputResistance);
        conductance (out, inMinus, 1.0 / v.feedbackResistance);
        conductance (t, -1, 1.0 / v.groundResistance);
        for (auto& cap : caps)
        {
            conductance (cap.p, cap.q, gc (cap));
            current (cap.p, cap.q, -history (cap));
        }
        // The amplifier: a source of A (v(in+) - v(in-)) behind Ro into out.
        constexpr double A = BridgedTScattering::gain, Ro = BridgedTScattering::outputResistance;
        m[out][out] += 1.0 / Ro;
        m[out][inPlus] -= A / Ro;
        m[out][inMinus] += A / Ro;

        nodes = solve (m);
        for (auto& cap : caps)
        {
            const auto voltage = across (cap);
            cap.i = gc (cap) * voltage - history (cap);
            cap.v = voltage;
        }
    }

    /** v(C2) + v(Rg) = 2 v(T) - v(out). */
    double output() const { return 2.0 * nodes[t] - nodes[out]; }

    /** C2's incident wave plus v(Rg): what a capacitor that has already stored its incident wave
        reads as its voltage (v + R i), plus the resistor. */
    double outputWithC2IncidentWave() const
    {
        const auto& c2 = caps[2];
        return c2.v + c2.i / gc (c2) + nodes[t];
    }

private:
    static constexpr std::size_t numNodes = 5;
    static constexpr std::size_t s = 0, inPlus = 1, inMinus = 2, out = 3, t = 4;
    using Matrix = std::array<std::array<double, numNodes + 1>, numNodes>;

    struct Cap
    {
        int p, q;
        double capacitance;
        double v = 0.0, i = 0.0; // last voltage p to q and current p to q
    };

    double gc (const Cap& cap) const { return 2.0 * cap.capacitance * v.sampleRate; }
    double history (const Cap& cap) const { return gc (cap) * cap.v + cap.i; }
    double across (const Cap& cap) const { return nodes[(std::size_t) cap.p] - (cap.q >= 0 ? nodes[(std::size_t) cap.q] : 0.0); }

    static std::array<double, numNodes> solve (Matrix m)
    {
        for (std::size_t c = 0; c < numNodes; ++c)
        {
            auto pivot = c;
            for (auto r = c + 1; r < numNodes; ++r)
                if (std::abs (m[r][c]) > std::abs (m[pivot][c]))
                    pivot = r;
            std::swap (m[c], m[pivot]);
            for (std::size_t r = 0; r < numNodes; ++r)
            {
                if (r == c)
                    continue;
                const double f = m[r][c] / m[c][c];
                for (auto k = c; k <= numNodes; ++k)
                    m[r][k] -= f * m[c][k];
            }
        }
        std::array<double, numNodes> x {};
        for (std::size_t r = 0; r < numNodes; ++r)
            x[r] = m[r][numNodes] / m[r][r];
        return x;
    }

    CircuitValues v;
    std::array<Cap, 3> caps { Cap { (int) s, (int) inPlus, v.couplingCapacitance }, // Cin
                              Cap { (int) inMinus, (int) t, v.capacitance }, // C1
                              Cap { (int) t, (int) out, v.capacitance } }; // C2
    std::array<double, numNodes> nodes {};
};

std::vector<float> testInput (int length)
{
    // Square-wave bursts like the hat's metal, with a slow sine under them.
    std::vector<float> x ((std::size_t) length);
    for (int n = 0; n < length; ++n)
        x[(std::size_t) n] = ((n / 7) % 2 == 0 ? 0.5f : -0.5f) * (n % 1200 < 400 ? 1.0f : 0.0f) + 0.2f * std::sin (0.01f * (float) n);
    return x;
}

template <RootWaveOrder Order>
void expectTheNodalCircuit (const CircuitValues& values)
{
    WaveCircuit<Order> wave { values };
    NodalCircuit nodal { values };
    const auto input = testInput (4800);

    double peak = 0.0, worst = 0.0;
    float previous = 0.0f;
    for (std::size_t n = 0; n < input.size(); ++n)
    {
        const double actual = wave.process (input[n]);
        double expected = 0.0;
        if constexpr (Order == RootWaveOrder::gatherFirst)
        {
            // The input acts in its own sample; C2 reads its trapezoidal voltage.
            nodal.step (input[n]);
            expected = nodal.output();
        }
        else
        {
            // The input reaches the junction a sample later; C2 reads its incident wave.
            nodal.step (previous);
            expected = nodal.outputWithC2IncidentWave();
        }
        previous = input[n];
        peak = std::max (peak, std::abs (expected));
        worst = std::max (worst, std::abs (actual - expected));
    }
    EXPECT_GT (peak, 0.05);
    EXPECT_LT (worst, 2.0e-5 * peak) << "peak " << peak;
}

/** The steady level of the output for a sine at frequency, in dB. */
template <RootWaveOrder Order>
double sineLevelDb (const CircuitValues& values, double frequency)
{
    WaveCircuit<Order> wave { values };
    const auto w = 2.0 * std::numbers::pi * frequency / values.sampleRate;
    double sum = 0.0;
    constexpr int settle = 9600, measure = 48000;
    for (int n = 0; n < settle + measure; ++n)
    {
        const auto y = (double) wave.process ((float) std::sin (w * n));
        if (n >= settle)
            sum += y * y;
    }
    return 10.0 * std::log10 (sum / measure * 2.0);
}

TEST (RootJunctionWaveOrder, BothOrdersFollowTheNodalCircuit)
{
    auto values = CircuitValues::hatDefaults();
    expectTheNodalCircuit<RootWaveOrder::gatherFirst> (values);
    expectTheNodalCircuit<RootWaveOrder::gatherAfterIncident> (values);

    // A darker, more resonant setting at another rate.
    values.feedbackResistance = 820000.0;
    values.groundResistance = 713.1;
    values.capacitance = 1.0 / (2.0 * std::numbers::pi * 3000.0 * std::sqrt (values.feedbackResistance * values.groundResistance));
    values.sampleRate = 96000.0;
    expectTheNodalCircuit<RootWaveOrder::gatherFirst> (values);
    expectTheNodalCircuit<RootWaveOrder::gatherAfterIncident> (values);
}

TEST (RootJunctionWaveOrder, GatheringFirstReadsTheClosedHatDuller)
{
    // At the hat's defaults the order that gathers first reads C2's trapezoidal voltage, whose
    // average over two samples takes the top octave down.
    struct Case
    {
        double frequency, differenceDb;
    };
    const auto values = CircuitValues::hatDefaults();
    for (const auto& c : { Case { 1000.0, 0.0 }, Case { 12000.0, -1.0 }, Case { 20000.0, -3.8 } })
    {
        const auto first = sineLevelDb<RootWaveOrder::gatherFirst> (values, c.frequency);
        const auto after = sineLevelDb<RootWaveOrder::gatherAfterIncident> (values, c.frequency);
        EXPECT_NEAR (first - after, c.differenceDb, 0.12) << c.frequency << " Hz";
    }
}
} // namespace
