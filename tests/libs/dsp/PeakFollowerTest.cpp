/*
 * Tests a PeakFollower whose step(current, target) returns the next envelope value, rising with
 * the rise time and falling with the fall time, both counted in samples. The step tests check that
 * the sample count needed to cover 1 − 1/e of a step matches that time. The other tests check that
 * a steady input is reached and that zero times jump straight to the input.
 */
#include <dsp/PeakFollower.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Samples until the envelope has covered 1 − 1/e of its way from `from` to `to`. */
int samplesToCover (const qlib::dsp::PeakFollower& follower, float from, float to)
{
    auto e = from;
    for (int n = 1; n < 10000000; ++n)
    {
        e = follower.step (e, to);
        if ((e - to) / (from - to) <= std::exp (-1.0f))
            return n;
    }
    return -1;
}
} // namespace

TEST (PeakFollower, RisesAndFallsWithTheirOwnTimeConstants)
{
    for (const float rise : { 1.0f, 48.0f, 4800.0f })
        for (const float fall : { 10.0f, 2400.0f, 36000.0f })
        {
            const qlib::dsp::PeakFollower follower { rise, fall };
            // The tolerance grows with the square of the time. For a rise of 1 it is about 1
            // sample; for a fall of 36000 it is 1e-7 · 36000² + 1 = 130.6 samples.
            EXPECT_NEAR (samplesToCover (follower, 0.0f, 1.0f), rise, 1.0e-7 * rise * rise + 1.0) << rise;
            EXPECT_NEAR (samplesToCover (follower, 1.0f, 0.25f), fall, 1.0e-7 * fall * fall + 1.0) << fall;
        }
}

TEST (PeakFollower, ASteadyInputIsFollowedToItsOwnLevel)
{
    const qlib::dsp::PeakFollower follower { 48.0f, 36000.0f };
    float e = 0.0f;
    for (int n = 0; n < 2000; ++n)
        e = follower.step (e, 0.3f);
    EXPECT_NEAR (e, 0.3f, 1.0e-6f);
}

TEST (PeakFollower, ZeroTimesJumpToTheInput)
{
    const qlib::dsp::PeakFollower instant { 0.0f, 0.0f };
    EXPECT_EQ (instant.step (0.2f, 0.7f), 0.7f);
    EXPECT_EQ (instant.step (0.7f, 0.2f), 0.2f);
}
