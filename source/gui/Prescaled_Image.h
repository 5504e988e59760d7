#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenz::gui
{
/**
 * Draws a large image stretched into an area, through a copy already scaled to the pixels it
 * covers on the device. The editor is shown scaled as a whole: drawing the design-size image
 * through that scale resamples every pixel of every paint (about 16 ms for the background at
 * the default scale), while the copy is placed so that the renderer copies its pixels as they
 * are. The copy is remade when the scale or the image changes. Message thread.
 */
class Prescaled_Image
{
public:
    void draw (juce::Graphics& g, const juce::Image& source, juce::Rectangle<float> area);

private:
    juce::Image scaled;
    const juce::ImagePixelData* made_from = nullptr;
};
} // namespace quenz::gui
