/*
 * Checks the editor's embedded asset set against the tables svgColours, rasters and fonts. These
 * tables are both the exact list of files expected and the expectations for each file: allowed
 * colours, pixel size, or font style. The helpers open files through editorSet, parse SVG as XML,
 * decode images and average the brightness over an area. The tests then check that each asset
 * parses, draws, recolours or decodes as its table says, and that a missing name throws a
 * system_error that names it. Adding an asset means adding a table row and raising the count of
 * 38.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>
#include <resources/EditorAssets.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
const qlib::resources::embedded_filesystem& editorSet()
{
    return quenz::resources::editor_rc::get_filesystem();
}

// open gives the embedded bytes, which are parsed as UTF-8 XML; a parse failure returns null.
std::unique_ptr<juce::XmlElement> parseXml (std::string_view name)
{
    const auto file = editorSet().open (name);
    return juce::XmlDocument::parse (juce::String::fromUTF8 (file.begin(), (int) file.size()));
}

constexpr juce::uint32 grey = 0xffe5e5e5;
constexpr juce::uint32 voiceMark = 0xff78f2ff; // the part a voice colour replaces

// Every SVG of the set and the only colours it may use. The three knob icons are drawn wholly in
// the mark colour, so the knob shows them in the edit voice's colour.
const std::map<std::string, std::set<juce::uint32>> svgColours {
    { "Quenz_Icon_Level.svg", { voiceMark } },
    { "Quenz_Icon_Pan.svg", { voiceMark } },
    { "Quenz_Icon_Duck.svg", { voiceMark } },
    { "Quenz_Icon_Random.svg", { grey } },
    { "Quenz_Icon_Settings.svg", { grey } },
    { "Quenz_Icon_Edit.svg", { grey } },
    { "Quenz_Icon_Reset.svg", { grey } },
    { "Quenz_Icon_Burger.svg", { grey } },
    { "Quenz_Icon_Save.svg", { grey } },
    { "Quenz_Icon_Close.svg", { grey } },
    { "Quenz_Icon_DandD.svg", { grey } },
    { "Quenz_Icon_Browser.svg", { grey } },
    { "Quenz_Icon_Switch.svg", { grey } },
    { "Quenz_Icon_Check.svg", { grey } },
    { "Quenz_Icon_Info.svg", { grey } },
    { "Icon_Delete.svg", { grey } },
    { "Quenz_VA_Logo.svg", { grey } },
    { "Quenz_Logo.svg", { grey } },
    { "Quenz_Bypass_Pointer.svg", { grey } },
    { "Icon_Left.svg", { grey } },
    { "Icon_Right.svg", { grey } },
    { "Quenz_Icon_Midi_Off.svg", { grey } },
    { "Quenz_Icon_Midi_On.svg", { grey } },
};

// The pixel size each raster asset must decode to.
struct Raster
{
    const char* name;
    int width, height;
};

// Button strips are 138 pixels high, made of three 46-pixel frames, as the calibrate test reads
// them.
const Raster rasters[] = {
    { "Quenz_BG_D.png", 1822, 1098 },
    { "Quenz_Mix_BG.png", 1240, 1032 },
    { "Quenz_Fader_D.png", 44, 44 },
    { "Quenz_Calibration_Ring_Base_D.png", 90, 90 },
    { "Quenz_Buttons_Human_D.png", 96, 138 },
    { "Quenz_Buttons_Other_D.png", 96, 138 },
    { "Quenz_Buttons_Limit_D.png", 96, 138 },
    { "Quenz_Buttons_Mix_D.png", 96, 138 },
    { "Quenz_Buttons_Reverb_D.png", 96, 138 },
    { "Quenz_Knob_Base.png", 110, 110 },
    { "Quenz_Slider_Base.png", 30, 228 },
};

struct FontAlias
{
    const char* name;
    const char* style;
};

// Each font file and the style name its typeface must report.
const FontAlias fonts[] = {
    { "Scandia-Medium.ttf", "Medium" },
    { "Gal.otf", "Regular" },
    { "Gal_medium.otf", "Medium" },
    { "GalanoGrotesqueSemiBold.otf", "Semi Bold" },
};

juce::Image decode (std::string_view name)
{
    const auto file = editorSet().open (name);
    return juce::ImageFileFormat::loadFrom (file.begin(), file.size());
}

// Averages brightness times alpha, so transparent pixels count as black: a 2×2 area with one
// opaque white pixel gives 0.25.
float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += c.getBrightness() * c.getFloatAlpha();
        }
    return (float) (sum / (double) (area.getWidth() * area.getHeight()));
}

TEST (EditorAssets, HoldsExactlyTheEditorsFiles)
{
    std::set<std::string> expected;
    for (const auto& [name, colours] : svgColours)
        expected.insert (name);
    for (const auto& raster : rasters)
        expected.insert (raster.name);
    for (const auto& font : fonts)
        expected.insert (font.name);
    // 23 SVGs, 11 rasters and 4 fonts make 38; a name repeated across tables would shrink the set
    // and fail this check.
    ASSERT_EQ (expected.size(), 38u);

    std::set<std::string> held;
    for (const auto name : editorSet())
        held.insert (std::string (name));
    EXPECT_EQ (held, expected);

    for (const auto& name : expected)
    {
        SCOPED_TRACE (name);
        // Every listed file must also open to a non-empty file.
        EXPECT_GT (editorSet().open (name).size(), 0u);
    }
}

TEST (EditorAssets, AMissingNameThrowsNamingIt)
{
    // The browser set's own files are not in the editor set.
    for (const std::string_view name : { "Icon_Search.svg", "quenz_bg_d.png", "Quenz_BG.png" })
    {
        // Each name must throw, and a file that opens is a failure; "quenz_bg_d.png" differs from
        // an existing name only in case.
        try
        {
            (void) editorSet().open (name);
            ADD_FAILURE() << name << " opened";
        }
        catch (const std::system_error& e)
        {
            // The error must carry no_such_file_or_directory, and its message must contain the
            // name that was asked for.
            EXPECT_EQ (e.code(), std::errc::no_such_file_or_directory);
            EXPECT_NE (std::string (e.what()).find (name), std::string::npos);
        }
    }
}

// Every colour an SVG element paints with, from its fill and stroke attributes.
void collectColours (const juce::XmlElement& element, std::set<juce::uint32>& colours, std::set<juce::String>& tags)
{
    // Recurses through the whole tree and gathers tag names too, so the caller can check that only
    // paths draw.
    tags.insert (element.getTagName());
    // A style attribute could hold colours that this scan would not read, so any style attribute
    // fails.
    EXPECT_FALSE (element.hasAttribute ("style")) << "colours are attributes, so this test sees them";
    for (const auto* attribute : { "fill", "stroke" })
    {
        const auto value = element.getStringAttribute (attribute).trim();
        if (value.isEmpty() || value == "none")
            continue;
        // Only six-digit #rrggbb values pass; short forms, named colours and rgb() fail.
        EXPECT_TRUE (value.startsWithChar ('#') && value.length() == 7) << attribute << "=" << value;
        // Prefixing "ff" makes the colour opaque, so it compares with the ARGB tables: #123456
        // becomes 0xff123456.
        colours.insert (juce::Colour::fromString ("ff" + value.substring (1)).getARGB());
    }
    for (const auto* child : element.getChildIterator())
        collectColours (*child, colours, tags);
}

TEST (EditorAssets, EverySvgIsPathsInItsAllowedColoursAndDraws)
{
    for (const auto& [name, allowed] : svgColours)
    {
        SCOPED_TRACE (name);
        const auto xml = parseXml (name);
        ASSERT_NE (xml, nullptr);
        std::set<juce::uint32> colours;
        std::set<juce::String> tags;
        collectColours (*xml, colours, tags);
        // Set equality: an icon must use every colour it is allowed, not merely stay within them.
        EXPECT_EQ (colours, allowed);
        // After the svg root and g groups are removed, path must be the only tag left.
        tags.erase ("svg");
        tags.erase ("g");
        EXPECT_EQ (tags, std::set<juce::String> { "path" }) << "letters are outlines; no text, fonts or images";

        const auto drawable = juce::Drawable::createFromSVG (*xml);
        ASSERT_NE (drawable, nullptr);
        const auto bounds = drawable->getDrawableBounds();
        EXPECT_GT (bounds.getWidth(), 1.0f);
        EXPECT_GT (bounds.getHeight(), 1.0f);

        // Drawn at icon size, it leaves pixels of its own colours.
        juce::Image image (juce::Image::ARGB, 26, 26, true);
        {
            juce::Graphics g (image);
            drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }
        // A mean brightness above 0.03 in a 26×26 image shows the icon stays visible at that size.
        EXPECT_GT (meanBrightness (image, image.getBounds()), 0.03f);
    }
}

TEST (EditorAssets, TheKnobIconsTakeTheVoiceColour)
{
    for (const auto* name : { "Quenz_Icon_Level.svg", "Quenz_Icon_Pan.svg", "Quenz_Icon_Duck.svg" })
    {
        SCOPED_TRACE (name);
        auto drawable = juce::Drawable::createFromSVG (*parseXml (name));
        ASSERT_NE (drawable, nullptr);
        // replaceColour reports whether it found the colour: true the first time, then false,
        // because no mark colour is left after the swap.
        EXPECT_TRUE (drawable->replaceColour (juce::Colour (voiceMark), juce::Colour (0xffffc180)));
        EXPECT_FALSE (drawable->replaceColour (juce::Colour (voiceMark), juce::Colour (0xffffc180)));
    }
}

TEST (EditorAssets, EveryImageDecodesAtItsTableSize)
{
    for (const auto& raster : rasters)
    {
        SCOPED_TRACE (raster.name);
        const auto image = decode (raster.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), raster.width);
        EXPECT_EQ (image.getHeight(), raster.height);
    }
}

TEST (EditorAssets, TheBackgroundsAreOpaqueAndDark)
{
    for (const auto* name : { "Quenz_BG_D.png", "Quenz_Mix_BG.png" })
    {
        SCOPED_TRACE (name);
        const auto image = decode (name);
        // The top-left corner, the bottom-right corner and the centre must all be fully opaque.
        for (const auto corner : { juce::Point<int> (0, 0), { image.getWidth() - 1, image.getHeight() - 1 }, { image.getWidth() / 2, image.getHeight() / 2 } })
            EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 255);
        // A mean brightness between 0.04 and 0.2: neither blank nor light.
        const float brightness = meanBrightness (image, image.getBounds());
        EXPECT_GT (brightness, 0.04f);
        EXPECT_LT (brightness, 0.2f);
    }
}

TEST (EditorAssets, CalibrateButtonsShowOffPressedAndOnFrames)
{
    for (const auto* name : { "Quenz_Buttons_Human_D.png", "Quenz_Buttons_Limit_D.png", "Quenz_Buttons_Other_D.png", "Quenz_Buttons_Mix_D.png", "Quenz_Buttons_Reverb_D.png" })
    {
        SCOPED_TRACE (name);
        const auto image = decode (name);
        // Frames are stacked vertically, each 96 by 46: frame 1 starts at y 46 and frame 2 at y
        // 92.
        const auto frame = [] (int i) { return juce::Rectangle<int> (0, 46 * i, 96, 46); };
        const float off = meanBrightness (image, frame (0));
        const float pressed = meanBrightness (image, frame (1));
        const float on = meanBrightness (image, frame (2));
        EXPECT_LT (pressed, off);
        // On must be more than 15% brighter than off: for an off of 0.2, on must exceed 0.23,
        // while pressed must be darker than off.
        EXPECT_GT (on, off * 1.15f);
        // The label is drawn in: its row holds light text pixels in every frame.
        for (int i = 0; i < 3; ++i)
        {
            int light = 0;
            // Rows 14 to 31 of each frame are searched for the label; more than 20 pixels brighter
            // than 0.5 count as text.
            for (int x = 0; x < 96; ++x)
                for (int y = 46 * i + 14; y < 46 * i + 32; ++y)
                    light += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
            EXPECT_GT (light, 20) << "frame " << i;
        }
    }
}

TEST (EditorAssets, EveryFontRendersTextHeadlessInItsWeight)
{
    for (const auto& font : fonts)
    {
        SCOPED_TRACE (font.name);
        const auto file = editorSet().open (font.name);
        // The typeface is built from the embedded bytes in memory, without installing anything on
        // the system.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (file.begin(), file.size());
        ASSERT_NE (typeface, nullptr);
        // All four files must report the family Inter, told apart only by their style.
        EXPECT_EQ (typeface->getName(), "Inter");
        EXPECT_EQ (typeface->getStyle(), font.style);

        juce::Image image (juce::Image::ARGB, 200, 40, true);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (typeface).withHeight (24.0f));
            g.drawText ("kick a 120 Hz", image.getBounds(), juce::Justification::centred, false);
        }
        // White text at height 24 must leave a mean brightness above 0.05, so the glyphs actually
        // render.
        EXPECT_GT (meanBrightness (image, image.getBounds()), 0.05f);
    }
}
} // namespace
