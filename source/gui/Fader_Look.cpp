/*
 * Gives every fader a layout whose slider area is its whole local area, with no text box.
 */
#include "Fader_Look.h"

namespace quenz::gui
{
juce::Slider::SliderLayout Fader_Look::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}
} // namespace quenz::gui
