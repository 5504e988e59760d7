#pragma once

#include "parameters/FloatParameterKinds.h"

#include <core/StringLiteral.h>
#include <params/ParamHolder.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace blocktest
{
/**
 * A literal made at run time from a table's text: the blocks' behaviour does not depend on
 * the capacity, so the tables can hold plain texts.
 */
template <std::size_t Capacity = 24>
qlib::core::StringLiteral<Capacity> literal (std::string_view text)
{
    EXPECT_LT (text.size(), Capacity) << text;
    qlib::core::StringLiteral<Capacity> result;
    result.append (text.data(), text.size());
    return result;
}

/** What the host sees of one parameter. */
struct Seen
{
    std::string id;
    std::string name;
    std::type_index kind;
    juce::NormalisableRange<float> range;
    float defaultValue; // plain (bool: 0 or 1, choice: index)
    std::string defaultText; // the text a host shows for the parameter as built
    int versionHint;
};

/** The parameters of a group in the host's (depth-first registration) order. */
inline std::vector<Seen> seenByHost (const qlib::params::ParamHolder& group)
{
    std::vector<Seen> seen;
    group.doForAllParameters (
        [&seen] (auto& parameter, std::size_t)
        {
            using P = std::decay_t<decltype (parameter)>;
            const juce::AudioProcessorParameter& hostView = parameter;
            Seen s { parameter.paramID.toStdString(),
                     parameter.getName (1000).toStdString(),
                     std::type_index (typeid (parameter)),
                     {},
                     0.0f,
                     hostView.getCurrentValueAsText().toStdString(),
                     parameter.getVersionHint() };
            if constexpr (std::is_base_of_v<qlib::params::FloatParameter, P>)
            {
                s.range = parameter.normalisableRange;
                s.defaultValue = parameter.getDefaultPlainValue();
            }
            else if constexpr (std::is_base_of_v<qlib::params::ChoiceParameter, P>)
            {
                s.range = { 0.0f, static_cast<float> (parameter.choices.size() - 1), 1.0f };
                s.defaultValue = static_cast<float> (parameter.getIndex());
            }
            else
            {
                s.range = { 0.0f, 1.0f, 1.0f };
                s.defaultValue = parameter.get() ? 1.0f : 0.0f;
            }
            seen.push_back (std::move (s));
        });
    return seen;
}

/** One expected parameter: identity, class, range (with its skew), default and default text. */
struct Expected
{
    std::string id;
    std::string name;
    std::type_index kind;
    float start;
    float end;
    float skew;
    float defaultValue;
    std::string defaultText;
};

template <typename Kind>
std::type_index kindOf()
{
    return std::type_index (typeid (Kind));
}

/**
 * Checks the parameters the host sees in group, in order, against the expected rows. Skews are
 * compared to within a few units in the last place (the tables give seven digits); defaults
 * exactly, since several sit just beside a rounder value on purpose.
 */
inline void expectSeen (const qlib::params::ParamHolder& group, const std::vector<Expected>& expected)
{
    const auto seen = seenByHost (group);
    ASSERT_EQ (seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        const auto& s = seen[i];
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        EXPECT_EQ (s.id, e.id) << "at position " << i;
        EXPECT_EQ (s.name, e.name);
        EXPECT_EQ (s.kind, e.kind) << s.kind.name();
        EXPECT_EQ (s.versionHint, 10000);
        EXPECT_EQ (s.range.start, e.start);
        EXPECT_EQ (s.range.end, e.end);
        EXPECT_FLOAT_EQ (s.range.skew, e.skew);
        EXPECT_FALSE (s.range.symmetricSkew);
        if (e.kind != kindOf<qlib::params::ChoiceParameter>() && e.kind != kindOf<qlib::params::BoolParameter>())
        {
            EXPECT_EQ (s.range.interval, 0.0f);
        }
        EXPECT_EQ (s.defaultValue, e.defaultValue);
        EXPECT_EQ (s.defaultText, e.defaultText);
    }
}

/** The plain value a typed text gives, as the host wrapper hands it over (normalised and back). */
inline float valueForText (const qlib::params::FloatParameter& parameter, const juce::String& text)
{
    const juce::AudioProcessorParameter& hostView = parameter;
    return parameter.convertFrom0to1 (hostView.getValueForText (text));
}

/** The text shown for a plain value. */
inline std::string textForValue (const qlib::params::FloatParameter& parameter, float value)
{
    const juce::AudioProcessorParameter& hostView = parameter;
    return hostView.getText (parameter.convertTo0to1 (value), 1000).toStdString();
}
} // namespace blocktest
