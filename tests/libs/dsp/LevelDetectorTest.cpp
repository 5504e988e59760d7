#include <dsp/LevelDetector.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace qlib::dsp;

/** The first sample index at which the level has covered 1 − 1/e of a step. */
template <typename Detector>
int samplesToCover (Detector& detector, float from, float to)
{
    const float target = to + (from - to) / std::exp (1.0f);
    for (int n = 0; n < 1000000; ++n)
    {
        const float e = detector.processSample (to);
        if (from < to ? e >= target : e <= target)
            return n + 1; // n + 1 samples of the new input have been taken in
    }
    return -1;
}

struct StepCase
{
    float sampleRate, attackMs, releaseMs;
};

constexpr StepCase stepCases[] = {
    { 48000.0f, 1.0f, 50.0f },
    { 44100.0f, 0.01f, 10.0f }, // the 0.01 ms attacks of the voices: less than one sample
    { 96000.0f, 5.0f, 300.0f },
    { 22050.0f, 20.0f, 1.5f }, // a release shorter than the attack
};

template <LevelDetectorBallistics ballistics>
void expectStepTimes()
{
    for (const auto& c : stepCases)
    {
        LevelDetector<float, 1, ballistics> detector;
        detector.prepare (c.sampleRate);
        detector.setAttackTime (c.attackMs);
        detector.setReleaseTime (c.releaseMs);

        // Up from 0 to 1 in one attack time, then down to 1/e of the held level in one release time
        // (the trend detector takes one attack step on the way down first, so only its rise is
        // timed here).
        EXPECT_NEAR (samplesToCover (detector, 0.0f, 1.0f), c.attackMs * 0.001f * c.sampleRate, 1.0) << c.sampleRate << " Hz, attack " << c.attackMs;
        if constexpr (ballistics == LevelDetectorBallistics::trend)
            continue;
        for (int n = 0; n < (int) (c.sampleRate * c.attackMs * 0.03f) + 10; ++n)
            (void) detector.processSample (1.0f); // settle on 1
        EXPECT_NEAR (samplesToCover (detector, 1.0f, 0.0f), c.releaseMs * 0.001f * c.sampleRate, 1.0) << c.sampleRate << " Hz, release " << c.releaseMs;
    }
}

TEST (LevelDetector, StepReachesOneMinusOneOverEAfterTheAttackAndFallsToOneOverEAfterTheRelease)
{
    expectStepTimes<LevelDetectorBallistics::peak>();
    expectStepTimes<LevelDetectorBallistics::trend>();
}

TEST (LevelDetector, PeakBallisticsRectifyTheInput)
{
    LevelDetector<float> positive, negative;
    for (auto* d : { &positive, &negative })
    {
        d->prepare (48000.0f);
        d->setAttackTime (0.2f);
        d->setReleaseTime (5.0f);
    }
    for (int n = 0; n < 500; ++n)
    {
        const float x = std::sin (0.05f * (float) n);
        ASSERT_EQ (positive.processSample (x), negative.processSample (-x));
    }
    EXPECT_GT (positive.getLevel(), 0.5f);
}

TEST (LevelDetector, ZeroAttackFollowsRisesAtOnce)
{
    // A peak limiter's detector: instant attack, exponential release.
    LevelDetector<float> detector;
    detector.prepare (48000.0f);
    detector.setAttackTime (0.0f);
    detector.setReleaseTime (10.0f);
    EXPECT_EQ (detector.processSample (0.3f), 0.3f);
    EXPECT_EQ (detector.processSample (-0.8f), 0.8f);
    EXPECT_NEAR (detector.processSample (0.0f), 0.8f * std::exp (-1.0f / 480.0f), 1e-7);
}

TEST (LevelDetector, TrendBallisticsNoticeAFallOneSampleLate)
{
    // The trend detector still uses its attack on the first sample after the input drops below
    // the level, because the level rose on the sample before.
    LevelDetector<float, 1, LevelDetectorBallistics::trend> trend;
    LevelDetector<float> peak;
    trend.prepare (48000.0f);
    peak.prepare (48000.0f);
    trend.setAttackTime (0.5f);
    peak.setAttackTime (0.5f);
    trend.setReleaseTime (40.0f);
    peak.setReleaseTime (40.0f);

    for (int n = 0; n < 20; ++n)
        ASSERT_EQ (trend.processSample (1.0f), peak.processSample (1.0f));
    const float held = peak.getLevel();
    const float trendFall = trend.processSample (0.0f);
    const float peakFall = peak.processSample (0.0f);
    EXPECT_LT (trendFall, peakFall); // the attack coefficient pulls it down faster
    EXPECT_NEAR (peakFall, held * std::exp (-1.0f / (48000.0f * 0.04f)), 1e-6);
    // From then on both release alike.
    const float trendNext = trend.processSample (0.0f);
    EXPECT_NEAR (trendNext / trendFall, peak.processSample (0.0f) / peakFall, 1e-6);
}
} // namespace
