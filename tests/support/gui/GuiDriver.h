#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenz::test
{
/**
 * Drives a real window with synthesised input: the window goes on the desktop and presses and
 * keys enter through its peer (ComponentPeer::handleMouseEvent and handleKeyPress), so hit
 * tests, z-order, focus and mouse listeners all take part, as with a user's hand. Positions
 * are given in the coordinates of a component inside the window (the design coordinates of
 * the editor), whatever the window's scale.
 *
 * Needs an X display (Xvfb in CI, started by scripts/test.sh): tests call display_available()
 * first and skip when it says no.
 */
class GuiDriver
{
public:
    /**
     * True when an X server answers on $DISPLAY. Before main() the test executable also creates
     * the window-manager atoms JUCE 7 looks up, which a bare Xvfb lacks (without them an X error
     * ends the process).
     */
    static bool display_available();

    /** Puts the window on the desktop; `content` is what positions refer to. */
    GuiDriver (juce::Component& window, juce::Component& content);
    /** Takes the window off the desktop. */
    ~GuiDriver();

    GuiDriver (const GuiDriver&) = delete;
    GuiDriver& operator= (const GuiDriver&) = delete;

    /**
     * A press and release of a mouse button at a point of the content. Keys in `button` (alt,
     * shift, ctrl, command) are held down for the press, as the window system reports them.
     */
    void click (juce::Point<float> position, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier);
    /** Two clicks in quick succession, which the window counts as a double click. */
    void double_click (juce::Point<float> position, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier);
    void press (juce::Point<float> position, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier);
    void release (juce::Point<float> position);
    void move (juce::Point<float> position);

    /** A key press as the window's peer receives it; true when a component used it. */
    bool key (const juce::KeyPress& keyPress);

    juce::ComponentPeer& peer() const { return *window.getPeer(); }

private:
    juce::Point<float> to_peer (juce::Point<float> position) const;
    void send (juce::Point<float> position, juce::ModifierKeys modifiers, int milliseconds_later = 600);

    juce::Component& window;
    juce::Component& content;
    juce::int64 time = 0;
};
} // namespace quenz::test
