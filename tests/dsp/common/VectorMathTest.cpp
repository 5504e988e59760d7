/*
 * Tests the lane-wise exp and log, and the helpers that walk a block in groups of width lanes.
 * worstUlps fills a Floats one lane at a time and calls f whenever the group is full, measuring
 * each lane against a double-precision reference. expAndLog runs loadLanes, exp, log and
 * storeLanes over a whole vector for any lane type. That lets the same kernel, compiled for
 * EightFloats under AVX2, be compared bit for bit with the Floats build. The last test checks how
 * forEachLanes splits n into whole groups and a padded rest.
 */
#include <dsp/common/VectorMath.h>

#include <support/AudioAnalysis.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using namespace quenz::vectormath;
using quenz::test::ulpsFrom;

/** The largest distance in ulps of f's lanes from exact over a geometric or linear sweep. */
double worstUlps (const std::function<Floats (Floats)>& f, const std::function<double (double)>& exact, float from, float to, bool geometric)
{
    double worst = 0.0;
    const int steps = 200003; // not a multiple of the lanes: every lane sees every kind of value
    Floats x {};
    for (int i = 0; i < steps; ++i)
    {
        // t runs from exactly 0 at the first step to exactly 1 at the last, so both ends of the
        // range are sampled.
        const auto t = (double) i / (steps - 1);
        // A geometric sweep takes from · (to / from)^t, which needs both ends positive, as the log
        // cases give.
        x[i % width] = (float) (geometric ? from * std::pow ((double) to / from, t) : from + (to - from) * t);
        if (i % width == width - 1)
        {
            const auto y = f (x);
            for (int k = 0; k < width; ++k)
                worst = std::max (worst, ulpsFrom (y[k], exact ((double) x[k])));
        }
    }
    return worst;
}
/** exp and log of every x, a group of V's lanes at a time. */
template <typename V>
[[gnu::always_inline]] inline void expAndLog (const std::vector<float>& x, std::vector<float>& e, std::vector<float>& l)
{
    forEachLanes<V> ((int) x.size(), [&] (int i, int count) {
        // Spare lanes past count are padded with 1.0, so they compute ordinary values (exp 1, log
        // 0) rather than garbage.
        const auto v = loadLanes<V> (x.data() + i, count, 1.0f);
        storeLanes (e.data() + i, quenz::vectormath::exp (v), count);
        storeLanes (l.data() + i, quenz::vectormath::log (v), count);
    });
}

#if defined(__x86_64__) || defined(__i386__)
// The target attribute lets this one function use AVX2 in a file not otherwise built for it; it
// may only run where the processor reports AVX2, which the caller checks first.
[[gnu::target ("avx2")]] void expAndLogInEightLanes (const std::vector<float>& x, std::vector<float>& e, std::vector<float>& l)
{
    expAndLog<EightFloats> (x, e, l);
}
#endif
} // namespace

TEST (VectorMath, EightLanesCompiledForAvx2GiveWhatFourLanesGive)
{
#if defined(__x86_64__) || defined(__i386__)
    if (! __builtin_cpu_supports ("avx2"))
        GTEST_SKIP() << "no AVX2 here";
    std::vector<float> x;
    for (int i = 0; i < 1003; ++i) // not a multiple of either width
        x.push_back (std::pow (10.0f, -30.0f + 0.06f * (float) i));
    std::vector<float> e4 (x.size()), l4 (x.size()), e8 (x.size()), l8 (x.size());
    expAndLog<Floats> (x, e4, l4);
    expAndLogInEightLanes (x, e8, l8);
    // Equality, not nearness: the wider build must give the same bits as the narrower one.
    EXPECT_EQ (e8, e4);
    EXPECT_EQ (l8, l4);
#else
    GTEST_SKIP() << "no eight-lane kernels on this processor family";
#endif
}

TEST (VectorMath, ExpAndLogStayWithinAboutAnUlpOfTheExactFunctions)
{
    struct Case
    {
        const char* name;
        std::function<Floats (Floats)> f;
        std::function<double (double)> exact;
        float from, to;
        bool geometric;
        double allowedUlps;
    };
    const Case cases[] = {
        { "exp over the float range", [] (Floats x) { return quenz::vectormath::exp (x); }, [] (double x) { return std::exp (x); }, -87.0f, 88.0f, false, 1.5 },
        { "exp near 0", [] (Floats x) { return quenz::vectormath::exp (x); }, [] (double x) { return std::exp (x); }, -0.01f, 0.01f, false, 1.5 },
        { "log away from 1", [] (Floats x) { return quenz::vectormath::log (x); }, [] (double x) { return std::log (x); }, 1.0e-30f, 1.0e30f, true, 1.5 },
        { "log near 1", [] (Floats x) { return quenz::vectormath::log (x); }, [] (double x) { return std::log (x); }, 0.5f, 2.0f, true, 3.0 },
    };
    for (const auto& c : cases)
        EXPECT_LE (worstUlps (c.f, c.exact, c.from, c.to, c.geometric), c.allowedUlps) << c.name;
}

TEST (VectorMath, ExpHoldsItsArgumentToTheNormalRange)
{
    const auto y = quenz::vectormath::exp (Floats { -1000.0f, -87.5f, 89.0f, 1000.0f });
    EXPECT_GT (y[0], 0.0f);
    EXPECT_TRUE (std::isnormal (y[0]) && std::isnormal (y[1]));
    // Equal results for -1000 and -87.5 show that the argument is held at a floor rather than the
    // result flushed to zero.
    EXPECT_EQ (y[0], y[1]);
    EXPECT_TRUE (std::isfinite (y[3]));
    EXPECT_EQ (y[2], y[3]);
    EXPECT_EQ (quenz::vectormath::exp (broadcast (0.0f))[0], 1.0f);
}

TEST (VectorMath, BlocksRunInWholeGroupsAndThenTheRest)
{
    // The sizes include zero, exact multiples and remainders, so both whole groups and a partial
    // rest are exercised.
    for (const int n : { 0, 1, 3, 4, 5, 8, 11 })
    {
        std::vector<float> source ((std::size_t) n);
        for (int i = 0; i < n; ++i)
            source[(std::size_t) i] = (float) (i + 1);
        std::vector<int> counts;
        std::vector<float> seen;
        forEachLanes (n, [&] (int start, int count) {
            counts.push_back (count);
            // Lanes past count come back as the fill value -1, which the last check expects from
            // index n on.
            const auto lanes = loadLanes (source.data() + start, count, -1.0f);
            for (int k = 0; k < width; ++k)
                seen.push_back (lanes[k]);
        });
        // As this check expects, lanesFor (n) is n rounded up to whole groups: n = 5 with width 4
        // gives 8 lanes, two calls, and counts 4 and 1.
        EXPECT_EQ ((int) counts.size(), lanesFor (n) / width) << n;
        for (std::size_t g = 0; g < counts.size(); ++g)
            EXPECT_EQ (counts[g], std::min (width, n - (int) g * width)) << n;
        for (int i = 0; i < lanesFor (n); ++i)
            EXPECT_EQ (seen[(std::size_t) i], i < n ? (float) (i + 1) : -1.0f) << n << " " << i; // the rest filled
    }
}
