#include "FloatParameterBase.h"

namespace quenz
{
FloatParameterBase::FloatParameterBase (const juce::ParameterID& parameterID,
                                        const juce::String& parameterName,
                                        const juce::NormalisableRange<float>& valueRange,
                                        float defaultValue,
                                        ValueToText valueToText,
                                        TextToValue textToValue)
    : qlib::params::FloatParameter (parameterID,
                                    parameterName,
                                    valueRange,
                                    defaultValue,
                                    std::move (valueToText),
                                    std::move (textToValue))
{
}

FloatParameterBase::~FloatParameterBase()
{
    // A mapping may capture a pointer into a group that is going away with this parameter.
    toFrequency = nullptr;
}
} // namespace quenz
