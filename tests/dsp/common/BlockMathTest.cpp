#include <dsp/common/BlockMath.h>

#include <gtest/gtest.h>

#include <cmath>

TEST (BlockMath, ExpIsWithinOneUnitInTheLastPlace)
{
    // Dense over the range the voices use, sparser out to the ends of the float range.
    struct Range
    {
        float from, to, step;
    };
    for (const auto r : { Range { -2.0f, 2.0f, 1.0e-4f }, Range { -87.0f, 87.0f, 0.0137f } })
        for (auto x = r.from; x <= r.to; x += r.step)
        {
            const auto exact = std::exp ((double) x);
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
