// The edit section: one change of the edit voice (all three pages rebound), and one full paint
// of the section at the design size and at the default scale (0.633).
//
// Goals: under about 2 ms for the change and 5 ms for the paint.
#include <benchmark/benchmark.h>

#include "EditorBench.h"

#include <gui/Context.h>
#include <gui/CreateEditor.h>
#include <gui/Edit_Section.h>
#include <gui/Quenz_Editor.h>
#include <gui/Rescaled_Editor.h>
#include <processor/Quenz.h>

#include <memory>

namespace
{
struct Open_Editor
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    const std::unique_ptr<juce::AudioProcessorEditor> window { plugin.createEditor() };
    quenz::gui::Quenz_Editor& editor = quenz::bench::inner_of (*window);
    quenz::gui::Edit_Section& section = dynamic_cast<quenz::gui::Edit_Section&> (*editor.row_child (7));

    /** The controls' images come from the worker. */
    void wait_for_images() { quenz::bench::wait_for_images (editor.context, { 2, 9, 10 }); }
};

void BM_EditVoiceChange (benchmark::State& state)
{
    Open_Editor open;
    auto& edit_voice = open.editor.context.edit_voice;
    int voice = 0;
    for (auto _ : state)
    {
        voice = (voice + 1) % (int) quenz::numVoices;
        edit_voice.set ((quenz::Voice) voice);
    }
}
BENCHMARK (BM_EditVoiceChange)->Unit (benchmark::kMicrosecond);

void BM_EditSectionPaint (benchmark::State& state)
{
    Open_Editor open;
    open.wait_for_images();
    auto& section = open.section;
    quenz::bench::time_scaled_paints (state, section);
}
BENCHMARK (BM_EditSectionPaint)->Arg (1153)->Arg (1822)->Unit (benchmark::kMillisecond);
} // namespace
