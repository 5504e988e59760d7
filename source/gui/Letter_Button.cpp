/*
 * Implements the blinking letter toggle. Clicks flip its state, and the Context's blink signal
 * repaints it while it is on. paintButton fills it only while both the toggle state and the
 * Context's blink_on are set. Binding a parameter builds a ButtonAttachment in place and records
 * the pair in the Context's component_parameters.
 */
#include "Letter_Button.h"

#include "Slider_Base.h"

namespace quenz::gui
{
Letter_Button::Letter_Button (Context& contextToUse, std::string_view letterToShow)
    : juce::Button ({}),
      context (contextToUse),
      letter (letterToShow)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setClickingTogglesState (true);
    // Only a button that is on changes with the blink phase.
    context.connections += context.blink.connect ([this] {
        if (getToggleState())
            repaint();
    });
}

Letter_Button::~Letter_Button()
{
    attachment.reset();
}

void Letter_Button::mouseDown (const juce::MouseEvent& event)
{
    last_mods = event.mods.getRawFlags();
    // The modifiers are stored even for a right click. On an unbound button, a right click falls
    // through to the base button's normal press handling.
    if (event.mods.isRightButtonDown() && attachment)
    {
        context.show_host_context_menu (&attachment->getParameter());
        return;
    }
    juce::Button::mouseDown (event);
}

void Letter_Button::connect_parameter (qlib::params::BoolParameter* parameter)
{
    // The old attachment is released before anything else, so a null parameter leaves the button
    // unbound and drops its map entry.
    attachment.reset();
    if (parameter == nullptr)
    {
        context.component_parameters.erase (this);
        return;
    }
    attachment.emplace (*parameter, plugin_state (context), *this);
    context.component_parameters.insert_or_assign (this, parameter);
}

void Letter_Button::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    // The one-pixel inset keeps the 2-pixel outline stroke inside the bounds. jmax keeps the size
    // from going negative on a button narrower than 2 pixels.
    const auto area = juce::Rectangle<float> { 1.0f, 1.0f, (float) juce::jmax (getWidth() - 2, 0), (float) juce::jmax (getHeight() - 2, 0) };
    juce::Colour ink { highlighted ? hovered_text_colour : text_colour };
    if (getToggleState() && context.blink_on)
    {
        g.setColour (highlighted ? colour.brighter (0.25f) : colour);
        g.fillRoundedRectangle (area, 5.0f);
        ink = juce::Colour { filled_text_colour };
    }
    g.setColour (ink);
    if (outline)
        g.drawRoundedRectangle (area, 5.0f, 2.0f);
    g.setFont (context.ui_font.withHeight (23.0f));
    g.drawText (juce::String::fromUTF8 (letter.data(), (int) letter.size()), area.withY (2.0f), juce::Justification::centred, true);
}
} // namespace quenz::gui
