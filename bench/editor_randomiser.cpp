// The randomise-all button's work: all eighteen voices' lists gathered into one list of the top
// bar's size, then one randomisation pass over it (the log line and every host notification
// included), with and without the calibration parameters (alt).
#include <benchmark/benchmark.h>

#include <gui/randomiser/ParameterRandomiser.h>
#include <processor/PluginFactory.h>
#include <processor/Quenz.h>

#include <juce_events/juce_events.h>

#include <array>
#include <memory>

namespace
{
void randomiseAllVoices (benchmark::State& state)
{
    const bool calibration = state.range (0) != 0;
    const juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<quenz::Quenz> plugin { dynamic_cast<quenz::Quenz*> (quenz::createQuenzForHost()) };
    quenz::gui::seed_randomiser (36);

    std::array<quenz::gui::Parameter_Entry, quenz::gui::Parameter_List::all_voices_capacity> storage {};
    std::size_t entries = 0;
    for (auto _ : state)
    {
        quenz::gui::Parameter_List list { storage };
        for (int v = 0; v < 18; ++v)
            quenz::gui::collect_voice_parameters (list, plugin->drumVoices[(quenz::Voice) v], true, true, calibration);
        quenz::gui::randomize_parameters (plugin->getState(), list.entries(), "Randomizing all parameters");
        entries = list.size();
    }
    state.counters["entries"] = (double) entries;
}
BENCHMARK (randomiseAllVoices)->Name ("editor/randomiseAllVoices")->Arg (0)->Arg (1)->ArgName ("alt")->Unit (benchmark::kMicrosecond);
} // namespace
