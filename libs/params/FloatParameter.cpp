#include "FloatParameter.h"

#include "NumberText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

namespace qlib::params
{
FloatParameter::FloatParameter (const juce::ParameterID& parameterID,
                                const juce::String& parameterName,
                                const juce::NormalisableRange<float>& valueRange,
                                float defaultValue,
                                ValueToText valueToText,
                                TextToValue textToValue)
    : juce::RangedAudioParameter (parameterID, parameterName),
      range (valueRange),
      normalisableRange (valueRange),
      // Both conversions are kept even when empty: a missing one is a fault of the definition
      // that should surface (std::bad_function_call), not be papered over by a stock format.
      valueToTextFunction (std::move (valueToText)),
      textToValueFunction (std::move (textToValue)),
      value (defaultValue),
      defaultPlainValue (defaultValue),
      normalisedOfPlain (defaultValue, convertTo0to1 (defaultValue)),
      plainOfNormalised (0.0f, convertFrom0to1 (0.0f))
{
    static_assert (std::atomic<float>::is_always_lock_free, "the audio thread reads the value");
}

FloatParameter& FloatParameter::operator= (float newValue)
{
    if (std::isfinite (newValue) && get() != newValue)
        setValueNotifyingHost (convertTo0to1 (newValue));
    return *this;
}

void FloatParameter::setPlainValueExact (float plain)
{
    // What setValueNotifyingHost does, except that the plain value is stored as it is
    // rather than recomputed from its normalised form.
    if (storePlainValueExact (plain))
        sendValueChangedMessageToListeners (getValue());
}

bool FloatParameter::storePlainValueExact (float plain)
{
    if (! std::isfinite (plain))
        return false;

    const auto legal = range.snapToLegalValue (plain);
    if (legal == get())
        return false;

    storeValue (legal);
    return true;
}

float FloatParameter::getValue() const
{
    return convertTo0to1 (get());
}

void FloatParameter::setValue (float newValue)
{
    if (std::isfinite (newValue))
        storeValue (convertFrom0to1 (newValue));
}

void FloatParameter::storeValue (float plain) noexcept
{
    // Compared by bits: a host that sends the same value again changes nothing.
    const auto old = value.exchange (plain);
    if (std::bit_cast<std::uint32_t> (old) != std::bit_cast<std::uint32_t> (plain))
        ParameterChanges::note();
}

int FloatParameter::getNumSteps() const
{
    // RangedAudioParameter would count the interval's steps; the host sees a continuous parameter.
    return juce::AudioProcessorParameterWithID::getNumSteps();
}

float FloatParameter::getValueForText (const juce::String& text) const
{
    return convertTo0to1 (finiteOrZero (textToValueFunction (text)));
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
