/*
 * Keeps the chosen index as a float and converts it at the host boundary through a range whose
 * mapping functions multiply and divide by the last index. setValue stores the mapped index
 * without rounding, and getIndex rounds it when read.
 */
#include "ChoiceParameter.h"

#include "ParameterChanges.h"

#include <cmath>

namespace qlib::params
{
namespace
{
    /** From 0 to the last index, in steps of one (JUCE's choice range). */
    juce::NormalisableRange<float> indexRange (int numChoices)
    {
        // With four choices the end is 3, so normalised 0.4 maps to index 1.2 and back to 0.4.
        // Both directions clamp.
        juce::NormalisableRange<float> range { 0.0f,
                                               (float) numChoices - 1.0f,
                                               [] (float, float end, float v) { return juce::jlimit (0.0f, end, v * end); },
                                               [] (float, float end, float v) { return juce::jlimit (0.0f, 1.0f, v / end); },
                                               [] (float start, float end, float v) { return (float) juce::roundToInt (juce::jlimit (start, end, v)); } };
        // The constructor that takes mapping functions has no interval argument, so the step of
        // one is set here.
        range.interval = 1.0f;
        return range;
    }
} // namespace

ChoiceParameter::ChoiceParameter (const juce::ParameterID& parameterID,
                                  const juce::String& parameterName,
                                  const juce::StringArray& choiceTexts,
                                  int defaultIndex)
    : juce::RangedAudioParameter (parameterID, parameterName),
      choices (choiceTexts),
      range (indexRange (choiceTexts.size())),
      value ((float) defaultIndex),
      defaultValue (convertTo0to1 ((float) defaultIndex))
{
    static_assert (std::atomic<float>::is_always_lock_free, "the audio thread reads the index");
    // A single choice would make the end 0, and the normalising division would then produce NaN.
    jassert (choices.size() > 1);
}

ChoiceParameter& ChoiceParameter::operator= (int newIndex)
{
    if (getIndex() != newIndex)
        setValueNotifyingHost (convertTo0to1 ((float) newIndex));
    return *this;
}

float ChoiceParameter::getValue() const
{
    return convertTo0to1 (value.load());
}

void ChoiceParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;
    value = convertFrom0to1 (newValue);
    ParameterChanges::note();
}

float ChoiceParameter::getValueForText (const juce::String& text) const
{
    // Matching is case-sensitive. An unknown text gives index -1, which the clamp maps to 0, the
    // first choice.
    return convertTo0to1 ((float) choices.indexOf (text));
}

juce::String ChoiceParameter::getText (float normalisedValue, int) const
{
    return choices[(int) convertFrom0to1 (normalisedValue)];
}
} // namespace qlib::params
