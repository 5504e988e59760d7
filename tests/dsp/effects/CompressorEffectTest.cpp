#include "EffectReports.h"
#include "VoiceEffectBlocks.h"

#include <dsp/common/FastMath.h>
#include <dsp/effects/CompressorEffect.h>

#include <support/AudioAnalysis.h>
#include <support/EffectRig.h>
#include <support/TestSignals.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

namespace
{
using namespace quenz;
using namespace quenz::test;

/** The detector's level of a constant input, b · exp (a x). */
double detectorLevel (double x)
{
    return 0.21375585 * std::exp (2.236068 * x);
}

/** The gain law and the make-up gain at envelope e, for an amount and a ratio. */
struct Law
{
    double threshold, ratio;

    Law (double amount, double r)
        : threshold (dbGain ((float) (-36.0 * amount))),
          ratio (r)
    {
    }

    [[nodiscard]] double gain (double e) const
    {
        const auto o = 1.0e5 * std::pow (2.0 * e / threshold, 1.0 / ratio - 1.0);
        return 2.0 * o / (o + 1.0e5);
    }

    /** The envelope at which the gain law gives g (its inverse). */
    [[nodiscard]] double envelopeFor (double g) const
    {
        const auto o = 1.0e5 * g / (2.0 - g);
        return 0.5 * threshold * std::pow (o / 1.0e5, 1.0 / (1.0 / ratio - 1.0));
    }

    [[nodiscard]] double makeUp() const { return std::pow (1.0 / threshold, 1.0 - 1.0 / ratio); }

    /** The input at which the envelope settles on T / 2, where the gain is 1. */
    [[nodiscard]] double unityInput() const { return std::log (0.5 * threshold / 0.21375585) / 2.236068; }
};

struct CompressorEffectTest : ::testing::Test
{
    void set (float amount, float ratio, float speedMs)
    {
        setPlain (compressor.amount, amount);
        setPlain (compressor.ratio, ratio);
        setPlain (compressor.speed, speedMs);
    }

    std::vector<float> render (const std::vector<float>& input) { return renderFresh<dsp::CompressorEffect> (compressor, input); }

    VoiceEffectBlocks blocks;
    dsp::CompressorParams& compressor = blocks.snareA.chainParams.compressor;
};
} // namespace

TEST_F (CompressorEffectTest, RatioOnePassesTheVoiceBitExactWhateverTheAmount)
{
    const auto input = mix (noiseBurst (9600, 100, 3000, 5, 1.5), decayingSine (180.0, testRate, 9600, 0.3, 0.9));
    for (const float amount : { 0.0f, 0.5f, 1.0f })
        for (const float speed : { 1.0f, 100.0f })
        {
            set (amount, 1.0f, speed);
            EXPECT_EQ (render (input), input) << amount << " " << speed;
        }
}

TEST_F (CompressorEffectTest, AConstantInputSettlesWhereTheGainLawAndMakeUpPutIt)
{
    for (const double amount : { 0.5, 1.0 })
        for (const double ratio : { 4.0, 20.0 })
        {
            const Law law { amount, ratio };
            set ((float) amount, (float) ratio, 5.0f);
            for (const double x : { -0.3, 0.05, 0.4, 1.0 })
            {
                const auto output = render (std::vector<float> (24000, (float) x));
                const auto expected = x * law.gain (detectorLevel (x)) * law.makeUp();
                EXPECT_NEAR (quenz::test::gainToDb (output.back() / expected), 0.0, 0.2)
                    << "amount " << amount << ", ratio " << ratio << ", input " << x;
            }
            // Where the envelope settles on T / 2 the gain law gives 1: only the make-up is left.
            const auto atUnity = render (std::vector<float> (24000, (float) law.unityInput()));
            EXPECT_NEAR (atUnity.back() / law.unityInput(), law.makeUp(), 0.03 * law.makeUp()) << amount << " " << ratio;
        }
}

TEST_F (CompressorEffectTest, ReleaseIsThreeTimesTheSpeedHeldToTenToSixtyMilliseconds)
{
    const Law law { 0.5, 4.0 };
    for (const auto& [speed, releaseMs] : { std::pair { 1.0f, 10.0 }, std::pair { 100.0f, 60.0 } })
    {
        set (0.5f, 4.0f, speed);
        const std::size_t stepDown = 48000;
        std::vector<float> input (stepDown + 9600, 1.0f);
        std::fill (input.begin() + (long) stepDown, input.end(), -0.5f);
        const auto output = render (input);

        // The envelope, read back through the gain law, falls from the level of 1.0 to that of −0.5.
        const auto from = detectorLevel (1.0), to = detectorLevel (-0.5);
        double measured = -1.0;
        for (auto i = stepDown; i < input.size(); ++i)
        {
            const auto e = law.envelopeFor (output[i] / (input[i] * law.makeUp()));
            if ((e - to) / (from - to) <= std::exp (-1.0))
            {
                measured = (double) (i - stepDown + 1) / testRate;
                break;
            }
        }
        EXPECT_NEAR (measured, releaseMs * 0.001, releaseMs * 0.00005) << speed;
    }
}

TEST_F (CompressorEffectTest, AHitRightAfterAResetComesOutAsAfterSilence)
{
    // A voice's chain is reset whenever the voice falls idle, so most hits start from a reset.
    // Silence settles the detector on the level of x = 0; a hit must not find it anywhere else,
    // or every hit from idle would pass its attack at the gain law's ceiling of 2 times the
    // make-up (+34 dB at amount 1 and ratio 20).
    const auto hit = mix (noiseBurst (9600, 0, 480, 3, 1.0), decayingSine (180.0, testRate, 9600, 0.3, 0.9));
    auto afterSilence = std::vector<float> ((std::size_t) testRate, 0.0f);
    afterSilence.insert (afterSilence.end(), hit.begin(), hit.end());
    const std::pair<float, float> settings[] { { 0.25f, 4.5f }, { 0.5f, 4.5f }, { 1.0f, 4.5f }, { 1.0f, 20.0f } };
    for (const auto& [amount, ratio] : settings)
        for (const float speed : { 1.0f, 15.0f, 100.0f })
        {
            set (amount, ratio, speed);
            const auto fromReset = render (hit);
            const auto settled = render (afterSilence);
            const auto onset = [] (std::span<const float> x) { return peak (x.subspan (0, 480)); };
            EXPECT_NEAR (gainToDb (onset (fromReset) / onset (std::span<const float> { settled }.subspan ((std::size_t) testRate))), 0.0, 0.1)
                << amount << " " << ratio << " " << speed;
        }
}

TEST_F (CompressorEffectTest, ChannelZeroDrivesTheGainOfEveryChannel)
{
    set (0.8f, 8.0f, 10.0f);
    dsp::CompressorEffect effect { compressor };
    EffectRig rig { effect, { .numChannels = 2 } };
    const auto drive = mix (noiseBurst (9600, 480, 2400, 6, 1.0), decayingSine (150.0, testRate, 9600, 0.2, 0.8));
    const std::vector<float> steady (9600, 0.25f);
    const auto output = rig.processChannels ({ drive, steady });
    for (std::size_t i = 0; i < drive.size(); ++i)
    {
        if (std::abs (drive[i]) > 1.0e-3f)
        {
            ASSERT_NEAR (output[1][i] / steady[i], output[0][i] / drive[i], 1.0e-5) << i;
        }
    }
    const auto [lowest, highest] = std::minmax_element (output[1].begin(), output[1].end());
    EXPECT_LT (*lowest, 0.5f * *highest); // the hits pulled the steady channel down
}

TEST_F (CompressorEffectTest, ReportsItsAmountAndSpeedAndRatioAsItsSection)
{
    expectReport (dsp::CompressorEffect { compressor },
                  { .name = "Compressor",
                    .amounts = { compressor.amount.get() },
                    .sections = { { "Compressor", { compressor.speed.get(), compressor.ratio.get() } } } });
}

TEST_F (CompressorEffectTest, LeavingRatioOneMidSoundGlidesInWithoutAClickAndSettlesAsIfItHadFollowedAllAlong)
{
    // A steady tone: at ratio 1 the detector rests; then the ratio goes to 8.
    const auto input = sine (220.0, testRate, 48000, 0.6);
    const auto change = (std::size_t) (0.25 * testRate);
    const auto renderWithChange = [&] (float ratioBefore) {
        set (0.8f, ratioBefore, 10.0f);
        dsp::CompressorEffect effect { compressor };
        EffectRig rig { effect };
        auto output = rig.process (std::vector<float> (input.begin(), input.begin() + (long) change));
        setPlain (compressor.ratio, 8.0f);
        const auto rest = rig.process (std::vector<float> (input.begin() + (long) change, input.end()));
        output.insert (output.end(), rest.begin(), rest.end());
        return output;
    };
    const auto output = renderWithChange (1.0f);
    const auto followed = renderWithChange (1.0001f); // a ratio next to 1: the detector never rested

    // The gain moves no faster while the ratio glides in than once it has settled.
    const auto largestGainStep = [&] (std::size_t from, std::size_t to) {
        double largest = 0.0;
        for (auto i = from + 1; i < to; ++i)
            if (std::abs (input[i]) > 0.1f && std::abs (input[i - 1]) > 0.1f)
                largest = std::max (largest, std::abs ((double) output[i] / input[i] - (double) output[i - 1] / input[i - 1]));
        return largest;
    };
    EXPECT_LE (largestGainStep (change, change + (std::size_t) (0.06 * testRate)), largestGainStep (36000, 48000));
    EXPECT_EQ (std::vector<float> (output.begin(), output.begin() + (long) change), std::vector<float> (input.begin(), input.begin() + (long) change));

    // Half a second later the envelope is where it would have been.
    for (std::size_t i = 36000; i < 48000; ++i)
        ASSERT_NEAR (output[i], followed[i], 1.0e-4f) << i;
}
