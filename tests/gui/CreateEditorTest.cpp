// The plug-in is the engine with the editor: what the wrappers' entry point makes has it, a
// processor made without the editor's factory has none.
#include <gtest/gtest.h>

#include <gui/Quenz_Editor.h>
#include <gui/Rescaled_Editor.h>
#include <processor/PluginFactory.h>
#include <processor/Quenz.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

TEST (PluginEntry, MakesTheProcessorWithItsEditor)
{
    std::unique_ptr<juce::AudioProcessor> plugin { createPluginFilter() };
    ASSERT_NE (dynamic_cast<quenz::Quenz*> (plugin.get()), nullptr);
    EXPECT_TRUE (plugin->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor { plugin->createEditor() };
    EXPECT_NE (dynamic_cast<quenz::gui::Rescaled_Editor<quenz::gui::Quenz_Editor>*> (editor.get()), nullptr);
}

TEST (PluginEntry, TheEngineAloneMakesNoEditor)
{
    std::unique_ptr<juce::AudioProcessor> plugin { quenz::createQuenzForHost() };
    EXPECT_FALSE (plugin->hasEditor());
    EXPECT_EQ (plugin->createEditor(), nullptr);
}
