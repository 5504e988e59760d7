/*
 * Shared look of the preset browser: two fonts built once, icon loading from the embedded browser
 * resource set, the tag palette, a one-colour icon button and the drawing of the lists' scroll
 * bar. The icon button recolours its drawable only for the length of one paint and then restores
 * it, so the stored icon always keeps white as the colour to replace.
 */
#include "BrowserLook.h"

#include "../Editor_Assets.h"

#include <resources/BrowserAssets.h>

namespace quenz::gui::presets
{
const juce::Font& browserRegularFont()
{
    // Built on the first call as a function-local static and returned by reference; callers that
    // need another size copy it with withHeight rather than change it.
    static const juce::Font font { juce::Font (load_typeface ("Gal.otf")).withHeight (14.0f) };
    return font;
}

const juce::Font& browserMediumFont()
{
    static const juce::Font font { juce::Font (load_typeface ("Gal_medium.otf")).withHeight (14.0f) };
    return font;
}

std::unique_ptr<juce::Drawable> loadBrowserIcon (std::string_view name)
{
    // The resource filesystem's open is what fails for a name outside the set; the drawable is
    // parsed from the file's bytes, and a null result is possible, which paintButton checks.
    const auto file = quenz::resources::browser_rc::get_filesystem().open (name);
    return juce::Drawable::createFromImageData (file.begin(), file.size());
}

juce::Colour tagColour (quenz::presets::PresetColourTag tag) noexcept
{
    // Tags are switched on their underlying integer, so a value outside 0 to 3 still gets a colour
    // (white).
    switch (static_cast<std::uint32_t> (tag))
    {
        case 0: return juce::Colour (0xff404040);
        case 1: return juce::Colour (0xffdfe648);
        case 2: return juce::Colour (0xfff2822e);
        case 3: return juce::Colour (0xffeb3535);
        default: return juce::Colour (0xffffffff);
    }
}

SolidSVGButton::SolidSVGButton (const std::string& iconFile)
    : juce::Button (iconFile),
      icon (loadBrowserIcon (iconFile))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SolidSVGButton::setColours (juce::Colour normal, juce::Colour over, juce::Colour disabled)
{
    normalColour = normal;
    overColour = over;
    disabledColour = disabled;
    repaint();
}

void SolidSVGButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    if (icon == nullptr)
        return;
    // Disabled wins over highlighted; an unset optional colour falls back to the normal colour.
    auto colour = normalColour;
    if (! isEnabled())
        colour = disabledColour.value_or (normalColour);
    else if (shouldDrawButtonAsHighlighted)
        colour = overColour.value_or (normalColour);

    const juce::Colour white (0xffffffff);
    // White is swapped for the chosen colour only for this draw and swapped back afterwards, so
    // the next paint again finds white to replace; without the restore, the next replaceColour
    // would find no white to match.
    icon->replaceColour (white, colour);
    icon->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    icon->replaceColour (colour, white);
}

void PresetViewportLNF::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int, int width, int, bool,
                                       int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // Track and thumb are inset by one pixel on each side; a bar 12 wide gives w 10 and radius 5,
    // so the ends are fully round.
    const auto w = (float) std::max (0, width - 2);
    const auto r = 0.5f * w;

    juce::Path track;
    // Clipping to the rounded track keeps the thumb inside the track's rounded ends.
    track.addRoundedRectangle (0.0f, 0.0f, (float) bar.getWidth(), 0.995f * (float) bar.getHeight(), r);
    g.reduceClipRegion (track);
    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillPath (track);

    g.setColour (juce::Colour (isMouseOver || isMouseDown ? 0xff878787 : 0xff646464));
    g.fillRoundedRectangle ((float) x + 1.0f, (float) thumbStartPosition + 1.0f, w, (float) std::max (0, thumbSize - 2), r);
}
} // namespace quenz::gui::presets
