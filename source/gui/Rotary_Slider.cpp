/*
 * Implements the knob. The constructor loads the icon SVG and turns its placeholder colour into
 * the edit voice's colour. paint draws the knob image, then either the value text while hovered or
 * the icon, and finally the value ring.
 */
#include "Rotary_Slider.h"

#include "Editor_Assets.h"
#include "Voice_Tables.h"

namespace quenz::gui
{
Rotary_Slider::Rotary_Slider (Context& contextToUse, std::string_view icon_asset)
    : Slider_Base (contextToUse)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    icon = load_svg (icon_asset);
    colour = voice_colour (context.edit_voice.get());
    if (icon != nullptr)
        icon->replaceColour (juce::Colour { icon_voice_colour }, colour);
    knob_image = context.get_image (10);
}

Rotary_Slider::~Rotary_Slider() = default;

void Rotary_Slider::set_colour (juce::Colour new_colour)
{
    if (icon != nullptr)
        icon->replaceColour (colour, new_colour);
    colour = new_colour;
    repaint();
}

void Rotary_Slider::paint (juce::Graphics& g)
{
    const auto v = normalised_value();
    g.drawImage (*knob_image, { 1.0f, 1.0f, 110.0f, 110.0f }, juce::RectanglePlacement::stretchToFit);

    if (hovered)
    {
        g.setColour (colour);
        g.setFont (context.ui_font.withHeight (20.0f));
        // The owner's textFromValueFunction is used when set; otherwise the slider's own
        // formatting applies.
        const auto text = textFromValueFunction ? textFromValueFunction (getValue()) : getTextFromValue (getValue());
        g.drawText (text, juce::Rectangle<float> { 26.5f, 42.5f, 60.0f, 28.0f }, juce::Justification::centred, true);
    }
    else if (icon != nullptr)
    {
        icon->drawWithin (g, { 42.5f, 42.5f, 28.0f, 28.0f }, juce::RectanglePlacement::centred, 1.0f);
    }

    // Angles clockwise from twelve o'clock: a unipolar arc starts at six o'clock and a full
    // turn is the whole range; a bipolar one grows either way from twelve.
    const auto pi = juce::MathConstants<float>::pi;
    const auto from = bipolar ? 0.0f : -pi;
    // Example: v = 0.25 unipolar runs from -pi to -pi/2, six to nine o'clock; bipolar runs from 0
    // to -pi/2, from twelve back to nine.
    const auto to = bipolar ? (v - 0.5f) * 2.0f * pi : v * 2.0f * pi - pi;
    juce::Path arc;
    // Inset 10 pixels on each side, with the size clamped at zero; an inner proportion of 0.79
    // makes the pie a thin ring.
    arc.addPieSegment (10.0f, 10.0f, (float) juce::jmax (getWidth() - 20, 0), (float) juce::jmax (getHeight() - 20, 0), from, to, 0.79f);
    g.setColour (colour);
    g.fillPath (arc);
}
} // namespace quenz::gui
