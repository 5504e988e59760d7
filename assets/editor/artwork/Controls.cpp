/*
 * Paints the raster bases of the editor's controls, each into a transparent ARGB image of fixed
 * pixel size: a fader cap, a slider slot with its scale, a knob, a calibration ring and a
 * three-frame button strip. Two local helpers build the round parts: drawRingGroove makes the
 * sunken annulus a value arc is drawn over, and drawRaisedDisc makes the knob body. Panels, wells,
 * shadows and lit edges come from the shared brushes in Painting.h. Each function's leading
 * comment gives the placement its fixed coordinates are chosen for, so those coordinates must keep
 * matching it.
 */
#include "Artwork.h"
#include "Painting.h"

namespace quenz::artwork
{
namespace
{
    /** A raised disc: shadow, metal-like body lit from above, a thin rim. */
    void drawRaisedDisc (juce::Graphics& g, juce::Point<float> centre, float radius)
    {
        const auto disc = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
        // Six shadow layers of equal low alpha, each 2 px lower and 0.8 px wider per step; where
        // they overlap the shade builds up, so the shadow is darkest next to the disc (six layers,
        // about 0.35 combined) and fades out 4.8 px beyond it.
        for (int i = 6; i >= 1; --i)
        {
            g.setColour (juce::Colours::black.withAlpha (0.07f));
            g.fillEllipse (disc.translated (0.0f, 2.0f).expanded ((float) i * 0.8f));
        }
        juce::ColourGradient body (juce::Colour (0xff3a3d42), centre.x, disc.getY(), juce::Colour (0xff1c1d20), centre.x, disc.getBottom(), false);
        g.setGradientFill (body);
        g.fillEllipse (disc);
        // The radial sheen is centred 0.3 radius below the disc's top and fades over one radius,
        // so only the upper part of the body is brightened.
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.10f), centre.x, disc.getY() + radius * 0.3f,
                                    juce::Colours::transparentWhite, centre.x, disc.getY() + radius * 1.3f, true);
        g.setGradientFill (sheen);
        g.fillEllipse (disc.reduced (radius * 0.12f));
        // A dark outline just outside the disc, then a rim stroke inside it that is bright at the
        // top and nearly gone at the bottom.
        g.setColour (juce::Colour (0xff08090a));
        g.drawEllipse (disc.expanded (0.5f), 1.0f);
        juce::ColourGradient rim (juce::Colours::white.withAlpha (0.30f), centre.x, disc.getY(), juce::Colours::white.withAlpha (0.02f), centre.x, disc.getBottom(), false);
        g.setGradientFill (rim);
        g.drawEllipse (disc.reduced (0.6f), 1.2f);
    }

    /** A sunken ring between two radii, where a value arc is drawn over it. */
    void drawRingGroove (juce::Graphics& g, juce::Point<float> centre, float inner, float outer)
    {
        juce::Path ring;
        ring.addCentredArc (centre.x, centre.y, outer, outer, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
        ring.closeSubPath();
        ring.addCentredArc (centre.x, centre.y, inner, inner, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
        ring.closeSubPath();
        // Both circles wind the same way, so a non-zero fill would cover the whole disc; even-odd
        // filling turns the inner circle into a hole and leaves only the annulus.
        ring.setUsingNonZeroWinding (false);
        juce::ColourGradient fill (juce::Colour (0xff070708), centre.x, centre.y - outer, juce::Colour (0xff141518), centre.x, centre.y + outer, false);
        g.setGradientFill (fill);
        g.fillPath (ring);
        // Shade at the top inside the groove, light on the lower outer lip.
        juce::ColourGradient lip (juce::Colours::transparentWhite, centre.x, centre.y, juce::Colours::white.withAlpha (0.16f), centre.x, centre.y + outer + 1.0f, false);
        // The gradient is transparent from the centre upwards, so the stroke just outside the
        // outer radius shows only on the lower half.
        g.setGradientFill (lip);
        g.drawEllipse (juce::Rectangle<float> (outer * 2.0f + 1.0f, outer * 2.0f + 1.0f).withCentre (centre), 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // A dark edge at the inner radius separates the groove from whatever is drawn inside it.
        g.drawEllipse (juce::Rectangle<float> (inner * 2.0f, inner * 2.0f).withCentre (centre), 1.0f);
    }
} // namespace

juce::Image drawFaderCap()
{
    // Drawn at (18, y, 44, 44) over a track whose middle is 19 pixels into the cap's box; the
    // cap's middle marks the value.
    juce::Image image (juce::Image::ARGB, 44, 44, true);
    juce::Graphics g (image);
    const auto cap = juce::Rectangle<float> (30.0f, 20.0f).withCentre ({ 19.0f, 22.0f });
    drawSoftShadow (g, cap, 5.0f, 4.0f, 0.9f, { 0.0f, 2.0f });
    juce::ColourGradient body (juce::Colour (0xff44474d), 0.0f, cap.getY(), juce::Colour (0xff1d1e21), 0.0f, cap.getBottom(), false);
    // Two close stops at 0.48 and 0.52 put a slight crease across the middle of the body.
    body.addColour (0.48, juce::Colour (0xff2c2e32));
    body.addColour (0.52, juce::Colour (0xff232427));
    g.setGradientFill (body);
    g.fillRoundedRectangle (cap, 5.0f);
    g.setColour (juce::Colour (0xff060607));
    g.drawRoundedRectangle (cap.expanded (0.5f), 5.5f, 1.0f);
    drawLitLine (g, cap.getX() + 3.0f, cap.getRight() - 3.0f, cap.getY() + 1.0f, juce::Colours::white.withAlpha (0.45f), 1.0f);
    // Grip grooves either side of the bright value line.
    for (const float dy : { -5.0f, 5.0f })
    {
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRect (juce::Rectangle<float> (cap.getX() + 6.0f, cap.getCentreY() + dy - 0.5f, cap.getWidth() - 12.0f, 1.0f));
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRect (juce::Rectangle<float> (cap.getX() + 6.0f, cap.getCentreY() + dy + 0.5f, cap.getWidth() - 12.0f, 1.0f));
    }
    g.setColour (palette::text);
    // The value line, 22 x 2 px, is centred on the cap.
    g.fillRoundedRectangle (juce::Rectangle<float> (cap.getWidth() - 8.0f, 2.0f).withCentre (cap.getCentre()), 1.0f);
    return image;
}

juce::Image drawSliderBase()
{
    // Drawn at (22, 1, 30, 228); the value bar (10 wide) runs from y 11 to 217 in the middle.
    juce::Image image (juce::Image::ARGB, 30, 228, true);
    juce::Graphics g (image);
    // The slot spans x 8 to 22 and y 6 to 222, 5 px past each end of the value bar's travel.
    const juce::Rectangle<float> slot { 8.0f, 6.0f, 14.0f, 216.0f };
    drawWell (g, slot, 7.0f);
    // Scale marks every tenth of the travel, longer at the ends and the middle.
    for (int i = 0; i <= 10; ++i)
    {
        // Marks step 20.6 px along the bar's travel: i = 0 gives y 11, i = 5 gives 114 and i = 10
        // gives 217, the three major marks.
        const float y = 11.0f + 206.0f * (float) i / 10.0f;
        const bool major = i % 5 == 0;
        g.setColour ((major ? palette::mutedText : palette::frame).withAlpha (major ? 0.9f : 0.55f));
        const float len = major ? 5.0f : 3.0f;
        // Left marks end at x 6 and right marks start at x 24, leaving a 2 px gap on each side of
        // the slot.
        g.fillRect (juce::Rectangle<float> (6.0f - len, y - 0.5f, len, 1.0f));
        g.fillRect (juce::Rectangle<float> (24.0f, y - 0.5f, len, 1.0f));
    }
    return image;
}

juce::Image drawKnobBase()
{
    // Drawn at (1, 1, 110, 110); the value arc fills the ring between radii 36.3 and 46.
    juce::Image image (juce::Image::ARGB, 110, 110, true);
    juce::Graphics g (image);
    const juce::Point<float> centre { 55.0f, 55.0f };
    // The groove (35.5 to 47) is a little wider than the value arc (36.3 to 46), so dark edges
    // stay visible around the arc; the disc of radius 30 leaves a 5.5 px gap inside the groove.
    drawRingGroove (g, centre, 35.5f, 47.0f);
    drawRaisedDisc (g, centre, 30.0f);
    return image;
}

juce::Image drawCalibrationRingBase()
{
    // Stretched over the square of the ring; the value ring covers radii 0.78 to 1 of it.
    juce::Image image (juce::Image::ARGB, 90, 90, true);
    juce::Graphics g (image);
    const juce::Point<float> centre { 45.0f, 45.0f };
    // Measured against the half-width of 45, the groove covers about 0.77 to 0.99, so the
    // stretched value ring (0.78 to 1) lies over it.
    drawRingGroove (g, centre, 34.6f, 44.6f);
    juce::ColourGradient inner (juce::Colour (0xff1d1f22), centre.x, 12.0f, juce::Colour (0xff141517), centre.x, 78.0f, false);
    g.setGradientFill (inner);
    // A face of radius 31 inside the groove, lighter at the top, with a faint ring just inside its
    // edge.
    g.fillEllipse (juce::Rectangle<float> (62.0f, 62.0f).withCentre (centre));
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawEllipse (juce::Rectangle<float> (61.0f, 61.0f).withCentre (centre), 1.0f);
    return image;
}

juce::Image drawCalibrateButtons (const juce::String& label, const juce::Font& font)
{
    constexpr int w = 96;
    constexpr int h = 46;
    // The frames are stacked vertically: frame f occupies rows 46 f to 46 f + 45.
    juce::Image image (juce::Image::ARGB, w, h * 3, true);
    juce::Graphics g (image);

    for (int frame = 0; frame < 3; ++frame)
    {
        const bool pressed = frame == 1;
        const bool on = frame == 2;
        // Each frame's box is inset 4 px at the sides and 5 px at the top and bottom, which leaves
        // 88 x 36.
        const auto box = juce::Rectangle<float> (0.0f, (float) (frame * h), (float) w, (float) h).reduced (4.0f, 5.0f);
        // Clipping to the frame's own cell keeps its shadow and glow out of the neighbouring
        // frames; the saved state restores the clip at the end of each iteration.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (juce::Rectangle<int> (0, frame * h, w, h));

        if (pressed)
        {
            // The pressed frame is drawn sunken and casts no shadow.
            drawWell (g, box, 7.0f);
        }
        else
        {
            drawSoftShadow (g, box, 7.0f, 3.0f, 0.6f, { 0.0f, 1.5f });
            const auto top = on ? juce::Colour (0xff3b3e44) : juce::Colour (0xff2a2c30);
            const auto bottom = on ? juce::Colour (0xff26282c) : juce::Colour (0xff1c1d20);
            juce::ColourGradient fill (top, 0.0f, box.getY(), bottom, 0.0f, box.getBottom(), false);
            g.setGradientFill (fill);
            g.fillRoundedRectangle (box, 7.0f);
            g.setColour (juce::Colour (0xff08090a));
            g.drawRoundedRectangle (box.expanded (0.5f), 7.5f, 1.0f);
            drawLitLine (g, box.getX() + 5.0f, box.getRight() - 5.0f, box.getY() + 1.0f, juce::Colours::white.withAlpha (on ? 0.45f : 0.22f), 1.0f);
        }

        if (on)
        {
            // The lit state: a bright bar under the label with a soft glow around it.
            const auto bar = juce::Rectangle<float> (box.getCentreX() - 18.0f, box.getBottom() - 7.0f, 36.0f, 2.0f);
            // Four glow layers of equal alpha, each 1.5 px wider and 1 px taller than the last,
            // are drawn largest first, so the glow is densest at the bar.
            for (int i = 4; i >= 1; --i)
            {
                g.setColour (palette::text.withAlpha (0.05f));
                g.fillRoundedRectangle (bar.expanded ((float) i * 1.5f, (float) i), 2.0f + (float) i);
            }
            g.setColour (palette::text);
            g.fillRoundedRectangle (bar, 1.0f);
        }

        g.setFont (font);
        g.setColour (on ? palette::text : pressed ? palette::text.withAlpha (0.75f)
                                                  : palette::mutedText);
        // When on, the label is lifted 6 px clear of the bar; when pressed, it shifts 1 px down so
        // the button looks pushed in.
        const auto textArea = box.withTrimmedBottom (on ? 6.0f : 2.0f).translated (0.0f, pressed ? 1.0f : 0.0f);
        g.drawText (label, textArea, juce::Justification::centred, false);
    }
    return image;
}
} // namespace quenz::artwork
