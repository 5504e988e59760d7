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
    const juce::Rectangle<float> rightColumn { 1260.0f, 62.0f, 552.0f, 656.0f };
    const juce::Rectangle<float> editPages[] = { { 10.0f, 728.0f, 412.0f, 360.0f },
                                                 { 424.0f, 728.0f, 412.0f, 360.0f },
                                                 { 838.0f, 728.0f, 410.0f, 360.0f } };
    const juce::Rectangle<float> master { 1260.0f, 728.0f, 552.0f, 360.0f };
    const juce::Point<float> visualizerCentre { 1252.0f + 280.0f, 149.0f + 240.0f };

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

    void drawTopBar (juce::Graphics& g)
    {
        juce::ColourGradient fill (juce::Colour (0xff222428), 0.0f, topBar.getY(), juce::Colour (0xff16171a), 0.0f, topBar.getBottom(), false);
        g.setGradientFill (fill);
        g.fillRect (topBar);
        drawLitLine (g, 0.0f, (float) width, topBar.getY() + 0.5f, juce::Colours::white.withAlpha (0.12f));
        g.setColour (juce::Colour (0xff060607));
        g.fillRect (topBar.getX(), topBar.getBottom(), topBar.getWidth(), 1.0f);
        drawLitLine (g, 0.0f, (float) width, topBar.getBottom() + 1.5f, juce::Colours::white.withAlpha (0.07f));

        drawWell (g, presetDisplay, 8.0f);
        // Seats for the round buttons at the bar's ends.
        for (auto seat : { juce::Rectangle<float> (17.0f, 14.0f, 74.0f, 36.0f), juce::Rectangle<float> (1178.0f, 14.0f, 70.0f, 38.0f) })
            drawWell (g, seat, 18.0f);
    }

    void drawVisualizerGlow (juce::Graphics& g)
    {
        juce::ColourGradient glow (juce::Colour (0xff2b2e33).withAlpha (0.55f), visualizerCentre.x, visualizerCentre.y,
                                   juce::Colours::transparentBlack, visualizerCentre.x + 250.0f, visualizerCentre.y, true);
        g.setGradientFill (glow);
        g.fillEllipse (juce::Rectangle<float> (520.0f, 520.0f).withCentre (visualizerCentre));
        // A soft accent halo in the voice colours' family, kept very faint.
        juce::ColourGradient halo (palette::accent.withAlpha (0.035f), visualizerCentre.x, visualizerCentre.y,
                                   juce::Colours::transparentBlack, visualizerCentre.x + 200.0f, visualizerCentre.y, true);
        g.setGradientFill (halo);
        g.fillEllipse (juce::Rectangle<float> (400.0f, 400.0f).withCentre (visualizerCentre));
    }

    void drawRightColumn (juce::Graphics& g)
    {
        drawPanel (g, rightColumn, corner);
        drawVisualizerGlow (g);
        // The strip shared by the maker mark, the bypass area and the help text.
        const juce::Rectangle<float> strip { 1272.0f, 638.0f, 528.0f, 54.0f };
        drawWell (g, strip, 10.0f);
    }

    void drawEditStrip (juce::Graphics& g)
    {
        for (const auto& page : editPages)
            drawPanel (g, page, corner);
    }
} // namespace

juce::Image drawBackground()
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        drawBackdrop (g);
        drawPanel (g, pads, corner);
        drawRightColumn (g);
        drawEditStrip (g);
        drawPanel (g, master, corner);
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

    // Strip i sits at (9 + 138 col, row y, 140, 336) in the mix section at (0, 55).
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 9; ++col)
        {
            const float x = 9.0f + 138.0f * (float) col + 3.0f - (float) area.getX();
            const float y = 55.0f + (row == 0 ? -2.0f : 335.0f) + 9.0f - (float) area.getY();
            const juce::Rectangle<float> strip { x, y, 132.0f, 318.0f };
            drawWell (g, strip, 10.0f);
            drawLitLine (g, strip.getX() + 10.0f, strip.getRight() - 10.0f, strip.getY() + 42.0f, juce::Colours::white.withAlpha (0.06f));
        }
    return image;
}
} // namespace quenz::artwork
