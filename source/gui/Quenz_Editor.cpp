#include "Quenz_Editor.h"

#include "processor/Quenz.h"

namespace quenz::gui
{
Quenz_Editor::Quenz_Editor (Quenz& pluginToEdit, juce::AudioProcessorEditor& wrapperToUse)
    : plugin (pluginToEdit),
      wrapper (wrapperToUse)
{
    setSize (designWidth, designHeight);
    plugin.getState().nonParams.editor_open.store (true);
}

void Quenz_Editor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1d21));
}
} // namespace quenz::gui
