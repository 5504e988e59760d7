#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenz
{
class Quenz;
} // namespace quenz

namespace quenz::gui
{
/**
 * The editor's content, always laid out at its design size and scaled as a whole by its
 * wrapper. While it exists the processor keeps its output meter running.
 *
 * Its sections (pads, voice pages, mixer, master, calibration, presets) are still to come:
 * for now it is the empty design-size canvas they will be placed on.
 */
class Quenz_Editor : public juce::Component
{
public:
    static constexpr int designWidth = 1822;
    static constexpr int designHeight = 1098;

    Quenz_Editor (Quenz& plugin, juce::AudioProcessorEditor& wrapper);

    void paint (juce::Graphics& g) override;

private:
    Quenz& plugin;
    juce::AudioProcessorEditor& wrapper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quenz_Editor)
};
} // namespace quenz::gui
