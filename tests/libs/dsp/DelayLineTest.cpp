#include <dsp/DelayLine.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
using namespace qlib::dsp;

/** Storage for a line with NaN guards on both sides: a read outside the storage would put a NaN
    into the output, a write outside it would change a guard. */
struct GuardedStorage
{
    static constexpr size_t guard = 64;

    explicit GuardedStorage (int maxDelay)
        : memory (DelayLine<float>::storageSizeFor (maxDelay) + 2 * guard, std::numeric_limits<float>::quiet_NaN())
    {
    }

    std::span<float> storage() { return { memory.data() + guard, memory.size() - 2 * guard }; }

    bool guardsIntact() const
    {
        for (size_t i = 0; i < guard; ++i)
            if (! std::isnan (memory[i]) || ! std::isnan (memory[memory.size() - 1 - i]))
                return false;
        return true;
    }

    std::vector<float> memory;
};

std::vector<float> noise (int length)
{
    std::mt19937 random { 5 };
    std::uniform_real_distribution<float> uniform { -1.0f, 1.0f };
    std::vector<float> x ((size_t) length);
    for (auto& v : x)
        v = uniform (random);
    return x;
}

/** The delayed input by plain indexing, zeros before the start. */
double delayed (const std::vector<float>& x, int n, double delay)
{
    const auto at = [&] (int i) { return i >= 0 ? (double) x[(size_t) i] : 0.0; };
    const int whole = (int) std::floor (delay);
    const double fraction = delay - whole;
    return (1.0 - fraction) * at (n - whole) + fraction * at (n - whole - 1);
}

TEST (DelayLine, DelaysByWholeAndFractionalSamples)
{
    constexpr int maxDelay = 1024;
    GuardedStorage memory { maxDelay };
    DelayLine<float> line;
    line.prepare (memory.storage());
    EXPECT_EQ (line.getMaximumDelay(), maxDelay);

    const auto input = noise (3000);
    for (const double delay : { 0.0, 1.0, 2.25, 17.5, 1023.75, 1024.0 })
    {
        line.reset();
        line.setDelay ((float) delay);
        for (int n = 0; n < (int) input.size(); ++n)
            ASSERT_NEAR (line.processSample (input[(size_t) n]), delayed (input, n, delay), 1e-6) << "delay " << delay << ", sample " << n;
    }
    EXPECT_TRUE (memory.guardsIntact());
}

TEST (DelayLine, ReadsStayInsideTheStorageAtAndBeyondTheLargestDelay)
{
    for (const int maxDelay : { 0, 1, 7, 1024 })
    {
        GuardedStorage memory { maxDelay };
        DelayLine<float> line;
        line.prepare (memory.storage()); // clears the storage; the guards stay NaN

        const auto input = noise (4 * maxDelay + 50);
        // Asked for more than the storage holds, the line delays by its largest delay.
        line.setDelay ((float) maxDelay + 100.5f);
        EXPECT_EQ (line.getDelay(), (float) maxDelay);
        std::vector<float> tooLong;
        for (const float x : input)
            tooLong.push_back (line.processSample (x));
        for (int n = 0; n < (int) input.size(); ++n)
            ASSERT_NEAR (tooLong[(size_t) n], delayed (input, n, maxDelay), 1e-6) << "largest delay " << maxDelay << ", sample " << n;

        // Per-sample delays sweeping across the whole range and past both ends.
        std::vector<float> delays (input.size());
        for (size_t n = 0; n < delays.size(); ++n)
            delays[n] = -3.0f + (float) (maxDelay + 6) * (float) n / (float) delays.size();
        auto swept = input;
        line.processVarying (swept.data(), (int) swept.size(), delays.data());
        for (const float y : swept)
            ASSERT_TRUE (std::isfinite (y)) << "largest delay " << maxDelay;
        EXPECT_EQ (line.getDelay(), std::clamp (delays.back(), 0.0f, (float) maxDelay));
        EXPECT_TRUE (memory.guardsIntact()) << "largest delay " << maxDelay;
    }
}

TEST (DelayLine, WithoutStoragePassesTheInputThrough)
{
    DelayLine<float> line;
    line.setDelay (10.0f);
    EXPECT_EQ (line.processSample (0.25f), 0.25f);
    EXPECT_EQ (line.getMaximumDelay(), 0);
}
} // namespace
