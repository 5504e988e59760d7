/*
 * Checks a float comparison whose tolerance is epsilon times the larger magnitude, floored at the
 * smallest normal float, so values near zero compare absolutely. Each case runs in both argument
 * orders to check symmetry.
 */
#include <dsp/ApproximatelyEqual.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr auto eps = std::numeric_limits<float>::epsilon();
constexpr auto tiny = std::numeric_limits<float>::min();
constexpr auto inf = std::numeric_limits<float>::infinity();
const auto notANumber = std::numeric_limits<float>::quiet_NaN();

struct Case
{
    float a, b;
    bool equal;
};
} // namespace

TEST (ApproximatelyEqual, RelativeToTheLargerMagnitudeWithAnAbsoluteFloorAtTheSmallestNormal)
{
    // 1 + eps and tiny sit exactly at the tolerance and count as equal, while twice that does not.
    // Infinities equal only themselves, and NaN equals nothing.
    const Case cases[] = {
        { 1.0f, 1.0f + eps, true },
        { 1.0f, 1.0f + 2.0f * eps, false },
        { 1000.0f, std::nextafter (1000.0f, 2000.0f), true }, // JUCE 7's absolute epsilon says "different"
        { 0.0f, 1.0e-30f, false }, // JUCE 7's absolute epsilon says "equal"
        { 0.0f, tiny, true },
        { 0.0f, 2.0f * tiny, false },
        { -0.0f, 0.0f, true },
        { -1.0f, 1.0f, false },
        { inf, inf, true },
        { inf, -inf, false },
        { inf, std::numeric_limits<float>::max(), false },
        { notANumber, notANumber, false },
        { notANumber, 1.0f, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (qlib::dsp::approximatelyEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ (qlib::dsp::approximatelyEqual (c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}
