#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>
#include <wdf/Omega.h>

namespace
{
using namespace qlib::wdf;

/** The Wright omega function in double precision: Newton's method on w + ln(w) = x, started from
    a point on the right side of the root. */
double trueOmega (double x)
{
    double w = x > 1.0 ? x - std::log (x) : std::exp (x);
    for (int i = 0; i < 100; ++i)
    {
        const double step = (w + std::log (w) - x) / (1.0 + 1.0 / w);
        double next = w - step;
        if (next <= 0.0)
            next = w / 10.0;
        if (std::abs (next - w) <= 1e-15 * std::abs (w))
            return next;
        w = next;
    }
    return w;
}

const double arguments[] = { -40.0, -12.0, -5.0, -3.3414595, -3.0, -2.0, -1.0, -0.25, 0.0, 0.5, 1.0,
                             2.0, 3.5, 5.0, 7.9, 8.0, 12.0, 40.0, 150.0, 1000.0, 3.0e4 };

TEST (WrightOmega, ReferenceMatchesItsDefinition)
{
    for (const double x : arguments)
    {
        const double w = trueOmega (x);
        EXPECT_NEAR (w + std::log (w), x, 1e-12 * std::max (1.0, std::abs (x))) << x;
    }
    EXPECT_NEAR (trueOmega (1.0), 1.0, 1e-15);
}

TEST (WrightOmega, RefinedApproximationFollowsTheTrueFunction)
{
    for (const double x : arguments)
    {
        const double reference = trueOmega (x);
        const double refinedError = std::abs (Omega::omega4 (static_cast<float> (x)) - reference);
        const double cubicError = std::abs (Omega::omega3 (static_cast<float> (x)) - reference);

        // One Newton step with the derivative taken as 1 + y: within 1 % everywhere, and at least
        // four times closer than the cubic it starts from.
        EXPECT_LT (refinedError, 0.01 * std::max (1.0, reference)) << "x = " << x;
        EXPECT_LE (refinedError, 0.25 * cubicError + 1e-5) << "x = " << x;
        EXPECT_EQ (Omega::Omega::omega (static_cast<float> (x)), Omega::omega4 (static_cast<float> (x)));
    }

    // Far from the cubic's range the step lands within float accuracy.
    EXPECT_NEAR (Omega::omega4 (-12.0f), trueOmega (-12.0), 1e-9);
    EXPECT_NEAR (Omega::omega4 (1000.0f), trueOmega (1000.0), 1e-3);
}

TEST (WrightOmega, CubicHasTheExactConstantsAndStaysCloseToTheTrueFunction)
{
    EXPECT_EQ (Omega::omega3 (-4.0f), 0.0f);
    EXPECT_EQ (Omega::omega3 (-3.3414597f), 0.0f);
    EXPECT_EQ (Omega::omega3 (0.0f), 0.6313183f);
    EXPECT_NEAR (Omega::omega3 (8.0f), 8.0 - std::log (8.0), 2e-4);
    EXPECT_NEAR (Omega::omega3 (8.0f), 5.92, 0.005);

    // Both pieces meet at 8: the cubic's value there is the logarithmic piece's.
    const float below = Omega::omega3 (std::nextafter (8.0f, 0.0f));
    EXPECT_NEAR (below, Omega::omega3 (8.0f), 2e-4);

    for (const double x : arguments)
    {
        const double reference = trueOmega (x);
        EXPECT_NEAR (Omega::omega3 (static_cast<float> (x)), reference, 0.07 * std::max (1.0, reference)) << "x = " << x;
        EXPECT_EQ (Omega::Cubic::omega (static_cast<float> (x)), Omega::omega3 (static_cast<float> (x)));
    }
}

TEST (WrightOmega, FastLogarithmAndPowerOfTwo)
{
    // The mantissa cubic is exact at powers of two and a few thousandths off in between.
    for (float x = 1.0e-6f; x < 1.0e6f; x *= 1.37f)
        EXPECT_NEAR (Omega::log2Approx (x), std::log2 (x), 6e-3) << x;
    for (int e = -20; e <= 20; ++e)
        EXPECT_NEAR (Omega::log2Approx (std::ldexp (1.0f, e)), e, 1e-6) << e;

    for (float x = -60.0f; x < 60.0f; x += 0.173f)
    {
        EXPECT_NEAR (Omega::pow2Approx (x) / std::exp2 (x), 1.0, 4e-6) << x;
        EXPECT_NEAR (Omega::expApprox (x * 0.5f) / std::exp (x * 0.5f), 1.0, 1e-5) << x;
    }

    // Whole exponents land exactly, and very small powers stop at the smallest normal float.
    EXPECT_EQ (Omega::pow2Approx (3.0f), 8.0f);
    EXPECT_EQ (Omega::pow2Approx (-126.0f), std::ldexp (1.0f, -126));
    EXPECT_EQ (Omega::pow2Approx (-400.0f), std::ldexp (1.0f, -126));
    EXPECT_TRUE (std::isnormal (Omega::expApprox (-1000.0f)));
}

// Circuits side by side run the approximations on vectors of floats: every lane must get the
// float version's value to the bit, whichever pieces its neighbours' arguments fall in.
TEST (WrightOmega, LanesGiveTheFloatVersionsValuesBitForBit)
{
    using Floats = float __attribute__ ((vector_size (16)));
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; };
    std::vector<float> values { 0.0f, -0.0f, Omega::omega3LowerLimit, std::nextafter (Omega::omega3LowerLimit, -10.0f),
                                Omega::omega3UpperLimit, std::nextafter (Omega::omega3UpperLimit, 0.0f), -126.0f, 127.0f, 1.0e30f, -1.0e30f,
                                std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min() };
    std::mt19937 random { 5 };
    std::uniform_real_distribution<float> near { -12.0f, 12.0f };
    std::uniform_real_distribution<float> far { -300.0f, 300.0f };
    for (int i = 0; i < 20000; ++i)
        values.push_back (i % 2 == 0 ? near (random) : far (random));

    int mismatches = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        // All four lanes alike (one piece for all), and four arguments from anywhere.
        const float x = values[i];
        for (const Floats lanes : { Floats { x, x, x, x }, Floats { x, values[(i * 7 + 1) % values.size()], -x, values[(i * 13 + 5) % values.size()] } })
        {
            const Floats omega = Omega::lanes::omega3 (lanes);
            const Floats power = Omega::lanes::pow2Approx (lanes);
            const Floats logarithm = Omega::lanes::log2Approx (lanes);
            for (int lane = 0; lane < 4; ++lane)
                if (! same (omega[lane], Omega::omega3 (lanes[lane])) || ! same (power[lane], Omega::pow2Approx (lanes[lane]))
                    || ! same (logarithm[lane], Omega::log2Approx (lanes[lane])))
                    ++mismatches;
        }
    }
    EXPECT_EQ (mismatches, 0);
}
} // namespace
