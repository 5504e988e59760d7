// The master bypass in the editor: the invisible button over the maker logo and the overlay,
// pressed with synthesised mouse buttons in a window (Xvfb in CI; skipped without a display).
#include <gtest/gtest.h>

#include <gui/Bypass_Overlay.h>
#include <gui/Editor_Rows.h>

#include "support/gui/EditorSupport.h"
#include "support/gui/GuiDriver.h"

#include <optional>
#include <thread>

using quenz::test::EditorRig;
using quenz::test::GuiDriver;
using quenz::test::pumpMessagesUntil;

namespace
{
/** What a host hears of one parameter: value changes and change gestures. */
struct Host_Ear : juce::AudioProcessorListener
{
    // Registers itself with the processor at once, so every change or gesture after construction
    // is counted until destruction removes it.
    Host_Ear (juce::AudioProcessor& processorToHear, int index)
        : processor (processorToHear),
          parameter_index (index)
    {
        processor.addListener (this);
    }
    ~Host_Ear() override { processor.removeListener (this); }

    // Counts only notifications for the watched index; the new value is ignored, as the tests
    // compare values separately.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changes += index == parameter_index ? 1 : 0; }
    // Empty: only parameter value changes and gestures matter here.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Begin and end both add to one counter, so a single gesture pair counts 2; the tests expect 0
    // either way.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestures += index == parameter_index ? 1 : 0; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { gestures += index == parameter_index ? 1 : 0; }

    juce::AudioProcessor& processor;
    int parameter_index;
    int changes = 0;
    int gestures = 0;
};

/** A value set the way host automation arrives: from another thread. */
void automate (juce::AudioProcessorParameter& parameter, float value)
{
    // join waits for the other thread, so the value is set when automate returns, while the
    // editor's own listeners have not yet run on the message thread; the "unseen" case relies on
    // that gap.
    std::thread host { [&] { parameter.setValueNotifyingHost (value); } };
    host.join();
}

// Points in the inner editor's coordinates: the centre of the bypass button, and open space away
// from any control, where only the shown overlay can take a press.
const juce::Point<float> button_centre { 1533.0f, 664.5f };
const juce::Point<float> open_space { 300.0f, 900.0f };

class Bypass : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! GuiDriver::display_available())
            GTEST_SKIP() << "no X display (scripts/test.sh runs these under Xvfb)";
    }

    void open()
    {
        rig.open();
        // The driver is built only after open, since it needs the window that rig.open creates.
        driver.emplace (*rig.window, rig.inner());
    }
    void TearDown() override { driver.reset(); }

    juce::AudioProcessorParameter& bypass() { return *rig.plugin.getBypassParameter(); }
    // The overlay is taken as the child at row index 9 of the inner editor.
    juce::Component& overlay() { return *rig.inner().row_child (9); }

    EditorRig rig;
    std::optional<GuiDriver> driver;
};
} // namespace

TEST_F (Bypass, ThePressesSwitchItOnAndOffWithOneChangeAndNoGesture)
{
    enum class Control
    {
        button,
        overlay,
    };
    struct Case
    {
        const char* what;
        Control control;
        float before;
        /** The value arrives from the host and the press comes before the overlay shows. */
        bool unseen;
        float after;
    };
    // A press on the button turns bypass on, and leaves it on when it was already on but the
    // overlay had not yet shown; a press on the shown overlay turns it off, and 0.5 already counts
    // as on; with bypass off the overlay is hidden and a press there changes nothing.
    const Case cases[] {
        { "button, off", Control::button, 0.0f, false, 1.0f },
        { "button, on before the overlay shows", Control::button, 1.0f, true, 1.0f },
        { "overlay, on", Control::overlay, 1.0f, false, 0.0f },
        { "overlay, exactly 0.5", Control::overlay, 0.5f, false, 0.0f },
        { "overlay, off (hidden)", Control::overlay, 0.0f, false, 0.0f },
    };

    open();
    for (const auto mouse_button : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier })
        for (const auto& c : cases)
        {
            const auto what = std::string (c.what) + (mouse_button == juce::ModifierKeys::leftButtonModifier ? ", left" : ", right");
            // Each case starts from off, so an automated "before" value of 1 is a real change that
            // the editor has not yet seen.
            bypass().setValueNotifyingHost (0.0f);
            if (c.unseen)
                automate (bypass(), c.before);
            else
                bypass().setValueNotifyingHost (c.before);
            ASSERT_EQ (bypass().getValue(), c.before) << what;
            // The overlay shows at values of 0.5 and above, except when the value came from the
            // host thread and has not reached the editor.
            ASSERT_EQ (overlay().isVisible(), ! c.unseen && c.before >= 0.5f) << what;

            // Created after the setup, so only what the press does is counted.
            Host_Ear host { rig.plugin, bypass().getParameterIndex() };
            juce::Component* pressed = nullptr;
            // Records the last component that received a mouse-down; the scoped connection drops
            // at the end of each case.
            const qlib::signals::scoped_connection watching = rig.context().mouse_down.connect ([&] (const juce::MouseEvent& e) {
                pressed = e.eventComponent;
            });
            driver->click (c.control == Control::button ? button_centre : open_space, mouse_button);

            EXPECT_EQ (bypass().getValue(), c.after) << what;
            // One value change when the press moves the value, none when it stays; the press must
            // never report a change gesture.
            EXPECT_EQ (host.changes, c.after != c.before ? 1 : 0) << what;
            EXPECT_EQ (host.gestures, 0) << what;
            if (c.control == Control::overlay && c.before < 0.5f)
            {
                // With the overlay hidden, the press must not reach it.
                EXPECT_NE (pressed, &overlay()) << what;
            }
        }
}

TEST_F (Bypass, TheOverlayFollowsTheHostWithoutAnyPress)
{
    open();
    ASSERT_FALSE (overlay().isVisible());
    // The listeners' 20 ms timer brings the host's value; a busy machine may run it late, so the
    // wait is long.
    automate (bypass(), 1.0f);
    // pumpMessagesUntil keeps the message loop running until the overlay shows, giving the
    // listeners' timer a chance to deliver the value.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return overlay().isVisible(); }));
    automate (bypass(), 0.0f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! overlay().isVisible(); }));
}

TEST_F (Bypass, AnEditorOpenedWhileBypassedShowsTheOverlayAtOnce)
{
    // Set before the editor exists, so the overlay must show as the editor opens, with no later
    // notification.
    rig.plugin.getBypassParameter()->setValueNotifyingHost (1.0f);
    open();
    EXPECT_TRUE (overlay().isVisible());
}

TEST_F (Bypass, TheProductLogoStaysAboveTheOverlayAndTakesItsPresses)
{
    open();
    bypass().setValueNotifyingHost (1.0f);
    ASSERT_TRUE (overlay().isVisible());
    auto* logo = rig.inner().row_child (12);
    // A higher child index puts the logo above the overlay, both painted over it and hit first by
    // the mouse.
    EXPECT_GT (rig.inner().getIndexOfChildComponent (logo), rig.inner().getIndexOfChildComponent (&overlay()));

    juce::Component* pressed = nullptr;
    const qlib::signals::scoped_connection watching = rig.context().mouse_down.connect ([&] (const juce::MouseEvent& e) {
        pressed = e.eventComponent;
    });
    driver->click (logo->getBounds().getCentre().toFloat());
    EXPECT_EQ (pressed, logo);
    // The logo press leaves bypass on and the overlay shown.
    EXPECT_EQ (bypass().getValue(), 1.0f);
    EXPECT_TRUE (overlay().isVisible());
}
