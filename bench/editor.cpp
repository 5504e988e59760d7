// The editor's costs as a host sees them: opening it (the first editor of the process, which
// decodes the two background images and starts the worker, and a later one while another is
// open, which shares them), and one full paint of the window at the default scale (0.633,
// 1153 x 695) and at the design size (1822 x 1098).
//
// Goals: a later open under about 50 ms, a full paint under about 16 ms (one frame at 60 Hz).
#include <benchmark/benchmark.h>

#include <gui/CreateEditor.h>
#include <gui/Editor_Rows.h>
#include <gui/Quenz_Editor.h>
#include <gui/Rescaled_Editor.h>
#include <gui/Visualizer.h>
#include <processor/Quenz.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
using EditorPtr = std::unique_ptr<juce::AudioProcessorEditor>;

void BM_EditorOpen_First (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    for (auto _ : state)
    {
        EditorPtr editor { plugin.createEditor() };
        benchmark::DoNotOptimize (editor.get());
        state.PauseTiming();
        // Closing the only editor releases the cache and stops the worker: the next open is a first one again.
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorOpen_First)->Unit (benchmark::kMillisecond)->Iterations (20);

void BM_EditorOpen_Later (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    quenz::Quenz other { &quenz::gui::createEditor };
    const EditorPtr first { other.createEditor() };
    for (auto _ : state)
    {
        EditorPtr editor { plugin.createEditor() };
        benchmark::DoNotOptimize (editor.get());
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorOpen_Later)->Unit (benchmark::kMillisecond)->Iterations (20);

/** One whole paint of the window at the width given as the argument, into an image of its size. */
void BM_EditorPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    const EditorPtr editor { plugin.createEditor() };
    const auto width = (int) state.range (0);
    editor->setSize (width, juce::roundToInt (width * 1098.0 / 1822.0));

    juce::Image image { juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true };
    for (auto _ : state)
    {
        juce::Graphics g { image };
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    state.SetLabel (std::to_string (editor->getWidth()) + " x " + std::to_string (editor->getHeight()));
}
BENCHMARK (BM_EditorPaint)->Arg (1153)->Arg (1822)->Unit (benchmark::kMillisecond);

/**
 * One paint of the pattern picture at the default scale with every step lit by three sounding
 * voices and four level rings: its busiest frame, drawn every 20 ms. Goal: under about 3 ms.
 */
void BM_VisualizerPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    const EditorPtr editor { plugin.createEditor() };
    auto& inner = dynamic_cast<quenz::gui::Rescaled_Editor<quenz::gui::Quenz_Editor>&> (*editor).getEditor();
    auto& visualizer = dynamic_cast<quenz::gui::Visualizer&> (*inner.row_child (quenz::gui::rows::visualizer_row));

    for (std::size_t step = 0; step < 16; ++step)
        plugin.drumVoices.stepMasks[step] = (std::int32_t) (7u << (step % 16));
    for (auto* voice : plugin.drumVoices.voices)
        voice->peak.store (0.5f);
    plugin.mixer.outputLevelDb.store (0.0f);
    visualizer.timerCallback();

    const auto scale = 0.633f;
    juce::Image image { juce::Image::ARGB, juce::roundToInt (560 * scale), juce::roundToInt (480 * scale), true };
    for (auto _ : state)
    {
        juce::Graphics g { image };
        g.addTransform (juce::AffineTransform::scale (scale));
        visualizer.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    state.SetLabel (std::to_string (visualizer.level_rings) + " rings");
}
BENCHMARK (BM_VisualizerPaint)->Unit (benchmark::kMillisecond);
} // namespace
