/*
 * Paints the editor's SVG icon buttons and routes their mouse events. Hover and exit events run
 * the base button's handling first, then the shared help-tip handlers. Presses record their
 * modifier flags, and painting scales the icon into the local bounds.
 */
#include "Icon_Button.h"

#include "Context.h"
#include "Editor_Assets.h"
#include "Editor_Rows.h"
#include "Help_Tips.h"

namespace quenz::gui
{
// Delegates to the drawable constructor. load_svg throws for an asset the set lacks, and an asset
// that does not parse leaves the icon null.
Icon_Button::Icon_Button (Context& contextToUse, const std::string& asset_name)
    : Icon_Button (contextToUse, load_svg (asset_name))
{
}

Icon_Button::Icon_Button (Context& contextToUse, std::unique_ptr<juce::Drawable> iconToDraw)
    : juce::Button ({}),
      context (contextToUse),
      icon (std::move (iconToDraw))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Icon_Button::~Icon_Button() = default;

void Icon_Button::mouseMove (const juce::MouseEvent& event)
{
    juce::Button::mouseMove (event);
    help_tip_mouse_move (context, help_id);
}

void Icon_Button::mouseExit (const juce::MouseEvent& event)
{
    juce::Button::mouseExit (event);
    help_tip_mouse_exit (context);
}

void Icon_Button::mouseDown (const juce::MouseEvent& event)
{
    // Kept before the base runs: a button that clicks on mouse-down calls onClick from there.
    last_mods = event.mods.getRawFlags();
    juce::Button::mouseDown (event);
}

void Icon_Button::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    if (icon == nullptr)
        return;
    // Hovering raises the icon to full opacity; a dimming button that is not hovered draws at 0.6.
    const auto opacity = dims_when_idle && ! highlighted ? idle_opacity : 1.0f;
    icon->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, opacity);
}

Icon_Button* make_icon_button (Context& context, const char* asset_name)
{
    // The Context allocates the button, and the asset name is copied into a std::string for the
    // constructor.
    return context.allocate<Icon_Button> (context, std::string (asset_name));
}

juce::Component* rows::product_logo (Context& context)
{
    // The logo keeps full opacity whether or not it is hovered.
    auto* logo = make_icon_button (context, "Quenz_Logo.svg");
    logo->dims_when_idle = false;
    return logo;
}
} // namespace quenz::gui
