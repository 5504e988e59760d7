#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>
#include <wdf/Wdf.h>

namespace
{
using namespace qlib::wdf;

constexpr double R = 2200.0;
constexpr double C = 10.0e-9;
constexpr double Is = 2.52e-9;
constexpr double Vt = 0.02585;
constexpr double fs = 48000.0;

double input (int n)
{
    return 5.0 * std::sin (2.0 * std::numbers::pi * 1000.0 * n / fs) + (n % 300 < 20 ? 2.0 : 0.0);
}

/** Wright omega solved to double precision, for a provider without approximation error. */
struct ExactOmega
{
    static float omega (float xf)
    {
        const double x = xf;
        double w = x > 1.0 ? x - std::log (x) : std::exp (x);
        for (int i = 0; i < 60; ++i)
        {
            double next = w - (w + std::log (w) - x) / (1.0 + 1.0 / w);
            if (next <= 0.0)
                next = w / 10.0;
            w = next;
        }
        return static_cast<float> (w);
    }
};

/** The capacitor voltage of the clipper (source and resistor, capacitor and diode in parallel),
    discretised with the trapezoidal rule and solved by Newton's method at every sample. */
std::vector<double> newtonReference (int length)
{
    const double Gc = 2.0 * C * fs;
    double v = 0.0, iC = 0.0;
    std::vector<double> out;
    for (int n = 0; n < length; ++n)
    {
        const double vin = input (n);
        double x = v;
        for (int iteration = 0; iteration < 200; ++iteration)
        {
            const double e = std::exp (x / Vt);
            const double f = (vin - x) / R - (Gc * (x - v) - iC) - Is * (e - 1.0);
            const double df = -1.0 / R - Gc - Is * e / Vt;
            double step = f / df;
            step = std::clamp (step, -0.1, 0.1); // the exponential overshoots from far away
            x -= step;
            if (std::abs (step) < 1e-13)
                break;
        }
        iC = Gc * (x - v) - iC;
        v = x;
        out.push_back (v);
    }
    return out;
}

template <typename OmegaProvider>
std::vector<float> wdfClipper (int length)
{
    ResistiveVoltageSourceT<float> source { static_cast<float> (R) };
    CapacitorT<float> capacitor { static_cast<float> (C), static_cast<float> (fs) };
    WDFParallelT<float, ResistiveVoltageSourceT<float>, CapacitorT<float>> parallel { source, capacitor };
    DiodeT<float, decltype (parallel), OmegaProvider> diode { parallel, static_cast<float> (Is), static_cast<float> (Vt) };

    std::vector<float> out;
    for (int n = 0; n < length; ++n)
    {
        source.setVoltage (static_cast<float> (input (n)));
        diode.compute();
        out.push_back (voltage (capacitor));
        EXPECT_FLOAT_EQ (voltage (diode), voltage (capacitor));
    }
    return out;
}

template <typename OmegaProvider>
double largestError()
{
    constexpr int length = 4800;
    const auto reference = newtonReference (length);
    const auto wdf = wdfClipper<OmegaProvider> (length);
    double worst = 0.0;
    for (int n = 0; n < length; ++n)
        worst = std::max (worst, std::abs (wdf[static_cast<std::size_t> (n)] - reference[static_cast<std::size_t> (n)]));
    return worst;
}

TEST (DiodeClipper, ReferenceClipsForwardAndFollowsReverse)
{
    const auto reference = newtonReference (4800);
    const auto [low, high] = std::minmax_element (reference.begin(), reference.end());
    EXPECT_LT (*high, 0.7); // the forward-biased diode holds the node below a diode drop
    EXPECT_LT (*low, -4.0); // the reverse half passes nearly unchanged
}

TEST (DiodeClipper, MatchesNewtonSolutionOfTheSameDiscretisation)
{
    // The wave-domain solution is exact up to single precision and the omega approximation.
    EXPECT_LT (largestError<ExactOmega>(), 5e-6);
    EXPECT_LT (largestError<Omega::Omega>(), 2e-3);
    // The unrefined cubic trades accuracy for speed: the clipping level moves by some mV.
    EXPECT_LT (largestError<Omega::Cubic>(), 0.015);
}
} // namespace
