#include <dsp/voices/circuits/DiodeEnvelope.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace
{
using quenz::dsp::DiodeEnvelopeWDF;

constexpr double Rc = 1000.0;
constexpr double Rd = 20000.0;
constexpr double Is = 2.64e-9;
constexpr double Vt = 0.03975;

/** n samples of input with a rectangular pulse of the given level over [start, start + length). */
std::vector<float> pulse (int n, int start, int length, float level = 1.0f)
{
    std::vector<float> x ((std::size_t) n, 0.0f);
    for (int i = start; i < std::min (n, start + length); ++i)
        x[(std::size_t) i] = level;
    return x;
}

std::vector<float> render (DiodeEnvelopeWDF& circuit, std::vector<float> x)
{
    circuit.process (x.data(), (int) x.size());
    return x;
}

/**
 * The same circuit solved in Kirchhoff variables, with the capacitor discretised by the
 * trapezoidal rule: the source drives the diode, R_c and the node of C and R_d; Newton's method
 * finds the node voltage at every sample. The capacitor keeps its history as the source
 * h = v + i / Gc of its companion model, so a new capacitance applies from the next sample on.
 */
class NewtonReference
{
public:
    NewtonReference (double capacitance, double sampleRate)
        : fs (sampleRate)
    {
        setCapacitance (capacitance);
    }

    void setCapacitance (double capacitance) { Gc = 2.0 * capacitance * fs; }

    double processSample (double vs)
    {
        // Diode current = current into C and R_d: i = alpha v + beta.
        const double alpha = 1.0 / Rd + Gc;
        const double beta = -Gc * h;
        double v = h;
        for (int iteration = 0; iteration < 200; ++iteration)
        {
            const double i = alpha * v + beta;
            const double e = std::exp ((vs - v - Rc * i) / Vt);
            const double f = i - Is * (e - 1.0);
            const double df = alpha + Is * e * (1.0 + Rc * alpha) / Vt;
            const double step = std::clamp (f / df, -0.05, 0.05); // the exponential overshoots from far away
            v -= step;
            if (std::abs (step) < 1e-14)
                break;
        }
        const double iC = Gc * (v - h);
        h = v + iC / Gc;
        return v;
    }

private:
    double fs;
    double Gc = 0.0;
    double h = 0.0; // history source of the capacitor's companion model
};

TEST (DiodeEnvelope, RestsBelowAMicrovolt)
{
    DiodeEnvelopeWDF circuit;
    circuit.prepare (48000.0f);
    const auto idle = render (circuit, pulse (48000, 0, 0));
    for (const float v : idle)
        ASSERT_LT (std::abs (v), 1e-6f);

    // And back at rest after a hit.
    circuit.setCapacitance (2.5e-6f);
    render (circuit, pulse (48000, 100, 48));
    const auto after = render (circuit, pulse (4800, 0, 0));
    EXPECT_LT (std::abs (after.back()), 1e-6f);
}

TEST (DiodeEnvelope, FallsWithTheDischargeTimeConstant)
{
    struct Case
    {
        float capacitance;
        float sampleRate;
    };
    for (const auto c : { Case { 1.0e-6f, 48000.0f }, Case { 1.0e-6f, 96000.0f }, Case { 0.5e-6f, 44100.0f },
                          Case { 2.5e-6f, 48000.0f }, Case { 8.9e-9f, 192000.0f } })
    {
        DiodeEnvelopeWDF circuit;
        circuit.prepare (c.sampleRate);
        circuit.setCapacitance (c.capacitance);

        const double tau = Rd * c.capacitance;
        const int pulseLength = (int) std::lround (0.001 * c.sampleRate); // 1 ms
        const int tail = (int) (5.0 * tau * c.sampleRate) + 2 * pulseLength;
        const auto y = render (circuit, pulse (pulseLength + tail, 0, pulseLength));

        // Charged by the pulse, then the diode blocks and C discharges through R_d alone.
        const int t1 = pulseLength + 2;
        const int t2 = t1 + (int) (2.0 * tau * c.sampleRate);
        EXPECT_GT (y[(std::size_t) pulseLength - 1], 0.1f);
        for (int n = pulseLength; n < t2; ++n)
            ASSERT_LT (y[(std::size_t) n + 1], y[(std::size_t) n]) << n;

        const double measured = (t2 - t1) / c.sampleRate / std::log (y[(std::size_t) t1] / y[(std::size_t) t2]);
        EXPECT_NEAR (measured, tau, 0.05 * tau) << c.capacitance << " F at " << c.sampleRate << " Hz";
    }
}

TEST (DiodeEnvelope, MatchesTheCircuitSolvedByNewton)
{
    constexpr float fs = 48000.0f;
    DiodeEnvelopeWDF circuit;
    circuit.prepare (fs);
    circuit.setCapacitance (1.0e-6f);
    NewtonReference reference { 1.0e-6, fs };

    // Hits of several levels, a negative one (the diode blocks it), and a new capacitance while
    // the envelope falls.
    std::vector<float> x (9600, 0.0f);
    for (const auto& [start, length, level] : { std::tuple { 10, 48, 1.0f }, std::tuple { 2000, 96, 0.5f },
                                                std::tuple { 4000, 48, -1.0f }, std::tuple { 5000, 24, 2.0f } })
        for (int i = start; i < start + length; ++i)
            x[(std::size_t) i] = level;

    double worst = 0.0, peak = 0.0;
    for (int n = 0; n < (int) x.size(); ++n)
    {
        if (n == 5500)
        {
            circuit.setCapacitance (0.5e-6f);
            reference.setCapacitance (0.5e-6);
        }
        const double expected = reference.processSample (x[(std::size_t) n]);
        worst = std::max (worst, std::abs (circuit.processSample (x[(std::size_t) n]) - expected));
        peak = std::max (peak, expected);
    }
    EXPECT_GT (peak, 0.5);
    EXPECT_LT (worst, 2e-3);
}

TEST (DiodeEnvelope, BlocksGiveTheSamplesOfTheTree)
{
    // process runs the tree's arithmetic in locals; processSample evaluates the tree itself. Hits
    // of several levels (one the diode blocks) at the cowbell's and the rim's capacitances.
    for (const float capacitance : { 2.5e-6f, 1.0e-6f, 8.9e-9f })
    {
        DiodeEnvelopeWDF tree, blocks;
        for (auto* circuit : { &tree, &blocks })
        {
            circuit->prepare (48000.0f);
            circuit->setCapacitance (capacitance);
        }
        auto x = pulse (4800, 10, 48);
        for (int i = 2000; i < 2100; ++i)
            x[(std::size_t) i] = i < 2050 ? -0.7f : 2.0f;

        auto y = x;
        for (std::size_t start = 0; start < y.size(); start += 100)
            blocks.process (y.data() + start, 100);
        for (std::size_t n = 0; n < x.size(); ++n)
            ASSERT_EQ (y[n], tree.processSample (x[n])) << capacitance << " F, sample " << n;
        EXPECT_GT (*std::max_element (y.begin(), y.end()), 0.1f);
        ASSERT_EQ (blocks.processSample (0.0f), tree.processSample (0.0f)) << "after the blocks";
    }
}

TEST (DiodeEnvelope, ResetDischargesTheCapacitor)
{
    DiodeEnvelopeWDF circuit;
    circuit.prepare (48000.0f);
    const auto charged = render (circuit, pulse (96, 0, 48));
    ASSERT_GT (charged.back(), 0.1f);

    circuit.reset();
    EXPECT_LT (std::abs (circuit.processSample (0.0f)), 1e-6f);
}
} // namespace
