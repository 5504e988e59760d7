#include "Tooltip.h"

#include "Context.h"

namespace quenz::gui
{
Tooltip::Tooltip (Context& contextToUse)
    : context (contextToUse)
{
}

Tooltip::~Tooltip() = default;

void Tooltip::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (fill_colour));

    const auto text_area_width = std::min (getWidth(), text_width);
    g.setColour (juce::Colour (text_colour));
    g.setFont (context.ui_font.withHeight (text_height));
    g.drawFittedText (juce::String::fromUTF8 (text.data(), (int) text.size()),
                      getWidth() - text_area_width,
                      0,
                      text_area_width,
                      getHeight(),
                      juce::Justification::centred,
                      1,
                      1.0f);

    if (info_icon != nullptr)
    {
        const auto icon_box = juce::Rectangle<float> (8.0f,
                                                      10.0f,
                                                      (float) std::max (0, getWidth() - text_area_width - 16),
                                                      (float) std::max (0, getHeight() - 20));
        info_icon->drawWithin (g, icon_box, juce::RectanglePlacement::centred, 1.0f);
    }
}
} // namespace quenz::gui
