#pragma once

#include <gui/Context.h>
#include <gui/Quenz_Editor.h>
#include <gui/Rescaled_Editor.h>

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <initializer_list>
#include <thread>

namespace juce
{
/** JUCE's own step of the Linux message loop; the modal loops that wrap it are switched off. */
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quenz::bench
{
/** The editor inside the window a processor's createEditor returns. */
inline gui::Quenz_Editor& inner_of (juce::AudioProcessorEditor& window)
{
    return dynamic_cast<gui::Rescaled_Editor<gui::Quenz_Editor>&> (window).getEditor();
}

inline gui::Context& context_of (juce::AudioProcessorEditor& window) { return inner_of (window).context; }

/**
 * The timed loop of a section's paint: the whole component into an image, scaled as in a window
 * state.range (0) pixels wide (1822 is the design size).
 */
inline void time_scaled_paints (benchmark::State& state, juce::Component& component)
{
    const auto scale = (float) state.range (0) / 1822.0f;
    const auto area = component.getLocalBounds();
    juce::Image image { juce::Image::ARGB, juce::roundToInt ((float) area.getWidth() * scale), juce::roundToInt ((float) area.getHeight() * scale), true };
    for (auto _ : state)
    {
        juce::Graphics g { image };
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

/** Runs the message loop until the worker has delivered these control images (10 s at most). */
inline void wait_for_images (gui::Context& context, std::initializer_list<int> indices)
{
    const auto start = std::chrono::steady_clock::now();
    for (const int index : indices)
        while (! context.get_image (index)->isValid() && std::chrono::steady_clock::now() - start < std::chrono::seconds (10))
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
}
} // namespace quenz::bench
