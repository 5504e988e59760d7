#pragma once

#include "Circle_Button.h"
#include "Link_Button.h"
#include "Routing_Menu.h"
#include "Text_Slider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace quenz::gui
{
class Context;

using Amount_Slider = Text_Slider<qlib::state::SliderAttachment>;
using Choice_Slider = Text_Slider<qlib::state::SliderChoiceAttachment>;

/** The side panel of the swing settings: the amount (0 to 100) and the rhythm ("1/8", "1/16"). */
class Swing_Menu : public juce::Component
{
public:
    explicit Swing_Menu (Context& context);
    ~Swing_Menu() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    Context& context;
    Amount_Slider amount_slider;
    Choice_Slider rhythm_slider;

    JUCE_DECLARE_NON_COPYABLE (Swing_Menu)
};

/** What the swing amount field shows: the amount in hundredths, rounded ("35" for 0.35). */
juce::String swing_amount_text (float amount);

/**
 * The panel below the settings button: five on/off rows (tooltips, routing, export with
 * effects, velocity, swing) and three web links. Routing and Swing only open their side
 * panels, which change what the rows show. The menu and its panels are children of the editor,
 * hidden at start; a press anywhere outside them (and outside `owner_button`, whose own click
 * decides) closes them all.
 */
class Settings_Menu : public juce::Component
{
public:
    using Link_Button = gui::Link_Button;

    static constexpr juce::uint32 heading_colour = 0xffe5e5e5;
    static constexpr juce::uint32 divider_colour = 0x33909399;

    explicit Settings_Menu (Context& context);
    ~Settings_Menu() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Routing row: opens the routing menu, or closes it with its selector. */
    void toggle_routing_menu();
    /** Swing row: opens the swing menu (closing the routing panels), or closes it. */
    void toggle_swing_menu();
    /** Hides the side panels, the menu staying as it is. */
    void hide_side_panels();

    Context& context;
    juce::Component* owner_button = nullptr;
    Circle_Button tooltips_button;
    Circle_Button export_button;
    Circle_Button routing_button;
    Circle_Button velocity_button;
    Circle_Button swing_button;
    Link_Button latest_version_link;
    Link_Button manual_link;
    Link_Button feedback_link;
    std::optional<qlib::state::ParameterAttachment<qlib::params::ChoiceParameter>> velocity_attachment;
    Routing_Menu routing_menu;
    Swing_Menu swing_menu;

private:
    void press_anywhere (const juce::MouseEvent& event);

    JUCE_DECLARE_NON_COPYABLE (Settings_Menu)
};
} // namespace quenz::gui
