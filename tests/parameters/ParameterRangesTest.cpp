/*
 * Checks the range builders against the skew values stored in the parameter definitions. Each
 * table row gives a start, an end, a centre and the skew as written. One test derives the skew
 * from the centre with skewForCentre and compares it to the written decimals. Another builds the
 * range with createCentredRange and checks that normalised 0.5 maps to the centre and back. A last
 * test covers the linear form and a range built from a stored skew.
 */
#include "parameters/ParameterRanges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace
{
using namespace quenz;

struct SkewCase
{
    float start;
    float end;
    float centre;
    const char* storedSkew; // as the definition writes it: 6 or 7 decimals

    // Names a failing case by its range rather than by its bytes.
    friend void PrintTo (const SkewCase& c, std::ostream* os)
    {
        *os << c.start << " to " << c.end << ", centre " << c.centre << ", skew " << c.storedSkew;
    }
};

class StoredSkewTable : public ::testing::TestWithParam<SkewCase>
{
};

// The table shows the skew depends only on where the centre falls within the span: 100 to 10000
// with centre 1000 and 0.1 to 10 with centre 1 both put it at 0.0909 and share 0.2890648. A centre
// past the middle, as 16000 at 0.75 of 4000 to 20000, gives a skew above 1.
TEST_P (StoredSkewTable, CentreGivesTheStoredSkew)
{
    const auto& c = GetParam();
    // Agreement to every decimal written, allowing one float rounding step on top.
    const juce::String stored { c.storedSkew };
    // Counts the digits after the point: "0.4296056" has 7.
    const auto decimals = stored.length() - stored.indexOfChar ('.') - 1;
    const auto expected = stored.getFloatValue();
    // Half a unit in the last written decimal plus roughly one float epsilon of the value. For
    // "0.4296056" that is 5e-8 plus about 5.2e-8, near 1.0e-7.
    const auto tolerance = 0.5f * std::pow (10.0f, static_cast<float> (-decimals)) + 1.2e-7f * std::abs (expected);
    EXPECT_NEAR (skewForCentre (c.start, c.end, c.centre), expected, tolerance)
        << c.start << " to " << c.end << ", centre " << c.centre;
}

TEST_P (StoredSkewTable, MiddleOfTheControlIsTheCentre)
{
    const auto& c = GetParam();
    const auto range = createCentredRange (c.start, c.end, c.centre);
    // Scaled to the larger end, since the ranges run from 1e-9 to 1e6 and a fixed tolerance could
    // not fit both.
    const auto tolerance = 1.0e-5f * std::max (std::abs (c.start), std::abs (c.end));
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.centre, tolerance);
    EXPECT_NEAR (range.convertTo0to1 (c.centre), 0.5f, 1.0e-5f);
    // A centred range is expected to be continuous (interval 0) and skewed one way only.
    EXPECT_EQ (range.interval, 0.0f);
    EXPECT_FALSE (range.symmetricSkew);
}

const float invSqrt2 = 1.0f / std::sqrt (2.0f); // centres given as 1/√2

// Every range whose definition stores a skew next to its centre.
INSTANTIATE_TEST_SUITE_P (
    Definitions,
    StoredSkewTable,
    ::testing::Values (
        SkewCase { 20.0f, 20000.0f, 4000.0f, "0.4296056" }, // effect filter cutoffs
        SkewCase { 20.0f, 20000.0f, 1000.0f, "0.2299045" }, // master filter cutoffs
        SkewCase { 20.0f, 20000.0f, 2000.0f, "0.2998515" },
        SkewCase { 20.0f, 20000.0f, 200.0f, "0.1471797" },
        SkewCase { 0.5f, 2.5f, invSqrt2, "0.3056652" },
        SkewCase { 0.1f, 2.0f, invSqrt2, "0.6075418" },
        SkewCase { 0.1f, 3.0f, invSqrt2, "0.4432563" },
        SkewCase { 0.1f, 2.0f, 0.2f, "0.2354089" },
        SkewCase { 100.0f, 10000.0f, 1000.0f, "0.2890648" },
        SkewCase { 0.1f, 10.0f, 1.0f, "0.2890648" },
        SkewCase { 1.0f, 100.0f, 10.0f, "0.2890648" },
        SkewCase { 50.0f, 5000.0f, 500.0f, "0.2890648" },
        SkewCase { 1.0f, 100.0f, 25.0f, "0.4891425" },
        SkewCase { 0.01f, 1.0f, 0.25f, "0.489142" },
        SkewCase { 1.0f, 20.0f, 4.0f, "0.3755213" },
        SkewCase { 100.0f, 1000.0f, 400.0f, "0.6309298" },
        SkewCase { 0.4f, 2.0f, 1.0f, "0.7066951" },
        SkewCase { 1.0e-9f, 9.0e-9f, 4.0e-9f, "0.7066951" },
        SkewCase { 0.05f, 10.0f, 1.0f, "0.295099" },
        SkewCase { 0.1f, 10.0f, 0.32f, "0.1820879" },
        SkewCase { 0.5f, 4.0f, 2.0f, "0.8180679" },
        SkewCase { 25.0f, 200.0f, 100.0f, "0.8180679" },
        SkewCase { 0.5f, 5.0f, 1.0f, "0.3154649" },
        SkewCase { 0.7071f, 5.0f, 2.0f, "0.577587" },
        SkewCase { 1.0f, 200.0f, 50.0f, "0.4945807" },
        SkewCase { 32.0f, 200.0f, 80.0f, "0.5532948" },
        SkewCase { 50.0f, 10000.0f, 500.0f, "0.2238789" },
        SkewCase { 300.0f, 7000.0f, 800.0f, "0.2670825" },
        SkewCase { 300.0f, 10000.0f, 1700.0f, "0.358095" },
        SkewCase { 10.0f, 150.0f, 30.0f, "0.3562072" },
        SkewCase { 10.0f, 150.0f, 40.0f, "0.4499655" },
        SkewCase { 200.0f, 1400.0f, 700.0f, "0.791744" },
        SkewCase { 100.0f, 4000.0f, 650.0f, "0.3538607" },
        SkewCase { 750.0f, 15000.0f, 2500.0f, "0.3305201" },
        SkewCase { 750.0f, 25000.0f, 5000.0f, "0.3980179" },
        SkewCase { 1000.0f, 15000.0f, 2500.0f, "0.3103284" },
        SkewCase { 4000.0f, 20000.0f, 16000.0f, "2.409421" },
        SkewCase { 5000.0f, 20000.0f, 12000.0f, "0.909475" },
        SkewCase { 50.0f, 800.0f, 200.0f, "0.4306765" },
        SkewCase { 60.0f, 1000.0f, 330.0f, "0.5556477" },
        SkewCase { 500.0f, 10000.0f, 2200.0f, "0.4028371" },
        SkewCase { 500.0f, 5000.0f, 1500.0f, "0.4608454" },
        SkewCase { 10000.0f, 100000.0f, 30000.0f, "0.4608454" },
        SkewCase { 100000.0f, 1000000.0f, 330000.0f, "0.5080550" },
        SkewCase { -100.0f, -24.0f, -36.0f, "4.033437" }));

TEST (ParameterRanges, LinearAndStoredSkewForms)
{
    const auto linear = createLinearRange (-36.0f, 12.0f);
    EXPECT_EQ (linear.skew, 1.0f);
    EXPECT_EQ (linear.interval, 0.0f);
    // With skew 1 the middle of -36 to 12 is their mean, -12.
    EXPECT_FLOAT_EQ (linear.convertFrom0to1 (0.5f), -12.0f);

    const auto stored = createSkewedRange (0.0f, 0.0144f, 10.740065f);
    EXPECT_EQ (stored.skew, 10.740065f);
    // The skew is applied as 0.5 to the power 1/10.740065, about 0.9375, and times 0.0144 that
    // gives about 0.0135.
    EXPECT_NEAR (stored.convertFrom0to1 (0.5f), 0.0135f, 1.0e-6f);
}
} // namespace
