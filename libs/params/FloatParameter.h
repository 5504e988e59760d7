#pragma once

#include "LastResult.h"
#include "ModParameterMixin.h"
#include "ParameterChanges.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace qlib::params
{
/**
 * A continuous parameter over a juce::NormalisableRange whose text conversions are
 * given as plain value-to-text and text-to-value callables, plus a monophonic
 * modulation offset that a CLAP host may set.
 *
 * - It keeps its plain value itself, so that the state can store a value exactly
 *   (setPlainValueExact): the normalised mapping and its inverse are not exact inverses
 *   in single precision, and a value set only through a normalised one can land a float
 *   step off (a default of 3000 coming back as 3000.00024). Towards the host it behaves
 *   as a juce::AudioParameterFloat: normalised getValue/setValue, the normalised default,
 *   the default number of steps, get(), operator float and operator=.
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
 * - Every change of the value or the modulation amount counts in ParameterChanges.
 * - The audio code reads every parameter every block, mostly unchanged. The two conversions
 *   such a reading makes (plain to normalised and back, through the range's skew or its own
 *   mapping functions) each remember their last argument and result (LastResult), so an
 *   unchanged parameter reads without computing either.
 */
class FloatParameter : public juce::RangedAudioParameter,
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

    /** The plain value. */
    [[nodiscard]] float get() const noexcept { return value.load(); }
    operator float() const noexcept { return value.load(); } // NOLINT(google-explicit-constructor)

    /**
     * Sets a plain value the way a host or an editor does: through its normalised value,
     * notifying the host, when it differs from the stored one. A non-finite value is refused.
     */
    FloatParameter& operator= (float newValue);

    /**
     * Stores `plain` itself, limited to the range (and its interval, if any), notifying the
     * host with the new normalised value, when it differs from the stored value. A non-finite
     * value is refused: the parameter keeps its value and nobody is notified.
     */
    void setPlainValueExact (float plain);

    /**
     * What setPlainValueExact stores, telling no listener; true when the value changed. For a
     * caller that tells the listeners its own way (a host's load).
     */
    bool storePlainValueExact (float plain);

    [[nodiscard]] const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    /** The normalised plain value. */
    [[nodiscard]] float getValue() const override;

    /**
     * Stores the plain value of a normalised one, as the host sets it. A non-finite normalised
     * value leaves the parameter as it was: one NaN from a host would otherwise reach the
     * audio code and be saved into the project.
     */
    void setValue (float newValue) override;

    /** The host's default: a continuous parameter, whatever the range's interval. */
    [[nodiscard]] int getNumSteps() const override;

    /** A normalised value for the typed text; non-finite results of the conversion count as 0. */
    [[nodiscard]] float getValueForText (const juce::String& text) const override;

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
        return plainValueWithOffsets (modulationAmount.load());
    }

    /**
     * The plain value moved by offsets in the normalised domain: convertFrom0to1 of
     * convertTo0to1 (plain value) + first + second, limited to [0, 1] (a NaN sum to 0). Each
     * conversion is computed only when its argument changed since the last reading.
     * Allocation-free and lock-free; any thread.
     */
    [[nodiscard]] float plainValueWithOffsets (float first, float second = 0.0f) const noexcept
    {
        auto normalised = normalisedOfPlain.get (get(), [this] (float plain) { return convertTo0to1 (plain); }) + first + second;
        // Written so that a NaN (from a host's invalid normalised value) lands on 0.
        normalised = normalised >= 1.0f ? 1.0f : (normalised >= 0.0f ? normalised : 0.0f);
        return plainOfNormalised.get (normalised, [this] (float n) { return convertFrom0to1 (n); });
    }

    /** The host's monophonic modulation offset, normalised. */
    [[nodiscard]] float getModulationAmount() const noexcept { return modulationAmount.load(); }

    [[nodiscard]] bool supportsMonophonicModulation() override { return true; }
    [[nodiscard]] bool supportsPolyphonicModulation() override { return false; }

    /** Stores the host's modulation offset, limited to [-1, 1]; a non-finite offset counts as none. */
    void applyMonophonicModulation (double modulationValue) override;

    /** The range the plain value lives in; fixed once built (readings remember conversions through it). */
    juce::NormalisableRange<float> range;

    /** The parameter's own copy of its range. */
    const juce::NormalisableRange<float> normalisableRange;

private:
    /** Stores a plain value, counting it as a change when it differs from the stored one. */
    void storeValue (float plain) noexcept;

    ValueToText valueToTextFunction;
    TextToValue textToValueFunction;
    std::atomic<float> value;
    const float defaultPlainValue;
    CountedOffset modulationAmount { 0.0f };
    LastResult normalisedOfPlain; // convertTo0to1 of the plain value
    LastResult plainOfNormalised; // convertFrom0to1 of a normalised reading
};
} // namespace qlib::params
