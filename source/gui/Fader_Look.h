#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenz::gui
{
/**
 * The look of the editor's faders. JUCE's own look keeps a margin the size of its thumb free at
 * both ends of a vertical slider's track and maps a press over what is left; the faders map a
 * press over their whole height themselves (Vertical_Slider::proportionOfLengthToValue), so
 * their track spans it all, and the cap stays under the pointer through a whole drag. The
 * faders paint themselves: this look only lays them out.
 */
class Fader_Look : public juce::LookAndFeel_V4
{
public:
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
};
} // namespace quenz::gui
