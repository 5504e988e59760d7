#include <dsp/common/FastMath.h>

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

TEST (FastMath, DbGainIsSilentAtTheFloorAndCloseAboveIt)
{
    EXPECT_EQ (quenz::dbGain (0.0f), 1.0f);
    EXPECT_EQ (quenz::dbGain (-100.0f), 0.0f);
    EXPECT_EQ (quenz::dbGain (-120.0f), 0.0f);
    EXPECT_EQ (quenz::dbGain (std::nanf ("")), 0.0f);
    EXPECT_GT (quenz::dbGain (-99.9f), 0.0f);
    for (float db = -99.0f; db <= 24.0f; db += 0.37f)
        EXPECT_NEAR (quenz::dbGain (db) / std::pow (10.0f, db / 20.0f), 1.0f, 2.7e-3f) << db;

    // 2^i is formed in the exponent bits: whole multiples of 6.02 dB land on powers of two.
    const auto y = -3.0f / 0.1660964f;
    EXPECT_NEAR (quenz::dbGain (y), 0.125f, 1.0e-6f);
    EXPECT_TRUE (std::isinf (quenz::dbGain (1000.0f)));

    // The same conversion as the mixer's above the floor.
    for (float db = -99.0f; db <= 24.0f; db += 1.3f)
        ASSERT_EQ (quenz::dbGain (db), fastDecibelsToGain (db)) << db;
}

TEST (FastMath, GainToDbTakesTheMagnitudeAndStopsAtTheFloor)
{
    EXPECT_EQ (quenz::gainToDb (0.0f), -100.0f);
    EXPECT_EQ (quenz::gainToDb (1.0e-9f), -100.0f); // about -180 dB
    EXPECT_EQ (quenz::gainToDb (-0.5f), quenz::gainToDb (0.5f));
    EXPECT_NEAR (quenz::gainToDb (0.5f), -6.0206f, 0.0001f);
    EXPECT_NEAR (quenz::gainToDb (1.0f), 0.0f, 1.0e-5f);
    for (auto v = 2.0e-5f; v <= 16.0f; v *= 1.07f)
        ASSERT_NEAR (quenz::gainToDb (v), 20.0f * std::log10 (v), 0.06f) << v;
}

TEST (FastMath, CubicPowerFollowsTheExactPower)
{
    // The limiter's gain above the knee: a level of +6.02 dB comes out at half its dB value.
    EXPECT_NEAR (quenz::fastPow (2.0f, -0.5f), 0.70710678f, 1.0e-4f);

    // The relative error grows with the exponent: log2 is within 9e-4, 2^x within 1.1e-4.
    for (auto base = 1.0e-3f; base <= 1.0e4f; base *= 1.013f)
        for (const auto exponent : { -0.5f, -2.0f, 0.25f, 1.0f })
            ASSERT_NEAR (quenz::fastPow (base, exponent) / std::pow (base, exponent), 1.0f, 1.2e-4f + 6.5e-4f * std::abs (exponent))
                << base << "^" << exponent;

    // Whole powers of two are exact in the cubic 2^x, as in the quadratic one.
    EXPECT_EQ (quenz::fastExp2Cubic (4.0f), 16.0f);
    EXPECT_EQ (quenz::fastExp2Cubic (-3.0f), 0.125f);
    for (auto x = -30.0f; x <= 30.0f; x += 0.013f)
        ASSERT_NEAR (quenz::fastExp2Cubic (x) / std::exp2 (x), 1.0f, 1.1e-4f) << x;
    for (auto v = 1.0e-5f; v <= 1.0e5f; v *= 1.01f)
        ASSERT_NEAR (quenz::fastLog2Cubic (v), std::log2 (v), 9.0e-4f) << v;

    // Outside the float range: no wrapped exponent bits.
    EXPECT_EQ (quenz::fastExp2Cubic (-127.0f), 0.0f);
    EXPECT_TRUE (std::isinf (quenz::fastExp2Cubic (130.0f)));
    EXPECT_TRUE (std::isnan (quenz::fastExp2Cubic (std::nanf (""))));
    EXPECT_EQ (quenz::fastPow (1.0e30f, -8.0f), 0.0f); // 2^-797, held at 2^-126 and below the normal range
}
