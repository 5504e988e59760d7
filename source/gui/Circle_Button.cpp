/*
 * Paints one menu row: paint_row_label draws the label text at the row's height, and Circle_Button
 * draws that label, then a round indicator whose colour follows hover or toggle state.
 */
#include "Circle_Button.h"

#include "Context.h"

namespace quenz::gui
{
void paint_row_label (juce::Graphics& g, const Context& context, std::string_view label, juce::Rectangle<int> bounds)
{
    g.setColour (juce::Colour (Circle_Button::light_colour));
    g.setFont (context.ui_font.withHeight ((float) bounds.getHeight()));
    g.drawText (juce::String::fromUTF8 (label.data(), (int) label.size()), bounds, juce::Justification::centredLeft, true);
}

Circle_Button::Circle_Button (Context& contextToUse, std::string_view labelText)
    : juce::Button (juce::String::fromUTF8 (labelText.data(), (int) labelText.size())),
      context (contextToUse),
      label (labelText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Circle_Button::~Circle_Button() = default;

void Circle_Button::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    paint_row_label (g, context, label, getLocalBounds());

    const auto on = getToggleState();
    // Hover alone only lights the dot, while the on state also adds the ring; the dot is filled
    // after the ring, so it sits inside it.
    g.setColour (juce::Colour (on || highlighted ? light_colour : grey_colour));
    if (on)
        g.drawEllipse (ring_bounds, 2.0f);
    g.fillEllipse (dot_bounds);
}
} // namespace quenz::gui
