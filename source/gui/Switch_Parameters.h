#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenz::gui
{
/** A switch parameter (mute, solo, a toggle) reads as on from half its range up. */
inline bool is_on (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getValue() >= 0.5f;
}
} // namespace quenz::gui
