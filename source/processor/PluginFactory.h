#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quenz
{
/**
 * What the plug-in factory (createPluginFilter) does for a host's wrapper: constructs the
 * processor, logs the time it took and hands it over.
 *
 * A construction that throws has destroyed what it had built and released its memory before
 * anything here sees it; its instance's log is gone with it, so the failure is written to a
 * log file of its own ("Unable to load plugin: " and the error) and the exception goes on to
 * the wrapper. A null processor is no alternative with JUCE 7.0.5: both wrappers use the
 * processor without checking it, whereas the VST2 wrapper catches an exception and tells its
 * host the instance could not be made; the VST3 wrapper has nothing better to offer.
 */
[[nodiscard]] juce::AudioProcessor* createProcessorForHost (const std::function<juce::AudioProcessor*()>& construct);

class Quenz;

/**
 * The plug-in's processor, made by createProcessorForHost, with makeEditor as its editor
 * factory: the entry point the wrappers call (createPluginFilter, with the editor) passes the
 * editor's; without one the processor has no editor (the engine alone, as the tests build it).
 */
[[nodiscard]] juce::AudioProcessor* createQuenzForHost (juce::AudioProcessorEditor* (*makeEditor) (Quenz&) = nullptr);
} // namespace quenz
