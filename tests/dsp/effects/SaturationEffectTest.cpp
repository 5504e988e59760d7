#include "EffectReports.h"
#include "ReferenceSaturation.h"
#include "VoiceEffectBlocks.h"

#include <dsp/effects/SaturationEffect.h>

#include <support/AudioAnalysis.h>
#include <support/EffectRig.h>
#include <support/TestSignals.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace
{
using namespace quenz;
using namespace quenz::test;

/** Kick a's saturation. */
struct SaturationEffectTest : EffectFromResetTest<dsp::SaturationEffect, dsp::SaturationParams>
{
    SaturationEffectTest()
        : EffectFromResetTest ([] (VoiceEffectBlocks& b) -> auto& { return b.kickA.chainParams.saturation; })
    {
    }

    /** The index of the last sample where output and input differ (0 when none does). */
    static std::size_t lastDifference (const std::vector<float>& output, const std::vector<float>& input)
    {
        std::size_t last = 0;
        for (std::size_t i = 0; i < output.size(); ++i)
            if (output[i] != input[i])
                last = i;
        return last;
    }
};
} // namespace

TEST_F (SaturationEffectTest, AmountZeroAfterAResetPassesTheVoiceBitExact)
{
    setPlain (params.saturation, 0.0f);
    const auto input = kickLike (24000, 0.9);
    for (const int blockSize : { 1, 480 })
        EXPECT_EQ (renderFromReset (input, blockSize), input) << blockSize;
}

TEST_F (SaturationEffectTest, TurningTheAmountToZeroCrossfadesToDryAndThenPassesBitExact)
{
    setPlain (params.saturation, 0.5f);
    const auto input = mix (sine (100.0, testRate, 24000, 0.5), whiteNoise (24000, 3, 0.1));
    const auto before = renderFromReset (input);
    EXPECT_NE (before, input);

    // The amount ramps to 0 over 50 ms; the first whole block at 0 (10 ms blocks) starts the
    // 25 ms crossfade, and from its end on the input comes out untouched.
    setPlain (params.saturation, 0.0f);
    const auto after = rig.process (input);
    const auto settled = lastDifference (after, input);
    EXPECT_GT (settled, (std::size_t) rig.samples (0.050 + 0.020));
    EXPECT_LE (settled, (std::size_t) rig.samples (0.050 + 0.010 + 0.025));
    EXPECT_EQ (rig.process (input), input);
}

TEST_F (SaturationEffectTest, ASoundFromRestStartsAtOnceOnWhicheverSampleOfItsBlock)
{
    // The largest bias: from cleared states the loop would first swing to where the bias holds
    // it. A cosine: the wet path is well above the silence gate from the first samples on.
    const auto sound = sine (300.0, testRate, 2400, 0.5, std::numbers::pi / 2.0);
    constexpr std::size_t lead = 100; // silent samples before the sound in its block
    auto later = std::vector<float> (lead, 0.0f);
    later.insert (later.end(), sound.begin(), sound.end());

    // The rest the effect starts from: that of the settings it was prepared at, or of settings
    // changed since, after a reset or while nothing sounds (an idle voice's refresh), also when
    // the effect had taken itself out at amount 0 and the amount rose while nothing sounded.
    enum class Start
    {
        reset,
        idleRefresh
    };
    struct Case
    {
        const char* name;
        float preparedAmount, preparedBias, bias;
        Start start;
    };
    const Case cases[] { { "prepared at the bias", 0.5f, 1.0f, 1.0f, Start::reset },
                         { "bias changed, then a reset", 0.5f, 0.01f, 1.0f, Start::reset },
                         { "bias changed while idle", 0.5f, 0.01f, 1.0f, Start::idleRefresh },
                         { "amount raised from 0 while idle", 0.0f, 1.0f, 1.0f, Start::idleRefresh } };
    setPlain (params.saturation, 0.5f);
    setPlain (params.bias, 1.0f);
    rig.prepare (testRate, 480);
    const auto fresh = renderFromReset (sound, 480);
    const auto level = peak (fresh);
    ASSERT_GT (level, 0.1f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto startFromRest = [&] (const std::vector<float>& input) {
            setPlain (params.saturation, c.preparedAmount);
            setPlain (params.bias, c.preparedBias);
            rig.prepare (testRate, 480);
            renderFromReset (sound, 480); // a sound at the prepared settings, so the loop has moved (or the effect took itself out)
            setPlain (params.saturation, 0.5f);
            setPlain (params.bias, c.bias);
            if (c.start == Start::reset)
                return renderFromReset (input, 480);
            if (c.preparedAmount != 0.0f)
            {
                setPlain (params.saturation, c.preparedAmount);
                setPlain (params.bias, c.preparedBias);
                effect.reset(); // the voice falls idle
                setPlain (params.saturation, 0.5f);
                setPlain (params.bias, c.bias);
            }
            effect.idleRefresh();
            return rig.process (input, 480);
        };
        const auto onFirstSample = startFromRest (sound);
        const auto inTheBlock = startFromRest (later);

        // No fade-in takes the start: the first samples are already the sound's.
        EXPECT_GT (peak (std::span { onFirstSample }.first (16)), 0.3f * level);
        // The silence before a sound in its block leaves the effect where it rested.
        EXPECT_LT (peak (std::span { inTheBlock }.first (lead)), 1.0e-5f * level);
        // The rest found again is the one a fresh prepare finds, within -90 dB.
        for (std::size_t i = 0; i < sound.size(); ++i)
        {
            ASSERT_NEAR (onFirstSample[i], inTheBlock[lead + i], 1.0e-5f * level) << i;
            ASSERT_NEAR (onFirstSample[i], fresh[i], 3.0e-5f * level) << i;
        }
    }
}

TEST_F (SaturationEffectTest, SilenceAfterAResetStartsWithoutADcStepAndEndsExactlyZero)
{
    // A large bias puts the largest offset through the loop; the blocker starts where that settles.
    setPlain (params.bias, 1.0f);
    setPlain (params.bassboost, 0.0f);
    setPlain (params.saturation, 0.5f);
    for (const double rate : { 48000.0, 96000.0 })
    {
        rig.prepare (rate, 480);
        const auto output = renderFromReset (std::vector<float> ((std::size_t) rig.samples (0.1), 0.0f));
        EXPECT_LT (peak (segment (output, rate, 0.002)), 2.0e-3) << rate;
    }

    // Kick a's own bias: a reset leaves the wet path at rest, below the gate, so silence comes
    // out exactly 0; after a sound the tail falls below the gate and the wet path is exactly 0.
    setPlain (params.bias, 0.01f);
    rig.prepare (testRate, 480);
    EXPECT_EQ (peak (renderFromReset (std::vector<float> ((std::size_t) rig.samples (0.5), 0.0f))), 0.0f);
    auto input = kickLike ((std::size_t) rig.samples (0.05), 0.9);
    input.resize ((std::size_t) rig.samples (0.5), 0.0f);
    const auto output = renderFromReset (input);
    EXPECT_GT (peak (segment (output, testRate, 0.05)), 0.0f);
    EXPECT_EQ (peak (segment (output, testRate, 0.3)), 0.0f);
}

TEST_F (SaturationEffectTest, AfterAHitTheTailFallsFarBelowAVoicesSilenceWhateverTheBias)
{
    // The bias puts an offset of up to about 1 through the loop and the shelf. What the DC
    // blocker leaves of it is the rounding noise of that offset, -120 dBFS and less: far below
    // the -98 dBFS under which a voice falls idle, also after a compressor's make-up.
    setPlain (params.saturation, 1.0f);
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const float bias : { 0.5f, 1.0f })
            for (const float bass : { 0.0f, 12.0f })
            {
                setPlain (params.bias, bias);
                setPlain (params.bassboost, bass);
                rig.prepare (rate, 480);
                auto input = kickLike (24000, 0.9);
                input.resize ((std::size_t) rig.samples (3.0), 0.0f);
                EXPECT_LT (peak (segment (renderFromReset (input), rate, 2.0)), 1.0e-6f) << rate << " " << bias << " " << bass;
            }
}

TEST_F (SaturationEffectTest, TheBassShelfBoostsBelow200HzByTheSettingScaledByTheAmount)
{
    // The shelf comes after the loop and nothing follows it back: the ratio of the outputs with
    // and without boost is the shelf's own response.
    struct Case
    {
        float amount;
        double frequency;
        double expectedDb;
    };
    for (const auto& c : { Case { 1.0f, 15.0, 12.0 }, Case { 0.5f, 15.0, 6.0 }, Case { 1.0f, 10000.0, 0.0 }, Case { 0.5f, 10000.0, 0.0 } })
    {
        setPlain (params.saturation, c.amount);
        const auto input = sine (c.frequency, testRate, (std::size_t) rig.samples (2.0), 0.1);
        setPlain (params.bassboost, 12.0f);
        const auto boosted = renderFromReset (input);
        setPlain (params.bassboost, 0.0f);
        const auto flat = renderFromReset (input);
        const auto gain = amplitudeAt (segment (boosted, testRate, 1.0), testRate, c.frequency) / amplitudeAt (segment (flat, testRate, 1.0), testRate, c.frequency);
        EXPECT_NEAR (gainToDb (gain), c.expectedDb, 0.05) << c.amount << " " << c.frequency;
    }
}

TEST_F (SaturationEffectTest, TheThirdHarmonicRisesWithTheAmount)
{
    for (const double amplitude : { 0.25, 0.5, 1.0 })
    {
        double previous = -1.0;
        for (const float amount : { 0.2f, 0.6f, 1.0f })
        {
            setPlain (params.saturation, amount);
            const auto output = renderFromReset (sine (100.0, testRate, (std::size_t) rig.samples (1.0), amplitude));
            const auto settled = segment (output, testRate, 0.5);
            const auto third = amplitudeAt (settled, testRate, 300.0) / amplitudeAt (settled, testRate, 100.0);
            EXPECT_GT (third, previous) << amplitude << " " << amount;
            EXPECT_GT (third, 0.005) << amplitude << " " << amount;
            previous = third;
        }
    }
}

TEST_F (SaturationEffectTest, ReportsItsAmountAndItsSection)
{
    expectReport (effect, { .name = "Saturation",
                            .amounts = { params.saturation.get() },
                            .sections = { { "Saturation", { params.bias.get(), params.bassboost.get() } } } });
}

TEST_F (SaturationEffectTest, TheLoopRunningAwayInEitherDirectionIsCaughtBeforeItReachesTheOutput)
{
    // Loud high tones drive the solver's magnetisation far below -20 at this amount; uncaught,
    // the output would reach 1e5 and more.
    setPlain (params.saturation, 0.2f);
    for (const double frequency : { 6000.0, 12000.0 })
        for (const double amplitude : { 32.0, 64.0 })
            EXPECT_LT (peak (renderFromReset (sine (frequency, testRate, (std::size_t) rig.samples (0.5), amplitude))), 30.0f)
                << frequency << " " << amplitude;
}

namespace
{
/** The amount from some sample on. */
struct AmountAt
{
    std::size_t from;
    float amount;
};

struct SamenessCase
{
    const char* name;
    std::vector<float> input;
    std::vector<AmountAt> amounts; // sorted, the first from 0
    float bias;
    float bassDb;
    int blockSize = 480;
    double sampleRate = testRate;
};

/** The effect and the reference on the same parameter block, each prepared by its own rig. */
struct SaturationSamenessTest : ::testing::Test
{
    /** Both renders of a case, from a reset, with the amount changed between blocks as the case says. */
    std::pair<std::vector<float>, std::vector<float>> render (const SamenessCase& c)
    {
        setPlain (params.bias, c.bias);
        setPlain (params.bassboost, c.bassDb);
        setPlain (params.saturation, c.amounts.front().amount);
        effectRig.prepare (c.sampleRate, 480);
        referenceRig.prepare (c.sampleRate, 480);
        effect.reset();
        reference.reset();

        std::vector<float> out, expected;
        for (std::size_t i = 0; i < c.amounts.size(); ++i)
        {
            setPlain (params.saturation, c.amounts[i].amount);
            const auto end = i + 1 < c.amounts.size() ? c.amounts[i + 1].from : c.input.size();
            const std::vector<float> piece (c.input.begin() + (std::ptrdiff_t) c.amounts[i].from, c.input.begin() + (std::ptrdiff_t) end);
            const auto a = effectRig.process (piece, c.blockSize);
            const auto b = referenceRig.process (piece, c.blockSize);
            out.insert (out.end(), a.begin(), a.end());
            expected.insert (expected.end(), b.begin(), b.end());
        }
        return { out, expected };
    }

    VoiceEffectBlocks blocks;
    dsp::SaturationParams& params = blocks.kickA.chainParams.saturation;
    dsp::SaturationEffect effect { params };
    ReferenceSaturation reference { params };
    EffectRig effectRig { effect, { .maxBlockSize = 480 } };
    EffectRig referenceRig { reference, { .maxBlockSize = 480 } };
};

std::vector<float> silenceThen (const std::vector<float>& signal, std::size_t silentSamples)
{
    std::vector<float> out (silentSamples, 0.0f);
    out.insert (out.end(), signal.begin(), signal.end());
    return out;
}
} // namespace

TEST_F (SaturationSamenessTest, TheEffectMatchesThePlainSolveWithinRounding)
{
    constexpr std::size_t length = 24000;
    const auto kick = kickLike (24000, 0.9);
    const auto bursts = mix (noiseBurst (length, 1000, 2000, 11, 0.8), noiseBurst (length, 12000, 500, 12, 2.0));
    const SamenessCase cases[] = {
        { "kick a's defaults", kick, { { 0, 0.2f } }, 0.01f, 3.0f },
        { "kick, amount 1, bias and boost at the top", kick, { { 0, 1.0f } }, 1.0f, 12.0f },
        { "kick, small amount, least bias, no boost", kick, { { 0, 0.05f } }, 0.01f, 0.0f },
        { "noise bursts", bursts, { { 0, 0.5f } }, 0.3f, 6.0f, 64 },
        { "quiet low sine", sine (100.0, testRate, length, 0.05), { { 0, 0.6f } }, 0.1f, 6.0f },
        { "loud low sine", sine (100.0, testRate, length, 0.5), { { 0, 0.6f } }, 0.1f, 6.0f },
        { "very loud mid sine", sine (2000.0, testRate, length, 2.0), { { 0, 0.8f } }, 0.5f, 0.0f },
        { "high sine", sine (9000.0, testRate, length, 0.3), { { 0, 0.3f } }, 0.01f, 12.0f },
        { "silence, then a kick", silenceThen (kick, 12000), { { 0, 0.4f } }, 0.01f, 3.0f },
        { "amount ramps, through off and back", kick, { { 0, 0.2f }, { 5000, 0.9f }, { 10000, 0.0f }, { 17000, 0.5f } }, 0.2f, 6.0f, 37 },
        { "one-sample blocks", kick, { { 0, 0.7f }, { 9000, 0.3f } }, 0.05f, 3.0f, 1 },
        { "silence with a large bias, 96 kHz", std::vector<float> (length, 0.0f), { { 0, 0.5f } }, 1.0f, 12.0f, 480, 96000.0 },
        { "kick at 44.1 kHz", kick, { { 0, 0.2f } }, 0.01f, 3.0f, 480, 44100.0 },
        { "a field far beyond the curve", sine (50.0, testRate, length, 3.0e4), { { 0, 1.0f } }, 0.01f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto [out, expected] = render (c);
        if (peak (c.input) == 0.0f)
        {
            // Silence in: both stay at their rest, below the level at which a voice falls idle
            // (-98 dBFS). Where the oversampler's recursions cannot rest they ripple in their
            // last bits, which moves the loop a little: JUCE's oversampler by some 1e-6 here,
            // the effect's filters far less.
            EXPECT_LT (peak (out), 1.0e-7f) << c.name;
            EXPECT_LT (peak (expected), 1.0e-5f) << c.name;
            continue;
        }
        // Against the signal's peak, not sample by sample: a last-bit difference in the loop's output
        // rings on through the float filters behind it, and the solver's threshold for a second
        // step can fall either way on such a difference.
        const auto level = peak (expected);
        ASSERT_GT (level, 0.0f) << c.name;
        double worst = 0.0;
        for (std::size_t i = 0; i < out.size(); ++i)
            worst = std::max (worst, (double) std::abs (out[i] - expected[i]) / level);
        EXPECT_LE (worst, 1.0e-5) << c.name;
    }
}
