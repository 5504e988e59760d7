// The browser's icon set: exactly its files, each drawn in pure white only (the buttons recolour
// that white), and each legible at the sizes the browser draws it.
#include <gtest/gtest.h>

#include <gui/presets/BrowserLook.h>
#include <resources/BrowserAssets.h>

#include <set>
#include <string>

// Compares the embedded browser set with the thirteen expected names; loadBrowserIcon must throw
// std::system_error for a name that is not in the set.
TEST (BrowserAssets, HoldsExactlyTheBrowsersIcons)
{
    const std::set<std::string> expected { "Icon_Close.svg", "Icon_CreateNew.svg", "Icon_Delete.svg", "Icon_Edit.svg", "Icon_Left.svg", "Icon_Load.svg", "Icon_Random.svg",
                                           "Icon_Right.svg", "Icon_Save.svg", "Icon_Search.svg", "Icon_Shop.svg", "Trovanel_Pack_Show.svg", "Trovanel_Pack_Hide.svg" };
    std::set<std::string> names;
    for (const auto name : quenz::resources::browser_rc::get_filesystem())
        names.emplace (name);
    EXPECT_EQ (names, expected);
    EXPECT_THROW (quenz::gui::presets::loadBrowserIcon ("Icon_Missing.svg"), std::system_error);
}

TEST (BrowserAssets, EveryIconIsWhiteAndTakesTheButtonsColourAtSmallSizes)
{
    const juce::Colour green { 0xff65ff82 };
    for (const auto name : quenz::resources::browser_rc::get_filesystem())
    {
        const auto file = quenz::resources::browser_rc::get_filesystem().open (name);
        const std::string text (file.begin(), file.end());
        // Rejects the text of other colour forms: the editor grey, short black, rgb() and
        // currentColor.
        for (const auto* colour : { "#e5e5e5", "#000", "rgb", "currentColor" })
            EXPECT_EQ (text.find (colour), std::string::npos) << name << " uses " << colour;

        for (const int size : { 16, 25 })
        {
            auto icon = quenz::gui::presets::loadBrowserIcon (name);
            ASSERT_NE (icon, nullptr) << name;
            // Recolours white to green the way the buttons do; any inked pixel that is not near
            // green afterwards was drawn in another colour.
            icon->replaceColour (juce::Colours::white, green);
            juce::Image image { juce::Image::ARGB, size, size, true };
            {
                juce::Graphics g { image };
                icon->drawWithin (g, { 0.0f, 0.0f, (float) size, (float) size }, juce::RectanglePlacement::centred, 1.0f);
            }
            int inked = 0, foreign = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    // Pixels under half alpha are edge antialiasing and are not counted.
                    if (pixel.getAlpha() < 128)
                        continue;
                    ++inked;
                    // Red or green more than 40 away from the button green counts as foreign; blue
                    // is not checked.
                    if (std::abs (pixel.getGreen() - green.getGreen()) > 40 || std::abs (pixel.getRed() - green.getRed()) > 40)
                        ++foreign;
                }
            // At least a twelfth of the pixels must be inked: 21 pixels at 16 px and 52 at 25 px.
            EXPECT_GE (inked, size * size / 12) << name << " at " << size;
            EXPECT_EQ (foreign, 0) << name << " at " << size;
        }
    }
}
