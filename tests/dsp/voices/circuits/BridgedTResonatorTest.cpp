/*
 * Checks the bridged-T resonator's junction and the resonators built on it against independent
 * references. A double-precision nodal analysis of the amplifier network gives each port's
 * scattering and the matched up resistance, and the single-precision junction must agree with it
 * and with a fixed table. The fast loop path must give the tree's samples bit for bit, both with
 * values held and retuned every sample. A counting impedance policy shows how often value changes
 * recalculate the matrix. A trapezoidal nodal simulation, the ring frequency, the decay and a root
 * junction with a stiff source test whole resonators.
 */
#include <algorithm>
#include <cmath>
#include <dsp/voices/circuits/BridgedTResonator.h>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
using namespace quenz::dsp;

// ---------------------------------------------------------------------------------------------
// An independent solve of the junction: modified nodal analysis of the nodes in+, in-, out, T,
// in double precision, one solve per incident port.

struct Branch
{
    int first, second; // node indices, -1 for ground
};

// Node numbers are rows of the nodal system; ground has no row. The five port branches run in the
// junction's port order: port 0 is in+ to ground, port 1 (Rfb) out to in-, port 2 (C1) in- to T,
// port 3 (C2) T to out, port 4 (Rg) T to ground.
constexpr int nodeInPlus = 0, nodeInMinus = 1, nodeOut = 2, nodeT = 3;
// Each port's voltage is v(first) minus v(second), so the order within a pair sets the port's
// polarity and the sign of its current.
constexpr Branch portBranches[5] = { { nodeInPlus, -1 }, { nodeOut, nodeInMinus }, { nodeInMinus, nodeT }, { nodeT, nodeOut }, { nodeT, -1 } };

using Matrix4 = std::array<std::array<double, 5>, 4>; // augmented with the right-hand side

// The usual nodal stamp of a conductance between two nodes. A side at ground (-1) has no row or
// column and is dropped, so a branch from node 2 to ground adds g to m[2][2] alone.
void stampConductance (Matrix4& m, int p, int q, double g)
{
    if (p >= 0)
        m[static_cast<std::size_t> (p)][static_cast<std::size_t> (p)] += g;
    if (q >= 0)
        m[static_cast<std::size_t> (q)][static_cast<std::size_t> (q)] += g;
    if (p >= 0 && q >= 0)
    {
        m[static_cast<std::size_t> (p)][static_cast<std::size_t> (q)] -= g;
        m[static_cast<std::size_t> (q)][static_cast<std::size_t> (p)] -= g;
    }
}

// Gauss-Jordan elimination with partial pivoting, done on a copy so the caller's matrix stays as
// it was. Every column is cleared above and below its pivot, which leaves a diagonal system that
// is read off directly.
std::array<double, 4> solve (Matrix4 m)
{
    for (std::size_t c = 0; c < 4; ++c)
    {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < 4; ++r)
            if (std::abs (m[r][c]) > std::abs (m[pivot][c]))
                pivot = r;
        // Rows are whole arrays of five, so the swap carries the right-hand side with the
        // coefficients.
        std::swap (m[c], m[pivot]);
        for (std::size_t r = 0; r < 4; ++r)
        {
            if (r == c)
                continue;
            const double f = m[r][c] / m[c][c];
            for (std::size_t k = c; k < 5; ++k)
                m[r][k] -= f * m[c][k];
        }
    }
    // Only the diagonal and the right-hand side remain, so each node voltage is their quotient.
    return { m[0][4] / m[0][0], m[1][4] / m[1][1], m[2][4] / m[2][2], m[3][4] / m[3][3] };
}

/** The network itself: the amplifier's input resistance and its output stage. */
Matrix4 amplifierStamps()
{
    Matrix4 m {};
    // Rin, A and Ro are shared with the nodal simulation further down, so both references model
    // the same amplifier.
    constexpr double Rin = 1.0e9, A = 100.0, Ro = -0.1;
    stampConductance (m, nodeInPlus, nodeInMinus, 1.0 / Rin);
    // Current out of node "out" into the output resistance: (v(out) - A (v(in+) - v(in-))) / Ro.
    m[nodeOut][nodeOut] += 1.0 / Ro;
    // The controlling voltages appear only in the out row, so the matrix is not symmetric; solve
    // handles it by general elimination rather than relying on symmetry.
    m[nodeOut][nodeInPlus] -= A / Ro;
    m[nodeOut][nodeInMinus] += A / Ro;
    return m;
}

/** The resistance the network shows at port 0 with ports 1 to 4 terminated: 1 A into in+. */
double nodalUpResistance (const std::array<double, 5>& R)
{
    // Ports 1 to 4 are stamped as their resistances and port 0 is left open, so the only path into
    // in+ is through the network.
    Matrix4 m = amplifierStamps();
    for (std::size_t k = 1; k < 5; ++k)
        stampConductance (m, portBranches[k].first, portBranches[k].second, 1.0 / R[k]);
    // A 1 A source into in+ makes v(in+) in volts equal the port's resistance in ohms. Port 0's
    // other end is ground, so that voltage is also the port voltage.
    m[nodeInPlus][4] = 1.0;
    return solve (m)[nodeInPlus];
}

/** S[k][j] = delta(k, j) - 2 R_k i_k with a unit source in port j. */
std::array<std::array<double, 5>, 5> nodalScattering (const std::array<double, 5>& R)
{
    // Column j is the reflected waves when only port j carries a unit incident wave. Every port is
    // terminated in its own resistance, and port j also gets a 1 V source in series with it.
    std::array<std::array<double, 5>, 5> S {};
    for (std::size_t j = 0; j < 5; ++j)
    {
        Matrix4 m = amplifierStamps();
        for (std::size_t k = 0; k < 5; ++k)
            stampConductance (m, portBranches[k].first, portBranches[k].second, 1.0 / R[k]);
        // The series source is entered as its Norton equivalent: a current of 1/R_j into node p
        // and out of node q.
        const auto [p, q] = portBranches[j];
        if (p >= 0)
            m[static_cast<std::size_t> (p)][4] += 1.0 / R[j];
        if (q >= 0)
            m[static_cast<std::size_t> (q)][4] -= 1.0 / R[j];
        const auto v = solve (m);

        for (std::size_t k = 0; k < 5; ++k)
        {
            const auto [pk, qk] = portBranches[k];
            // A port side at ground contributes 0 V.
            const double portVoltage = (pk >= 0 ? v[static_cast<std::size_t> (pk)] : 0.0) - (qk >= 0 ? v[static_cast<std::size_t> (qk)] : 0.0);
            const double source = k == j ? 1.0 : 0.0;
            // For a port without a source this gives i = -v/R, so its incident wave v + R i is
            // zero. Only port j therefore sees an incident wave, and that wave is 1.
            const double currentIntoNetwork = (source - portVoltage) / R[k];
            // The reflected wave is v - R i, which with the incident wave a = v + R i equals a - 2
            // R i.
            S[k][j] = source - 2.0 * R[k] * currentIntoNetwork;
        }
    }
    return S;
}

// Gives the scale for the single-precision tolerance in AgreesWithNodalAnalysis.
double largestEntry (const std::array<std::array<double, 5>, 5>& S)
{
    double largest = 0.0;
    for (const auto& row : S)
        for (const double s : row)
            largest = std::max (largest, std::abs (s));
    return largest;
}

// ---------------------------------------------------------------------------------------------

constexpr float referenceTable[5][5] = {
    { 0.0f, -0.47827f, 0.52173f, 0.17393f, 0.34780f },
    { 0.52528f, 0.20774f, -1.31754f, -0.43917f, -0.87837f },
    { 0.39396f, -0.59420f, 0.01184f, -0.32938f, -0.65878f },
    { -0.91924f, -0.61354f, 0.30570f, -0.23146f, 1.53715f },
    { 0.59094f, 0.10871f, -0.48223f, 0.50594f, 0.01183f },
};

TEST (BridgedTScattering, ReferenceValuesGiveTheTable)
{
    BridgedTScattering::Matrix S;
    // The arguments are Rfb, the two capacitor port resistances and Rg. The returned R0 is the up
    // resistance that matches port 0.
    const float R0 = BridgedTScattering::computeMatched (4000.0f, 3000.0f, 2000.0f, 1000.0f, S);
    EXPECT_NEAR (R0, 6.62199e10, 6.62199e10 * 2e-6);
    // The up resistance on its own must be bit for bit the one computeMatched returns, not merely
    // close to it.
    EXPECT_EQ (R0, BridgedTScattering::matchedUpResistance (4000.0f, 3000.0f, 2000.0f, 1000.0f));

    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR (S[k][j], referenceTable[k][j], 5.5e-6) << "row " << k << ", column " << j;
    // A matched port reflects nothing, so S[0][0] must be exactly zero, not just within the
    // tolerance.
    EXPECT_EQ (S[0][0], 0.0f);
}

TEST (BridgedTScattering, TheResonatorsAdaptorCarriesTheTable)
{
    // Capacitances whose port resistances at 48 kHz are 3000 and 2000 Ohm.
    KickResonatorWDF resonator;
    // A capacitor's port resistance is 1 / (2 C fs). With C = 1 / (2 · 3000 · 48000) this gives
    // 3000 Ohm, so the adaptor sees the same 4000, 3000, 2000, 1000 as the table. The
    // four-argument order is Rfb, Rg, C1, C2.
    resonator.setComponentValues (4000.0f, 1000.0f, 1.0f / (2.0f * 3000.0f * 48000.0f), 1.0f / (2.0f * 2000.0f * 48000.0f));
    ASSERT_NEAR (resonator.C1.getPortResistance(), 3000.0f, 1e-3);
    ASSERT_NEAR (resonator.C2.getPortResistance(), 2000.0f, 1e-3);

    EXPECT_NEAR (resonator.rtype.getPortResistance(), 6.62199e10, 6.62199e10 * 2e-6);
    for (std::size_t k = 0; k < 5; ++k)
        for (std::size_t j = 0; j < 5; ++j)
            EXPECT_NEAR (resonator.rtype.getSMatrixEntry (k, j), referenceTable[k][j], 6e-6) << "row " << k << ", column " << j;
}

TEST (BridgedTScattering, AgreesWithNodalAnalysis)
{
    std::mt19937 random { 20240611 };
    // Draws uniformly in log space, so each decade of the range is equally likely. The draw is
    // made in double and rounded to float.
    auto logUniform = [&random] (double low, double high) {
        return static_cast<float> (std::exp (std::uniform_real_distribution<double> { std::log (low), std::log (high) }(random)));
    };

    // Trial modulo 4 covers every pairing: 0 gives equal capacitors and matched, 1 unequal and
    // matched, 2 equal with a given R0, 3 unequal with a given R0.
    for (int trial = 0; trial < 400; ++trial)
    {
        // Rfb, the capacitors' port resistances and Rg over the ranges the voices use; half of the
        // cases with equal capacitors, as the voices set them.
        const float Ra = logUniform (5.0e4, 2.0e6);
        const float Rb = logUniform (50.0, 5.0e4);
        const float Rc = trial % 2 == 0 ? Rb : logUniform (50.0, 5.0e4);
        const float Rd = logUniform (200.0, 5.0e6);
        // Half of the cases with port 0 matched, half with a given R0, as at the root of a tree.
        const bool matched = trial % 4 < 2;
        BridgedTScattering::Matrix S;
        float R0 = logUniform (1.0e3, 1.0e5);
        if (matched)
            R0 = BridgedTScattering::computeMatched (Ra, Rb, Rc, Rd, S);
        else
            BridgedTScattering::compute (R0, Ra, Rb, Rc, Rd, S);

        // The reference is built from the floats the junction actually received, so rounding of
        // the draws does not count against it.
        const std::array<double, 5> R { R0, Ra, Rb, Rc, Rd };
        if (matched)
        {
            // Only a matched junction computes R0 itself; a given R0 has nothing to check.
            const double reference = nodalUpResistance (R);
            ASSERT_NEAR (R0, reference, 1e-6 * reference) << Ra << " " << Rb << " " << Rc << " " << Rd;
        }

        const auto reference = nodalScattering (R);

        // Single precision: entries can reach some tens, so the bound scales with the largest.
        const double tolerance = 2e-6 * std::max (1.0, largestEntry (reference));
        for (std::size_t k = 0; k < 5; ++k)
            for (std::size_t j = 0; j < 5; ++j)
                ASSERT_NEAR (S[k][j], reference[k][j], tolerance)
                    << "S[" << k << "][" << j << "] for R = " << R0 << ", " << Ra << ", " << Rb << ", " << Rc << ", " << Rd;
    }
}

TEST (BridgedTScattering, LoopCoefficientsAreTheMatrixEntries)
{
    std::mt19937 random { 20240612 };
    auto logUniform = [&random] (double low, double high) {
        return static_cast<float> (std::exp (std::uniform_real_distribution<double> { std::log (low), std::log (high) }(random)));
    };

    for (int trial = 0; trial < 400; ++trial)
    {
        const float Ra = logUniform (5.0e4, 2.0e6);
        const float Rb = logUniform (50.0, 5.0e4);
        const float Rc = trial % 2 == 0 ? Rb : logUniform (50.0, 5.0e4);
        const float Rd = logUniform (200.0, 5.0e6);
        BridgedTScattering::Matrix S;
        BridgedTScattering::computeMatched (Ra, Rb, Rc, Rd, S);
        // The eleven loop coefficients computed straight from the resistances must equal bit for
        // bit those read from the full matrix. Any change to the order of float operations in
        // either path fails here.
        const auto k = BridgedTLoopCoefficients::matched (Ra, Rb, Rc, Rd);
        const auto fromMatrix = BridgedTLoopCoefficients::fromMatrix (S);

        const float got[] = { k.s02, k.s03, k.s20, k.s22, k.s23, k.s30, k.s32, k.s33, k.s40, k.s42, k.s43 };
        const float expected[] = { fromMatrix.s02, fromMatrix.s03, fromMatrix.s20, fromMatrix.s22, fromMatrix.s23, fromMatrix.s30,
                                   fromMatrix.s32, fromMatrix.s33, fromMatrix.s40, fromMatrix.s42, fromMatrix.s43 };
        for (std::size_t e = 0; e < std::size (got); ++e)
            ASSERT_EQ (got[e], expected[e]) << "entry " << e << " for R = " << Ra << ", " << Rb << ", " << Rc << ", " << Rd;
    }
}

/** The tree evaluated sample by sample against the loop run over the same samples, with the
    capacitance either held or changed every sample (as kick b retunes). */
struct LoopCase
{
    const char* name;
    float rfb, rg, capacitance;
    // The capacitance at sample n is capacitance × (1 + sweep · e^(-n/1500)). For kickSweep it
    // starts at 2e-7 · 2.5 = 5e-7 and settles toward 2e-7.
    float sweep; // relative change of the capacitance over the run, 0 to hold it
};

class ResonatorLoop : public ::testing::TestWithParam<LoopCase>
{
};

TEST_P (ResonatorLoop, GivesTheTreesSamplesExactly)
{
    const auto c = GetParam();
    constexpr float sampleRate = 48000.0f;
    constexpr int length = 6000;
    auto capacitanceAt = [&c] (int n) { return c.capacitance * (1.0f + c.sweep * std::exp (-static_cast<float> (n) / 1500.0f)); };
    // A 24-sample pulse every 2000 samples, plus a slow sine of 0.003 rad per sample so that the
    // input never rests.
    auto excitationAt = [] (int n) { return (n % 2000 < 24 ? 1.0f : 0.0f) + 0.1f * std::sin (0.003f * static_cast<float> (n)); };

    KickResonatorWDF tree, looped;
    for (auto* r : { &tree, &looped })
    {
        r->prepare (sampleRate);
        // Both copies start with the same components and states, so any difference comes from the
        // loop path alone.
        r->setComponentValues (c.rfb, c.rg, capacitanceAt (0));
    }

    std::vector<float> expected, got;
    for (int n = 0; n < length; ++n)
    {
        // The tree is retuned before each sample, as kick b does, which recalculates its matrix
        // whenever the capacitance moved.
        tree.setComponentValues (c.rfb, c.rg, capacitanceAt (n));
        expected.push_back (tree.processSample (excitationAt (n)));
    }

    // Blocks of 100 through the loop, the coefficients computed per sample when the value moves.
    for (int start = 0; start < length; start += 100)
    {
        // The loop takes over the tree's states for a block of 100 samples; endLoop hands them
        // back.
        auto loop = looped.beginLoop();
        const auto held = looped.loopCoefficients();
        for (int n = start; n < start + 100; ++n)
        {
            // Both capacitors get the same port resistance, as the three-argument
            // setComponentValues sets them equal.
            const float r = KickResonatorWDF::Capacitor::portResistanceOf (capacitanceAt (n), sampleRate);
            // With no sweep the held coefficients are valid for the whole run; with a sweep they
            // are recalculated every sample, as the tree does.
            const auto k = c.sweep == 0.0f ? held : BridgedTLoopCoefficients::matched (c.rfb, r, r, c.rg);
            got.push_back (loop.processSample (k, excitationAt (n)));
        }
        looped.endLoop (loop);
        // Keeps the looped resonator's components in step with the tree. After the last block both
        // hold capacitanceAt (5999), since 5900 + 99 = 5999, so the tail check below compares like
        // with like.
        looped.setComponentValues (c.rfb, c.rg, capacitanceAt (start + 99));
    }

    ASSERT_EQ (got.size(), expected.size());
    for (std::size_t n = 0; n < got.size(); ++n)
        ASSERT_EQ (got[n], expected[n]) << "sample " << n;
    // Guards against an exact match that is only two silent outputs.
    EXPECT_GT (*std::max_element (expected.begin(), expected.end()), 0.1f);

    // The states handed back carry on exactly as the tree's.
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ (looped.processSample (0.0f), tree.processSample (0.0f)) << "after the run, sample " << n;
}

// The case names become the test suffixes through the name generator.
INSTANTIATE_TEST_SUITE_P (BridgedT, ResonatorLoop, ::testing::Values (LoopCase { "held", 1.0e6f, 53800.0f, 1.0e-8f, 0.0f }, LoopCase { "kickSweep", 820.0e3f, 680.0f, 2.0e-7f, 1.5f }, LoopCase { "highSweep", 500.0e3f, 11490.0f, 3.0e-9f, 0.6f }), [] (const auto& info) { return std::string (info.param.name); });

/** Counts the recalculations of the real calculation. */
struct CountingImpedanceCalc
{
    // Shared by every resonator that uses this policy, so SetUp clears it after its own
    // preparation and each test counts only its own calls.
    static inline int calls = 0;

    template <typename Adaptor>
    static float calcImpedance (Adaptor& adaptor) noexcept
    {
        ++calls;
        // The counting wrapper only observes; the matrix is the real calculation's, so the
        // resonator behaves exactly as with BridgedTImpedanceCalc.
        return BridgedTImpedanceCalc::calcImpedance (adaptor);
    }
};

struct ResonatorUpdates : ::testing::Test
{
    BridgedTResonatorWDF<CountingImpedanceCalc> resonator;

    void SetUp() override
    {
        resonator.prepare (48000.0f);
        resonator.setComponentValues (1.0e6f, 53800.0f, 1.0e-8f);
        CountingImpedanceCalc::calls = 0;
    }
};

TEST_F (ResonatorUpdates, FourNewValuesRecalculateTheMatrixOnce)
{
    // Four component changes in one call must cost a single matrix recalculation, not one per
    // component.
    resonator.setComponentValues (900.0e3f, 60000.0f, 1.2e-8f, 1.3e-8f);
    EXPECT_EQ (CountingImpedanceCalc::calls, 1);
    EXPECT_EQ (resonator.Rfb.getResistanceValue(), 900.0e3f);
    EXPECT_EQ (resonator.Rg.getResistanceValue(), 60000.0f);
    EXPECT_EQ (resonator.C1.getCapacitanceValue(), 1.2e-8f);
    EXPECT_EQ (resonator.C2.getCapacitanceValue(), 1.3e-8f);

    BridgedTScattering::Matrix expected;
    const float R0 = BridgedTScattering::computeMatched (900.0e3f, resonator.C1.getPortResistance(), resonator.C2.getPortResistance(),
                                                         60000.0f, expected);
    // The adaptor's matrix must be exactly what computeMatched gives for the new port resistances,
    // not merely close to it.
    EXPECT_EQ (resonator.rtype.getPortResistance(), R0);
    for (std::size_t k = 0; k < 5; ++k)
        for (std::size_t j = 0; j < 5; ++j)
            EXPECT_EQ (resonator.rtype.getSMatrixEntry (k, j), expected[k][j]);
}

TEST_F (ResonatorUpdates, UnchangedValuesRecalculateNothing)
{
    resonator.setComponentValues (1.0e6f, 53800.0f, 1.0e-8f);
    EXPECT_EQ (CountingImpedanceCalc::calls, 0);

    // Changing only C2 still triggers the one recalculation.
    resonator.setComponentValues (1.0e6f, 53800.0f, 1.0e-8f, 2.0e-8f);
    EXPECT_EQ (CountingImpedanceCalc::calls, 1);
}

TEST_F (ResonatorUpdates, PrepareRecalculatesOnceAndClearsTheStates)
{
    for (int i = 0; i < 100; ++i)
        resonator.processSample (i < 10 ? 1.0f : 0.0f);
    // Makes sure the resonator is ringing, so the zero after prepare shows the states were cleared
    // rather than that it was already silent.
    ASSERT_NE (resonator.processSample (0.0f), 0.0f);

    resonator.prepare (96000.0f);
    EXPECT_EQ (CountingImpedanceCalc::calls, 1);
    // Port resistances follow the rate: 1 / (2 · 1e-8 · 96000) is about 520.8 Ohm.
    EXPECT_FLOAT_EQ (resonator.C1.getPortResistance(), 1.0f / (2.0f * 1.0e-8f * 96000.0f));
    EXPECT_EQ (resonator.processSample (0.0f), 0.0f);
}

TEST_F (ResonatorUpdates, ResetSilencesTheRing)
{
    for (int i = 0; i < 100; ++i)
        resonator.processSample (i < 10 ? 1.0f : 0.0f);
    // Reset clears the states but changes no component, so the matrix is left alone and the count
    // stays at zero.
    resonator.reset();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (resonator.processSample (0.0f), 0.0f);
    EXPECT_EQ (CountingImpedanceCalc::calls, 0);
}

/** Frequency of the ring after a short pulse, from the zero crossings of a window of its decay. */
double ringFrequency (KickResonatorWDF& resonator, float sampleRate)
{
    // Half a second after a 16-sample pulse; the first 20 ms are skipped so the pulse itself does
    // not add crossings.
    const int length = static_cast<int> (sampleRate * 0.5f);
    std::vector<float> out;
    for (int n = 0; n < length; ++n)
        out.push_back (resonator.processSample (n < 16 ? 1.0f : 0.0f));

    const auto start = static_cast<std::size_t> (sampleRate * 0.02f);
    std::size_t first = 0, last = 0;
    int crossings = 0;
    for (std::size_t n = start + 1; n < out.size(); ++n)
    {
        // A sign change between neighbours counts as a crossing. A sample of exactly zero counts
        // as non-negative.
        if ((out[n - 1] < 0.0f) != (out[n] < 0.0f))
        {
            if (crossings == 0)
                first = n;
            last = n;
            ++crossings;
        }
    }
    // Fewer crossings would leave too few periods for a usable estimate.
    EXPECT_GT (crossings, 8);
    // Between the first and last crossing lie crossings - 1 half periods. For example, 21
    // crossings over 0.1 s give 20 half periods, which is 10 cycles, or 100 Hz.
    return 0.5 * (crossings - 1) / (static_cast<double> (last - first) / sampleRate);
}

/** The same resonator simulated directly: nodal analysis of in-, out and T with the source on in+
    and each capacitor replaced by its trapezoidal companion (a conductance 2 C fs beside a current
    source carrying the history), in double precision. Returns v(C2) + v(Rg) per sample. */
std::vector<double> nodalSimulation (double rfb, double rg, double capacitance, double fs, const std::vector<float>& input)
{
    constexpr double Rin = 1.0e9, A = 100.0, Ro = -0.1;
    // The trapezoidal companion conductance is 2 C fs, the same quantity whose inverse is the wave
    // port resistance.
    const double G = 2.0 * capacitance * fs;
    double history1 = 0.0, history2 = 0.0; // C1 from in- to T, C2 from T to out
    std::vector<double> out;
    for (const float x : input)
    {
        const double vp = x;
        // Rows: KCL at in-, T, out; columns: v(in-), v(T), v(out); currents leaving the node.
        double m[3][4] = {
            { 1.0 / Rin + 1.0 / rfb + G, -G, -1.0 / rfb, vp / Rin + history1 },
            { -G, 2.0 * G + 1.0 / rg, -G, history2 - history1 },
            { -1.0 / rfb + A / Ro, -G, 1.0 / rfb + G + 1.0 / Ro, A * vp / Ro - history2 },
        };
        // The same pivoted Gauss-Jordan elimination as solve, on the three-node system.
        for (int c = 0; c < 3; ++c)
        {
            int pivot = c;
            for (int r = c + 1; r < 3; ++r)
                if (std::abs (m[r][c]) > std::abs (m[pivot][c]))
                    pivot = r;
            std::swap (m[c], m[pivot]);
            for (int r = 0; r < 3; ++r)
            {
                if (r == c)
                    continue;
                const double f = m[r][c] / m[c][c];
                for (int k = c; k < 4; ++k)
                    m[r][k] -= f * m[c][k];
            }
        }
        const double vn = m[0][3] / m[0][0], vt = m[1][3] / m[1][1], vo = m[2][3] / m[2][2];

        const double v1 = vn - vt, v2 = vt - vo;
        // The capacitor's current this sample is G v minus its history, and the next history is G
        // v plus that current, which is 2 G v minus the old history.
        history1 = G * v1 + (G * v1 - history1);
        history2 = G * v2 + (G * v2 - history2);
        // Rg runs from T to ground, so v(Rg) is v(T). The sum is the same quantity the root test
        // reads from its tree.
        out.push_back (v2 + vt);
    }
    return out;
}

struct RingCase
{
    float rfb, rg, frequency, sampleRate;
};

class ResonatorRing : public ::testing::TestWithParam<RingCase>
{
protected:
    // For 60 Hz with Rfb = 1 MOhm and Rg = 53.8 kOhm, sqrt(Rfb Rg) is about 231.9 kOhm, which
    // gives C near 11.4 nF.
    static float capacitanceFor (const RingCase& c)
    {
        // Equal capacitors put the network's notch, and so the loop's resonance, at
        // 1 / (2 pi C sqrt(Rfb Rg)).
        return 1.0f / (2.0f * std::numbers::pi_v<float> * c.frequency * std::sqrt (c.rfb * c.rg));
    }
};

TEST_P (ResonatorRing, MatchesTheNodalSimulationOfTheSameDiscretisation)
{
    const auto c = GetParam();
    KickResonatorWDF resonator;
    resonator.prepare (c.sampleRate);
    resonator.setComponentValues (c.rfb, c.rg, capacitanceFor (c));

    std::vector<float> input (static_cast<std::size_t> (c.sampleRate * 0.3f), 0.0f);
    for (std::size_t n = 0; n < input.size(); ++n)
        input[n] = (n % 4000 < 16 ? 1.0f : 0.0f) + 0.2f * std::sin (0.01f * static_cast<float> (n));
    // The reference uses the capacitance the resonator stored, so both simulate the same float
    // value.
    const auto reference = nodalSimulation (c.rfb, c.rg, resonator.C1.getCapacitanceValue(), c.sampleRate, input);

    double peak = 0.0, worst = 0.0;
    for (std::size_t n = 0; n < input.size(); ++n)
    {
        const double y = resonator.processSample (input[n]);
        peak = std::max (peak, std::abs (reference[n]));
        worst = std::max (worst, std::abs (y - reference[n]));
    }
    EXPECT_GT (peak, 0.1);
    // The bound is relative to the peak, so a louder case is not held to a tighter absolute error.
    EXPECT_LT (worst, 2e-5 * peak);
}

TEST_P (ResonatorRing, DecaysAfterAHit)
{
    const auto c = GetParam();
    KickResonatorWDF resonator;
    resonator.prepare (c.sampleRate);
    resonator.setComponentValues (c.rfb, c.rg, capacitanceFor (c));

    float peak = 0.0f, tail = 0.0f;
    const int length = static_cast<int> (c.sampleRate * 2.0f);
    for (int n = 0; n < length; ++n)
    {
        const float y = std::abs (resonator.processSample (n < 16 ? 1.0f : 0.0f));
        peak = std::max (peak, y);
        // The tail is the last 999 samples of a 2 s run. It must be 80 dB below the peak.
        if (n > length - 1000)
            tail = std::max (tail, y);
    }
    EXPECT_LT (tail, 1e-4f * peak);
}

// The cases cover two rates for the same circuit and three circuits across 44.1 and 48 kHz.
INSTANTIATE_TEST_SUITE_P (BridgedT, ResonatorRing, ::testing::Values (RingCase { 1.0e6f, 53800.0f, 60.0f, 48000.0f }, RingCase { 1.0e6f, 53800.0f, 60.0f, 96000.0f }, RingCase { 820.0e3f, 680.0f, 180.0f, 48000.0f }, RingCase { 500.0e3f, 11490.0f, 1200.0f, 44100.0f }));

TEST (BridgedTResonators, KickValuesRingJustBelowTheNotchFrequency)
{
    // With Rg small against Rfb the amplifier is close to ideal and the ring runs at the notch
    // frequency times sqrt(1 - Rg / Rfb), the notch's damping.
    for (const float sampleRate : { 48000.0f, 96000.0f })
    {
        KickResonatorWDF resonator;
        resonator.prepare (sampleRate);
        const RingCase c { 1.0e6f, 53800.0f, 60.0f, sampleRate };
        resonator.setComponentValues (c.rfb, c.rg, 1.0f / (2.0f * std::numbers::pi_v<float> * c.frequency * std::sqrt (c.rfb * c.rg)));
        // 60 · sqrt(1 - 53800 / 1e6) = 60 · sqrt(0.9462), about 58.36 Hz. The 1.5 % tolerance
        // allows about 0.9 Hz.
        const double expected = c.frequency * std::sqrt (1.0 - static_cast<double> (c.rg) / c.rfb);
        EXPECT_NEAR (ringFrequency (resonator, sampleRate), expected, 0.015 * expected) << sampleRate;
    }
}

TEST (BridgedTResonators, RootJunctionWithAStiffSourceActsLikeTheIdealSourceTree)
{
    // At the root, port 0 is an ordinary child; a 1 nOhm source there holds in+ at its voltage
    // just as the ideal source above the matched junction does.
    using namespace qlib::wdf;
    // A 1 nOhm source resistance is far below every other port's, so the junction is all but
    // driven by an ideal source.
    ResistiveVoltageSourceT<float> source { 1.0e-9f };
    ResistorT<float> rfb { 1.0e6f };
    CapacitorT<float> c1 { 1.1e-8f, 48000.0f };
    CapacitorT<float> c2 { 1.1e-8f, 48000.0f };
    ResistorT<float> rg { 53800.0f };
    RootRtypeAdaptor<float, BridgedTRootImpedanceCalc, ResistiveVoltageSourceT<float>, ResistorT<float>, CapacitorT<float>,
                     CapacitorT<float>, ResistorT<float>>
        root { source, rfb, c1, c2, rg };

    KickResonatorWDF resonator;
    resonator.setComponentValues (1.0e6f, 53800.0f, 1.1e-8f);

    double peak = 0.0, worst = 0.0;
    for (int n = 0; n < 24000; ++n)
    {
        const float x = n % 6000 < 16 ? 1.0f : 0.0f;
        source.setVoltage (x);
        // The root junction scatters each sample and updates its children's states itself, with no
        // separate adapted root above it.
        root.compute();
        const double expected = resonator.processSample (x);
        peak = std::max (peak, std::abs (expected));
        // c2.voltage() + rg.voltage() is v(C2) + v(T), the same output that nodalSimulation gives
        // and that the resonator is compared on.
        worst = std::max (worst, std::abs (c2.voltage() + rg.voltage() - expected));
    }
    EXPECT_GT (peak, 0.1);
    EXPECT_LT (worst, 1e-5 * peak);
}

TEST (BridgedTResonators, VoiceTypesShareTheCircuitAndItsDefaults)
{
    // All three voice resonators use the same impedance calculation, yet kick and snare remain
    // distinct types.
    static_assert (std::is_same_v<KickResonatorWDF::ImpedanceCalc, BridgedTImpedanceCalc>);
    static_assert (std::is_same_v<ClapResonatorWDF::ImpedanceCalc, BridgedTImpedanceCalc>);
    static_assert (std::is_same_v<SnareResonatorWDF::ImpedanceCalc, BridgedTImpedanceCalc>);
    static_assert (! std::is_same_v<KickResonatorWDF, SnareResonatorWDF>);

    ClapResonatorWDF resonator;
    EXPECT_EQ (resonator.Rfb.getResistanceValue(), 820.0e3f);
    EXPECT_EQ (resonator.C1.getCapacitanceValue(), 27.0e-9f);
    EXPECT_EQ (resonator.C2.getCapacitanceValue(), 27.0e-9f);
    EXPECT_EQ (resonator.Rg.getResistanceValue(), 680.0f);
    // The clap resonator's capacitors default to 48 kHz, so its port resistances are meaningful
    // before any prepare.
    EXPECT_EQ (resonator.C1.getSampleRate(), 48000.0f);
}
} // namespace
