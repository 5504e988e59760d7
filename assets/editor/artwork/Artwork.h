#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's raster images, each drawn at the size the editor's image table gives it.
namespace quenz::artwork
{
/** The whole window at design size: every section's panel, nothing a section paints itself. */
juce::Image drawBackground();

/** The mixer view's backdrop over the pads and edit areas, at (10, 56) in the window. */
juce::Image drawMixBackground (const juce::Image& background);

juce::Image drawFaderCap();
juce::Image drawSliderBase();
juce::Image drawKnobBase();
juce::Image drawCalibrationRingBase();

/** A strip of three 96 x 46 frames from top to bottom: off, pressed, on, each with its label. */
juce::Image drawCalibrateButtons (const juce::String& label, const juce::Font& font);
} // namespace quenz::artwork
