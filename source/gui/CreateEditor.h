#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenz
{
class Quenz;
} // namespace quenz

namespace quenz::gui
{
/**
 * The editor the host shows for a processor (the rescaled editor window); logs how long it took
 * to make. A construction that throws is logged ("Unable to create editor: ...") and gives no
 * editor.
 */
[[nodiscard]] juce::AudioProcessorEditor* createEditor (Quenz& plugin);
} // namespace quenz::gui
