// The plug-in is the engine with the editor: what the wrappers' entry point makes has it, a
// processor made without the editor's factory has none.
#include <gtest/gtest.h>

#include <gui/Build_Checkpoints.h>
#include <gui/CreateEditor.h>
#include <gui/Quenz_Editor.h>
#include <gui/Rescaled_Editor.h>
#include <processor/PluginFactory.h>
#include <processor/Quenz.h>

#include "support/LogCapture.h"

#include <memory>
#include <stdexcept>
#include <string>

// Declared here so the test can call the plug-in entry point as the host wrappers do.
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

TEST (PluginEntry, AnEditorThatFailsToBuildIsLoggedAndLeavesNothingBehind)
{
    using quenz::gui::Build_Checkpoints;
    // Each name is a build checkpoint, and the hook throws when the build reaches that one, so the
    // failure path is tried at every stage.
    for (const auto* stage : { "image cache", "worker", "export effects", "waveforms", "presets", "font", "voice copies", "tooltip", "images", "listeners", "editor open", "mouse relay" })
    {
        // A fresh plugin built with the editor factory each round, so what one stage leaves behind
        // cannot hide what the next one leaves.
        quenz::Quenz plugin { &quenz::gui::createEditor };
        auto& extra = plugin.getState().nonParams;
        auto& tooltips = plugin.getState().global_state->show_tooltips;
        // Slot counts taken before the build show whether a failed build disconnected every
        // listener it added.
        const auto edit_voice_slots = extra.edit_voice.changeBroadcaster.slot_count();
        const auto tooltip_slots = tooltips.changeBroadcaster.slot_count();
        const quenz::test::ScopedLogCapture log;

        Build_Checkpoints::hook = [stage] (std::string_view reached) {
            if (reached == stage)
                throw std::runtime_error (std::string ("stopped at ") + stage);
        };
        std::unique_ptr<juce::AudioProcessorEditor> editor { plugin.createEditor() };
        // Cleared before the retry so the second createEditor runs through every checkpoint.
        Build_Checkpoints::hook = nullptr;

        EXPECT_EQ (editor, nullptr) << stage;
        EXPECT_TRUE (log.contains (std::string ("Unable to create editor: stopped at ") + stage)) << stage;
        EXPECT_FALSE (log.contains ("Created editor in ")) << stage;
        EXPECT_FALSE (extra.editor_open.load()) << stage;
        EXPECT_EQ (extra.edit_voice.changeBroadcaster.slot_count(), edit_voice_slots) << stage;
        EXPECT_EQ (tooltips.changeBroadcaster.slot_count(), tooltip_slots) << stage;
        // Worker and cache went with the failed editor (each made, then let go).
        EXPECT_EQ (log.count ("Starting Waveform View Background Thread"), log.count ("Stopping Waveform View Background Thread")) << stage;
        // One clearing line means the cache made by the failed build was released.
        EXPECT_EQ (log.count ("Clearing image cache..."), 1) << stage;

        // The next attempt builds a whole editor.
        editor.reset (plugin.createEditor());
        EXPECT_NE (editor, nullptr) << stage;
    }
}
