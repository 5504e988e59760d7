#include <dsp/LinearResampler.h>
#include <dsp/RepitchedSource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using namespace qlib::dsp;

/** What one call of a converter gave: the count and the samples' bits. */
struct Call
{
    int produced = 0;
    std::vector<float> samples;

    bool operator== (const Call& other) const
    {
        return produced == other.produced && std::memcmp (samples.data(), other.samples.data(), samples.size() * sizeof (float)) == 0;
    }
};

template <typename Resampler>
Call convert (Resampler& resampler, const std::vector<float>& input, int maxOut)
{
    Call call;
    call.samples.assign ((size_t) maxOut, -7.0f);
    call.produced = resampler.process (input.data(), (int) input.size(), call.samples.data(), maxOut);
    return call;
}

/**
 * Runs a stream of random calls through both converters: input of every size from none to a few
 * hundred frames (single frames and pairs often), ratios that step by a whole or a half sample
 * (the rounding's ties) or by anything the range allows, ratio changes and resets between calls,
 * and now and then too little room for the output.
 */
void expectTheLibrarysSamples (unsigned seed, bool wildValues)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    std::uniform_int_distribution<int> percent (0, 99);
    const double tidyRatios[] { 1.0, 0.5, 2.0, 0.25, 4.0, 1.0 / 1.1, 1.0 / 0.9, 1.0 / 1.65, 0.01, 100.0 };

    SRCResampler<4> library;
    LinearResampler ours;
    auto setRatio = [&] (double r) {
        library.setRatio (r);
        ours.setRatio (r);
    };
    setRatio (1.0);

    for (int c = 0; c < 3000; ++c)
    {
        const auto roll = percent (rng);
        if (roll < 10)
            setRatio (tidyRatios[(size_t) percent (rng) % std::size (tidyRatios)]);
        else if (roll < 20)
            setRatio (std::exp (std::uniform_real_distribution<double> (std::log (0.005), std::log (200.0)) (rng)));
        else if (roll < 22)
        {
            library.reset();
            ours.reset();
        }

        const auto size = percent (rng) < 30 ? percent (rng) % 3 : percent (rng) * 3;
        std::vector<float> input ((size_t) size);
        for (auto& x : input)
            x = wildValues ? unit (rng) * std::pow (10.0f, (float) (percent (rng) % 60) - 30.0f) : unit (rng);

        const auto room = (int) std::min (4000.0, std::ceil ((size + 2) * library.getRatio()) + 2.0);
        const auto maxOut = percent (rng) < 5 ? room / 3 : room;
        const auto expected = convert (library, input, maxOut);
        const auto actual = convert (ours, input, maxOut);
        ASSERT_EQ (actual, expected) << "call " << c << ", " << size << " frames at ratio " << library.getRatio() << ", seed " << seed;
    }
}

TEST (LinearResampler, GivesTheLibrarysLinearConverterSamplesBitForBitInEveryChunking)
{
    for (unsigned seed = 1; seed <= 4; ++seed)
    {
        expectTheLibrarysSamples (seed, false);
        expectTheLibrarysSamples (seed, true);
    }
}

TEST (LinearResampler, ARampComesOutAtTheRatioWithNothingLostBetweenCalls)
{
    LinearResampler resampler;
    resampler.setRatio (0.8);
    std::vector<float> out;
    float next = 0.0f;
    for (const auto size : { 1, 1, 7, 1, 64, 2, 300, 1, 33 })
    {
        std::vector<float> input ((size_t) size);
        for (auto& x : input)
            x = next++;
        std::vector<float> block (512);
        const auto produced = resampler.process (input.data(), size, block.data(), (int) block.size());
        out.insert (out.end(), block.begin(), block.begin() + produced);
    }
    // The converter starts from its first frame twice over: one frame of delay.
    ASSERT_GT (out.size(), 300u);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_FLOAT_EQ (out[i], std::max (0.0f, (float) i * 1.25f - 1.0f)) << "sample " << i;
    EXPECT_LE ((float) out.size() * 1.25f, next);
}
} // namespace
