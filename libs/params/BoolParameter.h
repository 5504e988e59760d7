#pragma once

#include "ModParameterMixin.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qlib::params
{
/**
 * An on/off switch. It is on when its normalised value is 0.5 or more
 * (juce::AudioParameterBool's rule), so a host that sends 0.7 switches it on.
 * It reports no modulation support.
 */
class BoolParameter : public juce::AudioParameterBool,
                      public ModParameterMixin
{
public:
    BoolParameter (const juce::ParameterID& parameterID, const juce::String& parameterName, bool defaultValue = false);
    ~BoolParameter() override = default;

    BoolParameter (const BoolParameter&) = delete;
    BoolParameter& operator= (const BoolParameter&) = delete;

protected:
    /** Counts every new value in ParameterChanges. */
    void valueChanged (bool newValue) override;
};
} // namespace qlib::params
