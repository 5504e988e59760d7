#include "BoolParameter.h"

#include "ParameterChanges.h"

namespace qlib::params
{
BoolParameter::BoolParameter (const juce::ParameterID& parameterID, const juce::String& parameterName, bool defaultValue)
    : juce::AudioParameterBool (parameterID, parameterName, defaultValue)
{
}

void BoolParameter::valueChanged (bool)
{
    ParameterChanges::note();
}
} // namespace qlib::params
