#pragma once

#include "ModParameterMixin.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qlib::params
{
/**
 * One of a fixed list of texts, stored as an index (juce::AudioParameterChoice).
 * Its value text is the chosen entry. It reports no modulation support.
 */
class ChoiceParameter : public juce::AudioParameterChoice,
                        public ModParameterMixin
{
public:
    ChoiceParameter (const juce::ParameterID& parameterID,
                     const juce::String& parameterName,
                     const juce::StringArray& choiceTexts,
                     int defaultIndex);
    ~ChoiceParameter() override = default;

    ChoiceParameter (const ChoiceParameter&) = delete;
    ChoiceParameter& operator= (const ChoiceParameter&) = delete;

protected:
    /** Counts every new value in ParameterChanges. */
    void valueChanged (int newValue) override;
};
} // namespace qlib::params
