#include "support/PulseVoice.h"
#include "support/VoiceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using quenz::test::PulseVoice;
using quenz::test::VoiceRig;

namespace
{
/** The humanizer group, two main parameters on the voice, and the context the processor keeps. */
struct HumanizerRig
{
    explicit HumanizerRig (float amount, float time = 1.0f, float accent = 1.0f, float params = 1.0f, double tempo = 120.0)
        : humanize (quenz::test::makePercent ("humanize", amount)),
          timeScale (quenz::test::makePercent ("humanize_time_x", time)),
          accentScale (quenz::test::makePercent ("humanize_accent_x", accent)),
          paramsScale (quenz::test::makePercent ("humanize_params_x", params)),
          first (quenz::test::makePercent ("first", 0.5f)),
          second (quenz::test::makePercent ("second", 0.5f)),
          voiceParams { { first.get(), second.get(), nullptr, nullptr, nullptr } }
    {
        context.params = { humanize.get(), timeScale.get(), accentScale.get(), paramsScale.get() };
        context.tempo = tempo;
        rig.voice.humanize = &context;

        // As the processor prepares: seed, sample rate, then the voices (whose preparation draws
        // once per main parameter to clear the jitter).
        context.random.setSeed (quenz::HumanizeContext::preparationSeed);
        context.sampleRate = 48000.0f;
        rig.arena.reset (rig.voice.prepare (48000.0, 512) + 64);
    }

    /** The output of one 4096-sample rendering with a velocity-127 hit at sample 10. */
    std::vector<float> hitAt10() { return rig.render (4096, 512, { { 10, 60, 127 } }); }

    std::unique_ptr<quenz::PercentParameter> humanize, timeScale, accentScale, paramsScale, first, second;
    quenz::test::PulseParams voiceParams;
    quenz::HumanizeContext context;
    VoiceRig<PulseVoice> rig { [this] (auto& arenas) { return arenas.objects.template construct<PulseVoice> (voiceParams); } };
};

/** The reference sequence: juce::Random seeded with 9001, limited below 1. */
std::vector<float> drawsFromSeed (int count)
{
    juce::Random random { quenz::HumanizeContext::preparationSeed };
    std::vector<float> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back (std::min (random.nextFloat(), 1.0f - std::numeric_limits<float>::epsilon()));
    return draws;
}

int firstNonZero (const std::vector<float>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            return (int) i;
    return -1;
}
} // namespace

TEST (Humanizer, DelayAccentAndJitterFollowTheSequenceSeededWith9001)
{
    HumanizerRig h { 1.0f };
    EXPECT_EQ (h.first->humanizeOffset.load(), 0.0f);

    const auto output = h.hitAt10();

    // Draws 0 and 1 went to preparation; then delay, accent, and one per main parameter.
    const auto u = drawsFromSeed (6);
    const auto maxDelay = (float) ((1.0 / (120.0 / 60.0)) * 0.125 * 1.0) * 48000.0f; // an eighth of a beat
    const auto start = 10 + (int) (u[2] * maxDelay);
    EXPECT_EQ (firstNonZero (output), start);
    EXPECT_FLOAT_EQ (output[(size_t) start], 1.0f + (u[3] - 0.5f));
    EXPECT_EQ (output[(size_t) start + 47], output[(size_t) start]);
    EXPECT_EQ (output[(size_t) start + 48], 0.0f);

    EXPECT_FLOAT_EQ (h.first->humanizeOffset.load(), (2.0f * u[4] - 1.0f) * 0.1f);
    EXPECT_FLOAT_EQ (h.second->humanizeOffset.load(), (2.0f * u[5] - 1.0f) * 0.1f);
}

TEST (Humanizer, ScalesMultiplyTheSpreads)
{
    HumanizerRig h { 0.5f, 0.25f, 0.8f, 0.3f, 90.0 };
    const auto output = h.hitAt10();

    const auto u = drawsFromSeed (6);
    const auto maxDelay = (float) ((1.0 / (90.0 / 60.0)) * 0.125 * 0.25) * 48000.0f;
    const auto start = 10 + (int) (0.5f * u[2] * maxDelay);
    EXPECT_EQ (firstNonZero (output), start);
    EXPECT_FLOAT_EQ (output[(size_t) start], 1.0f + 0.5f * 0.8f * (u[3] - 0.5f));
    EXPECT_FLOAT_EQ (h.first->humanizeOffset.load(), (2.0f * u[4] - 1.0f) * (0.3f * 0.1f * 0.5f));
}

TEST (Humanizer, ZeroAmountLeavesHitAndParametersAloneButStillDraws)
{
    HumanizerRig h { 0.0f };
    h.first->humanizeOffset = 0.7f;
    const auto output = h.hitAt10();

    EXPECT_EQ (firstNonZero (output), 10);
    EXPECT_EQ (output[10], 1.0f);
    EXPECT_EQ (h.first->humanizeOffset.load(), 0.0f);
    EXPECT_EQ (h.second->humanizeOffset.load(), 0.0f);

    const auto u = drawsFromSeed (7);
    EXPECT_EQ (h.context.nextUnitFloat(), u[6]); // two for preparation, four for the hit
}

TEST (Humanizer, ATempoThatIsNotAPositiveNumberTimesLike120)
{
    HumanizerRig reference { 1.0f };
    const auto expected = reference.hitAt10();
    ASSERT_GT (firstNonZero (expected), 10);

    for (const auto tempo : { 0.0, -60.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        HumanizerRig h { 1.0f, 1.0f, 1.0f, 1.0f, tempo };
        EXPECT_EQ (h.hitAt10(), expected) << "tempo " << tempo;
    }
}

TEST (Humanizer, AnAbsurdlySlowTempoDelaysTheHitOutOfReachWithoutOverflow)
{
    HumanizerRig h { 1.0f, 1.0f, 1.0f, 1.0f, 1.0e-12 };
    const auto output = h.hitAt10();
    EXPECT_EQ (firstNonZero (output), -1);
    const auto& events = h.rig.voice.getTrigger().events;
    EXPECT_TRUE (std::any_of (events.begin(), events.end(), [] (const auto& e) { return e.length > 0 && e.offset > 1000000; }));
}

// A voice without a context is a copy sharing its parameters with a voice that has one: neither
// its preparation nor its hits may touch the offsets that voice wrote.
TEST (Humanizer, WithoutAContextTheOffsetsAreLeftAlone)
{
    auto parameter = quenz::test::makePercent ("p", 0.5f);
    parameter->humanizeOffset = 0.3f;
    quenz::test::PulseParams voiceParams { { parameter.get(), nullptr, nullptr, nullptr, nullptr } };
    PulseVoice voice { voiceParams };
    voice.prepare (48000.0, 480);
    voice.humanizeParameters (0.8f);
    EXPECT_EQ (parameter->humanizeOffset.load(), 0.3f);
}
