#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenz::gui
{
/** A switch parameter (a voice's solo or mute) is on from the middle of its normalised range up, as a host reads it. */
inline bool is_on (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getValue() >= 0.5f;
}
} // namespace quenz::gui
