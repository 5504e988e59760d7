/*
 * Checks the float parameter kinds one by one. For each kind it checks the text shown for a plain
 * value and the plain value read from typed text. It also checks the fixed ranges of the percent
 * kind, the fixed ratio default, and the toFrequency mapping that only frequency kinds fill in.
 * The helpers textOf and valueOf go through the host-facing interface and convert between plain
 * and normalised values with the parameter's own range, so each check sees what a host would show
 * or set. All parameters are built standalone with one shared identifier and are never registered.
 */
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParameterRanges.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using namespace quenz;

// The identifier carries a version hint of 10000. One id serves every parameter because none here
// is ever added to a processor.
const juce::ParameterID id { "p", 10000 };

/** What the host shows for a plain value. */
juce::String textOf (juce::RangedAudioParameter& p, float plainValue)
{
    // The cast reaches the base class getText, which takes a normalised value, so the plain value
    // is first converted with the parameter's own range.
    return static_cast<juce::AudioProcessorParameter&> (p).getText (p.convertTo0to1 (plainValue), 0);
}

/** The plain value the host sets from typed text (limited to the range). */
float valueOf (juce::RangedAudioParameter& p, const juce::String& text)
{
    // getValueForText gives a normalised value, and converting it back yields the plain value.
    // That is why results never leave the range.
    return p.convertFrom0to1 (static_cast<juce::AudioProcessorParameter&> (p).getValueForText (text));
}

TEST (FloatParameterKinds, EachKindShowsAndReadsItsOwnText)
{
    FreqParameter freq { id, "freq", { 20.0f, 20000.0f }, 1000.0f };
    EXPECT_EQ (textOf (freq, 1000.0f), "1000 Hz");
    EXPECT_FLOAT_EQ (valueOf (freq, "2 kHz"), 2000.0f);

    TweakFreqParameter tweakFreq { id, "tweak freq", { 20.0f, 20000.0f }, 1000.0f };
    // Unlike FreqParameter, the tweak kind shows kilohertz as a bare k with two decimals.
    EXPECT_EQ (textOf (tweakFreq, 1500.0f), "1.50k");
    EXPECT_FLOAT_EQ (valueOf (tweakFreq, "2k"), 2000.0f);

    GainParameter gain { id, "gain", { -24.0f, 24.0f }, 0.0f };
    EXPECT_EQ (textOf (gain, -9.5f), "-9.5dB");
    EXPECT_FLOAT_EQ (valueOf (gain, "-12 dB"), -12.0f);

    TweakGainParameter tweakGain { id, "tweak gain", { 0.0f, 16.0f }, 6.0f };
    EXPECT_EQ (textOf (tweakGain, 6.0f), "6.0 dB");
    EXPECT_FLOAT_EQ (valueOf (tweakGain, "3"), 3.0f);

    MixerGainParameter mixerGain { id, "mixer gain", { -36.0f, 12.0f }, 0.0f, -36.0f };
    // The floor, passed as the last constructor argument, shows as -inf instead of a dB figure.
    EXPECT_EQ (textOf (mixerGain, -36.0f), "-inf");
    EXPECT_EQ (textOf (mixerGain, 0.0f), "0.0dB");
    EXPECT_FLOAT_EQ (mixerGain.minusInfinityDb, -36.0f);
    EXPECT_FLOAT_EQ (valueOf (mixerGain, "-6"), -6.0f);

    TimeMsParameter time { id, "time", { 0.0f, 1000.0f }, 10.0f };
    EXPECT_EQ (textOf (time, 0.0f), ".00 ms");
    EXPECT_FLOAT_EQ (valueOf (time, "0.5 s"), 500.0f);

    TweakTimeMsParameter tweakTime { id, "tweak time", { 0.0f, 1000.0f }, 10.0f };
    EXPECT_EQ (textOf (tweakTime, 0.0f), "0 ms");
    EXPECT_EQ (textOf (tweakTime, 100.0f), "0.10 s");
    EXPECT_FLOAT_EQ (valueOf (tweakTime, "1.5s"), 1.5f);

    TweakRatioParameter ratio { id, "ratio", createCentredRange (1.0f, 20.0f, 4.0f) };
    EXPECT_EQ (textOf (ratio, 4.0f), "4.0 : 1");
    EXPECT_FLOAT_EQ (valueOf (ratio, "8"), 8.0f);

    PercentParameter percent { id, "percent", 0.5f };
    EXPECT_EQ (textOf (percent, 0.415f), "41%");
    EXPECT_FLOAT_EQ (valueOf (percent, "50"), 0.5f);
}

TEST (FloatParameterKinds, MixerGainReadsItsOwnFloorTextBackAndNeverANonFiniteValue)
{
    // The floor shows "-inf": typing it back selects the floor. Other text without a number
    // reads 0, and a nan/inf number is no number: the gain never becomes non-finite.
    MixerGainParameter mixerGain { id, "mixer gain", { -36.0f, 12.0f }, -6.0f, -36.0f };
    EXPECT_EQ (mixerGain.getText (mixerGain.convertTo0to1 (-36.0f), 16), "-inf");
    EXPECT_FLOAT_EQ (valueOf (mixerGain, "-inf"), -36.0f);
    EXPECT_FLOAT_EQ (valueOf (mixerGain, " -INF dB"), -36.0f);
    EXPECT_FLOAT_EQ (valueOf (mixerGain, "-infinity dB"), -36.0f);
    EXPECT_FLOAT_EQ (valueOf (mixerGain, "loud"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (mixerGain, "nan"), 0.0f);
}

TEST (FloatParameterKinds, PercentRangeIsFixedAndLinear)
{
    PercentParameter unipolar { id, "u", 0.41f };
    EXPECT_FLOAT_EQ (unipolar.range.start, 0.0f);
    EXPECT_FLOAT_EQ (unipolar.range.end, 1.0f);
    EXPECT_FLOAT_EQ (unipolar.range.skew, 1.0f);
    EXPECT_FLOAT_EQ (unipolar.range.interval, 0.0f);
    EXPECT_EQ (unipolar.getCurrentValueAsText(), "41%");

    PercentParameter bipolar { id, "b", 0.0f, true };
    EXPECT_FLOAT_EQ (bipolar.range.start, -1.0f);
    EXPECT_FLOAT_EQ (bipolar.range.end, 1.0f);
    EXPECT_EQ (textOf (bipolar, -1.0f), "-100%");
    // The default value is normalised: plain 0 on a range from -1 to 1 sits at (0 + 1) / 2 = 0.5.
    EXPECT_FLOAT_EQ (bipolar.getDefaultValue(), 0.5f);
}

TEST (FloatParameterKinds, RatioDefaultIsAlwaysFourAndAHalf)
{
    // The centred range puts 4 in the middle, yet the default read back is 4.5.
    TweakRatioParameter ratio { id, "ratio", createCentredRange (1.0f, 20.0f, 4.0f) };
    EXPECT_FLOAT_EQ (ratio.get(), 4.5f);
    EXPECT_FLOAT_EQ (ratio.getDefaultPlainValue(), 4.5f);
    EXPECT_EQ (ratio.getCurrentValueAsText(), "4.5 : 1");
}

TEST (FloatParameterKinds, OnlyFrequencyKindsMapToFrequency)
{
    FreqParameter freq { id, "freq", { 20.0f, 20000.0f }, 1000.0f };
    TweakFreqParameter tweakFreq { id, "tweak freq", { 20.0f, 20000.0f }, 1000.0f };
    EXPECT_FLOAT_EQ (freq.toFrequency (440.0f), 440.0f);
    EXPECT_FLOAT_EQ (tweakFreq.toFrequency (123.5f), 123.5f);

    GainParameter gain { id, "gain", { -24.0f, 24.0f }, 0.0f };
    PercentParameter percent { id, "percent", 0.5f };
    // For these kinds toFrequency is an empty std::function, so calling it throws
    // std::bad_function_call.
    EXPECT_FALSE (static_cast<bool> (gain.toFrequency));
    EXPECT_THROW ((void) gain.toFrequency (1.0f), std::bad_function_call);
    EXPECT_THROW ((void) percent.toFrequency (1.0f), std::bad_function_call);
}

TEST (FloatParameterKinds, ToFrequencyCanBeReplacedByAPointerCapture)
{
    // a pitch mapping reads other parameters of its group through one pointer
    PercentParameter pitch { id, "pitch", 0.5f };
    struct Bounds
    {
        float low = 100.0f;
        float high = 300.0f;
    } bounds;
    // The lambda holds the address of bounds, not a copy, so each call reads the current low and
    // high. That gives 100 + 0.5 * (300 - 100) = 200, and after high changes, 100 + 0.5 * (500 -
    // 100) = 300.
    pitch.toFrequency = [b = &bounds] (float x) { return b->low + x * (b->high - b->low); };
    EXPECT_FLOAT_EQ (pitch.toFrequency (0.5f), 200.0f);
    bounds.high = 500.0f;
    EXPECT_FLOAT_EQ (pitch.toFrequency (0.5f), 300.0f);
}

TEST (FloatParameterKinds, AllKindsAreFloatParameterBases)
{
    // Each kind is owned through the base class, so it must work through FloatParameterBase alone.
    std::vector<std::unique_ptr<FloatParameterBase>> all;
    all.push_back (std::make_unique<FreqParameter> (id, "a", juce::NormalisableRange<float> { 20.0f, 200.0f }, 50.0f));
    all.push_back (std::make_unique<PercentParameter> (id, "b", 0.2f));
    all.push_back (std::make_unique<MixerGainParameter> (id, "c", juce::NormalisableRange<float> { -36.0f, 12.0f }, 0.0f, -36.0f));
    for (auto& p : all)
    {
        // A fresh parameter has no humanize offset and no modulation, so its humanized value
        // equals its stored value.
        EXPECT_EQ (p->humanizeOffset, 0.0f);
        EXPECT_EQ (p->getModulationAmount(), 0.0f);
        EXPECT_FLOAT_EQ (p->getHumanizedValue(), p->get());
    }
}
} // namespace
