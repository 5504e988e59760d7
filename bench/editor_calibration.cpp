// The calibration pages: opening one (the page built for the edit voice and laid out), and one
// full paint of the section with the longest page open, at the design size and at the default
// scale (0.633).
//
// Goals: under about 2 ms for the opening and 5 ms for the paint.
#include <benchmark/benchmark.h>

#include "EditorBench.h"

#include <gui/Calibration_Section.h>
#include <gui/CreateEditor.h>
#include <processor/Quenz.h>

#include <memory>

namespace
{
using quenz::gui::Calibration_Section;

struct Open_Calibration
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    const std::unique_ptr<juce::AudioProcessorEditor> window { plugin.createEditor() };
    quenz::gui::Context& context = quenz::bench::context_of (*window);
    Calibration_Section& section = *context.calibration_section;

    /** The controls' images come from the worker. */
    void wait_for_images() { quenz::bench::wait_for_images (context, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }); }

    /** Opens the tallest page (its scrolled content) among every voice's two pages and the master pages. */
    void open_longest_page()
    {
        int best_voice = 0, best_page = Calibration_Section::synthesis_page, best_bit = 0;
        int most = 0;
        const auto consider = [&] (int voice, int page, int bit) {
            if (section.params_view->params.getHeight() > most)
            {
                most = section.params_view->params.getHeight();
                best_voice = voice, best_page = page, best_bit = bit;
            }
        };
        for (int voice = 0; voice < (int) quenz::numVoices; ++voice)
        {
            context.edit_voice.set ((quenz::Voice) voice);
            for (const int page : { Calibration_Section::synthesis_page, Calibration_Section::effects_page })
            {
                section.open_page (page);
                consider (voice, page, 0);
            }
        }
        for (int bit = 0; bit < 4; ++bit)
        {
            section.open_page (Calibration_Section::master_page, bit);
            consider (0, Calibration_Section::master_page, bit);
        }
        context.edit_voice.set ((quenz::Voice) best_voice);
        section.open_page (best_page, best_bit);
    }
};

void BM_CalibrationPageOpen (benchmark::State& state)
{
    Open_Calibration open;
    int page = Calibration_Section::synthesis_page;
    for (auto _ : state)
    {
        // Each opening builds the other page, as a click on the other calibrate button does.
        page = page == Calibration_Section::synthesis_page ? Calibration_Section::effects_page : Calibration_Section::synthesis_page;
        open.section.open_page (page);
    }
}
BENCHMARK (BM_CalibrationPageOpen)->Unit (benchmark::kMicrosecond);

void BM_CalibrationPagePaint (benchmark::State& state)
{
    Open_Calibration open;
    open.open_longest_page();
    open.wait_for_images();
    auto& section = open.section;
    quenz::bench::time_scaled_paints (state, section);
    state.counters["height"] = (double) section.params_view->params.getHeight();
}
BENCHMARK (BM_CalibrationPagePaint)->Arg (1153)->Arg (1822)->Unit (benchmark::kMillisecond);
} // namespace
