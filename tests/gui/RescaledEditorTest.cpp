#include <gtest/gtest.h>

#include <gui/CreateEditor.h>
#include <gui/Quenz_Editor.h>
#include <gui/Rescaled_Editor.h>
#include <processor/Quenz.h>

#include "libs/state/StateTestSupport.h"

#include <tuple>

using Editor = quenz::gui::Rescaled_Editor<quenz::gui::Quenz_Editor>;

TEST (RescaledEditor, OpensAtTheStoredSizeAndRaisesTheEditorFlagWhileItLives)
{
    quenz::Quenz plugin { &quenz::gui::createEditor };
    auto& extra = plugin.getState().nonParams;
    EXPECT_TRUE (plugin.hasEditor());
    EXPECT_FALSE (extra.editor_open.load());
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor { plugin.createEditor() };
        ASSERT_NE (dynamic_cast<Editor*> (editor.get()), nullptr);
        EXPECT_EQ (editor->getWidth(), 1153);
        EXPECT_EQ (editor->getHeight(), 695);
        EXPECT_TRUE (extra.editor_open.load());

        // The content keeps its design size and is scaled to the window.
        auto& content = dynamic_cast<Editor&> (*editor).getEditor();
        EXPECT_EQ (content.getWidth(), 1822);
        EXPECT_EQ (content.getHeight(), 1098);
        EXPECT_NEAR (content.getTransform().mat00, 1153.0f / 1822.0f, 1.0e-6f);
        EXPECT_NEAR (extra.editor_size.get(), 1153.0 / 1822.0, 1.0e-12);
    }
    EXPECT_FALSE (extra.editor_open.load());
}

TEST (RescaledEditor, ResizingStaysWithinTheLimitsAtTheDesignAspectRatio)
{
    quenz::Quenz plugin { &quenz::gui::createEditor };
    std::unique_ptr<juce::AudioProcessorEditor> editor { plugin.createEditor() };
    auto& constrainer = dynamic_cast<Editor&> (*editor).getSizeConstrainer();

    const auto constrained = [&] (int w, int h) {
        auto bounds = juce::Rectangle<int> (0, 0, w, h);
        constrainer.checkBounds (bounds, editor->getBounds(), {}, false, false, true, true);
        return bounds;
    };
    const auto ratio = 1822.0 / 1098.0;

    for (const auto& [w, h] : std::initializer_list<std::pair<int, int>> { { 100, 60 }, { 4000, 3000 }, { 800, 300 }, { 1500, 1400 } })
    {
        const auto bounds = constrained (w, h);
        EXPECT_GE (bounds.getWidth(), 364);
        EXPECT_LE (bounds.getWidth(), 1822);
        EXPECT_GE (bounds.getHeight(), 219);
        EXPECT_LE (bounds.getHeight(), 1098);
        EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), ratio, 0.01) << w << "x" << h;
    }
    EXPECT_EQ (constrained (4000, 3000), juce::Rectangle<int> (0, 0, 1822, 1098));

    // A resize stores the new scale for the next time the window opens.
    editor->setSize (911, 549);
    EXPECT_NEAR (plugin.getState().nonParams.editor_size.get(), 0.5, 1.0e-12);
}

TEST (RescaledEditor, AHostSizeBeyondTheLimitsStoresTheNearestSizeTheEditorCanOpenAt)
{
    // JUCE 7's VST3 wrapper applies a host's size as it comes, past the constrainer.
    for (const auto& [w, h, expected] : std::initializer_list<std::tuple<int, int, double>> {
             { 300, 181, quenz::state::EditorSizeConverter::smallest },
             { 2000, 1205, 1.0 } })
    {
        quenz::Quenz plugin { &quenz::gui::createEditor };
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor { plugin.createEditor() };
            editor->setSize (w, h);
            EXPECT_EQ (plugin.getState().nonParams.editor_size.get(), expected) << w << "x" << h;
        }

        // The project saved with it loads whole, with nothing reset.
        juce::MemoryBlock saved;
        plugin.getStateInformation (saved);
        quenz::Quenz reloaded;
        const qlib::state::test::ScopedLogCapture log;
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_TRUE (log.lines().empty()) << log.lines().front();
        EXPECT_EQ (reloaded.getState().nonParams.editor_size.get(), expected);
    }
}
