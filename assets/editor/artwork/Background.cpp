#include "Artwork.h"
#include "Painting.h"

namespace quenz::artwork
{
namespace
{
    constexpr int width = 1822;
    constexpr int height = 1098;
    constexpr float corner = 12.0f;

    // Panels at the sections' bounds in the window, each inset a little so the backdrop shows
    // between them as a dark gutter.
    const juce::Rectangle<float> topBar { 0.0f, 0.0f, 1822.0f, 54.0f };
    const juce::Rectangle<float> presetDisplay { 284.0f, 13.0f, 692.0f, 39.0f };
    const juce::Rectangle<float> pads { 10.0f, 62.0f, 1238.0f, 656.0f };
    const juce::Rectangle<float> rightColumn { 1260.0f, 132.0f, 552.0f, 586.0f };
    // The top bar deepens on the right into the plate that carries the product logo.
    const juce::Rectangle<float> brandPlate { 1254.0f, 0.0f, 568.0f, 124.0f };
    const juce::Rectangle<float> editPages[] = { { 10.0f, 728.0f, 412.0f, 360.0f },
                                                 { 424.0f, 728.0f, 412.0f, 360.0f },
                                                 { 838.0f, 728.0f, 410.0f, 360.0f } };
    const juce::Rectangle<float> master { 1260.0f, 728.0f, 552.0f, 360.0f };
    const juce::Point<float> visualizerCentre { 1252.0f + 280.0f, 149.0f + 240.0f };
    // The sections draw their heading rule 6 pixels thick about this line.
    constexpr float headingRule = 776.0f;

    // The voices' colours, the only colours besides the greys.
    const juce::uint32 voiceColours[] = { 0xffffc180, 0xffffab51, 0xffffe080, 0xffffd452, 0xffa3e865, 0xff80ffc2,
                                          0xff52ffab, 0xff80ffe0, 0xff52ffd4, 0xff78f2ff, 0xffa9c7ff, 0xff8ab3ff,
                                          0xffc0bbff, 0xffa59eff, 0xffcda5ff, 0xfff3a5ff, 0xffffa5e7, 0xffffa5a5 };

    void drawBackdrop (juce::Graphics& g)
    {
        juce::ColourGradient base (juce::Colour (0xff131417), 0.0f, 0.0f, juce::Colour (0xff08090a), 0.0f, (float) height, false);
        g.setGradientFill (base);
        g.fillAll();
        // A wide, dim pool of light in the upper middle keeps the backdrop from looking flat.
        juce::ColourGradient pool (juce::Colours::white.withAlpha (0.03f), 820.0f, 300.0f, juce::Colours::transparentWhite, 820.0f + 1100.0f, 300.0f, true);
        g.setGradientFill (pool);
        g.fillAll();
    }

    /** A round, shallow seat under a top-bar icon button. */
    void drawSeat (juce::Graphics& g, juce::Point<float> centre, float diameter)
    {
        const auto r = juce::Rectangle<float> (diameter, diameter).withCentre (centre);
        juce::ColourGradient fill (juce::Colour (0xff0e0f11), centre.x, r.getY(), juce::Colour (0xff1c1e21), centre.x, r.getBottom(), false);
        g.setGradientFill (fill);
        g.fillEllipse (r);
        g.setColour (juce::Colour (0xff060607));
        g.drawEllipse (r.reduced (0.5f), 1.0f);
        juce::ColourGradient lip (juce::Colours::transparentWhite, centre.x, centre.y, juce::Colours::white.withAlpha (0.14f), centre.x, r.getBottom(), false);
        g.setGradientFill (lip);
        g.drawEllipse (r.expanded (0.5f), 1.0f);
    }

    /** A hairline running through the voice colours: the window's one band of colour. */
    void drawVoiceHairline (juce::Graphics& g, float x0, float x1, float y, float alpha)
    {
        juce::ColourGradient band (juce::Colour (voiceColours[0]).withAlpha (0.0f), x0, y, juce::Colour (voiceColours[17]).withAlpha (0.0f), x1, y, false);
        for (int i = 0; i < 18; ++i)
            band.addColour (0.04 + 0.92 * i / 17.0, juce::Colour (voiceColours[i]).withAlpha (alpha));
        g.setGradientFill (band);
        g.fillRect (juce::Rectangle<float> (x0, y, x1 - x0, 1.0f));
    }

    void drawTopBar (juce::Graphics& g)
    {
        for (const auto& area : { topBar, brandPlate })
        {
            juce::ColourGradient fill (juce::Colour (0xff25272b), 0.0f, area.getY(), juce::Colour (0xff17181b), 0.0f, area.getBottom(), false);
            g.setGradientFill (fill);
            g.fillRect (area);
        }
        drawLitLine (g, 0.0f, (float) width, topBar.getY() + 0.5f, juce::Colours::white.withAlpha (0.14f));
        g.setColour (juce::Colour (0xff060607));
        g.fillRect (topBar.getX(), topBar.getBottom(), brandPlate.getX() - topBar.getX(), 1.0f);
        g.fillRect (brandPlate.getX() - 1.0f, topBar.getBottom(), 1.0f, brandPlate.getHeight() - topBar.getBottom() + 1.0f);
        g.fillRect (brandPlate.getX(), brandPlate.getBottom(), brandPlate.getWidth(), 1.0f);
        drawVoiceHairline (g, 0.0f, brandPlate.getX() - 1.0f, topBar.getBottom() + 1.0f, 0.6f);
        drawVoiceHairline (g, brandPlate.getX(), (float) width, brandPlate.getBottom() + 1.0f, 0.6f);

        drawWell (g, presetDisplay, 8.0f);
        // Dividers at the display's ends, lit on their right side.
        for (const float x : { 262.0f, 998.0f, 1166.0f })
        {
            g.setColour (juce::Colour (0xff0a0b0c));
            g.fillRect (juce::Rectangle<float> (x, 14.0f, 1.0f, 34.0f));
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.fillRect (juce::Rectangle<float> (x + 1.0f, 14.0f, 1.0f, 34.0f));
        }
        // Seats under the settings, MIDI, randomise and reset buttons.
        for (const auto centre : { juce::Point<float> (36.0f, 32.0f), { 72.0f, 32.0f }, { 1197.0f, 33.0f }, { 1229.0f, 33.0f } })
            drawSeat (g, centre, 31.0f);
    }

    void drawVisualizerGlow (juce::Graphics& g)
    {
        juce::ColourGradient glow (juce::Colour (0xff2d3035).withAlpha (0.7f), visualizerCentre.x, visualizerCentre.y,
                                   juce::Colours::transparentBlack, visualizerCentre.x + 260.0f, visualizerCentre.y, true);
        g.setGradientFill (glow);
        g.fillEllipse (juce::Rectangle<float> (520.0f, 520.0f).withCentre (visualizerCentre));
        // A faint halo in the voice colours' family.
        juce::ColourGradient halo (juce::Colour (voiceColours[9]).withAlpha (0.03f), visualizerCentre.x, visualizerCentre.y,
                                   juce::Colours::transparentBlack, visualizerCentre.x + 210.0f, visualizerCentre.y, true);
        g.setGradientFill (halo);
        g.fillEllipse (juce::Rectangle<float> (420.0f, 420.0f).withCentre (visualizerCentre));
    }

    void drawRightColumn (juce::Graphics& g)
    {
        drawPanel (g, rightColumn, corner);
        drawVisualizerGlow (g);
        // The strip shared by the maker mark, the bypass area and the help text.
        drawWell (g, { 1272.0f, 638.0f, 528.0f, 54.0f }, 10.0f);
    }

    /** The band above a lower section's heading rule, a shade lighter than its panel. */
    void drawHeadingBand (juce::Graphics& g, juce::Rectangle<float> panel)
    {
        const auto band = panel.withBottom (headingRule - 3.0f).reduced (1.0f, 0.0f).withTrimmedTop (1.0f);
        juce::ColourGradient fill (juce::Colours::white.withAlpha (0.045f), 0.0f, band.getY(), juce::Colours::white.withAlpha (0.015f), 0.0f, band.getBottom(), false);
        g.setGradientFill (fill);
        g.fillRoundedRectangle (band.withTrimmedBottom (-corner), corner - 1.0f);
        g.setColour (juce::Colour (0xff17181b));
        g.fillRect (band.withTop (band.getBottom()).withHeight (corner + 1.0f));
        // Under the rule a section draws, a dark groove that shows where no rule is drawn.
        g.setColour (juce::Colour (0xff0c0d0e));
        g.fillRect (juce::Rectangle<float> (panel.getX() + 1.0f, headingRule - 1.5f, panel.getWidth() - 2.0f, 3.0f));
        drawLitLine (g, panel.getX() + 1.0f, panel.getRight() - 1.0f, headingRule + 2.0f, juce::Colours::white.withAlpha (0.06f));
    }

    /** A shallow tray under a row of faders. */
    void drawFaderTray (juce::Graphics& g, juce::Rectangle<float> r)
    {
        juce::ColourGradient fill (juce::Colours::black.withAlpha (0.28f), 0.0f, r.getY(), juce::Colours::black.withAlpha (0.14f), 0.0f, r.getBottom(), false);
        g.setGradientFill (fill);
        g.fillRoundedRectangle (r, 10.0f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawRoundedRectangle (r.reduced (0.5f), 10.0f, 1.0f);
        drawLitLine (g, r.getX() + 10.0f, r.getRight() - 10.0f, r.getBottom() + 0.5f, juce::Colours::white.withAlpha (0.08f));
    }

    void drawLowerSections (juce::Graphics& g)
    {
        for (const auto& page : editPages)
        {
            drawPanel (g, page, corner);
            drawHeadingBand (g, page);
        }
        // The synthesis and effects pages' five faders sit at y 802 to 1077.
        drawFaderTray (g, { 18.0f, 792.0f, 398.0f, 288.0f });
        drawFaderTray (g, { 433.0f, 792.0f, 398.0f, 288.0f });

        drawPanel (g, master, corner);
        drawHeadingBand (g, master);
        drawFaderTray (g, { 1252.0f + 140.0f, 792.0f, 412.0f, 288.0f });
        drawFaderTray (g, { 1252.0f + 22.0f, 792.0f, 118.0f, 288.0f });
    }

    void drawPadsPanel (juce::Graphics& g)
    {
        drawPanel (g, pads, corner);
        // Light gathers in the middle of the honeycomb and falls off towards the corners.
        juce::ColourGradient light (juce::Colours::white.withAlpha (0.03f), pads.getCentreX(), pads.getCentreY(),
                                    juce::Colours::transparentWhite, pads.getCentreX() + 620.0f, pads.getCentreY(), true);
        g.setGradientFill (light);
        g.fillRoundedRectangle (pads.reduced (1.0f), corner);
    }
} // namespace

juce::Image drawBackground()
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        drawBackdrop (g);
        drawPadsPanel (g);
        drawRightColumn (g);
        drawLowerSections (g);
        drawTopBar (g);
    }
    addGrain (image, image.getBounds(), 0.012f, 0x51ab3);
    return image;
}

juce::Image drawMixBackground (const juce::Image& background)
{
    // The mixer covers the pads and the edit strip: it starts as a copy of the window there, so
    // the edit pages look the same in both views, and lays eighteen channel strips over the pads.
    const juce::Rectangle<int> area { 10, 56, 1240, 1032 };
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    g.drawImageAt (background, -area.getX(), -area.getY());

    // Strip i sits at (9 + 138 col, row y, 140, 336) in the mix section at (0, 55); its fader
    // track runs down the middle, its buttons sit below the rule at y 289.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 9; ++col)
        {
            const float x = 9.0f + 138.0f * (float) col - (float) area.getX();
            const float y = 55.0f + (row == 0 ? -2.0f : 335.0f) - (float) area.getY();
            const juce::Rectangle<float> strip { x + 5.0f, y + 9.0f, 130.0f, 320.0f };
            drawPanel (g, strip, 9.0f);
            const auto header = strip.withHeight (36.0f).reduced (1.0f, 1.0f);
            juce::ColourGradient band (juce::Colours::white.withAlpha (0.05f), 0.0f, header.getY(), juce::Colours::white.withAlpha (0.015f), 0.0f, header.getBottom(), false);
            g.setGradientFill (band);
            g.fillRoundedRectangle (header, 8.0f);
            drawFaderTray (g, { x + 14.0f, y + 44.0f, 112.0f, 238.0f });
            g.setColour (juce::Colour (0xff0c0d0e));
            g.fillRect (juce::Rectangle<float> (x + 6.0f, y + 288.0f, 128.0f, 2.0f));
        }
    return image;
}
} // namespace quenz::artwork
