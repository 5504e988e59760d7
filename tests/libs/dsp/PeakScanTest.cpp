/*
 * Tests scanPeak on a pointer with a count and on a BufferView. scanPeak reports the largest
 * absolute sample value, passing NaNs over but counting infinities, and sets nonFinite when any
 * sample is NaN or infinite. The case table covers empty input, signed zeros, denormals and
 * non-finite values. The second test puts the extreme at the first, a middle and the last of 37
 * samples, and then spreads it across two channels of a view.
 */
#include <dsp/PeakScan.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using qlib::dsp::scanPeak;

namespace
{
constexpr auto quietNaN = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();
constexpr auto denormal = std::numeric_limits<float>::denorm_min() * 3.0f;
} // namespace

TEST (PeakScan, FindsTheLargestMagnitudePassingNaNsOverAndFlagsEveryNonFiniteSample)
{
    struct Case
    {
        std::vector<float> samples;
        float magnitude;
        bool nonFinite;
    };
    // An empty block and a block holding only a NaN both give magnitude 0, though only the NaN one
    // is flagged. A NaN placed after the largest float neither lowers the magnitude nor hides the
    // flag.
    const Case cases[] = {
        { {}, 0.0f, false },
        { { -0.0f, 0.0f }, 0.0f, false },
        { { 0.5f, -0.75f, 0.25f }, 0.75f, false },
        { { 0.5f, quietNaN, -0.25f }, 0.5f, true },
        { { -quietNaN }, 0.0f, true },
        { { 0.5f, infinity }, infinity, true },
        { { -infinity, 0.5f }, infinity, true },
        { { 99.99f, 100.0f }, 100.0f, false },
        { { -100.0f, 3.0f }, 100.0f, false },
        { { denormal, -denormal * 2.0f }, denormal * 2.0f, false },
        { { std::numeric_limits<float>::max(), quietNaN }, std::numeric_limits<float>::max(), true },
    };
    for (const auto& c : cases)
    {
        const auto scan = scanPeak (c.samples.data(), (int) c.samples.size());
        EXPECT_EQ (scan.magnitude, c.magnitude) << ::testing::PrintToString (c.samples);
        EXPECT_EQ (scan.nonFinite, c.nonFinite) << ::testing::PrintToString (c.samples);
    }
}

TEST (PeakScan, ReadsEverySampleOfLongBlocksAndEveryChannelOfAView)
{
    // Long enough for the vector loop and a tail; the extremes sit at the first, a middle and the last place.
    for (const auto position : { 0, 17, 36 })
    {
        std::vector<float> samples (37, 0.125f);
        samples[(size_t) position] = -2.0f;
        EXPECT_EQ (scanPeak (samples.data(), 37).magnitude, 2.0f) << position;
        // With the −2 replaced by NaN, the magnitude falls back to the remaining 0.125 samples
        // while the flag is still set.
        samples[(size_t) position] = quietNaN;
        const auto scan = scanPeak (samples.data(), 37);
        EXPECT_TRUE (scan.nonFinite) << position;
        EXPECT_EQ (scan.magnitude, 0.125f) << position;
    }

    std::vector<float> left (40, 0.5f), right (40, -0.25f);
    right[39] = -3.0f;
    float* channels[] { left.data(), right.data() };
    const qlib::dsp::BufferView<float> view { channels, 2, 40 };
    EXPECT_EQ (scanPeak (view).magnitude, 3.0f);
    EXPECT_FALSE (scanPeak (view).nonFinite);
    left[0] = infinity;
    EXPECT_TRUE (scanPeak (view).nonFinite);
    // A default-constructed view has no samples to read and yields magnitude 0.
    EXPECT_EQ (scanPeak (qlib::dsp::BufferView<float> {}).magnitude, 0.0f);
}
