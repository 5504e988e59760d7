#pragma once

#include "Slider_Base.h"

#include <memory>
#include <string_view>

namespace quenz::gui
{
/**
 * A round knob, made for 112 x 112 pixels: the knob image, an arc for the value and, in the
 * centre, an icon, or the value text while the mouse is over it; arc, icon and text in the
 * colour of the voice being edited. The owner binds it (bind) and sets its value text, and
 * recolours it when the edit voice changes (set_colour).
 */
class Rotary_Slider : public Slider_Base<qlib::state::SliderAttachment>
{
public:
    /** With the icon of an SVG file of the editor set. */
    Rotary_Slider (Context& context, std::string_view icon_asset);
    ~Rotary_Slider() override;

    void paint (juce::Graphics& g) override;

    /** Replaces the voice colour in the icon and keeps the new one. */
    void set_colour (juce::Colour new_colour);

    const juce::Image* knob_image;
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour colour;
};
} // namespace quenz::gui
