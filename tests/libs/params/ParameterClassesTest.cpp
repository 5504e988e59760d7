/*
 * Unit tests for each parameter class as the host and the editor use it: text out and back,
 * normalising the default, monophonic modulation with clamping, the switch threshold and choice
 * names. Host-side calls go through a juce::AudioProcessorParameter& to reach the interface a host
 * calls. The text conversions come from PlainText.h, whose reader does not guard against "nan", so
 * any guard the tests see must be in the parameter classes themselves.
 */
#include "PlainText.h"

#include <params/BoolParameter.h>
#include <params/ChoiceParameter.h>
#include <params/EnumChoiceParameter.h>
#include <params/FloatParameter.h>
#include <params/MetricParameter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using qlib::params::BoolParameter;
using qlib::params::ChoiceParameter;
using qlib::params::EnumChoiceParameter;
using qlib::params::FloatParameter;
using qlib::params::MetricParameter;

using qlib::params::test::plainNumber;
using qlib::params::test::plainText;

// Returns by value; C++17 guaranteed copy elision builds the result in place, so FloatParameter
// needs no copy or move.
FloatParameter makeFloat (juce::NormalisableRange<float> range = { 0.0f, 10.0f }, float defaultValue = 2.0f)
{
    return FloatParameter { { "f", 10000 }, "float", range, defaultValue, &plainText, &plainNumber };
}

/** Plain value the host would set from typed text. */
float plainValueForText (juce::RangedAudioParameter& p, const juce::String& text)
{
    // getValueForText yields a normalised 0..1 value, and convertFrom0to1 maps it back onto the
    // plain range.
    return p.convertFrom0to1 (static_cast<juce::AudioProcessorParameter&> (p).getValueForText (text));
}

TEST (FloatParameter, NonFiniteTextNeverReachesTheValue)
{
    // The text conversion here is JUCE's own reading, which yields nan and inf; the parameter
    // must treat those as text without a number (0), and the host then limits 0 to the range.
    auto p = makeFloat ({ -5.0f, 5.0f }, 1.0f);
    // "1e99" overflows a float to infinity, so it joins the non-finite cases; 0 lies inside -5..5,
    // so the expected plain value is 0.
    for (const char* text : { "nan", "NaN", "inf", "-inf", "Infinity", "1e99" })
    {
        const auto normalised = static_cast<juce::AudioProcessorParameter&> (p).getValueForText (text);
        EXPECT_TRUE (std::isfinite (normalised)) << text;
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (normalised), 0.0f) << text;
    }
    EXPECT_FLOAT_EQ (plainValueForText (p, "2.5"), 2.5f);
}

TEST (FloatParameter, TextIgnoresTheHostsLengthLimit)
{
    auto p = makeFloat();
    auto& asHost = static_cast<juce::AudioProcessorParameter&> (p);
    // The length limit passed in (2 or 0) is ignored, and the full three-decimal text is returned.
    EXPECT_EQ (asHost.getText (p.convertTo0to1 (2.0f), 2), "2.000");
    EXPECT_EQ (asHost.getText (p.convertTo0to1 (2.0f), 0), "2.000");
}

TEST (FloatParameter, CurrentValueTextShowsTheStoredValueExactly)
{
    // 25 on 1..150 normalises to 24/149, which maps back to 24.999998: cut to an integer
    // that would read 24.
    FloatParameter p { { "rate", 10000 }, "rate", { 1.0f, 150.0f }, 25.0f, [] (float x) { return juce::String (static_cast<int> (x)) + " Hz"; }, &plainNumber };
    ASSERT_LT (p.convertFrom0to1 (p.convertTo0to1 (25.0f)), 25.0f);
    // getCurrentValueAsText formats the stored plain value, not the round trip through the
    // normalised value.
    EXPECT_EQ (p.getCurrentValueAsText(), "25 Hz");

    // other normalised values are shown as they map
    auto& asHost = static_cast<juce::AudioProcessorParameter&> (p);
    // The ends of the normalised range map to 150 and 1.
    EXPECT_EQ (asHost.getText (1.0f, 0), "150 Hz");
    EXPECT_EQ (asHost.getText (0.0f, 0), "1 Hz");
}

TEST (FloatParameter, MissingConversionsThrowInsteadOfFallingBack)
{
    // Null conversions are called as empty std::function objects, which throw
    // std::bad_function_call instead of falling back to a default format.
    FloatParameter p { { "f", 10000 }, "float", { 0.0f, 1.0f }, 0.5f, nullptr, nullptr };
    auto& asHost = static_cast<juce::AudioProcessorParameter&> (p);
    EXPECT_THROW ((void) asHost.getText (0.5f, 0), std::bad_function_call);
    EXPECT_THROW ((void) asHost.getValueForText ("1"), std::bad_function_call);
}

TEST (FloatParameter, DefaultIsNormalisedWithoutSnapping)
{
    // interval 1 would snap 2.5 to 3 (0.3); the default stays as given.
    auto p = makeFloat ({ 0.0f, 10.0f, 1.0f }, 2.5f);
    // 2.5 on 0..10 normalises to 0.25, and the interval is kept for later snapping.
    EXPECT_FLOAT_EQ (p.getDefaultValue(), 0.25f);
    EXPECT_FLOAT_EQ (p.getDefaultPlainValue(), 2.5f);
    EXPECT_FLOAT_EQ (p.normalisableRange.interval, 1.0f);
}

TEST (FloatParameter, HostSeesAContinuousParameterWithoutLabel)
{
    auto p = makeFloat();
    auto& asHost = static_cast<juce::AudioProcessorParameter&> (p);
    EXPECT_FALSE (asHost.isDiscrete());
    EXPECT_FALSE (asHost.isBoolean());
    EXPECT_TRUE (asHost.getLabel().isEmpty());
}

TEST (FloatParameter, ModulationIsMonophonicOnly)
{
    auto p = makeFloat();
    EXPECT_TRUE (p.supportsMonophonicModulation());
    EXPECT_FALSE (p.supportsPolyphonicModulation());
    // The modulation amount starts at 0.
    EXPECT_EQ (p.getModulationAmount(), 0.0f);
}

TEST (FloatParameter, CurrentValueAddsModulationInTheNormalisedDomainAndClamps)
{
    auto p = makeFloat ({ 0.0f, 10.0f }, 5.0f);
    // 5 on 0..10 is 0.5 normalised; 0.5 + 0.2 = 0.7, which reads 7. Each call replaces the amount
    // rather than adding to it: 0.5 + 0.8 = 1.3 clamps to 10, and 0.5 - 0.8 = -0.3 clamps to 0.
    p.applyMonophonicModulation (0.2);
    EXPECT_FLOAT_EQ (p.getCurrentValue(), 7.0f);
    EXPECT_FLOAT_EQ (p.get(), 5.0f); // the plain value itself is untouched

    p.applyMonophonicModulation (0.8);
    EXPECT_FLOAT_EQ (p.getCurrentValue(), 10.0f);
    p.applyMonophonicModulation (-0.8);
    EXPECT_FLOAT_EQ (p.getCurrentValue(), 0.0f);
}

TEST (FloatParameter, InvalidHostModulationIsIgnored)
{
    auto p = makeFloat ({ 0.0f, 10.0f }, 5.0f);
    // NaN and infinity leave the amount at 0; 1e300 is finite but is stored clamped to 1.
    p.applyMonophonicModulation (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (p.getModulationAmount(), 0.0f);
    p.applyMonophonicModulation (std::numeric_limits<double>::infinity());
    EXPECT_EQ (p.getModulationAmount(), 0.0f);
    p.applyMonophonicModulation (1.0e300);
    EXPECT_EQ (p.getModulationAmount(), 1.0f);
    EXPECT_FLOAT_EQ (p.getCurrentValue(), 10.0f);
}

TEST (BoolParameter, IsOnFromHalfUpAndReportsNoModulation)
{
    BoolParameter p { { "b", 10000 }, "switch" };
    EXPECT_FALSE (p.get());
    EXPECT_FLOAT_EQ (static_cast<juce::AudioProcessorParameter&> (p).getDefaultValue(), 0.0f);
    EXPECT_FALSE (p.supportsMonophonicModulation());
    EXPECT_FALSE (p.supportsPolyphonicModulation());

    auto& asHost = static_cast<juce::AudioProcessorParameter&> (p);
    // The switch turns on at 0.5 inclusive.
    asHost.setValue (0.49f);
    EXPECT_FALSE (p.get());
    asHost.setValue (0.5f);
    EXPECT_TRUE (p.get());
    asHost.setValue (0.7f);
    EXPECT_TRUE (p.get());

    BoolParameter on { { "b2", 10000 }, "switch", true };
    EXPECT_TRUE (on.get());
}

TEST (ChoiceParameter, ShowsTheChosenTextAndReportsNoModulation)
{
    ChoiceParameter p { { "bus", 10000 }, "bus", { "main", "bus 1", "bus 2" }, 0 };
    EXPECT_EQ (p.getIndex(), 0);
    EXPECT_EQ (p.getCurrentChoiceName(), "main");
    EXPECT_FALSE (p.supportsMonophonicModulation());

    auto& asHost = static_cast<juce::AudioProcessorParameter&> (p);
    // The text maps to the normalised value of index 2, which the host then sets.
    asHost.setValue (asHost.getValueForText ("bus 2"));
    EXPECT_EQ (p.getIndex(), 2);
    EXPECT_EQ (asHost.getCurrentValueAsText(), "bus 2");
}

enum class Velocity_Mode
{
    On,
    Off
};

enum class TestRouting
{
    Main_Out,
    Aux_Bus_1
};

TEST (EnumChoiceParameter, UsesTheGivenNamesInEnumOrder)
{
    // The names are given in enum order, so On is index 0 and Off is index 1.
    EnumChoiceParameter<Velocity_Mode> p { { "velocity_mode", 10000 }, "velocity mode", Velocity_Mode::On, { "On", "Off" } };
    EXPECT_EQ (p.get(), Velocity_Mode::On);
    EXPECT_EQ (p.choices, juce::StringArray ({ "On", "Off" }));

    auto& asHost = static_cast<juce::AudioProcessorParameter&> (p);
    asHost.setValue (asHost.getValueForText ("Off"));
    EXPECT_EQ (p.get(), Velocity_Mode::Off);
    EXPECT_EQ (p.getIndex(), 1);
}

TEST (EnumChoiceParameter, UnderscoresOfEnumNamesShowAsBlanks)
{
    // Underscores in the given names are shown as blanks; the default Aux_Bus_1 is index 1.
    EnumChoiceParameter<TestRouting> p { { "routing", 10000 }, "routing", TestRouting::Aux_Bus_1, { "Main_Out", "Aux_Bus_1" } };
    EXPECT_EQ (p.choices, juce::StringArray ({ "Main Out", "Aux Bus 1" }));
    EXPECT_EQ (p.getIndex(), 1);
    EXPECT_EQ (p.get(), TestRouting::Aux_Bus_1);
}

TEST (MetricParameter, ShowsMetricTextWithUnitAndReadsMetricText)
{
    const auto ohm = juce::String::fromUTF8 ("\xce\xa9");
    // 2000 on 1000..3000 with one decimal shows with a "k" prefix, and text with the same prefix
    // and unit reads back as 2500.
    MetricParameter pulse { { "pulse_rp", 10000 }, "pulse res", { 1000.0f, 3000.0f }, 2000.0f, ohm, 1 };
    EXPECT_EQ (pulse.getCurrentValueAsText(), juce::String::fromUTF8 ("2.0 k\xce\xa9"));
    EXPECT_FLOAT_EQ (plainValueForText (pulse, juce::String::fromUTF8 ("2.5 k\xce\xa9")), 2500.0f);
    EXPECT_TRUE (pulse.supportsMonophonicModulation());

    // 4.7e-9 with two decimals shows as "4.70 nF". Text with only the prefix and no unit still
    // reads back as 2.2e-9.
    MetricParameter cap { { "c58", 10000 }, "cap", { 1.0e-9f, 9.0e-9f }, 4.7e-9f, "F", 2 };
    EXPECT_EQ (cap.getCurrentValueAsText(), "4.70 nF");
    EXPECT_FLOAT_EQ (plainValueForText (cap, "2.2n"), 2.2e-9f);
}
} // namespace
