#pragma once

#include "Context.h"

#include <core/LocalPointer.h>
#include <state/Attachments.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

namespace quenz::gui
{
/**
 * A rounded toggle button showing one letter (mute "M", solo "S"). While on it blinks with
 * the Context's blink: filled in `colour` every other phase, letter and outline dark then.
 * A right click on a bound button opens the host's menu for its parameter instead of toggling.
 */
class Letter_Button : public juce::Button
{
public:
    static constexpr juce::uint32 filled_text_colour = 0xff424242;
    static constexpr juce::uint32 hovered_text_colour = 0xffe5e5e5;
    static constexpr juce::uint32 text_colour = 0x99e5e5e5;

    Letter_Button (Context& context, std::string_view letter);
    /** The attachment goes before the button it listens to. */
    ~Letter_Button() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /**
     * Ties the button to a parameter, replacing any earlier binding, and records the pair in
     * the Context's component_parameters; null unbinds.
     */
    void connect_parameter (qlib::params::BoolParameter* parameter);

    Context& context;
    qlib::core::LocalPointer<qlib::state::ButtonAttachment> attachment;
    std::string_view letter;
    /** The raw juce::ModifierKeys flags of the last press. */
    int last_mods = 0;
    /** The fill while on; transparent until the owner sets it. */
    juce::Colour colour;
    bool outline = true;
};

static_assert (qlib::core::LocalPointer<qlib::state::ButtonAttachment>::fits<qlib::state::ButtonAttachment>);
} // namespace quenz::gui
