/*
 * Tests a non-owning view over per-channel sample pointers with a start offset and a length.
 * Sub-views are clipped to the parent's range, clear zeroes only the viewed samples, and a mutable
 * view converts to a read-only one over the same memory.
 */
#include <dsp/BufferView.h>

#include <gtest/gtest.h>

#include <array>
#include <limits>

using qlib::dsp::BufferView;

TEST (BufferView, ViewsChannelsWithAnOffsetAndSubViewsStayInside)
{
    std::array<float, 8> left { 0, 1, 2, 3, 4, 5, 6, 7 };
    std::array<float, 8> right { 10, 11, 12, 13, 14, 15, 16, 17 };
    float* channels[] { left.data(), right.data() };

    // Two channels, 6 samples starting at offset 2, so sample 0 of channel 1 is right[2] = 12.
    const BufferView<float> view { channels, 2, 6, 2 };
    EXPECT_EQ (view.getNumChannels(), 2);
    EXPECT_EQ (view.getNumSamples(), 6);
    EXPECT_EQ (view.getReadPointer (1)[0], 12.0f);

    // Asking for 10 samples from 4 leaves only 2, left[6] and left[7]; a start of 9 is past the
    // end and gives 0 samples.
    const auto sub = view.getSubView (4, 10);
    EXPECT_EQ (sub.getNumSamples(), 2);
    EXPECT_EQ (sub.getReadPointer (0)[1], 7.0f);
    EXPECT_EQ (view.getSubView (9, 3).getNumSamples(), 0);

    sub.clear();
    EXPECT_EQ (left[5], 5.0f);
    EXPECT_EQ (left[6], 0.0f);
    EXPECT_EQ (right[7], 0.0f);

    const BufferView<const float> readOnly = view;
    EXPECT_EQ (readOnly.getReadPointer (0), view.getWritePointer (0));
}

TEST (BufferView, MagnitudePassesOverNaNWhichContainsNonFiniteReports)
{
    std::array<float, 4> data { 0.5f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f };
    const BufferView<float> view { data.data(), 4 };
    // NaN is skipped, so the largest absolute value is 3, while containsNonFinite still reports
    // it.
    EXPECT_EQ (qlib::dsp::getMagnitude (view), 3.0f);
    EXPECT_TRUE (qlib::dsp::containsNonFinite (view, 0));

    data[2] = -std::numeric_limits<float>::infinity();
    EXPECT_EQ (qlib::dsp::getMagnitude (view), std::numeric_limits<float>::infinity());

    data[2] = 0.0f;
    EXPECT_FALSE (qlib::dsp::containsNonFinite (view, 0));
}

TEST (BufferView, NullDataMakesAnEmptyView)
{
    const BufferView<float> view { static_cast<float*> (nullptr), 16 };
    EXPECT_TRUE (view.isEmpty());
    EXPECT_EQ (view.getNumChannels(), 0);
}
