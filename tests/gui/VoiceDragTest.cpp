/*
 * Drives a real press-and-drag on a small component and checks that the export it starts reaches
 * the platform drag with a file that exists. The component asks the context for one voice's drag
 * on its first drag event after each press. The context's external_drag hook is wrapped so it
 * records the path and the result of the real start_external_drag before passing that result on.
 */
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "support/gui/EditorSupport.h"
#include "support/gui/GuiDriver.h"

#include <optional>

using quenz::test::EditorRig;
using quenz::test::GuiDriver;

namespace
{
/** Stands in for a pad until the pads exist: a drag on it exports kick a. */
struct Drag_Source : juce::Component
{
    explicit Drag_Source (quenz::gui::Context& context_to_use)
        : context (context_to_use)
    {
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    void mouseDrag (const juce::MouseEvent&) override
    {
        // Drag events keep coming while the drag runs: one export per press.
        if (! exported)
        {
            exported = true;
            context.voice_drag_and_drop (quenz::Voice::Kick_A, juce::Time::getCurrentTime(), this);
        }
    }
    // A fresh press re-arms the export, so each press-and-drag exports exactly once.
    void mouseDown (const juce::MouseEvent&) override { exported = false; }
    quenz::gui::Context& context;
    bool exported = false;
};
} // namespace

TEST (VoiceDrag, APressAndDragOnAComponentStartsARealDrag)
{
    if (! GuiDriver::display_available())
        GTEST_SKIP() << "no X display";

    const quenz::test::ScopedTestDataFolders folders;
    EditorRig rig;
    rig.open();
    auto& context = rig.context();
    // Stays empty unless the hook runs, so the assert below tells a drag that never started apart
    // from one that failed.
    std::optional<bool> started;
    juce::String dragged_path;
    context.external_drag = [&] (const juce::String& path, juce::Component* source, std::function<void()> finished) {
        dragged_path = path;
        started = quenz::gui::Context::start_external_drag (path, source, std::move (finished));
        return *started;
    };

    Drag_Source source { context };
    source.setSize (200, 120);
    {
        GuiDriver driver { source, source };
        driver.press ({ 50.0f, 50.0f });
        driver.drag ({ 60.0f, 55.0f });
        driver.drag ({ 90.0f, 70.0f });
        driver.release ({ 90.0f, 70.0f });
    }
    ASSERT_TRUE (started.has_value());
    EXPECT_TRUE (*started);
    EXPECT_TRUE (juce::File (dragged_path).existsAsFile());
}
