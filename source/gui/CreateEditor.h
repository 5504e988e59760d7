#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenz
{
class Quenz;
} // namespace quenz

namespace quenz::gui
{
/** The editor the host shows for a processor (the rescaled editor window); logs how long it took to make. */
[[nodiscard]] juce::AudioProcessorEditor* createEditor (Quenz& plugin);
} // namespace quenz::gui
