#include "support/AudioAnalysis.h"
#include "support/TestSignals.h"

#include <dsp/voices/filters/ClickFilter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using quenz::dsp::ClickFilter;

using quenz::test::testRate;

std::vector<float> filtered (ClickFilter& filter, std::vector<float> signal, int blockSize)
{
    for (std::size_t start = 0; start < signal.size(); start += (std::size_t) blockSize)
        filter.process (signal.data() + start, (int) std::min<std::size_t> ((std::size_t) blockSize, signal.size() - start));
    return signal;
}

std::vector<float> fixedFilter (const std::vector<float>& signal, float cutoff)
{
    ClickFilter filter;
    filter.prepare ((float) testRate, cutoff);
    return filtered (filter, signal, 512);
}

/** The RMS of a − b over [from, to) seconds. */
double rmsDifference (const std::vector<float>& a, const std::vector<float>& b, double from, double to)
{
    std::vector<float> difference;
    for (auto n = (std::size_t) (from * testRate); n < (std::size_t) (to * testRate); ++n)
        difference.push_back (a[n] - b[n]);
    return quenz::test::rms (difference);
}

TEST (ClickFilter, GlidesInOctavesAndMatchesTheNewCutoffFromFiftyMillisecondsOn)
{
    const auto noise = quenz::test::whiteNoise ((std::size_t) (0.2 * testRate), 7);
    const auto at300 = fixedFilter (noise, 300.0f);
    const auto level = quenz::test::rms (at300);

    for (const auto blockSize : { 1, 17, 512 })
    {
        ClickFilter filter;
        filter.prepare ((float) testRate, 3000.0f);
        filter.setTarget (300.0f);
        const auto gliding = filtered (filter, noise, blockSize);

        // Half way (25 ms) the cutoff stands at the geometric mean of the two, not the arithmetic one.
        const auto geometric = fixedFilter (noise, std::sqrt (3000.0f * 300.0f));
        const auto arithmetic = fixedFilter (noise, 1650.0f);
        EXPECT_LT (rmsDifference (gliding, geometric, 0.024, 0.026), 0.25 * rmsDifference (gliding, arithmetic, 0.024, 0.026)) << blockSize;

        // Still gliding shortly before the end; from 50 ms on only the state left by the last
        // moments of the glide differs, and it dies away within a few time constants.
        EXPECT_GT (rmsDifference (gliding, at300, 0.045, 0.0475), 0.1 * level) << blockSize;
        for (auto n = (std::size_t) (0.05 * testRate); n < noise.size(); ++n)
            ASSERT_NEAR (gliding[n], at300[n], 0.02 * level) << blockSize << " at sample " << n;
        for (auto n = (std::size_t) (0.06 * testRate); n < noise.size(); ++n)
            ASSERT_EQ (gliding[n], at300[n]) << blockSize << " at sample " << n;
    }
}
TEST (ClickFilter, ARunGivesTheBlocksOfAStandingCutoff)
{
    // A glide to a new target first (aim says so, and the run waits), then the standing cutoff
    // through runs and through process alike.
    ClickFilter blocks, runs;
    for (auto* filter : { &blocks, &runs })
    {
        filter->prepare ((float) testRate, 800.0f);
        filter->setTarget (3000.0f);
    }
    const auto signal = quenz::test::whiteNoise (9600, 3);
    auto expected = signal;
    auto got = signal;
    for (std::size_t start = 0; start < signal.size(); start += 480)
    {
        blocks.process (expected.data() + start, 480);
        if (runs.aim())
        {
            EXPECT_LT (start, (std::size_t) testRate / 20 + 480) << "still gliding";
            runs.process (got.data() + start, 480);
            continue;
        }
        auto run = runs.beginRun();
        for (std::size_t i = start; i < start + 480; ++i)
            got[i] = run.processSample (got[i]);
        runs.endRun (run);
    }
    EXPECT_EQ (got, expected);
}
} // namespace
