#pragma once

#include "FloatParameterBase.h"

#include <core/OptionalPointer.h>
#include <core/StringLiteral.h>
#include <params/MetricParameter.h>

#include <cstddef>
#include <memory>

namespace quenz
{
/**
 * A name literal as a juce::String: its counted characters (never the spare capacity), as
 * UTF-8. The optional explicit capacity (toJuceString<32> (name)) only checks that the
 * literal fits it.
 */
template <std::size_t Capacity = 0, std::size_t N>
    requires (Capacity == 0 || N <= Capacity)
[[nodiscard]] juce::String toJuceString (const qlib::core::StringLiteral<N>& literal)
{
    return juce::String::fromUTF8 (literal.data(), static_cast<int> (literal.size()));
}

/** A value-to-text function that definitions pass by pointer. */
using ValueToTextFunction = juce::String (*) (float);

/** A text-to-value function that definitions pass by pointer. */
using TextToValueFunction = float (*) (const juce::String&);

/**
 * Makes a plain FloatParameterBase (no frequency mapping, humanize offset 0) with the given
 * text functions (a null pointer gives an empty conversion) and stores it, owned, in
 * parameter, which it returns. The name is a literal, so identifiers and names can be
 * composed at compile time; the capacity given explicitly (createFloatParameter<32> (...))
 * only checks that the name fits it.
 * If allocation or construction throws, nothing is leaked and parameter is left unchanged.
 */
template <std::size_t Capacity = 0, std::size_t N>
    requires (Capacity == 0 || N <= Capacity)
qlib::core::OptionalPointer<FloatParameterBase>& createFloatParameter (qlib::core::OptionalPointer<FloatParameterBase>& parameter,
                                                                       const juce::ParameterID& parameterID,
                                                                       const qlib::core::StringLiteral<N>& name,
                                                                       const juce::NormalisableRange<float>& valueRange,
                                                                       const float& defaultValue,
                                                                       ValueToTextFunction valueToText,
                                                                       TextToValueFunction textToValue)
{
    auto created = std::make_unique<FloatParameterBase> (
        parameterID,
        toJuceString (name),
        valueRange,
        defaultValue,
        valueToText != nullptr ? FloatParameterBase::ValueToText { valueToText } : FloatParameterBase::ValueToText {},
        textToValue != nullptr ? FloatParameterBase::TextToValue { textToValue } : FloatParameterBase::TextToValue {});
    parameter = qlib::core::OptionalPointer<FloatParameterBase> { std::move (created) };
    return parameter;
}

/** createFloatParameter with the name as a quoted text. */
template <std::size_t Capacity = 0, std::size_t N>
    requires (Capacity == 0 || N <= Capacity)
qlib::core::OptionalPointer<FloatParameterBase>& createFloatParameter (qlib::core::OptionalPointer<FloatParameterBase>& parameter,
                                                                       const juce::ParameterID& parameterID,
                                                                       const char (&name)[N],
                                                                       const juce::NormalisableRange<float>& valueRange,
                                                                       const float& defaultValue,
                                                                       ValueToTextFunction valueToText,
                                                                       TextToValueFunction textToValue)
{
    return createFloatParameter (parameter, parameterID, qlib::core::StringLiteral<N> { name }, valueRange, defaultValue, valueToText, textToValue);
}

/**
 * Makes a capacitor parameter: a MetricParameter with unit "F" and the given number of
 * decimals ("4.70 nF"), read back with the metric parse. Returned owned.
 */
template <std::size_t Capacity = 0, std::size_t N>
    requires (Capacity == 0 || N <= Capacity)
[[nodiscard]] qlib::core::OptionalPointer<qlib::params::MetricParameter> createMetricParameter (const juce::ParameterID& parameterID,
                                                                                                const qlib::core::StringLiteral<N>& name,
                                                                                                const juce::NormalisableRange<float>& valueRange,
                                                                                                float defaultValue,
                                                                                                int numDecimals)
{
    return qlib::core::OptionalPointer<qlib::params::MetricParameter> {
        std::make_unique<qlib::params::MetricParameter> (parameterID, toJuceString (name), valueRange, defaultValue, "F", numDecimals)
    };
}
/** createMetricParameter with the name as a quoted text. */
template <std::size_t Capacity = 0, std::size_t N>
    requires (Capacity == 0 || N <= Capacity)
[[nodiscard]] qlib::core::OptionalPointer<qlib::params::MetricParameter> createMetricParameter (const juce::ParameterID& parameterID,
                                                                                                const char (&name)[N],
                                                                                                const juce::NormalisableRange<float>& valueRange,
                                                                                                float defaultValue,
                                                                                                int numDecimals)
{
    return createMetricParameter (parameterID, qlib::core::StringLiteral<N> { name }, valueRange, defaultValue, numDecimals);
}
} // namespace quenz
