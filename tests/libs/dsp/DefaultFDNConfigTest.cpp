/*
 * Tests the default 12-line feedback-delay-network configuration. It covers randomly drawn
 * relative delay lengths with seedable randomness, and a feedback matrix that must keep energy and
 * be its own inverse. It also covers per-line decay filters with separate gains below and above a
 * crossover. LineFilter passes one line's sample through applyDecay with every other line at zero,
 * so the FilterResponse helpers can measure that line as an ordinary filter.
 */
#include "FilterResponse.h"

#include <dsp/DefaultFDNConfig.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

namespace
{
using namespace qlib::dsp;
using namespace qlib::dsp::test;
using Config = DefaultFDNConfig<float, 12>;

/** One line of a configuration seen as a filter: the line's sample in, the line's sample out. */
struct LineFilter
{
    float processSample (float x)
    {
        // A fresh zeroed frame on each call keeps other lines out, while the decay state kept in
        // config joins successive calls into one filter.
        Config::Frame frame {};
        frame[(std::size_t) line] = x;
        config.applyDecay (frame);
        return frame[(std::size_t) line];
    }

    Config& config;
    int line;
};
} // namespace

TEST (DefaultFDNConfig, EveryRelativeLengthLiesInItsOwnBand)
{
    RandomSeeds seeds;
    for (int draw = 0; draw < 200; ++draw)
    {
        const auto r = drawRelativeLengths<float, 12> (seeds);
        for (std::size_t i = 0; i < r.size(); ++i)
        {
            ASSERT_GE ((double) r[i], (double) (i + 1) / 13.0) << i;
            ASSERT_LT ((double) r[i], (double) (i + 2) / 13.0) << i;
        }
    }
}

TEST (DefaultFDNConfig, DrawsDifferUnlessTheSeedsAreFixed)
{
    RandomSeeds seeds;
    EXPECT_NE ((drawRelativeLengths<float, 12> (seeds)), (drawRelativeLengths<float, 12> (seeds)));

    // Fixing a seed restarts one repeatable sequence; release goes back to unseeded draws.
    seeds.fix (7);
    const auto first = drawRelativeLengths<float, 12> (seeds);
    EXPECT_NE (first, (drawRelativeLengths<float, 12> (seeds))); // the sequence moves on
    seeds.fix (7);
    EXPECT_EQ (first, (drawRelativeLengths<float, 12> (seeds)));
    seeds.fix (8);
    EXPECT_NE (first, (drawRelativeLengths<float, 12> (seeds)));

    seeds.release();
    EXPECT_NE (first, (drawRelativeLengths<float, 12> (seeds)));
}

TEST (DefaultFDNConfig, FeedbackIsAnEnergyKeepingReflection)
{
    std::mt19937 random { 3 };
    std::normal_distribution<float> normal;
    Config::Frame x;
    for (auto& v : x)
        v = normal (random);
    const auto energy = [] (const Config::Frame& f) { return std::inner_product (f.begin(), f.end(), f.begin(), 0.0); };

    auto y = x;
    Config::applyFeedback (y);
    // A tolerance relative to the energy absorbs float rounding whatever the random vector's size.
    EXPECT_NEAR (energy (y), energy (x), 1.0e-5 * energy (x));

    Config::applyFeedback (y); // a reflection undoes itself
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR (y[i], x[i], 1.0e-5f);

    Config::Frame ones;
    ones.fill (1.0f);
    Config::applyFeedback (ones); // the all-ones direction is the one reflected
    for (const auto v : ones)
        EXPECT_FLOAT_EQ (v, -1.0f);
}

TEST (DefaultFDNConfig, EachLineDecaysByItsLowGainBelowAndItsHighGainAboveTheCrossover)
{
    for (const float sampleRate : { 44100.0f, 96000.0f })
    {
        Config config;
        config.prepare (sampleRate);
        config.setCrossover (2000.0f);
        for (int line = 0; line < Config::size; ++line)
            config.setDecayGains (line, 0.9f, 0.9f); // a plain gain
        config.setDecayGains (5, 0.8f, 0.2f);

        LineFilter damped { config, 5 };
        const auto h = impulseResponse (damped);
        EXPECT_NEAR (std::abs (responseAt (h, 0.0, sampleRate)), 0.8, 1.0e-5);
        EXPECT_NEAR (std::abs (responseAt (h, sampleRate / 2.0, sampleRate)), 0.2, 1.0e-5);
        EXPECT_NEAR (std::abs (responseAt (h, 2000.0, sampleRate)), std::sqrt (0.8 * 0.2), 1.0e-4) << sampleRate;

        LineFilter plain { config, 6 };
        const auto g = impulseResponse (plain);
        // Equal gains make a pure gain: the impulse response is 0.9 followed by zeros.
        EXPECT_FLOAT_EQ ((float) g[0], 0.9f);
        EXPECT_EQ (g[1], 0.0);
    }
}

TEST (DefaultFDNConfig, ResetClearsTheFiltersButKeepsTheirSettings)
{
    Config config;
    config.prepare (48000.0f);
    config.setDecayGains (0, 1.0f, 0.1f);
    LineFilter line { config, 0 };
    const auto fresh = impulseResponse (line, 64);

    (void) line.processSample (0.7f);
    config.reset();
    // The same impulse gives exactly the fresh response, so reset cleared the 0.7 input's state
    // while the gains of 1 and 0.1 stayed set.
    EXPECT_EQ (impulseResponse (line, 64), fresh);
}
