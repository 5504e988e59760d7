#pragma once

#include "ModParameterMixin.h"
#include "RelaxedAtomic.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace qlib::params
{
/**
 * A continuous parameter: a juce::AudioParameterFloat whose text conversions are
 * given as plain value-to-text and text-to-value callables, plus a monophonic
 * modulation offset that a CLAP host may set.
 *
 * - The value-to-text callable is handed to the host wrapper as a function of value and
 *   maximum length; the length is ignored (hosts truncate themselves). A parameter made
 *   without one throws std::bad_function_call when its text is asked for.
 * - Whatever the text-to-value callable returns, a non-finite result counts as 0:
 *   typed text must never put NaN or infinity into a parameter.
 * - The normalised default is the normalisation of the plain default as given, not of
 *   a snapped copy.
 * - The modulation amount is an offset in the normalised domain. getCurrentValue adds it;
 *   it is written by the host's modulation call and read by the audio code, possibly on
 *   different threads, hence a relaxed atomic.
 */
class FloatParameter : public juce::AudioParameterFloat,
                       public ModParameterMixin
{
public:
    using ValueToText = std::function<juce::String (float)>;
    using TextToValue = std::function<float (const juce::String&)>;

    FloatParameter (const juce::ParameterID& parameterID,
                    const juce::String& parameterName,
                    const juce::NormalisableRange<float>& valueRange,
                    float defaultValue,
                    ValueToText valueToText,
                    TextToValue textToValue);

    ~FloatParameter() override = default;

    FloatParameter (const FloatParameter&) = delete;
    FloatParameter& operator= (const FloatParameter&) = delete;

    /**
     * The text of a normalised value. For the parameter's own current value it formats the
     * stored plain value itself: going through the normalised value and back can land a hair
     * below it (a stored 25 would show "24 Hz").
     */
    [[nodiscard]] juce::String getText (float normalisedValue, int maximumLength) const override;

    /** The normalised default, from the plain default as it was given. */
    [[nodiscard]] float getDefaultValue() const override;

    /** The plain default as it was given. */
    [[nodiscard]] float getDefaultPlainValue() const noexcept { return defaultPlainValue; }

    /** The plain value with the host's modulation added in the normalised domain. Allocation-free. */
    [[nodiscard]] float getCurrentValue() const noexcept
    {
        auto normalised = convertTo0to1 (get()) + modulationAmount.load();
        // Written so that a NaN (from a host's invalid normalised value) lands on 0.
        normalised = normalised >= 1.0f ? 1.0f : (normalised >= 0.0f ? normalised : 0.0f);
        return convertFrom0to1 (normalised);
    }

    /** The host's monophonic modulation offset, normalised. */
    [[nodiscard]] float getModulationAmount() const noexcept { return modulationAmount.load(); }

    [[nodiscard]] bool supportsMonophonicModulation() override { return true; }
    [[nodiscard]] bool supportsPolyphonicModulation() override { return false; }

    /** Stores the host's modulation offset, limited to [-1, 1]; a non-finite offset counts as none. */
    void applyMonophonicModulation (double modulationValue) override;

    /** The parameter's own copy of its range. */
    const juce::NormalisableRange<float> normalisableRange;

private:
    ValueToText valueToTextFunction;
    const float defaultPlainValue;
    RelaxedAtomic<float> modulationAmount { 0.0f };
};
} // namespace qlib::params
