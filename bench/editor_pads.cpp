// One repaint of the pads section with every pad flashing, its pictures drawn, at the design
// size and at the default scale (0.633), as the trigger counters' tick asks for it.
//
// Goal: under about 5 ms.
#include <benchmark/benchmark.h>

#include "EditorBench.h"

#include <gui/Context.h>
#include <gui/CreateEditor.h>
#include <gui/Pads_Section.h>
#include <gui/Quenz_Editor.h>
#include <gui/Rescaled_Editor.h>
#include <processor/Quenz.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{
void BM_PadsRepaintAllFlashing (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    const std::unique_ptr<juce::AudioProcessorEditor> window { plugin.createEditor() };
    auto& editor = quenz::bench::inner_of (*window);
    auto& context = editor.context;
    auto& section = dynamic_cast<quenz::gui::Pads_Section&> (*editor.row_child (5));

    // The worker draws the pictures; their paths are what the pads stroke.
    const auto start = std::chrono::steady_clock::now();
    const auto drawn = [&context] {
        for (auto& waveform : context.voice_waveforms)
            if (waveform.renders.load() == 0 || waveform.dirty.load())
                return false;
        return true;
    };
    while (! drawn() && std::chrono::steady_clock::now() - start < std::chrono::seconds (10))
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    for (auto& count : plugin.triggerCounters.counters)
        ++count;
    plugin.triggerCounters.changed();
    plugin.triggerCounters.changed(); // past the edit voice's dark tick: all eighteen lit

    quenz::bench::time_scaled_paints (state, section);
    int lit = 0;
    for (auto& pad : section.pads)
        lit += pad.is_lit() ? 1 : 0;
    state.SetLabel (std::to_string (lit) + " pads lit");
}
BENCHMARK (BM_PadsRepaintAllFlashing)->Arg (1153)->Arg (1822)->Unit (benchmark::kMillisecond);
} // namespace
