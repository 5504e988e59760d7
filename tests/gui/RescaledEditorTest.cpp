/*
 * Opens the plugin's editor through EditorRig and checks how it scales. The window size follows
 * the stored editor_size, while the inner content keeps its 1822 by 1098 design bounds and gets a
 * scale transform of window width over 1822. A resize writes that scale back for the next window.
 * The outer constrainer, out-of-range host sizes, the editor-open flag and the product logo are
 * checked too.
 */
#include <gtest/gtest.h>

#include <gui/Icon_Button.h>

#include "support/gui/EditorSupport.h"

#include <tuple>

using quenz::test::EditorRig;

TEST (RescaledEditor, OpensAtTheStoredScale)
{
    // Each row pairs a stored scale with the window it should give: 0.5 gives 911 by 549, half of
    // 1822 by 1098, and the float 0.633 lands on 1153 by 695.
    for (const auto& [stored, width, height] : std::initializer_list<std::tuple<double, int, int>> {
             { static_cast<double> (0.633f), 1153, 695 },
             { 0.5, 911, 549 },
             { 364.0 / 1822.0, 364, 219 },
             { 1.0, 1822, 1098 } })
    {
        EditorRig rig;
        rig.plugin.getState().nonParams.editor_size.set (stored);
        auto& window = rig.open();
        EXPECT_EQ (window.getWidth(), width) << stored;
        EXPECT_EQ (window.getHeight(), height) << stored;

        // The content keeps its design size and is scaled to the window's width.
        EXPECT_EQ (rig.inner().getBounds(), juce::Rectangle<int> (0, 0, 1822, 1098));
        // Compared exactly: the transform is the window's width over 1822 in float, not the stored
        // value, so 0.633 yields 1153/1822.
        EXPECT_EQ (rig.inner().getTransform().mat00, (float) width / 1822.0f);
        EXPECT_EQ (rig.inner().getTransform().mat11, (float) width / 1822.0f);
    }
}

TEST (RescaledEditor, AResizeStoresItsSinglePrecisionScaleOnceAndTheNextWindowOpensAtIt)
{
    EditorRig rig;
    auto& size = rig.plugin.getState().nonParams.editor_size;
    rig.open();
    int signals = 0;
    // Counts each change broadcast by editor_size, so a single resize can be shown to store once.
    const qlib::signals::scoped_connection counting = size.changeBroadcaster.connect ([&] { ++signals; });

    rig.window->setSize (911, 549);
    EXPECT_EQ (rig.inner().getTransform(), juce::AffineTransform::scale (0.5f));
    EXPECT_EQ (size.get(), 0.5);
    EXPECT_EQ (signals, 1);

    // Laid out again at the same width (as a host's repeated size request does): nothing stored.
    rig.outer().resized();
    EXPECT_EQ (signals, 1);

    // A width whose scale is not exact in binary is stored as the float the transform uses.
    rig.window->setSize (1000, 603);
    // 1000/1822 has no exact binary form, so the stored double must equal the float quotient
    // widened, not the double quotient; read back, it gives the transform's scale bit for bit.
    EXPECT_EQ (size.get(), (double) (1000.0f / 1822.0f));

    rig.window->setSize (911, 549);
    rig.close();
    // The reopened window reads the stored 0.5 and so comes back at 911 by 549.
    rig.open();
    EXPECT_EQ (rig.window->getWidth(), 911);
    EXPECT_EQ (rig.window->getHeight(), 549);
}

TEST (RescaledEditor, ResizingStaysWithinTheLimitsAtTheDesignAspectRatio)
{
    EditorRig rig;
    auto& window = rig.open();
    auto& constrainer = rig.outer().getSizeConstrainer();

    // Runs the constrainer as a drag of the bottom-right corner (the last four flags move only the
    // bottom and right edges) and returns the bounds it settles on.
    const auto constrained = [&] (int w, int h) {
        auto bounds = juce::Rectangle<int> (0, 0, w, h);
        constrainer.checkBounds (bounds, window.getBounds(), {}, false, false, true, true);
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
    // An oversized request clamps to the design size itself.
    EXPECT_EQ (constrained (4000, 3000), juce::Rectangle<int> (0, 0, 1822, 1098));

    // The corner drags on the same limits and paints nothing of its own.
    ASSERT_NE (window.resizableCorner, nullptr);
    EXPECT_EQ (window.resizableCorner->getParentComponent(), &window);
    EXPECT_TRUE (window.resizableCorner->isAlwaysOnTop());
}

TEST (RescaledEditor, AHostSizeBeyondTheLimitsStoresTheNearestSizeTheEditorCanOpenAt)
{
    // JUCE 7's VST3 wrapper applies a host's size as it comes, past the constrainer.
    for (const auto& [w, h, expected] : std::initializer_list<std::tuple<int, int, double>> {
             { 300, 181, quenz::state::EditorSizeConverter::smallest },
             { 2000, 1205, 1.0 } })
    {
        EditorRig rig;
        // 300 is below the 364 minimum width and 2000 above the 1822 maximum, so each stores the
        // scale at the nearest limit.
        rig.open().setSize (w, h);
        EXPECT_EQ (rig.plugin.getState().nonParams.editor_size.get(), expected) << w << "x" << h;
        rig.close();

        // The project saved with it loads whole, with nothing reset.
        juce::MemoryBlock saved;
        rig.plugin.getStateInformation (saved);
        quenz::Quenz reloaded;
        const qlib::state::test::ScopedLogCapture log;
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        // The message is built only on failure, when a first logged line exists to print.
        EXPECT_TRUE (log.lines().empty()) << log.lines().front();
        EXPECT_EQ (reloaded.getState().nonParams.editor_size.get(), expected);
    }
}

TEST (RescaledEditor, RaisesTheEditorOpenFlagWhileItLives)
{
    EditorRig rig;
    auto& flag = rig.plugin.getState().nonParams.editor_open;
    EXPECT_FALSE (flag.load());
    rig.open();
    EXPECT_TRUE (flag.load());
    rig.close();
    EXPECT_FALSE (flag.load());
}

TEST (RescaledEditor, TheProductLogoHasNoParameterNoHelpAndNoAction)
{
    EditorRig rig;
    rig.open();
    auto* logo = dynamic_cast<quenz::gui::Icon_Button*> (rig.inner().row_child (12));
    ASSERT_NE (logo, nullptr);
    // -1 is what JUCE reports for a component tied to no host parameter.
    EXPECT_EQ (rig.outer().getControlParameterIndex (*logo), -1);
    EXPECT_EQ (logo->help_id, 0);
    EXPECT_FALSE (logo->dims_when_idle);
    EXPECT_FALSE (logo->onClick);
    EXPECT_NE (logo->icon, nullptr);
}
