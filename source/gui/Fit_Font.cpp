/*
 * Measures how wide a line of text is and shrinks a font until its text fits a given width.
 */
#include "Fit_Font.h"

namespace quenz::gui
{
float text_width (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // End index -1 takes every glyph, and the true flag keeps whitespace, so trailing blanks add
    // to the width.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

juce::Font fit_font_to_width (juce::Font font, float width, const juce::String& text)
{
    while (font.getHeight() > 1.0f && text_width (font, text) >= width)
        font = font.withHeight (font.getHeight() - 0.5f);
    return font;
}
} // namespace quenz::gui
