/*
 * Tests the wave digital filter elements against closed-form circuit results. Resistor dividers
 * check the voltages and currents of series, parallel and polarity-inverter adaptors under an
 * ideal source. An RC lowpass compares the capacitor's measured gain with the gain its
 * discretisation predicts. The last test checks that a capacitor's prepare() updates its port
 * resistance, reaches the series parent and clears the stored state. Every circuit is built leaves
 * first and the root is handed its child, so a setVoltage then compute on the root runs one
 * sample.
 */
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <wdf/Wdf.h>

namespace
{
using namespace qlib::wdf;
using Resistor = ResistorT<float>;

// One divider setup: r1 and r2 in series driven by volts, where r2's share of the voltage is r2 /
// (r1 + r2).
struct DividerCase
{
    float r1, r2, volts;
};

class VoltageDivider : public ::testing::TestWithParam<DividerCase>
{
};

TEST_P (VoltageDivider, SeriesSplitsTheSourceVoltage)
{
    const auto [r1Value, r2Value, volts] = GetParam();
    Resistor r1 { r1Value }, r2 { r2Value };
    WDFSeriesT<float, Resistor, Resistor> series { r1, r2 };
    IdealVoltageSourceT<float, decltype (series)> source { series };

    source.setVoltage (volts);
    source.compute();

    // The series junction shows its parent -(v1 + v2): the ideal source sees the pair reversed.
    const double share = static_cast<double> (r2Value) / (static_cast<double> (r1Value) + r2Value);
    EXPECT_NEAR (voltage (r2), -volts * share, 1e-6 * std::abs (volts));
    EXPECT_NEAR (voltage (r1), -volts * (1.0 - share), 1e-6 * std::abs (volts));
    EXPECT_NEAR (voltage (source), volts, 1e-6 * std::abs (volts));
    // For 4700 Ω, 100 Ω and -2.5 V this is +2.5 / 4800 ≈ 0.52 mA; the tolerance scales with the
    // current so the 1 MΩ case stays meaningful.
    const double expectedCurrent = -volts / (static_cast<double> (r1Value) + r2Value);
    EXPECT_NEAR (current (r1), expectedCurrent, 1e-5 * std::abs (expectedCurrent));
    EXPECT_NEAR (current (r2), expectedCurrent, 1e-5 * std::abs (expectedCurrent));
}

TEST_P (VoltageDivider, InverterRestoresThePolarityAndParallelSharesTheVoltage)
{
    const auto [r1Value, r2Value, volts] = GetParam();
    // r3 is three times r2, so the lower leg is 0.75 r2 and r2 carries three times r3's current at
    // the same voltage.
    Resistor r1 { r1Value }, r2 { r2Value }, r3 { r2Value * 3.0f };
    WDFParallelT<float, Resistor, Resistor> parallel { r2, r3 };
    WDFSeriesT<float, Resistor, decltype (parallel)> series { r1, parallel };
    PolarityInverterT<float, decltype (series)> inverter { series };
    IdealVoltageSourceT<float, decltype (inverter)> source { inverter };

    source.setVoltage (volts);
    source.compute();

    // With 1000 Ω and 1000 Ω, lower is 750 Ω and 1 V gives 750 / 1750 ≈ 0.4286 V with positive
    // sign, since the inverter undoes the series junction's reversal.
    const double lower = 0.75 * r2Value; // r2 || 3 r2
    const double expected = volts * lower / (r1Value + lower);
    EXPECT_NEAR (voltage (r2), expected, 1e-6 * std::abs (volts));
    EXPECT_NEAR (voltage (r3), expected, 1e-6 * std::abs (volts));
    EXPECT_NEAR (current (r2), 3.0 * current (r3), 1e-5 * std::abs (current (r2)));
}

// Cases cover equal resistors, ratios of 47:1 and 1:100000 either way, and negative, small and
// large voltages.
INSTANTIATE_TEST_SUITE_P (Wdf, VoltageDivider, ::testing::Values (DividerCase { 1000.0f, 1000.0f, 1.0f }, DividerCase { 4700.0f, 100.0f, -2.5f }, DividerCase { 10.0f, 1.0e6f, 12.0f }, DividerCase { 1.0e6f, 22.0f, 0.1f }));

TEST (WdfElements, ChangedResistanceReachesTheRoot)
{
    Resistor r1 { 1000.0f }, r2 { 3000.0f };
    WDFSeriesT<float, Resistor, Resistor> series { r1, r2 };
    IdealVoltageSourceT<float, decltype (series)> source { series };
    source.setVoltage (1.0f);

    // The series port resistance follows the change at once, before any compute: 1000 + 1000 =
    // 2000 Ω.
    r2.setResistanceValue (1000.0f);
    EXPECT_FLOAT_EQ (series.getPortResistance(), 2000.0f);
    source.compute();
    // With equal halves and 1 V, r2 reads -0.5 V under the series junction's sign reversal.
    EXPECT_NEAR (voltage (r2), -0.5f, 1e-7);
}

/** Steady-state amplitude (dB) of v(C) for a sine of frequency f into R and C in series. */
template <typename Capacitor>
double lowpassGainDb (Capacitor& capacitor, double f, double fs)
{
    Resistor resistor { 1000.0f };
    WDFSeriesT<float, Resistor, Capacitor> series { resistor, capacitor };
    IdealVoltageSourceT<float, decltype (series)> source { series };

    // Samples per period, rounded: 48 at 1 kHz, 96 at 500 Hz, 24 at 2 kHz, so the measured span
    // holds whole cycles.
    const int period = static_cast<int> (std::lround (fs / f));
    // RC is about 159 µs, under eight samples, so 200 periods leave no transient in the
    // measurement.
    const int settle = 200 * period;
    double sumSin = 0.0, sumCos = 0.0;
    const int measured = 20 * period;
    for (int n = 0; n < settle + measured; ++n)
    {
        const double phase = 2.0 * std::numbers::pi * f * n / fs;
        source.setVoltage (static_cast<float> (std::sin (phase)));
        source.compute();
        if (n >= settle)
        {
            // Correlating with sin and cos over whole periods gives the in-phase and quadrature
            // parts, so the phase shift does not reduce the amplitude.
            sumSin += voltage (capacitor) * std::sin (phase);
            sumCos += voltage (capacitor) * std::cos (phase);
        }
    }
    // A unit sine correlates to measured / 2, so the factor 2 / measured maps a gain of 1 to 1 (0
    // dB).
    const double amplitude = 2.0 / measured * std::hypot (sumSin, sumCos);
    return 20.0 * std::log10 (amplitude);
}

/** |H| in dB of 1 / (1 + s RC) with s = (1 + alpha) fs (1 - 1/z) / (1 + alpha / z); alpha = 1 is the
    bilinear transform. */
double predictedGainDb (double f, double fs, double rc, double alpha)
{
    const std::complex<double> zInv = std::polar (1.0, -2.0 * std::numbers::pi * f / fs);
    // With alpha = 1 this is 2 fs (1 - 1/z) / (1 + 1/z); as alpha goes to 0 it tends to fs (1 -
    // 1/z), backward Euler.
    const std::complex<double> s = (1.0 + alpha) * fs * (1.0 - zInv) / (1.0 + alpha * zInv);
    return 20.0 * std::log10 (std::abs (1.0 / (1.0 + s * rc)));
}

struct LowpassCase
{
    double alpha;
    double frequencyRatio;
};

class RcLowpass : public ::testing::TestWithParam<LowpassCase>
{
};

TEST_P (RcLowpass, MatchesItsDiscretisation)
{
    const auto [alpha, ratio] = GetParam();
    constexpr double fs = 48000.0;
    constexpr double fc = 1000.0;
    // Chosen so RC = 1 / (2 π fc) with the 1000 Ω resistor, about 159 nF for fc = 1 kHz.
    const double capacitance = 1.0 / (2.0 * std::numbers::pi * fc * 1000.0);
    const double f = fc * ratio;

    double measured = 0.0;
    // CapacitorT is checked against the alpha = 1 prediction, and CapacitorAlphaT against the
    // given alpha.
    if (alpha == 1.0)
    {
        CapacitorT<float> capacitor { static_cast<float> (capacitance), static_cast<float> (fs) };
        measured = lowpassGainDb (capacitor, f, fs);
    }
    else
    {
        CapacitorAlphaT<float> capacitor { static_cast<float> (capacitance), static_cast<float> (fs), static_cast<float> (alpha) };
        measured = lowpassGainDb (capacitor, f, fs);
    }

    EXPECT_NEAR (measured, predictedGainDb (f, fs, 1000.0 * capacitance, alpha), 0.1);
    // The analogue prototype is -3 dB at fc; the pre-warp-free bilinear transform stays close to
    // it at fc / fs = 1 / 48 (the alpha transform, near backward Euler, does not).
    if (ratio == 1.0 && alpha == 1.0)
    {
        // -3.0103 dB is 20 log10 (1 / √2), the prototype's gain at its cutoff.
        EXPECT_NEAR (measured, -3.0103, 0.05);
    }
}

// Each alpha is measured an octave below, at and an octave above the cutoff.
INSTANTIATE_TEST_SUITE_P (Wdf, RcLowpass, ::testing::Values (LowpassCase { 1.0, 0.5 }, LowpassCase { 1.0, 1.0 }, LowpassCase { 1.0, 2.0 }, LowpassCase { 0.029, 0.5 }, LowpassCase { 0.029, 1.0 }, LowpassCase { 0.029, 2.0 }));

TEST (WdfElements, CapacitorResetAndSampleRate)
{
    CapacitorT<float> capacitor { 1.0e-6f, 48000.0f };
    // The port resistance is 1 / (2 C fs): about 10.42 Ω at 48 kHz and 5.21 Ω at 96 kHz.
    EXPECT_FLOAT_EQ (capacitor.getPortResistance(), 1.0f / (2.0f * 1.0e-6f * 48000.0f));
    Resistor resistor { 100.0f };
    WDFSeriesT<float, Resistor, CapacitorT<float>> series { resistor, capacitor };
    IdealVoltageSourceT<float, decltype (series)> source { series };

    source.setVoltage (1.0f);
    // Ten samples of 1 V leave the capacitor charged, so the checks after prepare show that it
    // clears that state.
    for (int i = 0; i < 10; ++i)
        source.compute();
    ASSERT_NE (voltage (capacitor), 0.0f);

    // prepare sets a new rate, and the series parent's port resistance follows without a compute.
    capacitor.prepare (96000.0f);
    EXPECT_FLOAT_EQ (capacitor.getPortResistance(), 1.0f / (2.0f * 1.0e-6f * 96000.0f));
    EXPECT_FLOAT_EQ (series.getPortResistance(), 100.0f + capacitor.getPortResistance());
    EXPECT_EQ (voltage (capacitor), 0.0f);
    EXPECT_EQ (capacitor.reflected(), 0.0f);
}
} // namespace
