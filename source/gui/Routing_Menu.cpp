/*
 * Draws and drives the routing menu: one row per voice showing its bus, plus a side list of bus
 * choices. Routing_Menu owns one Bus_Attachment per voice, each repainting the menu on change, and
 * points the selector's current at the voice being edited. The selector writes the parameter of
 * that attachment. A bus index is the choice parameter's denormalised value, rounded, and index 0
 * counts as the main output.
 */
#include "Routing_Menu.h"

#include "Context.h"
#include "Slider_Base.h"
#include "Voice_Tables.h"

#include <parameters/blocks/VoiceMixerParams.h>
#include <processor/Quenz.h>

namespace quenz::gui
{
namespace
{
    constexpr juce::uint32 panel_colour = 0xf71f1f1f;
    constexpr juce::uint32 light_colour = 0xffe5e5e5;
    constexpr juce::uint32 grey_colour = 0xff909399;
    constexpr juce::uint32 hover_colour = 0x80909399;

    qlib::params::ChoiceParameter& bus_of (const Context& context, int voice)
    {
        // The int is cast to the Voice enum to index the processor's drum voices; callers pass 0
        // to numVoices - 1.
        return *context.processor.drumVoices[static_cast<Voice> (voice)].mixerParams->bus;
    }

    int current_index (const qlib::params::ChoiceParameter& parameter)
    {
        // getValue is reached through the AudioProcessorParameter base and gives the normalised
        // value; convertFrom0to1 maps that into choice space before rounding.
        return juce::roundToInt (parameter.convertFrom0to1 (static_cast<const juce::AudioProcessorParameter&> (parameter).getValue()));
    }

    juce::String voice_label (int voice)
    {
        const auto name = voice_names[(std::size_t) voice];
        // The length is passed explicitly because a string_view need not end in a null.
        return juce::String::fromUTF8 (name.data(), (int) name.size());
    }
} // namespace

void paint_menu_panel (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    juce::Path panel;
    panel.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), 4.0f, 4.0f, false, false, true, true);
    g.setColour (juce::Colour (panel_colour));
    g.fillPath (panel);
}

juce::String current_choice_name (const qlib::params::ChoiceParameter& parameter)
{
    const auto index = current_index (parameter);
    // An index such as -1 or choices.size() gives an empty string instead of reading past the
    // array.
    return juce::isPositiveAndBelow (index, parameter.choices.size()) ? parameter.choices[index] : juce::String();
}

bool any_voice_routed (const Context& context)
{
    // Returns at the first voice whose bus index is not 0.
    for (int voice = 0; voice < (int) numVoices; ++voice)
        if (current_index (bus_of (context, voice)) != 0)
            return true;
    return false;
}

//==============================================================================
Routing_Selector::Routing_Selector (Context& contextToUse)
    : context (contextToUse)
{
}

Routing_Selector::~Routing_Selector() = default;

int Routing_Selector::row_at (juce::Point<float> position) noexcept
{
    // Example: y = 80 gives (80 - 18) / 30 = 2, the third choice; points left of the list, at
    // row_width or beyond, or above row_top give -1.
    if (position.x < 0.0f || position.x >= (float) row_width || position.y < (float) row_top)
        return -1;
    const auto row = (int) ((position.y - (float) row_top) / (float) row_height);
    // Rows past numBuses give -1 too.
    return row < quenz::dsp::VoiceMixerParams::numBuses ? row : -1;
}

void Routing_Selector::mouseMove (const juce::MouseEvent& event)
{
    const auto row = row_at (event.position);
    // Repaints only when the hovered row actually changes.
    if (row != hover_row)
    {
        hover_row = row;
        repaint();
    }
}

void Routing_Selector::mouseDown (const juce::MouseEvent& event)
{
    const auto row = row_at (event.position);
    if (row < 0)
        return;
    if (current != nullptr)
    {
        auto& bus = current->parameter;
        // The row is checked against choices.size() as well, since numBuses rows may be more than
        // the parameter has; clicking the current choice starts no gesture.
        if (current_index (bus) != row && row < bus.choices.size())
        {
            bus.beginChangeGesture();
            // The row goes to the host as a normalised value, framed by begin and end as a single
            // gesture.
            bus.setValueNotifyingHost (bus.convertTo0to1 ((float) row));
            bus.endChangeGesture();
        }
    }
    repaint();
}

void Routing_Selector::paint (juce::Graphics& g)
{
    paint_menu_panel (g, getLocalBounds().toFloat());
    if (current == nullptr)
        return;
    g.setFont (context.ui_font.withHeight (24.0f));

    const auto& bus = current->parameter;
    const auto chosen = current_index (bus);
    for (int i = 0; i < bus.choices.size(); ++i)
    {
        const juce::Rectangle<float> row { 0.0f, (float) (row_top + row_height * i), (float) row_width, (float) row_height };
        // q is a quarter of the row width (21.75 with row_width 87); the chosen dot sits inside it
        // and the text starts after it.
        const auto q = std::min (row.getWidth(), row.getWidth() * 0.25f);
        if (i == hover_row)
        {
            g.setColour (juce::Colour (hover_colour));
            // The hover band spans the component's full width, not just row_width.
            g.fillRect (row.withWidth ((float) getWidth()));
        }
        if (i == chosen)
        {
            const auto diameter = std::max (row.getHeight() - 20.0f, 0.0f);
            g.setColour (juce::Colour (light_colour));
            // With row_height 30 the dot is 10 across, at x = (21.75 - 30) / 2 + 10 = 5.875 and 10
            // below the row's top.
            g.fillEllipse (row.getX() + (q - row.getHeight()) / 2.0f + 10.0f, row.getY() + 10.0f, diameter, diameter);
        }
        // Only hovering lights the text; the chosen row is marked by its dot alone.
        g.setColour (juce::Colour (i == hover_row ? light_colour : grey_colour));
        g.drawText (bus.choices[i], row.withTrimmedLeft (q), juce::Justification::left, false);
    }
}

//==============================================================================
Routing_Menu::Routing_Menu (Context& contextToUse)
    : context (contextToUse),
      selector (contextToUse)
{
    auto& state = plugin_state (context);
    for (int voice = 0; voice < (int) numVoices; ++voice)
        bus_attachments[(std::size_t) voice].emplace (bus_of (context, voice), state, [this] (int) { repaint(); });
    // Starts on voice 0, so current is never null once the menu exists.
    selector.current = &attachment (0);
}

Routing_Menu::~Routing_Menu() = default;

int Routing_Menu::box_at (juce::Point<float> position) noexcept
{
    // Boxes are 31 high but rows are 30 apart, so neighbouring boxes share one pixel row, and that
    // row counts for the lower voice.
    for (int voice = 0; voice < (int) numVoices; ++voice)
        if (box_bounds (voice).toFloat().contains (position))
            return voice;
    return -1;
}

void Routing_Menu::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (box_at (event.position) >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void Routing_Menu::mouseDown (const juce::MouseEvent& event)
{
    const auto voice = box_at (event.position);
    if (voice >= 0)
    {
        const auto was_open = selector.isVisible();
        const auto changed = selector.current != &attachment (voice);
        selector.current = &attachment (voice);
        selector.repaint();
        // toFront(false) raises the selector above its siblings without taking keyboard focus.
        selector.toFront (false);
        // A second click on the open voice's box closes the list; another box moves it.
        selector.setVisible (changed || ! was_open);
    }
    // The repaint lets the value-text highlight follow the selector's new state.
    repaint();
}

void Routing_Menu::paint (juce::Graphics& g)
{
    paint_menu_panel (g, getLocalBounds().toFloat());
    g.setFont (context.ui_font.withHeight (26.0f));

    for (int voice = 0; voice < (int) numVoices; ++voice)
    {
        g.setColour (juce::Colour (light_colour));
        g.drawText (voice_label (voice), label_bounds (voice), juce::Justification::left, false);

        const auto box = box_bounds (voice).toFloat();
        g.setColour (juce::Colour (grey_colour));
        g.drawRoundedRectangle (box, 4.0f, 2.0f);

        // Value text is lit only for the voice that the open selector is showing.
        const auto editing = selector.isVisible() && selector.current == &attachment (voice);
        g.setColour (juce::Colour (editing ? light_colour : grey_colour));
        g.drawText (current_choice_name (attachment (voice).parameter), value_bounds (voice), juce::Justification::left, false);

        // The chevron at each box's right end: two lines from 80% of the width, at a quarter and
        // three quarters of the height, meeting at 87% in the middle.
        const auto tip_x = box.getX() + 0.87f * box.getWidth();
        const auto tail_x = box.getX() + 0.8f * box.getWidth();
        const auto mid_y = box.getY() + 0.5f * box.getHeight();
        g.drawLine (tail_x, box.getY() + 0.25f * box.getHeight(), tip_x, mid_y, 2.0f);
        g.drawLine (tail_x, box.getY() + 0.75f * box.getHeight(), tip_x, mid_y, 2.0f);
    }
}
} // namespace quenz::gui
