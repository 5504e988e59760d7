// Draws the editor's raster images into a folder: the build runs it and embeds the results.
//   quenz_artwork <output folder> <font file for the button labels>
#include <cstdio>

#include "Artwork.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
bool write (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream writes after any existing content, so the old file is deleted first to
    // replace it rather than extend it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    // A failed open and a failed PNG encode are both reported on stderr and return false.
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
    {
        std::fprintf (stderr, "quenz_artwork: cannot write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    // The exit code is 2 for wrong usage, 1 for an unreadable font or a failed write, and 0 on
    // success.
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: quenz_artwork <output folder> <font file>\n");
        return 2;
    }
    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    juce::MemoryBlock fontData;
    if (! juce::File (juce::String::fromUTF8 (argv[2])).loadFileAsData (fontData))
    {
        std::fprintf (stderr, "quenz_artwork: cannot read the font %s\n", argv[2]);
        return 1;
    }
    folder.createDirectory();

    // The typeface is built from the font file's bytes, so the labels do not depend on the fonts
    // installed on the machine.
    const auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    const juce::Font labelFont (typeface);

    using namespace quenz::artwork;
    // The background is drawn once and kept, because the mixer backdrop starts as a copy of part
    // of it.
    const auto background = drawBackground();
    struct Output
    {
        const char* name;
        juce::Image image;
    };
    const Output outputs[] = {
        { "Quenz_BG_D.png", background },
        { "Quenz_Mix_BG.png", drawMixBackground (background) },
        { "Quenz_Fader_D.png", drawFaderCap() },
        { "Quenz_Calibration_Ring_Base_D.png", drawCalibrationRingBase() },
        { "Quenz_Buttons_Human_D.png", drawCalibrateButtons ("human", labelFont.withHeight (19.0f)) },
        { "Quenz_Buttons_Limit_D.png", drawCalibrateButtons ("limit", labelFont.withHeight (19.0f)) },
        { "Quenz_Buttons_Other_D.png", drawCalibrateButtons ("other", labelFont.withHeight (19.0f)) },
        { "Quenz_Buttons_Mix_D.png", drawCalibrateButtons ("mix", labelFont.withHeight (19.0f)) },
        { "Quenz_Buttons_Reverb_D.png", drawCalibrateButtons ("reverb", labelFont.withHeight (19.0f)) },
        { "Quenz_Slider_Base.png", drawSliderBase() },
        { "Quenz_Knob_Base.png", drawKnobBase() },
    };
    // Writing stops at the first failure, and files written before it stay in the folder.
    for (const auto& output : outputs)
        if (! write (output.image, folder.getChildFile (output.name)))
            return 1;
    return 0;
}
