#include <processor/FastMath.h>

#include <gtest/gtest.h>

#include <cmath>

using quenz::fastDecibelsToGain;
using quenz::fastExp2;
using quenz::fastGainToDecibels;
using quenz::fastLog2;

TEST (FastMath, MixerGainsComeOutAsTheMixerExpects)
{
    // 0 dB is exactly unity, so a fader at 0 leaves a voice untouched.
    EXPECT_EQ (fastDecibelsToGain (0.0f), 1.0f);
    // The approximation's +12 dB (10^(12/20) would be 3.9810717).
    EXPECT_FLOAT_EQ (fastDecibelsToGain (12.0f), 3.9816957f);
    // The ducking examples: -60.206 dB and -26.943 dB.
    EXPECT_NEAR (fastDecibelsToGain (-60.206f), 0.000977f, 0.000002f);
    EXPECT_NEAR (fastDecibelsToGain (-26.943f), 0.0450f, 0.0001f);
    // Whole powers of two are exact on both sides of zero.
    EXPECT_EQ (fastExp2 (3.0f), 8.0f);
    EXPECT_EQ (fastExp2 (-1.0f), 0.5f);
    EXPECT_EQ (fastExp2 (-10.0f), 1.0f / 1024.0f);
}

TEST (FastMath, ApproximationsStayCloseToTheExactFunctions)
{
    for (auto x = -40.0f; x <= 20.0f; x += 0.01f)
        ASSERT_NEAR (fastExp2 (x) / std::exp2 (x), 1.0f, 0.003f) << x;

    for (auto v = 1.0e-5f; v <= 4.0f; v *= 1.01f)
        ASSERT_NEAR (fastLog2 (v), std::log2 (v), 0.01f) << v;

    EXPECT_NEAR (fastGainToDecibels (0.5f), -6.0206f, 0.0001f);
    EXPECT_NEAR (fastGainToDecibels (1.0f), 0.0f, 1.0e-5f);
}

TEST (FastMath, Exp2OutsideTheFloatRangeDoesNotWrapAround)
{
    // The exponent field must not wrap into garbage for very small or large inputs.
    EXPECT_EQ (fastExp2 (-200.0f), 0.0f);
    EXPECT_EQ (fastExp2 (-126.5f), 0.0f);
    EXPECT_TRUE (std::isinf (fastExp2 (200.0f)));
    EXPECT_TRUE (std::isnan (fastExp2 (std::nanf (""))));
    EXPECT_GT (fastExp2 (-125.5f), 0.0f);
}
