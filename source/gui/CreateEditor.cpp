// The plug-in is the engine with this editor: the entry point the wrappers call gives every
// processor it makes the editor's factory, so the processor's own files never include the GUI
// (the DSP and state build and test without it).
#include "CreateEditor.h"

#include <chrono>

#include <plugin/Logger.h>
#include <processor/PluginFactory.h>

#include "Quenz_Editor.h"
#include "Rescaled_Editor.h"

namespace quenz::gui
{
juce::AudioProcessorEditor* createEditor (Quenz& plugin)
{
    const auto start = std::chrono::steady_clock::now();
    auto* editor = new Rescaled_Editor<Quenz_Editor> (plugin);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    qlib::plugin::log ("Created editor in {:.3f} milliseconds",
                       (double) std::chrono::duration_cast<std::chrono::nanoseconds> (elapsed).count() / 1.0e6);
    return editor;
}
} // namespace quenz::gui

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return quenz::createQuenzForHost (&quenz::gui::createEditor);
}
