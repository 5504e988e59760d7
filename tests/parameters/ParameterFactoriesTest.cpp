/*
 * Exercises the helpers that build float parameters from a StringLiteral name, a
 * juce::ParameterID, a range, a default value and a pair of text functions. toJuceString is
 * checked to copy only the counted characters and to read UTF-8. createFloatParameter is checked
 * to fill an OptionalPointer that then owns the parameter: at each name capacity, with a quoted
 * name, when called twice on one pointer, and with null functions. createMetricParameter is
 * checked to return an owning pointer whose text shows and parses nF values.
 */
#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterFactories.h"
#include "parameters/ParameterRanges.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace quenz;
using qlib::core::OptionalPointer;
using qlib::core::StringLiteral;

TEST (ToJuceString, UsesTheCountedCharactersOnly)
{
    constexpr StringLiteral voice { "hat a" };
    constexpr auto name = voice + StringLiteral { " gain" };
    // Joining adds the two capacities, 6 for "hat a" and 6 for " gain", but only 10 characters are
    // counted.
    static_assert (name.capacity == 12);
    EXPECT_EQ (toJuceString (name), "hat a gain");
    EXPECT_EQ (toJuceString<16> (name), "hat a gain");
    // A capacity larger than the literal's still yields just the 10 counted characters, with
    // nothing from the unused space.
    EXPECT_EQ (toJuceString<40> (name).length(), 10);
}

TEST (ToJuceString, ReadsUtf8)
{
    constexpr StringLiteral name { "res \xce\xa9" };
    const auto text = toJuceString (name);
    // Four ASCII characters plus one two-byte UTF-8 sequence: the string has 5 characters, not 6
    // bytes' worth.
    EXPECT_EQ (text.length(), 5);
    EXPECT_EQ (text[4], static_cast<juce::juce_wchar> (0x03a9));
}

// Builds a plain parameter at the given name capacity and checks that the call returns the same
// pointer it filled. It also checks that the pointer owns the parameter, that the name, id and
// version hint come through, and that the default shows through formatTwoDecimals.
template <std::size_t Capacity, std::size_t N>
void expectPlainParameter (const StringLiteral<N>& name, const char* expectedName)
{
    OptionalPointer<FloatParameterBase> parameter;
    const float defaultValue = 0.25f;
    auto& result = createFloatParameter<Capacity> (parameter,
                                                   juce::ParameterID { "velocity_low_trigger", 10000 },
                                                   name,
                                                   createLinearRange (0.1f, 0.5f),
                                                   defaultValue,
                                                   &formatTwoDecimals,
                                                   &parseNumber);
    EXPECT_EQ (&result, &parameter);
    ASSERT_NE (parameter.get(), nullptr);
    EXPECT_TRUE (parameter.isOwner());
    EXPECT_EQ (parameter->getName (100), expectedName);
    EXPECT_EQ (parameter->paramID, "velocity_low_trigger");
    EXPECT_EQ (parameter->getVersionHint(), 10000);
    EXPECT_EQ (parameter->getCurrentValueAsText(), "0.25");
    EXPECT_FLOAT_EQ (parameter->get(), 0.25f);
    // A plain parameter gets no frequency conversion and a zero humanize offset.
    EXPECT_FALSE (static_cast<bool> (parameter->toFrequency));
    EXPECT_EQ (parameter->humanizeOffset, 0.0f);
}

TEST (CreateFloatParameter, WorksAtEveryCapacityTheDefinitionsUse)
{
    expectPlainParameter<16> (StringLiteral { "vel low" }, "vel low");
    expectPlainParameter<24> (StringLiteral { "velocity low trigger" }, "velocity low trigger");
    expectPlainParameter<32> (StringLiteral { "kick a" } + StringLiteral { " resonator portam" }, "kick a resonator portam");
    expectPlainParameter<40> (StringLiteral { "conga high" } + StringLiteral { " resonator res fb" }, "conga high resonator res fb");
    // With capacity 0 the name is still expected back unchanged.
    expectPlainParameter<0> (StringLiteral { "any capacity" }, "any capacity");
}

TEST (CreateFloatParameter, AcceptsAQuotedName)
{
    OptionalPointer<FloatParameterBase> parameter;
    // No capacity argument and a plain quoted string as the name.
    createFloatParameter (parameter, { "tonal_phase_accum", 10000 }, "tonal phase", createLinearRange (0.0f, 1.0f), 0.5f, &formatTwoDecimals, &parseNumber);
    EXPECT_EQ (parameter->getName (100), "tonal phase");
}

TEST (CreateFloatParameter, ReplacesWhateverThePointerOwned)
{
    OptionalPointer<FloatParameterBase> parameter;
    createFloatParameter (parameter, { "a", 10000 }, "a", createLinearRange (0.0f, 1.0f), 0.5f, &formatTwoDecimals, &parseNumber);
    createFloatParameter (parameter, { "b", 10000 }, "b", createLinearRange (0.0f, 1.0f), 0.5f, &formatTwoDecimals, &parseNumber);
    // The second call on the same pointer leaves the second parameter in place.
    EXPECT_EQ (parameter->paramID, "b"); // the first one is deleted (the sanitizer build checks it)
}

TEST (CreateFloatParameter, NullFunctionsGiveEmptyConversions)
{
    OptionalPointer<FloatParameterBase> parameter;
    // Null function pointers give empty conversions, so calls through the host interface below
    // throw std::bad_function_call.
    createFloatParameter (parameter, { "x", 10000 }, "x", createLinearRange (0.0f, 1.0f), 0.5f, nullptr, nullptr);
    // getText and getValueForText are reached through the host's base class, which works in
    // normalised values.
    auto& asHost = static_cast<juce::AudioProcessorParameter&> (*parameter);
    EXPECT_THROW ((void) asHost.getText (0.5f, 0), std::bad_function_call);
    EXPECT_THROW ((void) asHost.getValueForText ("1"), std::bad_function_call);
}

TEST (CreateFloatParameter, PercentTextsOnAWiderRange)
{
    // a plain parameter with the percent functions shows 120 per cent at the top of 0 to 1.2
    OptionalPointer<FloatParameterBase> parameter;
    createFloatParameter (parameter, { "humanize_accent_x", 10000 }, "humanize accent scale", createLinearRange (0.0f, 1.2f), 0.4f, &percentToText, &parsePercent);
    // Normalised 1.0 is the top of 0 to 1.2, which percentToText shows as 120%. The default 0.4
    // shows as 40%.
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (*parameter).getText (1.0f, 0), "120%");
    EXPECT_EQ (parameter->getCurrentValueAsText(), "40%");
}

TEST (CreateMetricParameter, MakesAnOwnedCapacitorParameter)
{
    // The centred range 1e-9 to 9e-9 with centre 4e-9 has the same skew as 0.4 to 2 with centre 1
    // in the ranges table.
    auto capacitor = createMetricParameter<32> ({ "rim_res_c580", 10000 },
                                                StringLiteral { "rim" } + StringLiteral { " resonator 1 cap 58" },
                                                createCentredRange (1.0e-9f, 9.0e-9f, 4.0e-9f),
                                                4.7e-9f,
                                                2);
    ASSERT_NE (capacitor.get(), nullptr);
    EXPECT_TRUE (capacitor.isOwner());
    EXPECT_EQ (capacitor->getName (100), "rim resonator 1 cap 58");
    EXPECT_EQ (capacitor->getCurrentValueAsText(), "4.70 nF");
    // getText takes a normalised value, so the farad value is converted first.
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (*capacitor).getText (capacitor->convertTo0to1 (2.2e-9f), 0), "2.20 nF");
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (*capacitor).getText (1.0f, 0), "9.00 nF");
    // getValueForText returns a normalised value, and convertFrom0to1 turns it back into farads:
    // "2.2n" gives 2.2e-9.
    EXPECT_FLOAT_EQ (capacitor->convertFrom0to1 (static_cast<juce::AudioProcessorParameter&> (*capacitor).getValueForText ("2.2n")), 2.2e-9f);
}
} // namespace
