/*
 * Builds the settings drop-down and the swing side panel it can open. Settings_Menu ties its
 * toggle rows to the plug-in state both ways: a click flips a stored value or a parameter, and
 * mirror lambdas set the rows without notification. The mirrors run once at start and then from
 * listeners kept in context.connections. The menu and its routing and swing panels are children of
 * the editor, and only one panel is open at a time. Each mouse press the Context broadcasts is
 * checked, so a press outside them all closes everything.
 */
#include "Settings_Menu.h"

#include "Context.h"
#include "Quenz_Editor.h"
#include "Web_Links.h"

#include <parameters/blocks/VoiceMixerParams.h>
#include <processor/Quenz.h>

namespace quenz::gui
{
namespace
{
    constexpr juce::uint32 swing_text_colour = 0xffe5e5e5;
    constexpr float heading_height = 25.0f;
    constexpr float amount_step = 0.01f;
    // The velocity_mode choice index that the Velocity row shows as off; any other index shows it
    // on.
    constexpr int velocity_off = 1;

    /** The editor's view of a change: one gesture, through the slider's own attachment. */
    void set_slider_value (juce::Slider& slider, double value)
    {
        slider.setValue (value, juce::sendNotificationSync);
    }

    // Moves the value by amount_step, clamped to the parameter's range; an unbound slider does
    // nothing. From 0.995 in a 0 to 1 range, up gives 1.005, clamped to 1.0. From 1.0, up gives
    // 1.0 again, so no value is set.
    void step_amount (Amount_Slider& slider, bool up)
    {
        auto* parameter = slider.parameter();
        if (parameter == nullptr)
            return;
        const auto current = parameter->get();
        const auto& range = parameter->getNormalisableRange();
        // An arrow the range stops changes nothing and records no gesture.
        const auto next = juce::jlimit (range.start, range.end, current + (up ? amount_step : -amount_step));
        if (! juce::approximatelyEqual (next, current))
            set_slider_value (slider, (double) next);
    }

    // The direction is ignored: the new index is 1 minus the current one, so either arrow swaps
    // index 0 and index 1.
    void step_rhythm (Choice_Slider& slider, bool)
    {
        if (auto* parameter = slider.parameter())
            set_slider_value (slider, (double) (1 - parameter->getIndex()));
    }

    juce::String choice_text (const Choice_Slider& slider)
    {
        auto* parameter = slider.parameter();
        return parameter != nullptr ? current_choice_name (*parameter) : juce::String();
    }

    // False when either pointer is null, so an unset owner_button never matches a press.
    bool is_or_inside (const juce::Component* component, const juce::Component* panel)
    {
        return component != nullptr && panel != nullptr && (component == panel || panel->isParentOf (component));
    }
} // namespace

// The amount times 100, rounded to the nearest whole number: 0.347 gives 34.7, shown as "35".
juce::String swing_amount_text (float amount)
{
    return juce::String (juce::roundToInt (amount * 100.0f));
}

//==============================================================================
Swing_Menu::Swing_Menu (Context& contextToUse)
    : context (contextToUse),
      amount_slider (contextToUse),
      rhythm_slider (contextToUse)
{
    auto& swing = context.processor.getState().params.swing;
    amount_slider.bind (*swing.swing_amount);
    amount_slider.text_function = [] (const Amount_Slider& slider) { return swing_amount_text ((float) slider.getValue()); };
    amount_slider.step_function = &step_amount;

    rhythm_slider.bind (*swing.swing_rhythm);
    rhythm_slider.text_scale = 0.75f;
    // Five pixels of drag cover the whole range, so a short drag switches the rhythm.
    rhythm_slider.setMouseDragSensitivity (5);
    rhythm_slider.text_function = &choice_text;
    rhythm_slider.step_function = &step_rhythm;

    addAndMakeVisible (amount_slider);
    addAndMakeVisible (rhythm_slider);
}

Swing_Menu::~Swing_Menu() = default;

void Swing_Menu::paint (juce::Graphics& g)
{
    paint_menu_panel (g, getLocalBounds().toFloat());
    g.setColour (juce::Colour (swing_text_colour));
    g.setFont (context.ui_font.withHeight (heading_height));
    // Centred across the 249-pixel width that Settings_Menu::resized gives this panel; the labels
    // sit at the heights of the sliders placed in resized.
    g.drawText ("Swing", juce::Rectangle<int> (0, 10, 249, 30), juce::Justification::centred, false);
    g.drawText ("Amount", juce::Rectangle<int> (20, 60, 120, 30), juce::Justification::left, false);
    g.drawText ("Rhythm", juce::Rectangle<int> (20, 110, 120, 30), juce::Justification::left, false);
}

void Swing_Menu::resized()
{
    amount_slider.setBounds (160, 60, 75, 30);
    rhythm_slider.setBounds (160, 110, 75, 30);
}

//==============================================================================
Settings_Menu::Settings_Menu (Context& contextToUse)
    : context (contextToUse),
      tooltips_button (contextToUse, "Tooltips"),
      export_button (contextToUse, "Export w/ Effects"),
      routing_button (contextToUse, "Routing"),
      velocity_button (contextToUse, "Velocity"),
      swing_button (contextToUse, "Swing"),
      latest_version_link (contextToUse, "Get Latest Version"),
      manual_link (contextToUse, "Get Manual"),
      feedback_link (contextToUse, "Suggest Feature"),
      routing_menu (contextToUse),
      swing_menu (contextToUse)
{
    auto& state = context.processor.getState();
    auto& velocity_mode = *state.params.drumVoices.velocity_mode;
    // Changes made elsewhere, such as by the host, reach the Velocity row through this callback.
    velocity_attachment.emplace (velocity_mode, plugin_state (context), [this] (int index) {
        velocity_button.setToggleState (index != velocity_off, juce::dontSendNotification);
    });

    // The side panels go on the editor, not inside this menu, so they can sit beside it;
    // addChildComponent leaves them hidden.
    auto& editor = context.editor;
    editor.addChildComponent (routing_menu.selector);
    editor.addChildComponent (routing_menu);
    editor.addChildComponent (swing_menu);

    for (auto* row : std::initializer_list<juce::Component*> { &tooltips_button, &export_button, &routing_button, &velocity_button, &swing_button,
                                                                &latest_version_link, &manual_link, &feedback_link })
        addAndMakeVisible (row);

    latest_version_link.url = web_page (Web_Page::latest_version);
    manual_link.url = web_page (Web_Page::manual);
    feedback_link.url = web_page (Web_Page::feedback);

    auto& extra = state.nonParams;
    // Each mirror sets one row without notification, so mirroring never fires that row's onClick;
    // the same lambdas serve the first sync below and the listeners connected later.
    const auto mirror_tooltips = [this] { tooltips_button.setToggleState (context.show_tooltips.get(), juce::dontSendNotification); };
    const auto mirror_export = [this, &extra] { export_button.setToggleState (extra.export_with_fx.get(), juce::dontSendNotification); };
    const auto mirror_routing = [this] { routing_button.setToggleState (any_voice_routed (context), juce::dontSendNotification); };
    // The Swing row reads as on whenever the amount is above zero, whether or not its panel is
    // open.
    const auto mirror_swing = [this, &state] { swing_button.setToggleState (state.params.swing.swing_amount->get() > 0.0f, juce::dontSendNotification); };
    mirror_tooltips();
    mirror_export();
    mirror_routing();
    mirror_swing();
    velocity_button.setToggleState (velocity_mode.getIndex() != velocity_off, juce::dontSendNotification);

    // A click only flips the stored value; the row catches up through the changeBroadcaster
    // connections below.
    tooltips_button.onClick = [this] { context.show_tooltips.set (! context.show_tooltips.get()); };
    export_button.onClick = [&extra] { extra.export_with_fx.set (! extra.export_with_fx.get()); };
    velocity_button.onClick = [this] {
        // The attachment does not echo its own change: the row follows here.
        const auto index = velocity_attachment->getValue() == velocity_off ? 0 : velocity_off;
        velocity_attachment->setValueAsCompleteGesture (index);
        velocity_button.setToggleState (index != velocity_off, juce::dontSendNotification);
    };
    routing_button.onClick = [this] { toggle_routing_menu(); };
    swing_button.onClick = [this] { toggle_swing_menu(); };

    context.connections += context.show_tooltips.changeBroadcaster.connect (mirror_tooltips);
    context.connections += extra.export_with_fx.changeBroadcaster.connect (mirror_export);
    // One listener per voice's bus parameter: a routing change on any voice re-evaluates the whole
    // Routing row through any_voice_routed.
    for (int voice = 0; voice < (int) numVoices; ++voice)
        context.connections += state.addParameterListener (*context.processor.drumVoices[static_cast<Voice> (voice)].mixerParams->bus,
                                                           qlib::state::ParameterListenerThread::MessageThread,
                                                           mirror_routing)
                                   .release();
    context.connections += state.addParameterListener (*state.params.swing.swing_amount, qlib::state::ParameterListenerThread::MessageThread, mirror_swing).release();
    // Every press anywhere in the editor is passed to press_anywhere.
    context.connections += context.mouse_down.connect ([this] (const juce::MouseEvent& event) { press_anywhere (event); });

    // The menu is itself an editor child added hidden; Top_Bar sets its bounds and shows it.
    editor.addChildComponent (this);
}

Settings_Menu::~Settings_Menu() = default;

void Settings_Menu::paint (juce::Graphics& g)
{
    paint_menu_panel (g, getLocalBounds().toFloat());
    g.setColour (juce::Colour (heading_colour));
    g.setFont (context.ui_font.withHeight (heading_height));
    // The divider at y 260 falls between the last toggle row, ending at 240, and the Resources
    // heading from 265.
    g.drawText ("Settings", juce::Rectangle<int> (79, 0, 100, 52), juce::Justification::centred, false);
    g.drawText ("Resources", juce::Rectangle<int> (67, 265, 120, 50), juce::Justification::centred, false);
    g.setColour (juce::Colour (divider_colour));
    g.drawLine (38.0f, 260.0f, 212.0f, 260.0f, 2.0f);
}

void Settings_Menu::resized()
{
    // Rows step by 40 pixels in the screen order tooltips, routing, export, velocity, swing, which
    // is not the order in which they are declared.
    tooltips_button.setBounds (20, 55, 220, 25);
    routing_button.setBounds (20, 95, 220, 25);
    export_button.setBounds (20, 135, 220, 25);
    velocity_button.setBounds (20, 175, 220, 25);
    swing_button.setBounds (20, 215, 220, 25);
    latest_version_link.setBounds (20, 320, 220, 25);
    manual_link.setBounds (20, 360, 220, 25);
    feedback_link.setBounds (20, 400, 220, 25);

    // The side panels, in the editor's coordinates.
    swing_menu.setBounds (263, 56, 249, 160);
    // Both panels start at 263, 56 and overlap, which is why opening either one hides the other.
    routing_menu.setBounds (263, 56, 273, 578);
    routing_menu.selector.setBounds (540, 56, 93, 536);
}

void Settings_Menu::hide_side_panels()
{
    routing_menu.selector.setVisible (false);
    routing_menu.setVisible (false);
    swing_menu.setVisible (false);
}

void Settings_Menu::toggle_routing_menu()
{
    // An open routing menu closes together with its selector; opening shows only the menu and
    // leaves the selector's visibility unchanged.
    if (routing_menu.isVisible())
    {
        routing_menu.selector.setVisible (false);
        routing_menu.setVisible (false);
        return;
    }
    // The swing panel shares this area, so it is closed first; toFront without focus raises the
    // routing menu above the other editor children.
    swing_menu.setVisible (false);
    routing_menu.toFront (false);
    routing_menu.setVisible (true);
}

void Settings_Menu::toggle_swing_menu()
{
    if (swing_menu.isVisible())
    {
        swing_menu.setVisible (false);
        return;
    }
    routing_menu.selector.setVisible (false);
    routing_menu.setVisible (false);
    swing_menu.toFront (false);
    swing_menu.setVisible (true);
}

void Settings_Menu::press_anywhere (const juce::MouseEvent& event)
{
    const auto* pressed = event.eventComponent;
    // Presses inside the menu and its panels are theirs; the owner button's click decides itself.
    for (const auto* panel : std::initializer_list<const juce::Component*> { this, &routing_menu, &routing_menu.selector, &swing_menu, owner_button })
        if (is_or_inside (pressed, panel))
            return;
    // Only a press outside all of them reaches here: the panels close first, then the menu.
    hide_side_panels();
    setVisible (false);
}
} // namespace quenz::gui
