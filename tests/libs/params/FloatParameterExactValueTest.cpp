/*
 * Tests FloatParameter's stored plain value. setPlainValueExact keeps a plain value exactly, even
 * one no normalised value maps back to. It clamps that value to the range, snaps it to a stepped
 * range's interval and refuses non-finite values. Listeners hear the normalised value only when
 * the value changes. The host's normalised interface, through the asHost reference, still sets,
 * reads and parses values as before. The fixture registers a Recorder for its lifetime, so each
 * test can check exactly what was sent.
 */
#include "PlainText.h"

#include <params/FloatParameter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using qlib::params::FloatParameter;

using qlib::params::test::plainNumber;
using qlib::params::test::plainText;

/** A frequency range as the voices use it: 20 Hz to 20 kHz, 1 kHz in the middle. */
juce::NormalisableRange<float> frequencyRange()
{
    juce::NormalisableRange<float> range { 20.0f, 20000.0f };
    // The skew puts 1000 Hz at normalised 0.5, as the host test below checks.
    range.setSkewForCentre (1000.0f);
    return range;
}

/** Every normalised value the host sends. */
struct Recorder : juce::AudioProcessorParameter::Listener
{
    // Keeps each normalised value sent, in order, so a test can compare the whole sequence.
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    void parameterGestureChanged (int, bool) override {}
    std::vector<float> values;
};

struct FloatParameterExactValue : ::testing::Test
{
    FloatParameter tone { { "tone", 10000 }, "tone", frequencyRange(), 3000.0f, &plainText, &plainNumber };
    Recorder recorder;
    // Calls through this reference take the base class's virtual interface, as a host's would.
    juce::AudioProcessorParameter& asHost = tone;

    FloatParameterExactValue() { tone.addListener (&recorder); }
    ~FloatParameterExactValue() override { tone.removeListener (&recorder); }
};

TEST_F (FloatParameterExactValue, StoresPlainValuesNoNormalisedValueReaches)
{
    // The point of storing the plain value: 3000 lies between two values the normalised
    // mapping reaches, so a parameter set only through it could never hold its default again.
    ASSERT_NE (tone.convertFrom0to1 (tone.convertTo0to1 (3000.0f)), 3000.0f);
    EXPECT_EQ (tone.get(), 3000.0f);
    EXPECT_EQ (asHost.getValue(), tone.convertTo0to1 (3000.0f));
    EXPECT_EQ (asHost.getDefaultValue(), tone.convertTo0to1 (3000.0f));

    // Moves the parameter away from 3000, so the exact set below is a real change and sends one
    // value.
    asHost.setValueNotifyingHost (0.2f);
    ASSERT_NE (tone.get(), 3000.0f);
    recorder.values.clear();

    tone.setPlainValueExact (3000.0f);
    EXPECT_EQ (tone.get(), 3000.0f);
    EXPECT_EQ (static_cast<float> (tone), 3000.0f);
    // Exactly one notification, carrying the normalised form of the stored plain value.
    EXPECT_EQ (recorder.values, std::vector<float> { tone.convertTo0to1 (3000.0f) });
    EXPECT_EQ (asHost.getCurrentValueAsText(), "3000.000");

    tone.setPlainValueExact (3000.0f); // unchanged: nothing sent
    EXPECT_EQ (recorder.values.size(), 1u);

    for (const float plain : { 20.0f, 440.0f, 500.0f, 12345.0f, 20000.0f })
    {
        tone.setPlainValueExact (plain);
        EXPECT_EQ (tone.get(), plain);
        // Each new plain value is stored exactly, and the last value sent is its normalised form.
        EXPECT_EQ (recorder.values.back(), tone.convertTo0to1 (plain));
    }
}

TEST_F (FloatParameterExactValue, ClampsToTheRangeAndRefusesNonFiniteValues)
{
    tone.setPlainValueExact (1.0e9f);
    EXPECT_EQ (tone.get(), 20000.0f);
    tone.setPlainValueExact (-5.0f);
    EXPECT_EQ (tone.get(), 20.0f);
    // Each clamped end sends its normalised value: 1 for 20000, then 0 for 20.
    EXPECT_EQ (recorder.values, (std::vector<float> { 1.0f, 0.0f }));

    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        tone.setPlainValueExact (bad);
        EXPECT_EQ (tone.get(), 20.0f) << bad;
    }
    // The refused values sent nothing, so only the two from the clamped sets remain.
    EXPECT_EQ (recorder.values.size(), 2u);

    // A stepped range snaps to its interval, as a host's value would.
    FloatParameter stepped { { "s", 10000 }, "s", { 0.0f, 10.0f, 1.0f }, 2.0f, &plainText, &plainNumber };
    // On a range with an interval of 1, 6.4 snaps to 6.
    stepped.setPlainValueExact (6.4f);
    EXPECT_EQ (stepped.get(), 6.0f);
}

TEST_F (FloatParameterExactValue, ANonFiniteValueFromAHostLeavesTheParameterAsItWas)
{
    asHost.setValueNotifyingHost (0.3f);
    const auto before = tone.get();
    const auto normalisedBefore = asHost.getValue();
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        // Each non-finite value goes through all three entries: plain setValue,
        // setValueNotifyingHost and assignment.
        asHost.setValue (bad);
        asHost.setValueNotifyingHost (bad);
        tone = bad;
        EXPECT_EQ (tone.get(), before) << bad;
        EXPECT_EQ (asHost.getValue(), normalisedBefore) << bad;
    }
}

TEST_F (FloatParameterExactValue, TheHostStillSetsAndReadsNormalisedValues)
{
    asHost.setValueNotifyingHost (0.5f);
    // The host path stores exactly what the normalised mapping gives, not a nearby plain value.
    EXPECT_EQ (tone.get(), tone.convertFrom0to1 (0.5f));
    EXPECT_NEAR (tone.get(), 1000.0f, 0.01f);
    EXPECT_FLOAT_EQ (asHost.getValue(), 0.5f);
    EXPECT_EQ (recorder.values, std::vector<float> { 0.5f });

    asHost.setValue (1.0f);
    EXPECT_EQ (tone.get(), 20000.0f);

    // Assigning a plain value goes the host's way: through its normalised value, sent only
    // when it differs.
    tone = 440.0f;
    // Unlike setPlainValueExact, assignment stores the round trip through the normalised value.
    EXPECT_EQ (tone.get(), tone.convertFrom0to1 (tone.convertTo0to1 (440.0f)));
    const auto sent = recorder.values.size();
    tone = tone.get();
    EXPECT_EQ (recorder.values.size(), sent);

    // The text is parsed by plainNumber and mapped back to close to 250.
    EXPECT_FLOAT_EQ (tone.convertFrom0to1 (asHost.getValueForText ("250")), 250.0f);
    EXPECT_EQ (asHost.getText (asHost.getValue(), 0), plainText (tone.get()));

    // A stepped range still looks continuous to the host.
    FloatParameter stepped { { "s", 10000 }, "s", { 0.0f, 10.0f, 1.0f }, 2.0f, &plainText, &plainNumber };
    // The interval of 1 stays in the range, but the step count reported to the host is the default
    // for continuous parameters.
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (stepped).getNumSteps(),
               juce::AudioProcessor::getDefaultNumParameterSteps());
    EXPECT_EQ (stepped.getNormalisableRange().interval, 1.0f);
    EXPECT_EQ (stepped.range.interval, 1.0f);
}
} // namespace
