/*
 * Draws the help box: a dark fill, then the help text centred in a right-hand area at most
 * text_width wide. fit_font_to_width shrinks the font when the text needs it. The info icon goes
 * in the space left on the left.
 */
#include "Tooltip.h"

#include "Context.h"
#include "Fit_Font.h"

namespace quenz::gui
{
Tooltip::Tooltip (Context& contextToUse)
    : context (contextToUse)
{
}

Tooltip::~Tooltip() = default;

juce::Font Tooltip::text_font() const
{
    // A help text too wide for its area at the usual height is drawn smaller, never cut.
    return fit_font_to_width (context.ui_font.withHeight (text_height), (float) text_area().getWidth(), shown_text());
}

juce::Rectangle<int> Tooltip::text_area() const
{
    // At a box width of 600 the area starts at x 120 with width 480; a box narrower than 480 gives
    // its whole width to the text.
    const auto width = std::min (getWidth(), text_width);
    return { getWidth() - width, 0, width, getHeight() };
}

juce::String Tooltip::shown_text() const
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

void Tooltip::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (fill_colour));

    const auto text_area_width = text_area().getWidth();
    g.setColour (juce::Colour (text_colour));
    g.setFont (text_font());
    g.drawFittedText (shown_text(), text_area(), juce::Justification::centred, 1, 1.0f);

    if (info_icon != nullptr)
    {
        // The icon fills what the text leaves, inset 8 pixels on each side and 10 top and bottom,
        // with sizes clamped at 0.
        const auto icon_box = juce::Rectangle<float> (8.0f,
                                                      10.0f,
                                                      (float) std::max (0, getWidth() - text_area_width - 16),
                                                      (float) std::max (0, getHeight() - 20));
        info_icon->drawWithin (g, icon_box, juce::RectanglePlacement::centred, 1.0f);
    }
}
} // namespace quenz::gui
