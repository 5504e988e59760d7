#include "FloatParameter.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>

namespace qlib::params
{
namespace
{
    juce::AudioParameterFloatAttributes makeAttributes (FloatParameter::ValueToText valueToText,
                                                        FloatParameter::TextToValue textToValue)
    {
        // Both conversions are always wrapped, even when empty: JUCE would otherwise put its own
        // number formatting in place of a missing one, and a missing text conversion is a fault
        // of the definition that should surface, not be papered over.
        return juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([toText = std::move (valueToText)] (float value, int /*maximumLength*/)
                                          { return toText (value); })
            .withValueFromStringFunction ([toValue = std::move (textToValue)] (const juce::String& text)
                                          { return finiteOrZero (toValue (text)); });
    }
} // namespace

FloatParameter::FloatParameter (const juce::ParameterID& parameterID,
                                const juce::String& parameterName,
                                const juce::NormalisableRange<float>& valueRange,
                                float defaultValue,
                                ValueToText valueToText,
                                TextToValue textToValue)
    : juce::AudioParameterFloat (parameterID,
                                 parameterName,
                                 valueRange,
                                 defaultValue,
                                              makeAttributes (valueToText, std::move (textToValue))),
      normalisableRange (valueRange),
      valueToTextFunction (std::move (valueToText)),
      defaultPlainValue (defaultValue)
{
}

juce::String FloatParameter::getText (float normalisedValue, int /*maximumLength*/) const
{
    const auto current = get();
    const auto plain = normalisedValue == convertTo0to1 (current) ? current : convertFrom0to1 (normalisedValue);
    return valueToTextFunction (plain);
}

float FloatParameter::getDefaultValue() const
{
    return normalisableRange.convertTo0to1 (defaultPlainValue);
}

void FloatParameter::applyMonophonicModulation (double modulationValue)
{
    // A normalised offset spans at most the whole range; clamping also keeps the narrowing
    // to float defined for absurd host values.
    modulationAmount = std::isfinite (modulationValue) ? static_cast<float> (std::clamp (modulationValue, -1.0, 1.0))
                                                       : 0.0f;
}
} // namespace qlib::params
