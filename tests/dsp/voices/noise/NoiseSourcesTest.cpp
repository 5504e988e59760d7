/*
 * Checks four noise generators by rendering blocks through their process call and measuring the
 * results. A typed test runs PinkNoise, GaussianNoise, WhiteNoise and NormalNoise through one
 * determinism check: instances built alike give the same stream and do not disturb each other.
 * Per-source tests then compare spectra, moments and value ranges with what each distribution
 * should give, using the helper moments for mean, deviation and lag-one correlation. GaussianNoise
 * is also checked through its static helpers and against its own pair-by-pair draws, to show that
 * blocked and single draws agree.
 */
#include <dsp/voices/noise/GaussianNoise.h>
#include <dsp/voices/noise/NormalNoise.h>
#include <dsp/voices/noise/PinkNoise.h>
#include <dsp/voices/noise/WhiteNoise.h>

#include "support/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace
{
using namespace quenz::dsp;

// Fixed seeds, so every run draws the same sequence; the tests rely only on their being fixed and
// shared by the instances they compare.
constexpr std::uint32_t snareSeed = 19088161u;
constexpr std::uint32_t clapSeed = 305210182u;

struct Moments
{
    double mean = 0.0;
    double deviation = 0.0;
    double lagOneCorrelation = 0.0; // of successive samples
};

// Two passes: the mean first, then the squared deviations about it. The deviation divides by the
// full count, not count − 1. x must not be empty, since the mean divides by its size.
Moments moments (const std::vector<float>& x)
{
    double sum = 0.0;
    for (const float v : x)
        sum += v;
    Moments m;
    m.mean = sum / (double) x.size();

    double squares = 0.0, lagged = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double d = x[i] - m.mean;
        squares += d * d;
        if (i > 0)
            lagged += d * (x[i - 1] - m.mean);
    }
    m.deviation = std::sqrt (squares / (double) x.size());
    // Normalised by the whole sum of squares, so uncorrelated noise gives about 0 and a slowly
    // varying signal approaches 1.
    m.lagOneCorrelation = lagged / squares;
    return m;
}

// One process call fills a fresh vector; on the same source, successive calls continue one stream.
template <typename Source>
std::vector<float> render (Source& source, int n)
{
    std::vector<float> out ((std::size_t) n);
    source.process (out.data(), n);
    return out;
}

//==============================================================================
// Every source: equal seeds give equal noise, and instances share no state.

template <typename Source>
Source makeSource();
// Each specialisation builds a source the way the tests below do; PinkNoise and NormalNoise take
// their default construction.
template <>
PinkNoise makeSource<PinkNoise>()
{
    return {};
}
template <>
GaussianNoise makeSource<GaussianNoise>()
{
    return GaussianNoise { snareSeed };
}
template <>
WhiteNoise makeSource<WhiteNoise>()
{
    return WhiteNoise { clapSeed };
}
template <>
NormalNoise makeSource<NormalNoise>()
{
    return NormalNoise {};
}

template <typename Source>
struct EveryNoiseSource : ::testing::Test
{
};

using NoiseSources = ::testing::Types<PinkNoise, GaussianNoise, WhiteNoise, NormalNoise>;
TYPED_TEST_SUITE (EveryNoiseSource, NoiseSources);

TYPED_TEST (EveryNoiseSource, EqualSeedsAgreeAndInstancesAreIndependent)
{
    auto reference = makeSource<TypeParam>();
    const auto expected = render (reference, 4096);

    // Two more instances of the same seed, drawn from in turn: neither disturbs the other.
    auto a = makeSource<TypeParam>();
    auto b = makeSource<TypeParam>();
    std::vector<float> fromA, fromB;
    // Each pass takes a's next 64 samples and b's next 128, keeping only b's first 64, so fromB
    // collects b's blocks 0, 2, 4 and so on.
    for (int block = 0; block < 64; ++block)
    {
        const auto blockA = render (a, 64);
        const auto blockB = render (b, 64);
        render (b, 64); // b runs ahead
        fromA.insert (fromA.end(), blockA.begin(), blockA.end());
        fromB.insert (fromB.end(), blockB.begin(), blockB.end());
    }

    // a, drawn in 64-sample blocks, must match the single 4096-sample block, so block size does
    // not change the stream; only fromB's first 64 samples line up with the reference.
    EXPECT_EQ (fromA, expected);
    EXPECT_NE (fromB, expected);
    EXPECT_TRUE (std::equal (fromB.begin(), fromB.begin() + 64, expected.begin()));
}

//==============================================================================
TEST (PinkNoise, FallsThreeDecibelsPerOctave)
{
    // A -3 dB per octave density puts equal energy into every octave band.
    constexpr double sampleRate = 48000.0;
    PinkNoise pink;
    const auto x = render (pink, 1 << 18);
    // Each band runs from centre/√2 to centre·√2, one octave wide; for example 1000 Hz gives 707
    // to 1414 Hz. Every band must sit within 1 dB of the seven-band mean.
    const std::vector<double> centres { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };
    std::vector<double> bands;
    for (const double centre : centres)
        bands.push_back (10.0 * std::log10 (quenz::test::bandEnergy (x, sampleRate, centre / std::numbers::sqrt2, centre * std::numbers::sqrt2)));

    double mean = 0.0;
    for (const double band : bands)
        mean += band / (double) bands.size();
    for (std::size_t i = 0; i < bands.size(); ++i)
        EXPECT_NEAR (bands[i], mean, 1.0) << centres[i] << " Hz";

    const auto m = moments (x);
    EXPECT_NEAR (m.mean, 0.0, 0.01);
    EXPECT_GT (m.lagOneCorrelation, 0.5); // unlike white noise
    // The values must stay in [-0.5, 0.5).
    const auto [low, high] = std::minmax_element (x.begin(), x.end());
    EXPECT_GE (*low, -0.5f);
    EXPECT_LT (*high, 0.5f);
}

TEST (PinkNoise, ResetNeverReplaysTheNoise)
{
    PinkNoise pink;
    const auto first = render (pink, 300);
    render (pink, 1000);

    // The counter and rows start again, the random state does not.
    pink.reset();
    EXPECT_NE (render (pink, 300), first);
}

//==============================================================================
TEST (GaussianNoise, RadiusIsFiniteForEveryDraw)
{
    // Every 24-bit value of u1, including the two whose polynomial logarithm of 1 - u1 is
    // slightly positive.
    int positiveLogarithms = 0;
    // Covers all 2^24 values of k, with u1 = k·2^-24, the same step as the exact check below.
    for (std::uint32_t k = 0; k < (1u << 24); ++k)
    {
        const float r = GaussianNoise::radius (k);
        ASSERT_TRUE (std::isfinite (r) && r >= 0.0f) << k;
        if (GaussianNoise::logApprox (1.0f - (float) k * 5.9604645e-8f) > 0.0f)
        {
            ++positiveLogarithms;
            EXPECT_EQ (r, 0.0f) << k;
        }
        // The double-precision logarithm runs on every 61st k only, keeping the loop cheap while
        // still spreading across the range.
        if (k % 61 == 0)
        {
            // r^2 = -2 ln(1 - u1) to the accuracy of the polynomial logarithm.
            const double exact = -2.0 * std::log (1.0 - k * 0x1p-24);
            ASSERT_NEAR ((double) r * r, exact, 2e-4) << k;
        }
    }
    EXPECT_EQ (positiveLogarithms, 2);
    // The largest k gives 1 − u1 = 2^-24, so r² = −2 ln 2^-24 = 48 ln 2 and r ≈ 5.77.
    EXPECT_NEAR (GaussianNoise::radius ((1u << 24) - 1), std::sqrt (2.0 * 24.0 * std::numbers::ln2), 1e-3);
}

TEST (GaussianNoise, SineApproximationStaysClose)
{
    for (int i = -2000; i <= 2000; ++i)
    {
        // 4001 points from −π to π inclusive.
        const float y = (float) (std::numbers::pi * i / 2000.0);
        ASSERT_NEAR (GaussianNoise::sinApprox (y), std::sin ((double) y), 7.5e-4) << y;
    }
}

TEST (GaussianNoise, IsStandardNormal)
{
    GaussianNoise noise { snareSeed };
    const auto x = render (noise, 2'000'000); // 10^6 pairs

    const auto m = moments (x);
    EXPECT_NEAR (m.mean, 0.0, 0.01);
    EXPECT_NEAR (m.deviation, 1.0, 0.01);
    EXPECT_NEAR (m.lagOneCorrelation, 0.0, 0.005); // within and between pairs

    // The bell shape, not merely the right deviation: the share within one and two deviations.
    const auto share = [&] (double limit) { return (double) std::count_if (x.begin(), x.end(), [=] (float v) { return std::abs (v) < limit; }) / (double) x.size(); };
    EXPECT_NEAR (share (1.0), 0.6827, 0.003);
    EXPECT_NEAR (share (2.0), 0.9545, 0.002);
}

TEST (GaussianNoise, OddBlocksDropTheLastSecondValue)
{
    GaussianNoise blocks { snareSeed };
    GaussianNoise pairs { snareSeed };

    // A block of 5 uses three pairs and drops the second value of the third; the block of 3 starts
    // on the fourth pair, so both instances end after 5 pairs.
    std::vector<float> five (5), three (3);
    blocks.process (five.data(), 5);
    blocks.process (three.data(), 3);

    std::vector<GaussianNoise::Pair> p;
    for (int i = 0; i < 5; ++i)
        p.push_back (pairs.nextPair());
    EXPECT_EQ (five, (std::vector<float> { p[0].first, p[0].second, p[1].first, p[1].second, p[2].first }));
    EXPECT_EQ (three, (std::vector<float> { p[3].first, p[3].second, p[4].first }));
    EXPECT_EQ (blocks.getState(), pairs.getState());
}

TEST (GaussianNoise, BlocksGiveThePairsOneByOne)
{
    // Blocks make their draws first and their pairs side by side; the pairs are nextPair's.
    GaussianNoise blocks { snareSeed };
    GaussianNoise pairs { snareSeed };
    // Block sizes below, at and above 64 pairs run one after another on the same instances, so
    // each block must continue exactly where the last one ended.
    for (const int pairsInBlock : { 1, 63, 64, 65, 200 })
    {
        std::vector<float> block ((std::size_t) (2 * pairsInBlock));
        blocks.processPairs (block.data(), pairsInBlock);
        for (std::size_t k = 0; k < block.size(); k += 2)
        {
            const auto p = pairs.nextPair();
            ASSERT_EQ (block[k], p.first) << pairsInBlock << " pairs, value " << k;
            ASSERT_EQ (block[k + 1], p.second) << pairsInBlock << " pairs, value " << k + 1;
        }
    }
    EXPECT_EQ (blocks.getState(), pairs.getState());
}

//==============================================================================
TEST (WhiteNoise, IsUniformInMinusOneToOne)
{
    WhiteNoise noise { clapSeed };
    const auto x = render (noise, 1'000'000);

    const auto [low, high] = std::minmax_element (x.begin(), x.end());
    EXPECT_GE (*low, -1.0f);
    EXPECT_LT (*high, 1.0f);
    EXPECT_LT (*low, -0.999f);
    EXPECT_GT (*high, 0.999f);
    // 16777216 is 2^24, so each of the first 1000 values must be a whole multiple of 2^-24.
    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_EQ (x[i] * 16777216.0f, std::trunc (x[i] * 16777216.0f)); // steps of 2^-24

    const auto m = moments (x);
    EXPECT_NEAR (m.mean, 0.0, 0.005);
    // A uniform on [-1, 1) has deviation 1/√3 ≈ 0.577; the tolerance is 1 % of that.
    EXPECT_NEAR (m.deviation, 1.0 / std::sqrt (3.0), 0.01 / std::sqrt (3.0));
    EXPECT_NEAR (m.lagOneCorrelation, 0.0, 0.005);
}

//==============================================================================
TEST (NormalNoise, HasTheDeviationOfOneOverRootTwo)
{
    NormalNoise noise;
    const auto x = render (noise, 200'000);
    const auto m = moments (x);
    EXPECT_NEAR (m.mean, 0.0, 0.01);
    // 0.70710677 is 1/√2, with a 2 % tolerance.
    EXPECT_NEAR (m.deviation, 0.70710677, 0.02 * 0.70710677);
    EXPECT_NEAR (m.lagOneCorrelation, 0.0, 0.01);
}

TEST (NormalNoise, ReseedingRepeatsTheNoise)
{
    NormalNoise noise;
    const auto first = render (noise, 1000);
    const auto next = render (noise, 1000);
    EXPECT_NE (next, first);

    // Reseeding with defaultSeed must replay the first 1000 samples of a default-built instance,
    // and a different seed must not.
    noise.setSeed (NormalNoise::defaultSeed);
    EXPECT_EQ (render (noise, 1000), first);

    noise.setSeed (NormalNoise::defaultSeed + 1);
    EXPECT_NE (render (noise, 1000), first);
}

TEST (NormalNoise, StaysFiniteAtTheExtremeDraws)
{
    for (const float u1 : { 0.0f, NormalNoise::largestUniform })
        for (const float u2 : { 0.0f, 0.25f, NormalNoise::largestUniform })
            EXPECT_TRUE (std::isfinite (NormalNoise::fromUniforms (u1, u2))) << u1 << ", " << u2;
    // With u2 = 0.25 and the largest u1, the result must be √(23 ln 2) ≈ 3.993.
    EXPECT_NEAR (NormalNoise::fromUniforms (NormalNoise::largestUniform, 0.25f), std::sqrt (23.0 * std::numbers::ln2), 1e-3);
}
} // namespace
