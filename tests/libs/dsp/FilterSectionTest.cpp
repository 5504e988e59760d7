// What every filter section promises beyond its response: its output does not depend on how a
// signal is cut into blocks, each channel keeps its own state, reset forgets the past, and the
// per-sample path of a ramping smoother runs the same arithmetic as the block path.

#include <dsp/FirstOrderFilter.h>
#include <dsp/LevelDetector.h>
#include <dsp/SecondOrderSection.h>
#include <dsp/StateVariableFilter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using namespace qlib::dsp;

// Returns `length` values uniform in [−1, 1) from a Mersenne Twister with a fixed seed. Calling it
// again with the same arguments rebuilds the same input bit for bit, which lets the tests compare
// outputs with exact equality.
std::vector<float> seededNoise (int length, unsigned seed = 7)
{
    std::mt19937 random { seed };
    std::uniform_real_distribution<float> uniform { -1.0f, 1.0f };
    std::vector<float> x ((size_t) length);
    for (auto& v : x)
        v = uniform (random);
    return x;
}

// Each traits type names a filter type and a setUp that puts it into one fixed configuration. The
// shelf and peaking types get coefficients directly; the others get a sample rate first and then
// their parameters.
struct LowpassSvf
{
    using Filter = StateVariableFilter<float, StateVariableFilterType::lowpass, 2>;
    static void setUp (Filter& f)
    {
        f.prepare (48000.0f);
        f.setParameters (3000.0f, 2.0f);
    }
};

struct AllpassSvf
{
    using Filter = StateVariableFilter<float, StateVariableFilterType::allpass, 2>;
    static void setUp (Filter& f)
    {
        f.prepare (44100.0f);
        f.setParameters (500.0f, 0.7f);
    }
};

struct FirstOrderShelf
{
    using Filter = FirstOrderFilter<float, 2>;
    static void setUp (Filter& f) { f.setCoefficients (FirstOrderCoefficients<float>::shelf (0.3f, 2.0f, 1500.0f, 48000.0f)); }
};

struct Peaking
{
    using Filter = SecondOrderSection<float, 2>;
    static void setUp (Filter& f) { f.setCoefficients (SecondOrderCoefficients<float>::peaking (900.0f, 3.0f, 4.0f, 96000.0f)); }
};

struct Detector
{
    using Filter = LevelDetector<float, 2>;
    static void setUp (Filter& f)
    {
        f.prepare (48000.0f);
        f.setAttackTime (0.5f);
        f.setReleaseTime (20.0f);
    }
};

template <typename Traits>
struct FilterSection : ::testing::Test
{
    using Filter = typename Traits::Filter;

    // Returns a freshly configured filter, so a reference and each filter under test start from
    // identical state and settings.
    static Filter make()
    {
        Filter f;
        Traits::setUp (f);
        return f;
    }
};

using Sections = ::testing::Types<LowpassSvf, AllpassSvf, FirstOrderShelf, Peaking, Detector>;
// Every TYPED_TEST below runs once for each of the five traits types in Sections.
TYPED_TEST_SUITE (FilterSection, Sections);

// A per-sample reference is compared with block processing in blocks of 1, 17 and 512. Two of
// these leave a short last block: 2000 samples are 117 blocks of 17 plus one of 11, and 3 blocks
// of 512 plus one of 464.
TYPED_TEST (FilterSection, BlockSizesDoNotChangeTheOutput)
{
    const auto input = seededNoise (2000);
    auto reference = TestFixture::make();
    std::vector<float> expected;
    for (const float x : input)
        expected.push_back (reference.processSample (x));

    for (const int blockSize : { 1, 17, 512 })
    {
        auto filter = TestFixture::make();
        auto y = input;
        // std::min trims the final block to what is left, so no call reads past the end of the
        // input.
        for (int start = 0; start < (int) y.size(); start += blockSize)
            filter.process (y.data() + start, std::min (blockSize, (int) y.size() - start));
        // Vectors of float compare element by element with ==, so the block path must give exactly
        // the same values as the per-sample path, not merely close ones.
        EXPECT_EQ (y, expected) << "blocks of " << blockSize;
    }
}

TYPED_TEST (FilterSection, ARunInLocalsCarriesOnFromTheFilterAndBack)
{
    using Filter = typename TestFixture::Filter;
    // Only filter types with a beginRun(int) member compile and run the body; for the rest the
    // test passes without checking anything.
    if constexpr (requires (Filter& f) { f.beginRun (1); })
    {
        // Runs and block calls take turns on channel 1; a run hands its states back exactly.
        const auto input = seededNoise (1200, 5);
        auto reference = TestFixture::make();
        std::vector<float> expected;
        for (const float x : input)
            expected.push_back (reference.processSample (x, 1));

        auto filter = TestFixture::make();
        auto y = input;
        for (int start = 0; start < (int) y.size(); start += 100)
        {
            // The 1200 samples split into twelve blocks of 100. Blocks starting at 0, 200, …, 1000
            // go through a run, and those at 100, 300, …, 1100 go through process, so the two
            // paths alternate six times each.
            if (start % 200 == 0)
            {
                auto run = filter.beginRun (1);
                for (int n = start; n < start + 100; ++n)
                    y[(size_t) n] = run.processSample (y[(size_t) n]);
                // endRun is called before the next process call on channel 1, so that block
                // continues from where the run stopped.
                filter.endRun (run, 1);
            }
            else
            {
                filter.process (y.data() + start, 100, 1);
            }
        }
        EXPECT_EQ (y, expected);
    }
}

TYPED_TEST (FilterSection, EachChannelKeepsItsOwnState)
{
    // Channel 0 gets noise and channel 1 silence. The right channel staying exactly zero shows
    // that channel 0's signal reaches neither channel 1's state nor its output.
    auto left = seededNoise (600, 1);
    std::vector<float> right (left.size(), 0.0f);
    float* channels[] = { left.data(), right.data() };

    auto filter = TestFixture::make();
    filter.process (BufferView<float> { channels, 2, (int) left.size() });
    for (const float y : right)
        ASSERT_EQ (y, 0.0f);

    // The right channel starts from rest: the same signal there gives what the left gave.
    auto again = seededNoise (600, 1);
    filter.process (again.data(), (int) again.size(), 1);
    EXPECT_EQ (again, left);
}

TYPED_TEST (FilterSection, ResetForgetsThePast)
{
    auto filter = TestFixture::make();
    auto past = seededNoise (300, 3);
    filter.process (past.data(), (int) past.size());
    // After reset, the filter that has processed 300 samples must match a newly made one exactly
    // on a different input (seed 4). Any state left over from the past would show up as a
    // difference.
    filter.reset();

    auto fresh = TestFixture::make();
    auto a = seededNoise (300, 4);
    auto b = a;
    filter.process (a.data(), (int) a.size());
    fresh.process (b.data(), (int) b.size());
    EXPECT_EQ (a, b);
}

TEST (FilterRamps, AStillSmootherBufferGivesTheBlockOutputAndTheLastValueStays)
{
    const auto input = seededNoise (256);

    // ramped gets only its Q here; its cutoff comes solely from the per-sample array, held at the
    // block filter's 2500 Hz. Equal outputs therefore show that the varying path computes the same
    // as the fixed one.
    StateVariableFilter<float, StateVariableFilterType::highpass> block, ramped;
    for (auto* f : { &block, &ramped })
        f->prepare (48000.0f);
    block.setParameters (2500.0f, 1.2f);
    ramped.setQValue (1.2f);

    auto a = input, b = input;
    block.process (a.data(), (int) a.size());
    const std::vector<float> cutoffs (input.size(), 2500.0f);
    ramped.processVarying (b.data(), (int) b.size(), 0, cutoffs.data());
    EXPECT_EQ (a, b);
    EXPECT_EQ (ramped.getCutoffFrequency(), 2500.0f);

    const std::vector<float> qValues (input.size(), 1.2f);
    // The second round starts from the states both filters reached after the first 256 samples, so
    // it also checks that those states matched. This time Q is supplied per sample as well.
    a = b = input;
    block.process (a.data(), (int) a.size());
    ramped.processVarying (b.data(), (int) b.size(), 0, cutoffs.data(), qValues.data());
    EXPECT_EQ (a, b);

    SecondOrderSection<float> section, varying;
    const auto coefficients = SecondOrderCoefficients<float>::highShelf (2500.0f, 0.7f, 2.0f, 48000.0f);
    section.setCoefficients (coefficients);
    a = b = input;
    section.process (a.data(), (int) a.size());
    // varying never gets setCoefficients. The lambda supplies the same coefficients for every
    // sample index, so its output must match the section configured up front.
    varying.processVarying (b.data(), (int) b.size(), 0, [&] (int) { return coefficients; });
    EXPECT_EQ (a, b);

    FirstOrderFilter<float> onePole, varyingOnePole;
    const auto lowpass = FirstOrderCoefficients<float>::lowpass (700.0f, 48000.0f);
    onePole.setCoefficients (lowpass);
    a = b = input;
    onePole.process (a.data(), (int) a.size());
    varyingOnePole.processVarying (b.data(), (int) b.size(), 0, [&] (int) { return lowpass; });
    EXPECT_EQ (a, b);
    // The coefficients supplied for the last sample remain set after processVarying.
    EXPECT_EQ (varyingOnePole.getCoefficients().a1, lowpass.a1);
}

TEST (FilterRamps, ACutoffRampMovesTheResponseSampleBySample)
{
    // A cutoff gliding from 200 Hz to 8 kHz over the block: the low-pass lets a 4 kHz tone pass
    // only towards the end, and leaves the filter at 8 kHz.
    constexpr float fs = 48000.0f;
    constexpr int length = 4800;
    std::vector<float> tone ((size_t) length), cutoffs ((size_t) length);
    for (int n = 0; n < length; ++n)
    {
        tone[(size_t) n] = std::sin (2.0f * 3.14159265f * 4000.0f * (float) n / fs);
        // The cutoff is 200·40^(n/4799): 200 Hz at n = 0, about 233 Hz at n = 200, about 317 Hz at
        // n = 600, about 7.4 kHz at n = 4700 and 8 kHz at the last sample.
        cutoffs[(size_t) n] = 200.0f * std::pow (40.0f, (float) n / (float) (length - 1));
    }

    StateVariableFilter<float, StateVariableFilterType::lowpass> filter;
    filter.prepare (fs);
    // The tone is filtered in place, so peak below measures the filter's output.
    filter.processVarying (tone.data(), length, 0, cutoffs.data());
    EXPECT_EQ (filter.getCutoffFrequency(), cutoffs.back());

    const auto peak = [&] (int from, int to) {
        float p = 0.0f;
        for (int n = from; n < to; ++n)
            p = std::max (p, std::abs (tone[(size_t) n]));
        return p;
    };
    EXPECT_LT (peak (200, 600), 0.01f); // around 300 Hz: 4 kHz is far above the cutoff
    // At 48 kHz one period of 4 kHz is 12 samples, so each window spans several whole periods and
    // its peak approximates the output amplitude.
    EXPECT_GT (peak (length - 100, length), 0.9f); // near 8 kHz: it passes
}
} // namespace

// Three sections run one after another with process must give exactly what processInSeries gives
// over three identically designed sections. The input crosses a block boundary at sample 333 (333
// + 367 = 700).
TEST (FilterSeries, SectionsInSeriesGiveWhatEachGivesInTurnAndKeepTheirStates)
{
    const auto input = seededNoise (700, 9);
    const std::array designs { SecondOrderCoefficients<float>::peaking (2250.0f, 1.6f, 3.0f, 48000.0f),
                               SecondOrderCoefficients<float>::peaking (9000.0f, 1.6f, 0.4f, 48000.0f),
                               SecondOrderCoefficients<float>::highShelf (12000.0f, 0.7f, 2.0f, 48000.0f) };
    std::array<SecondOrderSection<float, 2>, 3> inTurn, inSeries;
    for (std::size_t k = 0; k < designs.size(); ++k)
    {
        inTurn[k].setCoefficients (designs[k]);
        inSeries[k].setCoefficients (designs[k]);
    }

    // Two blocks on channel 1, so that the states carry over and channel 0 stays untouched.
    auto expected = input;
    auto series = input;
    for (const auto& [start, length] : { std::pair { 0, 333 }, std::pair { 333, 367 } })
    {
        for (auto& section : inTurn)
            section.process (expected.data() + start, length, 1);
        SecondOrderSection<float, 2>::processInSeries<3> ({ &inSeries[0], &inSeries[1], &inSeries[2] }, series.data() + start, length, 1);
    }
    EXPECT_EQ (series, expected);
    // Feeding zero to channel 0 of each series section must give zero. The test takes that as
    // channel 0 still being at rest after both blocks went to channel 1.
    for (std::size_t k = 0; k < designs.size(); ++k)
        EXPECT_EQ (inSeries[k].processSample (0.0f, 0), 0.0f) << k;
}
