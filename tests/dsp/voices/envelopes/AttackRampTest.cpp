#include <dsp/voices/envelopes/AttackRamp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace
{
using quenz::dsp::AttackRamp;

std::vector<float> run (AttackRamp& ramp, int n, bool pulse)
{
    std::vector<float> out ((std::size_t) n, -1.0f);
    ramp.process (out.data(), n, pulse);
    return out;
}

bool allOnes (const std::vector<float>& block)
{
    return std::all_of (block.begin(), block.end(), [] (float v) { return v == 1.0f; });
}

TEST (AttackRamp, LengthZeroGivesOnes)
{
    AttackRamp ramp;
    EXPECT_TRUE (allOnes (run (ramp, 64, false)));
    EXPECT_TRUE (allOnes (run (ramp, 64, true)));

    ramp.setLengthSamples (0);
    EXPECT_TRUE (allOnes (run (ramp, 64, true)));
}

TEST (AttackRamp, RisesLinearlyAcrossBlocksThenHoldsOne)
{
    AttackRamp ramp;
    ramp.setLengthSamples (100);

    std::vector<float> out = run (ramp, 32, true);
    for (int block = 0; block < 4; ++block)
    {
        const auto next = run (ramp, 32, false);
        out.insert (out.end(), next.begin(), next.end());
    }

    for (int i = 0; i < 100; ++i)
        ASSERT_NEAR (out[(std::size_t) i], (float) (i + 1) / 100.0f, 1e-5f) << i;
    for (std::size_t i = 100; i < out.size(); ++i)
        ASSERT_EQ (out[i], 1.0f) << i;
    EXPECT_FALSE (ramp.isRamping());
}

TEST (AttackRamp, APulseRestartsItAtTheBlocksFirstSample)
{
    AttackRamp ramp;
    ramp.setLengthSamples (200);
    run (ramp, 64, true);
    ASSERT_TRUE (ramp.isRamping());

    // Wherever the pulse falls in the block, the ramp starts again from its first sample.
    const auto restarted = run (ramp, 64, true);
    EXPECT_FLOAT_EQ (restarted[0], 1.0f / 200.0f);
    EXPECT_NEAR (restarted[63], 64.0f / 200.0f, 1e-5f); // summed steps round a little

    // And a finished ramp restarts the same way.
    run (ramp, 512, false);
    EXPECT_TRUE (allOnes (run (ramp, 16, false)));
    EXPECT_FLOAT_EQ (run (ramp, 16, true)[0], 1.0f / 200.0f);
}

TEST (AttackRamp, APulseInsideTheBlockRestartsItAtItsOwnSample)
{
    AttackRamp ramp;
    ramp.setLengthSamples (200);
    run (ramp, 64, true);

    // The samples before the pulse go on with the ramp under way; from the pulse on it starts again.
    std::vector<float> out (64, -1.0f);
    const std::array<std::int32_t, 1> pulse { 40 };
    ramp.processFromPulses (out.data(), 64, pulse);
    EXPECT_NEAR (out[0], 65.0f / 200.0f, 1e-5f);
    EXPECT_NEAR (out[39], 104.0f / 200.0f, 1e-5f);
    EXPECT_FLOAT_EQ (out[40], 1.0f / 200.0f);
    EXPECT_NEAR (out[63], 24.0f / 200.0f, 1e-5f);

    // No pulse (none at all, or one past the block): the ramp runs on.
    const std::array<std::int32_t, 1> pastTheBlock { 64 };
    for (const auto none : { std::span<const std::int32_t> {}, std::span<const std::int32_t> { pastTheBlock } })
    {
        const auto before = out[63];
        ramp.processFromPulses (out.data(), 64, none);
        EXPECT_NEAR (out[0], before + 1.0f / 200.0f, 1e-5f) << none.size();
    }
}

TEST (AttackRamp, EveryPulseOfTheBlockRestartsItAtItsOwnSample)
{
    AttackRamp ramp;
    ramp.setLengthSamples (200);
    run (ramp, 64, true);

    // Two hits in one block, 20 samples apart: the ramp under way runs up to the first, starts
    // again there, and again at the second.
    const std::int32_t starts[] { 10, 30 };
    std::vector<float> out (64, -1.0f);
    ramp.processFromPulses (out.data(), 64, starts);
    EXPECT_NEAR (out[9], 74.0f / 200.0f, 1e-5f);
    EXPECT_FLOAT_EQ (out[10], 1.0f / 200.0f);
    EXPECT_NEAR (out[29], 20.0f / 200.0f, 1e-5f);
    EXPECT_FLOAT_EQ (out[30], 1.0f / 200.0f);
    EXPECT_NEAR (out[63], 34.0f / 200.0f, 1e-5f);

    // Two hits on one sample restart it once; a start at or past the end of the block is not in it.
    const std::int32_t together[] { 5, 5, 64 };
    ramp.processFromPulses (out.data(), 64, together);
    EXPECT_NEAR (out[4], 39.0f / 200.0f, 1e-5f);
    EXPECT_FLOAT_EQ (out[5], 1.0f / 200.0f);
    EXPECT_NEAR (out[63], 59.0f / 200.0f, 1e-5f);
}

TEST (AttackRamp, ANewLengthEndsIt)
{
    AttackRamp ramp;
    ramp.setLengthSamples (200);
    run (ramp, 64, true);

    ramp.setLengthSamples (200); // unchanged: the ramp goes on
    EXPECT_NEAR (run (ramp, 8, false)[0], 65.0f / 200.0f, 1e-5f);

    ramp.setLengthSamples (300);
    EXPECT_FALSE (ramp.isRamping());
    EXPECT_TRUE (allOnes (run (ramp, 64, false)));

    // The next hit uses the new length.
    EXPECT_FLOAT_EQ (run (ramp, 8, true)[0], 1.0f / 300.0f);
}

TEST (AttackRamp, LengthInMillisecondsIsTruncatedToWholeSamples)
{
    struct Case
    {
        float ms;
        float sampleRate;
        int samples;
    };
    for (const auto c : { Case { 0.5f, 48000.0f, 24 }, Case { 1.0f, 44100.0f, 44 }, Case { 25.0f, 48000.0f, 1200 },
                          Case { 100.0f, 192000.0f, 19200 }, Case { 0.01f, 48000.0f, 0 }, Case { 0.0f, 96000.0f, 0 } })
    {
        AttackRamp ramp;
        ramp.setSampleRate (c.sampleRate);
        ramp.setLengthMs (c.ms);
        EXPECT_EQ (ramp.getLengthSamples(), c.samples) << c.ms << " ms at " << c.sampleRate;
    }
}
} // namespace
