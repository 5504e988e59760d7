/*
 * The browser's single prompt panel and its text buttons. prompt first runs setup for the texts,
 * the entry field and button visibility. For pack questions it then rebuilds and shows the pack
 * grid and follows packSelected, so the question line names the chosen pack. Last it installs the
 * cancel and confirm actions and shows the panel. The answer runs on confirm, or at once when
 * there is no confirm button, and cancel and confirm both hide the panel and the grid.
 */
#include "ConfirmCancelPanel.h"

#include "BrowserLook.h"
#include "PackSelector.h"

#include <presets/PresetSaving.h>

namespace quenz::gui::presets
{
ConfirmCancelButton::ConfirmCancelButton (const juce::String& name)
    : juce::Button (name),
      icon (loadBrowserIcon ("Icon_Right.svg"))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ConfirmCancelButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    // Under the mouse the text and the arrow turn green; otherwise the arrow is drawn at zero
    // opacity, so it only appears on highlight.
    const auto colour = juce::Colour (shouldDrawButtonAsHighlighted ? 0xff65ff82 : 0xffffffff);
    g.setColour (colour);
    g.setFont (browserRegularFont().withHeight (22.0f));
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred, true);

    if (icon == nullptr)
        return;
    const juce::Colour white (0xffffffff);
    icon->replaceColour (white, colour);
    // An 8 pixel arrow at the left edge near the vertical middle: with height 36 its top is 15.
    icon->drawWithin (g, juce::Rectangle<float> (0.0f, (float) (getHeight() / 2 - 3), 8.0f, 8.0f), juce::RectanglePlacement::yMid,
                      shouldDrawButtonAsHighlighted ? 1.0f : 0.0f);
    icon->replaceColour (colour, white);
}

ConfirmCancelPanel::ConfirmCancelPanel()
{
    addAndMakeVisible (cancelButton);
    cancelButton.setBounds (contentX + 220, 118, 80, 36);
    // Cancel runs the current onCancel, which prompt replaces for each question, and then hides
    // the panel.
    cancelButton.onClick = [this] {
        onCancel();
        setVisible (false);
    };
    addAndMakeVisible (confirmButton);
    confirmButton.setBounds (contentX + 320, 118, 88, 36);

    addChildComponent (textEditor);
    textEditor.setBounds (contentX + 210, 80, 200, 36);
    textEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff000000));
    textEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff808080));
    textEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff000000));
    textEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff000000));
    textEditor.setTextToShowWhenEmpty ("Type here", juce::Colour (0xff808080));
    // Names are limited to 33 characters, and the empty allowed-characters string lets any
    // character through; passing true hands the filter to the editor.
    textEditor.setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (33, {}), true);
    textEditor.setFont (browserRegularFont().withHeight (24.0f));
    textEditor.setMultiLine (false);
}

void ConfirmCancelPanel::setup (const Setup& setup)
{
    title = setup.title.toStdString();
    text = setup.text.toStdString();

    textEditor.clear(); // and its undo history
    textEditor.repaint();

    textEditor.setVisible (setup.showTextEntry);
    cancelButton.setVisible (setup.showCancel);
    confirmButton.setVisible (setup.showConfirm);

    // Without the selector, the listener of an earlier pack question is disconnected, so it no
    // longer rewrites this prompt's line.
    if (setup.showPackSelector && setup.owner != nullptr)
        // The line names the pack the grid has chosen, so that it never names one pack while
        // confirm saves into another (a pick in the packs column moves the choice first).
        packSelectedConnection = setup.owner->packSelected.connect ([this, owner = setup.owner] (const quenz::presets::PresetDatabase::PackInfo&) {
            text = quenz::presets::packQuestionLine (*owner).toStdString();
            repaint();
        });
    else
        packSelectedConnection.disconnect();
    repaint();
}

void ConfirmCancelPanel::prompt (const Setup& setupToShow, const Answer& answer)
{
    setup (setupToShow);
    // The grid needs the flag, an owner to rebuild cells from, and a grid assigned by the window.
    if (setupToShow.showPackSelector && setupToShow.owner != nullptr && packSelection != nullptr)
    {
        packSelection->selector.setupCells (*setupToShow.owner);
        // The line is built after setupCells so that it names the choice of the fresh cells.
        text = quenz::presets::packQuestionLine (*setupToShow.owner).toStdString();
        // The grid is raised above the panel without taking focus, so it covers the dimmed area
        // below the texts.
        packSelection->toFront (false);
        // An empty grid would only dim the list: the line says there is no pack instead.
        packSelection->setVisible (packSelection->selector.numCells > 0);
    }
    else
    {
        hidePackSelection();
    }
    // Each prompt resets cancel to hiding the panel and the grid only; cancel never calls the
    // answer.
    onCancel = [this] {
        setVisible (false);
        hidePackSelection();
    };

    if (setupToShow.showConfirm)
    {
        // The answer is captured by value, so it lives in the button's action.
        confirmButton.onClick = [this, answer] {
            setVisible (false);
            hidePackSelection();
            // The answer may show the next prompt, which replaces this very action: it runs
            // from copies and touches nothing of the action afterwards.
            const quenz::presets::PresetsUIState::ConfirmCancelReturn result { textEditor.getText(), this };
            auto answerCopy = answer;
            answerCopy (result);
        };
        show();
        return;
    }
    // Without confirm, any earlier confirm action is cleared and the answer runs at once with the
    // panel already shown; the answer can hide it through the panel pointer it receives.
    confirmButton.onClick = nullptr;
    show();
    answer ({ textEditor.getText(), this });
}

void ConfirmCancelPanel::show()
{
    setVisible (true);
    // A prompt that asks for a name takes the keys at once: typing needs no click first.
    if (textEditor.isVisible() && textEditor.isShowing())
        textEditor.grabKeyboardFocus();
}

void ConfirmCancelPanel::hidePackSelection()
{
    if (packSelection != nullptr)
        packSelection->setVisible (false);
}

void ConfirmCancelPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The whole list area is dimmed; the text band is a solid box at most 200 pixels high that
    // ends 28 pixels short of the right edge.
    g.fillAll (juce::Colour (0xa6000000));
    g.setColour (juce::Colour (0xff242424));
    g.fillRect (4, 4, std::max (0, w - 32), std::max (0, std::min (h, 200) - 4));

    // The texts sit in a 626 pixel column, centred and shifted 12 pixels right: with width 808, x
    // is 91 + 12 = 103.
    const auto x = (w - 626) / 2 + 12;
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (browserRegularFont().withHeight (30.0f));
    g.drawText (juce::String::fromUTF8 (title.data(), (int) title.size()), x, 15, 626, 75, juce::Justification::centred, true);
    g.setFont (browserRegularFont().withHeight (26.0f));
    // Both texts start at y 15; the title's box is 75 high and the line's 150, so centring puts
    // them on different lines.
    g.drawText (juce::String::fromUTF8 (text.data(), (int) text.size()), x, 15, 626, 150, juce::Justification::centred, true);
}
} // namespace quenz::gui::presets
