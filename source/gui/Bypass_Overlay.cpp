/*
 * Builds the two bypass controls: an invisible button that switches the mixer's bypass parameter
 * on, and a screen over the editor that shows while bypass is on and switches it off when pressed.
 * Both find the same parameter through bypass_of and test it with is_bypassed. The overlay's
 * visibility follows the parameter through a message-thread listener whose connection is handed to
 * the context's connections rather than kept by the overlay. The rows functions create both
 * components with the context's allocator.
 */
#include "Bypass_Overlay.h"

#include "Context.h"
#include "Editor_Assets.h"
#include "Editor_Rows.h"

#include <state/PluginVersion.h>
#include <processor/Quenz.h>

namespace quenz::gui
{
namespace
{
    // Dereferences the mixer's bypass pointer directly, so the state's parameters must already
    // exist.
    qlib::params::BoolParameter& bypass_of (Context& context)
    {
        return *context.processor.getState().params.mixer.bypass;
    }
} // namespace

bool is_bypassed (const juce::AudioProcessorParameter& bypass)
{
    // A value of exactly 0.5 already counts as bypassed.
    return bypass.getValue() >= 0.5f;
}

Bypass_Button::Bypass_Button()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Bypass_Button::~Bypass_Button() = default;

void Bypass_Button::mouseDown (const juce::MouseEvent&)
{
    // on_click stays empty until rows::bypass_button sets it; until then a press does nothing.
    if (on_click)
        on_click();
}

Bypass_Overlay::Bypass_Overlay (Context& contextToUse)
    : context (contextToUse),
      bypass (bypass_of (contextToUse)),
      logo (load_svg ("Quenz_VA_Logo.svg")),
      pointer (load_svg ("Quenz_Bypass_Pointer.svg"))
{
    // The listener only sets visibility from the parameter's current value, so the same test
    // decides both what is shown and what a click does.
    auto connection = context.processor.getState().addParameterListener (bypass,
                                                                         qlib::state::ParameterListenerThread::MessageThread,
                                                                         [this] { setVisible (is_bypassed (bypass)); });
    context.connections += connection.release();
}

Bypass_Overlay::~Bypass_Overlay() = default;

juce::String Bypass_Overlay::caption_text (const Caption& caption)
{
    if (caption.text.empty())
        return "V" + juce::String (pluginVersion.major) + "." + juce::String (pluginVersion.minor);
    return juce::String::fromUTF8 (caption.text.data(), (int) caption.text.size());
}

void Bypass_Overlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (screen_colour));

    if (logo != nullptr)
        logo->drawWithin (g, logo_bounds, juce::RectanglePlacement::stretchToFit, 1.0f);

    g.setColour (juce::Colour (grey_colour));
    // Two grey rules to the left and right of the title caption's box, at a height inside that
    // box.
    g.drawLine (293.0f, 549.0f, 498.0f, 549.0f, 3.0f);
    g.drawLine (1318.0f, 549.0f, 1523.0f, 549.0f, 3.0f);

    const auto draw_caption = [&] (const Caption& caption) {
        g.setColour (juce::Colour (caption.colour));
        g.setFont (context.ui_font.withHeight (caption.font_height));
        g.drawText (caption_text (caption), caption.box, juce::Justification::centred, false);
    };
    // The pointer icon is drawn after the first two captions and before the version label, so it
    // sits over them.
    draw_caption (captions[0]);
    draw_caption (captions[1]);
    if (pointer != nullptr)
        pointer->drawWithin (g, pointer_bounds, juce::RectanglePlacement::centred, 1.0f);
    draw_caption (captions[2]);
}

void Bypass_Overlay::mouseDown (const juce::MouseEvent&)
{
    // An overlay that is still shown while bypass is already off sends no value to the host.
    if (is_bypassed (bypass))
        bypass.setValueNotifyingHost (0.0f);
}

juce::Component* rows::bypass_button (Context& context)
{
    auto& bypass = bypass_of (context);
    auto* button = context.allocate<Bypass_Button>();
    // Captures the parameter itself rather than the context; the handler sends 1 only when bypass
    // is off.
    button->on_click = [&bypass] {
        if (! is_bypassed (bypass))
            bypass.setValueNotifyingHost (1.0f);
    };
    return button;
}

juce::Component* rows::bypass_overlay (Context& context)
{
    return context.allocate<Bypass_Overlay> (context);
}

bool rows::bypassed (const Context& context)
{
    return is_bypassed (*context.processor.getState().params.mixer.bypass);
}

} // namespace quenz::gui
