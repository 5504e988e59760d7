// One paint of an editor fader: a typical one (a short label that fits at once) and the worst
// (a long hovered value text that shrinks the font step by step down to its smallest).
//
// Goals: a typical fader under about 0.1 ms, the worst under about 0.5 ms.
#include <benchmark/benchmark.h>

#include "EditorBench.h"

#include <gui/CreateEditor.h>
#include <gui/Quenz_Editor.h>
#include <gui/Rescaled_Editor.h>
#include <gui/Vertical_Slider.h>
#include <processor/Quenz.h>

#include <memory>

namespace
{
void BM_FaderPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    const std::unique_ptr<juce::AudioProcessorEditor> window { plugin.createEditor() };
    auto& context = quenz::bench::context_of (*window);

    quenz::gui::Vertical_Slider fader { context };
    fader.setSize (75, 275);
    fader.colour = juce::Colour { 0xffffc180 };
    fader.name = "length";
    const bool worst = state.range (0) != 0;
    if (worst)
    {
        fader.hovered = true;
        fader.textFromValueFunction = [] (double) { return juce::String::repeatedString ("W", 40); };
    }
    juce::Image image { juce::Image::ARGB, 75, 275, true };
    for (auto _ : state)
    {
        juce::Graphics g { image };
        fader.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_FaderPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
} // namespace
