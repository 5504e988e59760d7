#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quenz::gui
{
/** How wide a line of text is in a font: its glyphs' advances, blanks included. */
float text_width (const juce::Font& font, const juce::String& text);

/**
 * `font`, lowered in steps of 0.5 while `text` is at least `width` wide in it, down to height 1:
 * the largest of those heights at which the text fits, so a short text keeps the font as it is.
 */
juce::Font fit_font_to_width (juce::Font font, float width, const juce::String& text);
} // namespace quenz::gui
