#pragma once

#include <gui/Context.h>
#include <gui/Quenz_Editor.h>
#include <gui/Rescaled_Editor.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenz::bench
{
/** The editor inside the window a processor's createEditor returns. */
inline gui::Quenz_Editor& inner_of (juce::AudioProcessorEditor& window)
{
    return dynamic_cast<gui::Rescaled_Editor<gui::Quenz_Editor>&> (window).getEditor();
}

inline gui::Context& context_of (juce::AudioProcessorEditor& window) { return inner_of (window).context; }
} // namespace quenz::bench
