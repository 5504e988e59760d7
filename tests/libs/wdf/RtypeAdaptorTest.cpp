#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>
#include <wdf/Wdf.h>

namespace
{
using namespace qlib::wdf;
using Resistor = ResistorT<float>;
using Capacitor = CapacitorT<float>;
using Source = ResistiveVoltageSourceT<float>;

/** A parallel junction expressed as a scattering matrix, with the up port (when there is one) at
    UpPortIndex and adapted. Counts its recalculations. */
template <int UpPortIndex>
struct ParallelJunctionCalc
{
    static inline int calls = 0;

    template <typename Adaptor>
    static float calcImpedance (Adaptor& adaptor)
    {
        ++calls;
        const auto children = adaptor.getPortImpedances();
        constexpr auto numPorts = Adaptor::numPorts;
        float G[numPorts] {};
        float childConductance = 0.0f;
        for (std::size_t k = 0, child = 0; k < numPorts; ++k)
        {
            if (static_cast<int> (k) == UpPortIndex)
                continue;
            G[k] = 1.0f / children[child++];
            childConductance += G[k];
        }
        G[UpPortIndex] = childConductance;

        float S[numPorts][numPorts];
        for (std::size_t k = 0; k < numPorts; ++k)
            for (std::size_t j = 0; j < numPorts; ++j)
                S[k][j] = G[j] / childConductance - (k == j ? 1.0f : 0.0f);
        adaptor.setSMatrixData (S);
        return 1.0f / childConductance;
    }
};

/** The same junction with every port a child (root adaptor). */
struct RootParallelJunctionCalc
{
    template <typename Adaptor>
    static void calcImpedance (Adaptor& adaptor)
    {
        const auto R = adaptor.getPortImpedances();
        constexpr auto numPorts = Adaptor::numPorts;
        float total = 0.0f;
        for (const float r : R)
            total += 1.0f / r;
        float S[numPorts][numPorts];
        for (std::size_t k = 0; k < numPorts; ++k)
            for (std::size_t j = 0; j < numPorts; ++j)
                S[k][j] = 2.0f / (R[j] * total) - (k == j ? 1.0f : 0.0f);
        adaptor.setSMatrixData (S);
    }
};

std::vector<float> testSignal (int length)
{
    std::vector<float> x (static_cast<std::size_t> (length));
    for (int n = 0; n < length; ++n)
        x[static_cast<std::size_t> (n)] = 3.0f * std::sin (2.0f * std::numbers::pi_v<float> * 700.0f * static_cast<float> (n) / 48000.0f)
                                          + (n % 97 < 5 ? 1.5f : 0.0f);
    return x;
}

/** A diode clipper whose junction is a WDFParallelT. */
std::vector<float> clipperWithParallelAdaptor (const std::vector<float>& input)
{
    Source source { 2200.0f };
    Capacitor capacitor { 10.0e-9f, 48000.0f };
    WDFParallelT<float, Source, Capacitor> parallel { source, capacitor };
    DiodeT<float, decltype (parallel)> diode { parallel, 2.52e-9f, 0.02585f };

    std::vector<float> out;
    for (const float x : input)
    {
        source.setVoltage (x);
        diode.compute();
        out.push_back (voltage (capacitor));
    }
    return out;
}

/** The same clipper with the junction as an R-type adaptor whose up port sits at UpPortIndex. */
template <int UpPortIndex>
std::vector<float> clipperWithRtypeAdaptor (const std::vector<float>& input)
{
    Source source { 2200.0f };
    Capacitor capacitor { 10.0e-9f, 48000.0f };
    RtypeAdaptor<float, UpPortIndex, ParallelJunctionCalc<UpPortIndex>, Source, Capacitor> junction { source, capacitor };
    DiodeT<float, decltype (junction)> diode { junction, 2.52e-9f, 0.02585f };

    std::vector<float> out;
    for (const float x : input)
    {
        source.setVoltage (x);
        diode.compute();
        out.push_back (voltage (capacitor));
    }
    return out;
}

template <int UpPortIndex>
void expectSameClipper()
{
    const auto input = testSignal (3000);
    const auto reference = clipperWithParallelAdaptor (input);
    const auto rtype = clipperWithRtypeAdaptor<UpPortIndex> (input);
    for (std::size_t n = 0; n < input.size(); ++n)
        ASSERT_NEAR (rtype[n], reference[n], 2e-5f) << "up port " << UpPortIndex << ", sample " << n;
}

TEST (RtypeAdaptor, ScattersLikeTheAdaptorItDescribesWhateverTheUpPortIndex)
{
    expectSameClipper<0>();
    expectSameClipper<1>();
    expectSameClipper<2>();
}

/** Nodal form of a source (Rs) feeding a capacitor and a load in parallel, discretised as the
    wave digital filter is: the trapezoidal capacitor is a conductance 2 C fs in parallel with a
    current source carrying its history. step(vs) solves one sample for the source voltage vs. */
struct ParallelRcNodal
{
    double Rs, Rl, C, fs;
    double v = 0.0; // the node voltage
    double iC = 0.0; // the capacitor's current

    void step (double vs)
    {
        const double Gc = 2.0 * C * fs;
        const double next = (vs / Rs + Gc * v + iC) / (1.0 / Rs + Gc + 1.0 / Rl);
        iC = Gc * (next - v) - iC;
        v = next;
    }

    /** The wave a capacitor port receives, v + R i: what a capacitor reads as its voltage once it
        has reflected (stored) this sample's incident wave. */
    double capacitorIncidentWave() const { return v + iC / (2.0 * C * fs); }
};

template <RootWaveOrder Order>
void expectParallelRcFollowsTheNodalCircuit()
{
    constexpr double Rs = 1000.0, Rl = 3000.0, C = 2.0e-7, fs = 48000.0;
    Source source { static_cast<float> (Rs) };
    Capacitor capacitor { static_cast<float> (C), static_cast<float> (fs) };
    Resistor load { static_cast<float> (Rl) };
    RootRtypeAdaptorWithOrder<float, RootParallelJunctionCalc, Order, Source, Capacitor, Resistor> junction { source, capacitor,
                                                                                                              load };

    ParallelRcNodal nodal { Rs, Rl, C, fs };
    double previousVs = 0.0;
    for (int n = 0; n < 2000; ++n)
    {
        const double vs = n < 700 ? 1.0 : -0.5 + 0.3 * std::sin (0.9 * n);
        source.setVoltage (static_cast<float> (vs));
        junction.compute();

        if constexpr (Order == RootWaveOrder::gatherFirst)
        {
            // The source's voltage acts in its own sample; the capacitor reads its trapezoidal voltage.
            nodal.step (vs);
            ASSERT_NEAR (voltage (capacitor), nodal.v, 2e-6) << n;
        }
        else
        {
            // The source's voltage reaches the junction a sample later; the capacitor has already
            // stored its incident wave and reads that.
            nodal.step (previousVs);
            ASSERT_NEAR (voltage (capacitor), nodal.capacitorIncidentWave(), 2e-6) << n;
        }
        ASSERT_NEAR (voltage (load), nodal.v, 2e-6) << n;
        previousVs = vs;
    }
}

TEST (RootRtypeAdaptor, ParallelRcFollowsTheNodalCircuitInEitherWaveOrder)
{
    expectParallelRcFollowsTheNodalCircuit<RootWaveOrder::gatherFirst>();
    expectParallelRcFollowsTheNodalCircuit<RootWaveOrder::gatherAfterIncident>();
    static_assert (RootRtypeAdaptor<float, RootParallelJunctionCalc, Source, Capacitor, Resistor>::order == RootWaveOrder::gatherFirst);
}

TEST (RootRtypeAdaptor, WavesGatheredAfterTheIncidentPassAreReadAgainAfterAReset)
{
    Source source { 1000.0f };
    Capacitor capacitor { 2.0e-7f, 48000.0f };
    Resistor load { 3000.0f };
    RootRtypeAdaptorGatheringAfterIncident<float, RootParallelJunctionCalc, Source, Capacitor, Resistor> junction { source, capacitor,
                                                                                                                    load };
    source.setVoltage (1.0f);
    for (int n = 0; n < 100; ++n)
        junction.compute();
    ASSERT_GT (voltage (load), 0.5f);

    // The junction still holds the charged capacitor's and the source's last waves: a cleared
    // circuit must read them again, or its first sample plays the old state.
    source.setVoltage (0.0f);
    capacitor.reset();
    junction.gatherReflectedWaves();
    junction.compute();
    EXPECT_EQ (voltage (load), 0.0f);
    EXPECT_EQ (voltage (capacitor), 0.0f);
}

/** Four children under an R-type junction, under a series adaptor, under an ideal source. */
struct DeferralFixture : ::testing::Test
{
    using Calc = ParallelJunctionCalc<0>;
    using Junction = RtypeAdaptor<float, 0, Calc, Resistor, Capacitor, Capacitor, Resistor>;

    Resistor r1 { 1000.0f };
    Capacitor c1 { 1.0e-8f, 48000.0f };
    Capacitor c2 { 2.0e-8f, 48000.0f };
    Resistor r2 { 680.0f };
    Junction junction { r1, c1, c2, r2 };
    Resistor top { 47.0f };
    WDFSeriesT<float, Junction, Resistor> series { junction, top };
    IdealVoltageSourceT<float, decltype (series)> source { series };

    void SetUp() override { Calc::calls = 0; }
};

TEST_F (DeferralFixture, SettersWithUnchangedValuesTouchNothing)
{
    const float before = series.getPortResistance();
    r1.setResistanceValue (1000.0f);
    c1.setCapacitanceValue (1.0e-8f);
    {
        ScopedDeferImpedancePropagation defer { junction };
        r2.setResistanceValue (680.0f);
        c2.setCapacitanceValue (2.0e-8f);
    }
    EXPECT_EQ (Calc::calls, 0);
    EXPECT_EQ (series.getPortResistance(), before);
}

TEST_F (DeferralFixture, FourDeferredChangesRecalculateOnceAndThenReachTheRoot)
{
    {
        ScopedDeferImpedancePropagation defer { junction };
        r1.setResistanceValue (2000.0f);
        c1.setCapacitanceValue (3.0e-8f);
        c2.setCapacitanceValue (4.0e-8f);
        r2.setResistanceValue (500.0f);

        // Each element has its own new port resistance at once; the junction waits.
        EXPECT_FLOAT_EQ (c1.getPortResistance(), 1.0f / (2.0f * 3.0e-8f * 48000.0f));
        EXPECT_EQ (Calc::calls, 0);
    }
    EXPECT_EQ (Calc::calls, 1);

    const float expectedJunction = 1.0f
                                   / (1.0f / 2000.0f + 1.0f / c1.getPortResistance() + 1.0f / c2.getPortResistance() + 1.0f / 500.0f);
    EXPECT_FLOAT_EQ (junction.getPortResistance(), expectedJunction);
    EXPECT_FLOAT_EQ (series.getPortResistance(), expectedJunction + 47.0f);

    // Without deferral every change recalculates.
    r1.setResistanceValue (1500.0f);
    r2.setResistanceValue (600.0f);
    EXPECT_EQ (Calc::calls, 3);
}

TEST_F (DeferralFixture, NestedDeferralsRecalculateAtTheOutermostEnd)
{
    {
        ScopedDeferImpedancePropagation outer { junction };
        {
            ScopedDeferImpedancePropagation inner { junction };
            r1.setResistanceValue (2000.0f);
        }
        EXPECT_EQ (Calc::calls, 0);
        EXPECT_TRUE (junction.isImpedancePropagationDeferred());
        c2.setCapacitanceValue (5.0e-8f);
    }
    EXPECT_EQ (Calc::calls, 1);
    EXPECT_FALSE (junction.isImpedancePropagationDeferred());
}

TEST_F (DeferralFixture, DeferralOnAnotherNodeLetsTheJunctionRecalculate)
{
    // Changes stop at the node that defers: deferring the series adaptor does not hold back the
    // junction below it, only the series adaptor's own recalculation.
    const float before = series.getPortResistance();
    {
        ScopedDeferImpedancePropagation defer { series };
        r1.setResistanceValue (2000.0f);
        r2.setResistanceValue (2000.0f);
        EXPECT_EQ (Calc::calls, 2);
        EXPECT_EQ (series.getPortResistance(), before);
    }
    EXPECT_FLOAT_EQ (series.getPortResistance(), junction.getPortResistance() + 47.0f);
}
} // namespace
