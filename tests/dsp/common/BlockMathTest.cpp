/*
 * Compares the precise block-math functions with double-precision standard-library results. exp is
 * checked by relative error over two linear sweeps. log, asinh and sin are checked in units in the
 * last place over geometric sweeps, and sin also by absolute error. Exact results at zero and
 * finite, bounded exp results far outside its range are checked too.
 */
#include <dsp/common/BlockMath.h>

#include <support/AudioAnalysis.h>

#include <gtest/gtest.h>

#include <cmath>

using quenz::test::ulpsFrom;

TEST (BlockMath, ExpIsWithinOneUnitInTheLastPlace)
{
    // Dense over the range the voices use, sparser out to the ends of the float range.
    struct Range
    {
        float from, to, step;
    };
    // A step of 1e-4 over ±2 gives about 40,000 points. A step of 0.0137 over ±87 covers the wide
    // range sparsely, and e^87 (about 6e37) still fits in a float.
    for (const auto r : { Range { -2.0f, 2.0f, 1.0e-4f }, Range { -87.0f, 87.0f, 0.0137f } })
        for (auto x = r.from; x <= r.to; x += r.step)
        {
            const auto exact = std::exp ((double) x);
            // 1.2e-7 is just above 2^-23 (about 1.19e-7), one unit in the last place relative to a
            // value in [1, 2).
            ASSERT_LE (std::abs (quenz::expPrecise (x) - exact), std::abs (exact) * 1.2e-7) << x;
        }
}

TEST (BlockMath, ExpIsExactWhereTheReductionIsAndStaysFiniteBeyondItsRange)
{
    EXPECT_EQ (quenz::expPrecise (0.0f), 1.0f);
    EXPECT_EQ (quenz::expPrecise (-0.0f), 1.0f);
    EXPECT_GT (quenz::expPrecise (-1000.0f), 0.0f);
    EXPECT_LT (quenz::expPrecise (-1000.0f), 1.0e-37f);
    EXPECT_TRUE (std::isfinite (quenz::expPrecise (1000.0f)));
    EXPECT_GT (quenz::expPrecise (1000.0f), 1.0e38f);
}

TEST (BlockMath, LogAndAsinhAreWithinTheirUnitsInTheLastPlace)
{
    struct Case
    {
        const char* name;
        float (*function) (float);
        double (*exact) (double);
        float from, to, factor; // a geometric sweep
        double ulps;
    };
    const Case cases[] = {
        { "log", quenz::logPrecise, [] (double x) { return std::log (x); }, 1.0e-30f, 1.0e30f, 1.0003f, 1.0 },
        { "asinh", quenz::asinhPrecise, [] (double x) { return std::asinh (x); }, 1.0e-9f, 1.0e9f, 1.0001f, 2.0 },
        { "sin", quenz::sinPrecise, [] (double x) { return std::sin (x); }, 1.0e-9f, 1000.0f, 1.00001f, 2.0 },
    };
    for (const auto& c : cases)
        for (auto x = c.from; x < c.to; x *= c.factor)
        {
            ASSERT_LE (ulpsFrom (c.function (x), c.exact (x)), c.ulps) << c.name << " " << x;
            // Only asinh is also checked for odd symmetry, bit for bit.
            if (c.function != quenz::asinhPrecise)
                continue;
            ASSERT_EQ (quenz::asinhPrecise (-x), -quenz::asinhPrecise (x)) << x;
        }
    // Across whole periods, where the reduction matters most (absolute error: sin passes 0).
    for (auto x = -20.0f; x < 20.0f; x += 1.0e-4f)
        ASSERT_NEAR (quenz::sinPrecise (x), std::sin ((double) x), 1.2e-7) << x;
    // Exact zeros where the true result is zero: log of 1 and asinh of 0.
    EXPECT_EQ (quenz::logPrecise (1.0f), 0.0f);
    EXPECT_EQ (quenz::asinhPrecise (0.0f), 0.0f);
}
