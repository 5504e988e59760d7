#pragma once

#include <presets/PresetsUIState.h>
#include <signals/Signals.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace quenz::gui::presets
{
/** "cancel" or "confirm": its name as text, green with a small arrow under the mouse. */
class ConfirmCancelButton : public juce::Button
{
public:
    explicit ConfirmCancelButton (const juce::String& name);
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    std::unique_ptr<juce::Drawable> icon;
};

/**
 * The browser's one prompt: a title, a second line, an optional one-line text entry and cancel
 * and confirm buttons, over the preset list, which it dims. Not modal: the rest of the browser
 * stays usable. Every question of the browser goes through it (prompt()).
 */
class PackSelectionView;

class ConfirmCancelPanel : public juce::Component
{
public:
    using Setup = quenz::presets::PresetsUIState::ConfirmCancelSetup;
    using Answer = quenz::presets::PresetsUIState::ConfirmCancelCallback;

    ConfirmCancelPanel();

    /** Prepares texts, entry and buttons for one prompt; does not show the panel. */
    void setup (const Setup& setup);

    /**
     * Shows a prompt. With a confirm button the answer runs on confirm (never on cancel);
     * without one it runs at once, while the panel shows, and hides it through the panel
     * pointer when done. A new prompt replaces a shown one and drops its answer.
     */
    void prompt (const Setup& setup, const Answer& answer);

    void paint (juce::Graphics& g) override;

    ConfirmCancelButton cancelButton { "cancel" };
    ConfirmCancelButton confirmButton { "confirm" };
    juce::TextEditor textEditor;
    std::string title;
    std::string text;
    int contentX = 92;
    std::function<void()> onCancel = [] {};
    qlib::signals::scoped_connection packSelectedConnection;
    /** The pack grid that prompts with the pack selector show over the list; none until set. */
    PackSelectionView* packSelection = nullptr;

private:
    void hidePackSelection();
    /** Shows the panel; its text field, when shown, takes the keyboard. */
    void show();
};
} // namespace quenz::gui::presets
