// The editor's costs as a host sees them: opening it (the first editor of the process, which
// decodes the two background images and starts the worker, and a later one while another is
// open, which shares them), and one full paint of the window at the default scale (0.633,
// 1153 x 695) and at the design size (1822 x 1098).
//
// Goals: a later open under about 50 ms, a full paint under about 16 ms (one frame at 60 Hz).
//
// The voice pictures and the export: one picture render per voice (the worker's work for one
// dirty pad; goal under about 2 ms), and one export render per voice, dry and with effects
// (blocking the message thread inside a drag; goal under about 100 ms for a typical hit, the
// never-silent 10 s case reported as it comes). The export is measured without the file write.
//
// The top bar's randomise-all click: every voice's list gathered in the component arena and one
// randomisation pass over it, the log line and every listener's and the host's notification
// included, with and without alt (the calibration parameters); goal under about 10 ms with alt.
#include <benchmark/benchmark.h>

#include "EditorBench.h"

#include <gui/Context.h>
#include <gui/CreateEditor.h>
#include <gui/Quenz_Editor.h>
#include <gui/Rescaled_Editor.h>
#include <gui/Voice_Export.h>
#include <gui/Voice_Waveform.h>
#include <gui/WaveformViewBackgroundThread.h>
#include <dsp/effects/VoiceSend.h>
#include <parameters/blocks/VoiceMixerParams.h>
#include <gui/Top_Bar.h>
#include <gui/randomiser/ParameterRandomiser.h>
#include <gui/Editor_Rows.h>
#include <gui/Visualizer.h>
#include <gui/Mix_Section.h>
#include <processor/Quenz.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
using EditorPtr = std::unique_ptr<juce::AudioProcessorEditor>;

/** Opens the plug-in's editor once per iteration; only the opening is timed, not the closing. */
void time_editor_opens (benchmark::State& state, quenz::Quenz& plugin)
{
    for (auto _ : state)
    {
        EditorPtr editor { plugin.createEditor() };
        benchmark::DoNotOptimize (editor.get());
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

void BM_EditorOpen_First (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    // Closing the only editor releases the cache and stops the worker: each open is a first one.
    time_editor_opens (state, plugin);
}
BENCHMARK (BM_EditorOpen_First)->Unit (benchmark::kMillisecond)->Iterations (20);

void BM_EditorOpen_Later (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    quenz::Quenz other { &quenz::gui::createEditor };
    const EditorPtr first { other.createEditor() };
    time_editor_opens (state, plugin);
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

using quenz::bench::context_of;

void BM_WaveformRender (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    const EditorPtr editor { plugin.createEditor() };
    auto& context = context_of (*editor);
    const auto voice = (quenz::Voice) state.range (0);
    auto& waveform = context.voice_waveforms[(std::size_t) voice];
    auto& worker = *context.worker;

    const juce::ScopedLock lock { worker.voice_lock };
    auto& scratch = worker.sized_scratch_arena();
    juce::MidiBuffer note;
    note.ensureSize (64);
    for (auto _ : state)
        quenz::gui::render_waveform_path (*waveform.voice, quenz::gui::Voice_Waveform::window_of (voice), scratch, note, waveform.path, waveform.lock);
    state.SetLabel (std::string (waveform.voice->getName()));
}
BENCHMARK (BM_WaveformRender)->DenseRange (0, 17)->Unit (benchmark::kMicrosecond);

/** One export render (no file) of the voice given as the first argument, dry (0) or with effects (1). */
void BM_ExportRender (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    const EditorPtr editor { plugin.createEditor() };
    auto& context = context_of (*editor);
    const auto voice = (quenz::Voice) state.range (0);
    const auto with_fx = state.range (1) != 0;
    auto& worker = *context.worker;

    const juce::ScopedLock lock { worker.voice_lock };
    auto& scratch = worker.sized_scratch_arena();
    juce::AudioBuffer<float> output { 2, quenz::gui::voice_export::max_length };
    juce::MidiBuffer note;
    const juce::uint8 note_on[] { 0x90, (juce::uint8) (60 + (int) voice), 64 };
    note.addEvent (note_on, 3, 0);
    quenz::dsp::VoiceSend send { &plugin.drumVoices[voice].mixerParams->send, plugin.getState().params.mixer.sendEffects, *context.export_send_rack };
    send.prepare (48000.0, 480);
    const quenz::gui::voice_export::Effects effects { send, *context.export_send_rack, *context.export_master_chain, 120.0 };
    const qlib::dsp::BufferView<float> view { output.getArrayOfWritePointers(), with_fx ? 2 : 1, output.getNumSamples() };

    int length = 0;
    for (auto _ : state)
        length = quenz::gui::voice_export::render_hit (*context.voice_waveforms[(std::size_t) voice].voice, note, with_fx ? &effects : nullptr, scratch, view);
    state.SetLabel (std::string (context.voice_waveforms[(std::size_t) voice].voice->getName()) + (with_fx ? ", effects, " : ", dry, ")
                    + std::to_string (length) + " samples");
}
BENCHMARK (BM_ExportRender)->ArgsProduct ({ benchmark::CreateDenseRange (0, 17, 1), { 0, 1 } })->Unit (benchmark::kMillisecond);

void BM_EditorRandomiseAll (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    const EditorPtr editor { plugin.createEditor() };
    auto& inner = quenz::bench::inner_of (*editor);
    auto& top_bar = dynamic_cast<quenz::gui::Top_Bar&> (*inner.row_child (1));
    quenz::gui::seed_randomiser (36);

    const bool alt = state.range (0) != 0;
    std::size_t entries = 0;
    for (auto _ : state)
        entries = top_bar.randomise_all (alt);
    state.counters["entries"] = (double) entries;
}
BENCHMARK (BM_EditorRandomiseAll)->Arg (0)->Arg (1)->ArgName ("alt")->Unit (benchmark::kMillisecond);

/**
 * One paint of the pattern picture at the default scale with every step lit by three sounding
 * voices and four level rings: its busiest frame, drawn every 20 ms. Goal: under about 3 ms.
 */
void BM_VisualizerPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    const EditorPtr editor { plugin.createEditor() };
    auto& inner = quenz::bench::inner_of (*editor);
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

/**
 * One tick of the mixer's meters with all eighteen voices sounding and their peaks changing
 * between ticks, so that every bar moves and asks for a repaint: the section shown, at the
 * default scale. Goal: under about 1 ms.
 */
void BM_MixerTick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    const EditorPtr editor { plugin.createEditor() };
    editor->setSize (1153, 695);
    auto& inner = quenz::bench::inner_of (*editor);
    inner.context.mix_mode.set (true);
    auto& mixer = dynamic_cast<quenz::gui::Mix_Section&> (*inner.row_child (6));
    for (auto* voice : plugin.drumVoices.voices)
        voice->sounding.store (true);

    int tick = 0;
    for (auto _ : state)
    {
        // Eighteen relaxed stores: next to nothing beside the tick.
        for (std::size_t v = 0; v < plugin.drumVoices.voices.size(); ++v)
            plugin.drumVoices.voices[v]->peak.store ((tick + (int) v) % 2 == 0 ? 1.0f : 0.05f, std::memory_order_relaxed);
        ++tick;
        mixer.timerCallback();
    }
}
BENCHMARK (BM_MixerTick)->Unit (benchmark::kMicrosecond);
} // namespace
