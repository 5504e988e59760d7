/*
 * Implements the switch around one atomic float. setValue stores any finite normalised number
 * unrounded, and get() applies the 0.5 threshold. operator= reaches setValue through
 * setValueNotifyingHost, so listeners hear of an editor's change.
 */
#include "BoolParameter.h"

#include "ParameterChanges.h"

#include <cmath>

namespace qlib::params
{
BoolParameter::BoolParameter (const juce::ParameterID& parameterID, const juce::String& parameterName, bool defaultOn)
    : juce::RangedAudioParameter (parameterID, parameterName),
      value (defaultOn ? 1.0f : 0.0f),
      defaultValue (defaultOn ? 1.0f : 0.0f)
{
    static_assert (std::atomic<float>::is_always_lock_free, "the audio thread reads the switch");
}

BoolParameter& BoolParameter::operator= (bool newValue)
{
    if (get() != newValue)
        setValueNotifyingHost (newValue ? 1.0f : 0.0f);
    return *this;
}

void BoolParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;
    // Kept unrounded, so a host's 0.7 reads back from getValue as 0.7 while get() is true.
    value = newValue;
    ParameterChanges::note();
}

float BoolParameter::getValueForText (const juce::String& text) const
{
    const auto lower = text.toLowerCase();
    for (const auto* on : { "on", "yes", "true" })
        if (lower == on)
            return 1.0f;
    for (const auto* off : { "off", "no", "false" })
        if (lower == off)
            return 0.0f;
    // Any other text falls back to its integer reading: "2" switches on, while "0" or "maybe"
    // switch off.
    return text.getIntValue() != 0 ? 1.0f : 0.0f;
}

juce::String BoolParameter::getText (float normalisedValue, int) const
{
    return normalisedValue >= 0.5f ? "On" : "Off";
}
} // namespace qlib::params
