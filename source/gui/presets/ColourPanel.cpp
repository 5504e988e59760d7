/*
 * Round colour buttons and the panel that holds a row of them. The panel fills the first four
 * buttons with the tag colours, adds a fifth unfilled "no colour" button on request and lays the
 * shown buttons out as a row of equal circles. Bound to one preset, a tag click writes the tag,
 * saves the metadata, hides the panel and announces the update.
 */
#include "ColourPanel.h"

#include "BrowserLook.h"

namespace quenz::gui::presets
{
using quenz::presets::PresetColourTag;
using quenz::presets::PresetDatabase;

ColourButton::ColourButton()
    : juce::Button ({})
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ColourButton::setFillColour (juce::Colour colour)
{
    fillColour = colour;
    filled = true;
    repaint();
}

void ColourButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto b = getLocalBounds().toFloat();
    if (filled)
    {
        g.setColour (fillColour);
        g.fillEllipse (b);
        return;
    }
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto ring = isMouseOver() ? ringOverColour : ringColour;
    g.setColour (ring);
    g.fillEllipse (b);
    g.setColour (juce::Colour (0xff000000));
    // The inner black disc, inset by 4 pixels, leaves a 4 pixel ring; the line from lower left to
    // upper right draws the slash.
    g.fillEllipse (4.0f, 4.0f, std::max (w - 8.0f, 0.0f), std::max (h - 8.0f, 0.0f));
    g.setColour (ring);
    g.drawLine (5.0f, std::max (h - 4.0f, 0.0f), std::max (w - 4.0f, 0.0f), 3.0f, 3.0f);
}

ColourPanel::ColourPanel (bool withNoneButton)
{
    for (std::size_t i = 0; i < 4; ++i)
    {
        // Button i gets the colour of tag i, so button index and tag value match, which
        // connectToPreset and the control bar's filter both use.
        buttons[i].setFillColour (tagColour (static_cast<PresetColourTag> (i)));
        addAndMakeVisible (buttons[i]);
    }
    if (withNoneButton)
        addAndMakeVisible (buttons[4]);
    // The fifth button stays a member even without the option; this count keeps resized from
    // laying it out.
    numShownButtons = withNoneButton ? 5 : 4;
}

void ColourPanel::connectToPreset (PresetDatabase& database, PresetDatabase::PresetInfo* presetToTag)
{
    preset = presetToTag;
    // Each action captures the preset pointer and the database and writes tag i.
    for (std::size_t i = 0; i < 4; ++i)
        buttons[i].onClick = [this, presetToTag, &database, i] {
            presetToTag->colourTag = static_cast<PresetColourTag> (i);
            // The metadata is saved before the panel hides and the change is announced, so
            // listeners see a tag that is already written.
            database.saveMetadata();
            setVisible (false);
            database.presetUpdated (*presetToTag);
        };
}

void ColourPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Rectangle<float> r { 2.0f, 2.0f, std::max (w - 4.0f, 0.0f), std::max (h - 4.0f, 0.0f) };
    g.setColour (juce::Colour (0xff000000));
    g.fillRoundedRectangle (r, 0.2f * h);
    g.setColour (juce::Colour (0xff777777));
    g.drawRoundedRectangle (r, 0.2f * h, 2.0f);
}

void ColourPanel::resized()
{
    if (numShownButtons == 0)
        return;
    const auto h = getHeight();
    // Circles are 58% of the height and centred vertically: with height 40, s is 23 and the top is
    // 17 / 2 + 1 = 9, leaving 8 below; each next circle starts 6 pixels right of the last.
    const auto s = juce::roundToInt (0.58 * h);
    juce::Rectangle<int> bounds { 6, juce::roundToInt (0.42 * h) / 2 + 1, s, s };
    for (std::size_t i = 0; i < numShownButtons; ++i)
    {
        buttons[i].setBounds (bounds);
        bounds = bounds.withX (bounds.getX() + bounds.getWidth() + 6);
    }
}
} // namespace quenz::gui::presets
