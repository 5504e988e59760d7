#include "GuiDriver.h"

#include <cstdlib>

namespace quenz::test
{
namespace
{
    /**
     * Whether an X server answers on $DISPLAY, found out before main(): JUCE looks up the
     * window-manager atoms once, when it first connects, and a bare Xvfb has none of them
     * (JUCE 7 then sends an X request with no atom, and the X error ends the process). So they
     * are made here, before JUCE can connect (xprop, from x11-utils).
     */
    bool prepare_display()
    {
        const auto* display = std::getenv ("DISPLAY");
        if (display == nullptr || *display == 0)
            return false;
        // One xprop asks for all of them: the test scripts' displays have them already, and
        // a dozen processes before every test would cost more than many a test itself.
        const auto status = std::system (
            "atoms='WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE "
            "_NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_WINDOW_TYPE_NORMAL "
            "_NET_FRAME_EXTENTS _NET_WORKAREA'; "
            "found=$(xprop -root $atoms 2>/dev/null) || exit 1; "
            "case \"$found\" in *'no such atom'* | *'not found'*) ;; *) exit 0;; esac; "
            "for atom in $atoms; do xprop -root -f \"$atom\" 32c -set \"$atom\" 0 || exit 1; done >/dev/null 2>&1");
        return status == 0;
    }

    const bool display_ready = prepare_display();
} // namespace

bool GuiDriver::display_available()
{
    return display_ready;
}

GuiDriver::GuiDriver (juce::Component& windowToDrive, juce::Component& contentToAddress)
    : window (windowToDrive),
      content (contentToAddress)
{
    // Below where the CLAP host tests put their windows and move the real pointer (XTest): the
    // help bubbles follow JUCE's main mouse source, which a real pointer crossing this window
    // would move, and a window covering theirs would spoil their captures.
    window.setTopLeftPosition (0, 1400);
    window.addToDesktop (0);
    window.setVisible (true);
    time = juce::Time::currentTimeMillis();
}

GuiDriver::~GuiDriver()
{
    window.removeFromDesktop();
}

juce::Point<float> GuiDriver::to_peer (juce::Point<float> position) const
{
    return window.getLocalPoint (&content, position);
}

void GuiDriver::send (juce::Point<float> position, juce::ModifierKeys modifiers, int milliseconds_later)
{
    // Each event a little later than the last: by default so late that no two presses make a
    // double click.
    time += milliseconds_later;
    // JUCE takes the mouse buttons from the event and the keys (alt, shift...) from the keyboard
    // state, which a window system keeps up to date: so does the driver, for this event.
    juce::ModifierKeys::currentModifiers = modifiers;
    peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                             to_peer (position),
                             modifiers,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             time);
}

void GuiDriver::move (juce::Point<float> position)
{
    send (position, juce::ModifierKeys {});
}

void GuiDriver::drag (juce::Point<float> position, juce::ModifierKeys button)
{
    send (position, button);
}

void GuiDriver::press (juce::Point<float> position, juce::ModifierKeys button)
{
    move (position);
    send (position, button);
}

void GuiDriver::release (juce::Point<float> position)
{
    send (position, juce::ModifierKeys {});
}

void GuiDriver::click (juce::Point<float> position, juce::ModifierKeys button)
{
    press (position, button);
    release (position);
}

void GuiDriver::double_click (juce::Point<float> position, juce::ModifierKeys button)
{
    move (position);
    for (int i = 0; i < 2; ++i)
    {
        send (position, button, 50);
        send (position, juce::ModifierKeys {}, 50);
    }
}

bool GuiDriver::key (const juce::KeyPress& keyPress)
{
    return peer().handleKeyPress (keyPress);
}
} // namespace quenz::test
