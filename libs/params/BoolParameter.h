#pragma once

#include "ModParameterMixin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace qlib::params
{
/**
 * An on/off switch. Towards the host it behaves as a juce::AudioParameterBool: it keeps the
 * normalised value it is given and is on when that is 0.5 or more (so a host that sends 0.7
 * switches it on), shows "On" or "Off" and reads "on", "yes", "true", "off", "no", "false" or a
 * number. Unlike JUCE's class it refuses a non-finite value from the host, which JUCE's would
 * store (NaN and -inf as off, +inf as on); JUCE keeps setValue private, hence a class of our
 * own. It reports no modulation support; every new value counts in ParameterChanges.
 */
class BoolParameter : public juce::RangedAudioParameter,
                      public ModParameterMixin
{
public:
    BoolParameter (const juce::ParameterID& parameterID, const juce::String& parameterName, bool defaultValue = false);
    ~BoolParameter() override = default;

    BoolParameter (const BoolParameter&) = delete;
    BoolParameter& operator= (const BoolParameter&) = delete;

    [[nodiscard]] bool get() const noexcept { return value.load() >= 0.5f; }
    operator bool() const noexcept { return get(); } // NOLINT(google-explicit-constructor)

    /** Switches the way an editor does: notifying the host, when it differs. */
    BoolParameter& operator= (bool newValue);

    [[nodiscard]] const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    [[nodiscard]] float getValue() const override { return value.load(); }

    /** Keeps a normalised value; a non-finite value leaves the switch as it was. */
    void setValue (float newValue) override;

    [[nodiscard]] float getDefaultValue() const override { return defaultValue; }
    [[nodiscard]] int getNumSteps() const override { return 2; }
    [[nodiscard]] bool isDiscrete() const override { return true; }
    [[nodiscard]] bool isBoolean() const override { return true; }
    [[nodiscard]] float getValueForText (const juce::String& text) const override;
    [[nodiscard]] juce::String getText (float normalisedValue, int maximumLength) const override;

private:
    const juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    std::atomic<float> value;
    const float defaultValue;
};
} // namespace qlib::params
