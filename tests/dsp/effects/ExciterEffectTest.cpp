/*
 * Tests the exciter by rendering snare a's exciter parameters through new effects and comparing
 * the output with a double-precision model of its saturation. Mix and depth together set how much
 * of the saturated signal joins the input. The tests check bit-exact pass-through when either is
 * zero, the saturated signal alone when both are full, and input plus saturated signal when their
 * product is one half. They also check that the tone control leaves the output unchanged and that
 * a mix change ramps smoothly.
 */
#include "EffectReports.h"
#include "VoiceEffectBlocks.h"

#include <dsp/effects/ExciterEffect.h>

#include <support/EffectRig.h>
#include <support/TestSignals.h>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
using namespace quenz;
using namespace quenz::test;

/** The four-lane reciprocal square root's relative error, which the saturation may carry. */
constexpr double estimateError = 1.5 / 4096.0;

struct ExciterEffectTest : ::testing::Test
{
    /** The exciter of snare a at the given mix, depth and drive, prepared at 48 kHz. */
    std::vector<float> render (const std::vector<float>& input, float mix, float depth, float drive)
    {
        // The tone parameter is not written here, so a value set earlier by a test carries into
        // each render.
        setPlain (exciter.mix, mix);
        setPlain (exciter.depth, depth);
        setPlain (exciter.drive, drive);
        return renderFresh<dsp::ExciterEffect> (exciter, input);
    }

    static double saturated (double x, double drive)
    {
        // Drive scales the input by 1 + 4 × drive and u/√(1 + u²) keeps the result within ±1; x =
        // 0.2 at drive 1 gives u = 1 and 1/√2 ≈ 0.707.
        const auto u = x * (1.0 + 4.0 * drive);
        return u / std::sqrt (1.0 + u * u);
    }

    VoiceEffectBlocks blocks;
    dsp::ExciterParams& exciter = blocks.snareA.chainParams.exciter;
};
} // namespace

TEST_F (ExciterEffectTest, NoMixOrNoDepthPassesTheVoiceBitExactWhateverTheDrive)
{
    // Noise at 1.5 and a sine of amplitude 4 lie deep in the saturation, so any wet signal
    // reaching the output would show.
    const auto input = mix (whiteNoise (4800, 5, 1.5), sine (80.0, 48000.0, 4800, 4.0));
    for (const auto& [mixValue, depth] : { std::pair { 0.0f, 1.0f }, std::pair { 1.0f, 0.0f } })
        for (const float drive : { 0.0f, 1.0f })
            EXPECT_EQ (render (input, mixValue, depth, drive), input) << mixValue << " " << depth << " " << drive;
}

TEST_F (ExciterEffectTest, FullMixAndDepthGiveTheSaturatedSignalAlone)
{
    const std::vector<float> input (256, 0.2f);
    for (const auto y : render (input, 1.0f, 1.0f, 1.0f))
        ASSERT_NEAR (y, 1.0 / std::sqrt (2.0), estimateError / std::sqrt (2.0));

    const auto noise = whiteNoise (1000, 9, 2.0);
    const auto output = render (noise, 1.0f, 1.0f, 0.3f);
    for (std::size_t i = 0; i < noise.size(); ++i)
    {
        const auto expected = saturated (noise[i], 0.3);
        // The tolerance is relative to the estimate's error, plus a small absolute floor for
        // samples near zero.
        ASSERT_NEAR (output[i], expected, estimateError * std::abs (expected) + 1.0e-7) << i;
    }
}

TEST_F (ExciterEffectTest, HalfOfMixTimesDepthAddsTheSaturatedSignalToTheInput)
{
    const auto noise = whiteNoise (1000, 11, 1.0);
    // Both pairs give mix × depth = 0.5, where the output must be the input plus the whole
    // saturated signal.
    for (const auto& [mixValue, depth] : { std::pair { 1.0f, 0.5f }, std::pair { 0.5f, 1.0f } })
    {
        const auto output = render (noise, mixValue, depth, 0.5f);
        for (std::size_t i = 0; i < noise.size(); ++i)
        {
            const auto wet = saturated (noise[i], 0.5);
            ASSERT_NEAR (output[i], noise[i] + wet, estimateError * std::abs (wet) + 1.0e-6) << i;
        }
    }
}

TEST_F (ExciterEffectTest, TheToneControlDoesNotReachTheOutput)
{
    const auto input = mix (whiteNoise (9600, 2, 0.5), sine (3000.0, 48000.0, 9600, 0.5));
    setPlain (exciter.tone, 20.0f);
    const auto low = render (input, 0.7f, 0.6f, 0.5f);
    setPlain (exciter.tone, 20000.0f);
    EXPECT_EQ (render (input, 0.7f, 0.6f, 0.5f), low);
}

TEST_F (ExciterEffectTest, AMixChangeGlidesInsteadOfJumping)
{
    setPlain (exciter.mix, 0.0f);
    dsp::ExciterEffect effect { exciter };
    EffectRig rig { effect, { .maxBlockSize = 64 } };
    const std::vector<float> level (64, 0.5f);
    // One block at mix zero settles the effect on the dry signal before the change.
    rig.process (level);

    setPlain (exciter.mix, 1.0f);
    setPlain (exciter.depth, 1.0f);
    const auto glide = rig.process (std::vector<float> (4800, 0.5f));
    const auto fullyWet = saturated (0.5, exciter.drive->get());
    EXPECT_NEAR (glide.front(), 0.5, 0.01); // starts from the dry signal
    // At 48 kHz the 50 ms ramps span 2400 samples, so sample 1199 is halfway and sample 2399 is
    // where they end.
    EXPECT_NEAR (glide[1199], 0.5 * 0.5 + 0.5 * fullyWet, 0.01); // halfway through the 50 ms ramps
    EXPECT_NEAR (glide[2399], fullyWet, 1.0e-3); // then wet alone
    // No step between neighbouring samples may exceed 0.001.
    for (std::size_t i = 1; i < glide.size(); ++i)
        ASSERT_LT (std::abs (glide[i] - glide[i - 1]), 1.0e-3) << i;
}

TEST_F (ExciterEffectTest, ReportsItsMixAsAmountAndDriveAndDepthAsItsSection)
{
    // Mix is the only amount; drive and depth, in that order, form the Exciter section.
    expectReport (dsp::ExciterEffect { exciter },
                  { .name = "Exciter",
                    .amounts = { exciter.mix.get() },
                    .sections = { { "Exciter", { exciter.drive.get(), exciter.depth.get() } } } });
}
