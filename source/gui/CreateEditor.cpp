// The plug-in is the engine with this editor: the entry point the wrappers call gives every
// processor it makes the editor's factory, so the processor's own files never include the GUI
// (the DSP and state build and test without it).
#include "CreateEditor.h"

#include <chrono>
#include <exception>

#include <plugin/Logger.h>
#include <processor/PluginFactory.h>

#include "Quenz_Editor.h"
#include "Rescaled_Editor.h"

namespace quenz::gui
{
juce::AudioProcessorEditor* createEditor (Quenz& plugin)
{
    const auto start = std::chrono::steady_clock::now();
    try
    {
        auto* editor = new Rescaled_Editor<Quenz_Editor> (plugin);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        qlib::plugin::log ("Created editor in {:.3f} milliseconds",
                           (double) std::chrono::duration_cast<std::chrono::nanoseconds> (elapsed).count() / 1.0e6);
        return editor;
    }
    catch (const std::exception& e)
    {
        // Whatever the constructor registered was undone by the members it had built.
        qlib::plugin::log ("Unable to create editor: {}", e.what());
    }
    catch (...)
    {
        qlib::plugin::log ("Unable to create editor: unknown exception");
    }
    return nullptr;
}
} // namespace quenz::gui

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return quenz::createQuenzForHost (&quenz::gui::createEditor);
}
