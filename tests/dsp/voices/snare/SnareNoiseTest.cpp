#include <core/ArenaAllocator.h>
#include <dsp/voices/snare/SnareNoise.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** Two hits' worth of sizzle from a fresh noise, in blocks of 64. */
std::vector<float> sizzle (int numBlocks)
{
    constexpr int n = 64;
    quenz::dsp::SnareNoise noise;
    qlib::core::ArenaAllocator arena { noise.prepare (48000.0, n) + 64 };
    std::vector<float> trigger (n, 0.0f);
    std::fill_n (trigger.begin(), 48, 1.0f);

    std::vector<float> out;
    for (int b = 0; b < numBlocks; ++b)
    {
        arena.clear();
        const auto* block = noise.process (trigger.data(), n, arena);
        out.insert (out.end(), block, block + n);
        std::fill (trigger.begin(), trigger.end(), 0.0f);
    }
    return out;
}
} // namespace

TEST (SnareNoise, FollowsFromItsSeedAndRunsOn)
{
    const auto a = sizzle (8);
    EXPECT_EQ (a, sizzle (8));

    // The generator is not rewound by a hit: the second half differs from the first.
    const std::vector<float> firstHalf (a.begin(), a.begin() + 256);
    const std::vector<float> secondHalf (a.begin() + 256, a.end());
    EXPECT_NE (firstHalf, secondHalf);
}
