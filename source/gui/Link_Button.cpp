/*
 * Builds and paints the settings menu's link rows. The shared paint_row_label helper draws the
 * label, and the icon sits at a fixed spot on the right. A click hands the current url to the link
 * launcher.
 */
#include "Link_Button.h"

#include "Circle_Button.h"
#include "Context.h"
#include "Editor_Assets.h"

namespace quenz::gui
{
Link_Button::Link_Button (Context& contextToUse, std::string_view labelText)
    : Link_Button (contextToUse, labelText, load_svg ("Quenz_Icon_Browser.svg"))
{
}

Link_Button::Link_Button (Context& contextToUse, std::string_view labelText, std::unique_ptr<juce::Drawable> iconToDraw)
    : juce::Button (juce::String::fromUTF8 (labelText.data(), (int) labelText.size())),
      context (contextToUse),
      icon (std::move (iconToDraw)),
      label (labelText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The url is read when the click happens, so an owner that assigns it after construction
    // changes where the row leads.
    onClick = [this] { Link_Launcher::open (url); };
}

Link_Button::~Link_Button() = default;

void Link_Button::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    paint_row_label (g, context, label, getLocalBounds());
    if (icon != nullptr)
        icon->drawWithin (g, icon_bounds, juce::RectanglePlacement::centred, highlighted ? 1.0f : idle_opacity);
}
} // namespace quenz::gui
