#pragma once

#include "ModParameterMixin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace qlib::params
{
/**
 * One of a fixed list of texts, stored as an index. Towards the host it behaves as a
 * juce::AudioParameterChoice (normalised value index / (count - 1), one step per text, the
 * chosen text as its value text, a text read back by its position in the list), except that a
 * non-finite value from the host is refused: JUCE's class would take NaN and -inf as the first
 * text and +inf as the last. It is its own class rather than JUCE's because JUCE keeps setValue
 * private, so a subclass cannot put a check in front of it. It reports no modulation support;
 * every new value counts in ParameterChanges.
 */
class ChoiceParameter : public juce::RangedAudioParameter,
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

    /** The chosen index. */
    [[nodiscard]] int getIndex() const noexcept { return juce::roundToInt (value.load()); }
    operator int() const noexcept { return getIndex(); } // NOLINT(google-explicit-constructor)

    /** The chosen text. */
    [[nodiscard]] juce::String getCurrentChoiceName() const { return choices[getIndex()]; }

    /** Chooses an index the way an editor does: notifying the host, when it differs. */
    ChoiceParameter& operator= (int newIndex);

    [[nodiscard]] const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    [[nodiscard]] float getValue() const override;

    /** Stores the index of a normalised value; a non-finite value leaves the parameter as it was. */
    void setValue (float newValue) override;

    [[nodiscard]] float getDefaultValue() const override { return defaultValue; }
    [[nodiscard]] int getNumSteps() const override { return choices.size(); }
    [[nodiscard]] bool isDiscrete() const override { return true; }
    [[nodiscard]] float getValueForText (const juce::String& text) const override;
    [[nodiscard]] juce::String getText (float normalisedValue, int maximumLength) const override;

    const juce::StringArray choices;

private:
    const juce::NormalisableRange<float> range;
    std::atomic<float> value;
    const float defaultValue;
};
} // namespace qlib::params
