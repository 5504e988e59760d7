/*
 * Implements the shared brushes the artwork functions combine: shadows, panels, wells, lit edges
 * and grain. All of them paint through juce::Graphics except the grain, which edits pixels
 * directly. drawPanel and drawWell build on drawSoftShadow and drawLitLine, while addGrain works
 * on a finished image and changes only pixels that already have alpha.
 */
#include "Painting.h"

namespace quenz::artwork
{
void drawSoftShadow (juce::Graphics& g, juce::Rectangle<float> r, float corner, float radius, float opacity, juce::Point<float> offset)
{
    // Stacked rounded rectangles of falling alpha: a cheap, smooth blur of the outline.
    const int steps = juce::jmax (1, (int) radius);
    // Layers run from the widest (t = 1, alpha 0) inwards, each expanded by radius t with its
    // corner grown by the same amount so the outlines stay concentric; with radius 10 and opacity
    // 0.55, layer 5 gets 0.041 and layer 1 gets 0.134, and the overlaps darken towards the shape.
    for (int i = steps; i >= 1; --i)
    {
        const float t = (float) i / (float) steps;
        const float alpha = opacity * (1.0f - t) * (1.0f - t) / (float) steps * 3.0f;
        g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
        g.fillRoundedRectangle (r.translated (offset.x, offset.y).expanded (radius * t), corner + radius * t);
    }
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    // The shadow goes first, so the fill covers its inner part and it shows only around the panel.
    drawSoftShadow (g, r, corner, 10.0f, 0.55f, { 0.0f, 3.0f });

    juce::ColourGradient fill (palette::panelTop, r.getX(), r.getY(), palette::panelBottom, r.getX(), r.getBottom(), false);
    fill.addColour (0.18, palette::panelTop.interpolatedWith (palette::panelBottom, 0.35f));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (r, corner);

    // A faint glow from the upper middle, as if lit from above the panel.
    juce::ColourGradient glow (juce::Colours::white.withAlpha (0.035f), r.getCentreX(), r.getY(),
                               juce::Colours::transparentWhite, r.getCentreX(), r.getY() + juce::jmin (r.getHeight(), 420.0f), true);
    // The glow's radius is the panel's height capped at 420 px, so tall panels keep the light near
    // their top.
    g.setGradientFill (glow);
    g.fillRoundedRectangle (r, corner);

    // A dark line just outside the edge and a rim colour just inside it give the panel a two-tone
    // border.
    g.setColour (juce::Colour (0xff08090a));
    g.drawRoundedRectangle (r.expanded (0.5f), corner + 0.5f, 1.0f);
    g.setColour (palette::rim.withAlpha (0.9f));
    g.drawRoundedRectangle (r.reduced (0.5f), corner - 0.5f, 1.0f);

    // A lit top edge and a shaded bottom edge, both inset from the corners so they fade out before
    // the curves.
    drawLitLine (g, r.getX() + corner * 0.6f, r.getRight() - corner * 0.6f, r.getY() + 1.0f, juce::Colours::white.withAlpha (0.26f), 1.2f);
    drawLitLine (g, r.getX() + corner, r.getRight() - corner, r.getBottom() - 1.0f, juce::Colours::black.withAlpha (0.5f), 1.0f);
}

void drawWell (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    juce::ColourGradient fill (juce::Colour (0xff0b0c0d), r.getX(), r.getY(), juce::Colour (0xff121315), r.getX(), r.getBottom(), false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (r, corner);

    // Inner shadow along the top edge.
    for (int i = 0; i < 5; ++i)
    {
        // Alphas run from 0.16 down to 0.04, and each stroke sits 1 px further in with its corner
        // shrunk to match.
        g.setColour (juce::Colours::black.withAlpha (0.16f - 0.03f * (float) i));
        g.drawRoundedRectangle (r.reduced ((float) i + 0.5f).withTrimmedBottom (juce::jmax (0.0f, 2.0f - (float) i)), juce::jmax (0.0f, corner - (float) i), 1.0f);
    }
    g.setColour (juce::Colour (0xff050506));
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
    // The highlight sits half a pixel below the well, on the surrounding surface, as a lit lower
    // lip.
    drawLitLine (g, r.getX() + corner, r.getRight() - corner, r.getBottom() + 0.5f, juce::Colours::white.withAlpha (0.14f), 1.0f);
}

void drawLitLine (juce::Graphics& g, float x0, float x1, float y, juce::Colour colour, float thickness)
{
    // An empty or reversed span draws nothing.
    if (x1 <= x0)
        return;
    // Alpha rises from 0 at both ends to full strength by 18% of the span and holds there until
    // 82%.
    juce::ColourGradient fade (colour.withAlpha (0.0f), x0, y, colour.withAlpha (0.0f), x1, y, false);
    fade.addColour (0.18, colour);
    fade.addColour (0.5, colour.withMultipliedAlpha (1.0f));
    fade.addColour (0.82, colour);
    g.setGradientFill (fade);
    g.fillRect (juce::Rectangle<float> (x0, y - thickness * 0.5f, x1 - x0, thickness));
}

void addGrain (juce::Image& image, juce::Rectangle<int> r, float strength, juce::uint32 seed)
{
    juce::Random random ((juce::int64) seed);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const auto area = r.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // The random value is drawn before the transparency test, so each pixel's speck
            // depends only on its position and the seed, not on which pixels are transparent.
            const float speck = (random.nextFloat() - 0.5f) * 2.0f * strength;
            auto c = pixels.getPixelColour (x, y);
            // Fully transparent pixels are left untouched, so grain never appears outside the
            // painted shapes.
            if (c.getAlpha() == 0)
                continue;
            // Positive specks blend towards white and negative ones towards black, by at most
            // strength; the blend target keeps the pixel's own alpha.
            c = speck > 0 ? c.interpolatedWith (juce::Colours::white.withAlpha (c.getFloatAlpha()), speck)
                          : c.interpolatedWith (juce::Colours::black.withAlpha (c.getFloatAlpha()), -speck);
            pixels.setPixelColour (x, y, c);
        }
}
} // namespace quenz::artwork
