#include <dsp/ReciprocalSqrt.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
using namespace qlib::dsp;

/** The worst relative error of a four-lane function over x = m × 2^e, for every exponent of the
    normal range and mantissas drawn at random, in groups of four. */
template <typename Function>
double worstRelativeError (Function&& reciprocalSqrt)
{
    std::mt19937 random { 12 };
    std::uniform_real_distribution<float> mantissa { 1.0f, 2.0f };
    double worst = 0.0;
    for (int exponent = std::numeric_limits<float>::min_exponent - 1; exponent < std::numeric_limits<float>::max_exponent; ++exponent)
    {
        for (int group = 0; group < 64; ++group)
        {
            float x[4], y[4];
            for (auto& v : x)
                v = std::ldexp (mantissa (random), exponent);
            reciprocalSqrt (x, y);
            for (int i = 0; i < 4; ++i)
            {
                const double exact = 1.0 / std::sqrt ((double) x[i]);
                worst = std::max (worst, std::abs ((double) y[i] - exact) / exact);
            }
        }
    }
    return worst;
}

TEST (ReciprocalSqrt, EstimateIsWithinTwoToTheMinusTwelveOverTheWholeNormalRange)
{
    EXPECT_LT (worstRelativeError (reciprocalSqrt4), std::ldexp (1.0, -12));
    EXPECT_LT (worstRelativeError (detail::reciprocalSqrt4Exact), std::ldexp (1.0, -22));
}

TEST (ReciprocalSqrt, ZeroAndInfinityGiveTheLimits)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float x[4] = { 0.0f, inf, 1.0f, 4.0f };
    float y[4];
    reciprocalSqrt4 (x, y);
    EXPECT_EQ (y[0], inf);
    EXPECT_EQ (y[1], 0.0f);
    EXPECT_NEAR (y[2], 1.0f, 1e-6f);
    EXPECT_NEAR (y[3], 0.5f, 1e-6f);
}

TEST (SoftClip, FollowsTheCurveAndComputesTheRemainderExactly)
{
    // Seven samples: one group of four through the estimate, three computed exactly.
    for (const auto& [inputGain, outputGain] : { std::pair { 1.0f, 1.0f }, std::pair { 2.5f, 1.0f }, std::pair { 5.0f, 0.65f } })
    {
        std::vector<float> x = { -30.0f, -0.7f, 0.0f, 0.05f, 0.4f, 3.0f, 1.0e4f };
        const auto input = x;
        softClip (x.data(), (int) x.size(), inputGain, outputGain);
        for (size_t n = 0; n < x.size(); ++n)
        {
            const double u = (double) inputGain * input[n];
            const double exact = outputGain * u / std::sqrt (1.0 + u * u);
            EXPECT_NEAR (x[n], exact, std::ldexp (std::abs (exact), -12) + 1e-30) << input[n];
            EXPECT_LE (std::abs (x[n]), outputGain * (1.0f + std::ldexp (1.0f, -12)));
            if (n >= 4)
            {
                const float uf = inputGain * input[n];
                EXPECT_EQ (x[n], outputGain * uf / std::sqrt (1.0f + uf * uf));
            }
        }
    }
}

TEST (SoftClip, ABlownUpInputStaysVisible)
{
    // The voice frame resets a voice whose output is not finite; the clipper must not hide it.
    std::vector<float> x (8, std::numeric_limits<float>::infinity());
    x[2] = std::numeric_limits<float>::quiet_NaN();
    x[6] = -std::numeric_limits<float>::infinity();
    softClip (x.data(), (int) x.size());
    for (const float y : x)
        EXPECT_TRUE (std::isnan (y));
}
} // namespace
