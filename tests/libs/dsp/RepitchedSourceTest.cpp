#include <dsp/RepitchedSource.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace qlib::dsp;

/**
 * A source whose samples count its own time: a ramp that rises by one per source sample. The
 * linear converter is exact on a ramp, so the output's slope is the speed factor and its offset
 * from the host's time is the delay.
 */
class RampSource : public RepitchedSource<SRCResampler<4>>
{
public:
    RampSource()
        : RepitchedSource (1.65f)
    {
    }

    int preparedBlock = 0;
    long rendered = 0;

protected:
    void prepareRepitched (double, int maxSourceBlock, int) override { preparedBlock = maxSourceBlock; }
    void resetRepitched() override { rendered = 0; }
    void processRepitched (const BufferView<float>& block) override
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.getWritePointer (0)[i] = (float) rendered++;
    }
};

std::vector<float> renderBlocks (RampSource& source, int totalSamples, const std::vector<int>& blockSizes)
{
    std::vector<float> out;
    for (int start = 0, b = 0; start < totalSamples; ++b)
    {
        const auto n = std::min (blockSizes[(size_t) b % blockSizes.size()], totalSamples - start);
        const auto block = source.processRepitchedSource (n);
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
        start += n;
    }
    return out;
}

TEST (RepitchedSource, PreparesTheSourceForTheLargestFactor)
{
    RampSource source;
    source.prepareRepitchedSource (48000.0, 512);
    EXPECT_EQ (source.preparedBlock, (int) std::ceil (512 * 1.65));
}

TEST (RepitchedSource, AtFactorOneDelaysTheSourceByAConstant)
{
    for (const auto& sizes : std::vector<std::vector<int>> { { 1 }, { 17 }, { 512 }, { 1, 17, 300, 64 } })
    {
        RampSource source;
        source.prepareRepitchedSource (48000.0, 512);
        const auto out = renderBlocks (source, 4000, sizes);
        ASSERT_GT (out.size(), 3900u);
        const auto delay = (float) 100 - out[100];
        for (std::size_t i = 100; i < out.size(); ++i)
            ASSERT_FLOAT_EQ ((float) i - out[i], delay) << "sample " << i << ", first block " << sizes[0];
        EXPECT_LE (std::abs (delay), 2.0f);
    }
}

TEST (RepitchedSource, PlaysTheSourceAtTheFactorWithoutDrift)
{
    for (const auto factor : { 1.5f, 1.0976f, 0.6667f })
    {
        RampSource source;
        source.prepareRepitchedSource (48000.0, 512);
        source.setRepitchFactor (factor);
        constexpr int total = 64 * 1500;
        const auto out = renderBlocks (source, total, { 64 });

        // Every output step advances the source by the factor...
        // (over the first samples only, where the ramp's float steps are fine enough)
        for (std::size_t i = 10; i < 8000; ++i)
            ASSERT_NEAR (out[i + 1] - out[i], factor, 4.0e-3f) << "factor " << factor << ", sample " << i;
        // ...and the output keeps pace with the host: the source renders n · f per n, and the
        // count delivered stays within a couple of samples of what was asked.
        EXPECT_NEAR ((double) source.rendered, (double) total * factor, 1.0);
        EXPECT_NEAR ((double) out.size(), (double) total, 3.0) << "factor " << factor;
    }
}

TEST (RepitchedSource, ANewFactorTakesHoldAtOnce)
{
    RampSource source;
    source.prepareRepitchedSource (48000.0, 512);
    source.setRepitchFactor (0.6667f);
    auto out = renderBlocks (source, 2048, { 512 });
    const auto before = out.size();
    source.setRepitchFactor (1.5f);
    const auto block = source.processRepitchedSource (512);
    out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());

    EXPECT_NEAR ((double) block.getNumSamples(), 512.0, 3.0);
    for (std::size_t i = before + 2; i + 1 < out.size(); ++i)
        ASSERT_NEAR (out[i + 1] - out[i], 1.5f, 4.0e-3f) << "sample " << i - before << " after the change";
}

TEST (RepitchedSource, ResetForgetsTheConvertersHistory)
{
    RampSource fresh;
    fresh.prepareRepitchedSource (48000.0, 256);
    fresh.setRepitchFactor (1.3f);
    const auto reference = renderBlocks (fresh, 1024, { 256 });

    RampSource used;
    used.prepareRepitchedSource (48000.0, 256);
    used.setRepitchFactor (1.3f);
    (void) renderBlocks (used, 777, { 100 });
    used.resetRepitchedSource();
    EXPECT_EQ (renderBlocks (used, 1024, { 256 }), reference);
}
} // namespace
