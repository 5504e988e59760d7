#include "ChoiceParameter.h"

#include "ParameterChanges.h"

namespace qlib::params
{
ChoiceParameter::ChoiceParameter (const juce::ParameterID& parameterID,
                                  const juce::String& parameterName,
                                  const juce::StringArray& choiceTexts,
                                  int defaultIndex)
    : juce::AudioParameterChoice (parameterID, parameterName, choiceTexts, defaultIndex)
{
}

void ChoiceParameter::valueChanged (int)
{
    ParameterChanges::note();
}
} // namespace qlib::params
