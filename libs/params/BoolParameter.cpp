#include "BoolParameter.h"

namespace qlib::params
{
BoolParameter::BoolParameter (const juce::ParameterID& parameterID, const juce::String& parameterName, bool defaultValue)
    : juce::AudioParameterBool (parameterID, parameterName, defaultValue)
{
}
} // namespace qlib::params
