// The outer editor painted without a display, for each named state at the design size and at
// the smallest size. The pictures go to screenshots/ beside the test executable, to be looked at.
#include <gtest/gtest.h>

#include <gui/Bypass_Overlay.h>
#include <gui/Circle_Button.h>
#include <gui/Editor_Assets.h>
#include <gui/Editor_Rows.h>
#include <gui/Help_Tips.h>
#include <gui/Icon_Button.h>
#include <gui/Link_Button.h>
#include <gui/Tooltip.h>
#include <gui/Visualizer.h>
#include <processor/Quenz.h>
#include <resources/EditorAssets.h>

#include "support/gui/EditorSupport.h"
#include "support/gui/Screenshots.h"

#include <functional>
#include <typeindex>

using quenz::test::EditorRig;

namespace
{
struct ScreenshotState
{
    const char* name;
    std::function<void (quenz::gui::Context&)> apply;
};

/** A lit step: the voices hit on it, each at its peak. */
struct Lit_Step
{
    int step;
    std::vector<std::pair<int, float>> voices;
};

/** The visualizer after one tick of its timer on a given output meter and step masks. */
std::function<void (quenz::gui::Context&)> visualizer_showing (float meter_db, std::vector<Lit_Step> steps = {})
{
    return [meter_db, steps] (quenz::gui::Context& context) {
        auto& processor = context.processor;
        processor.mixer.outputLevelDb.store (meter_db);
        for (const auto& [step, voices] : steps)
            for (const auto& [voice, peak] : voices)
            {
                processor.drumVoices.stepMasks[(std::size_t) step] |= 1 << voice;
                processor.drumVoices.voices[(std::size_t) voice]->peak.store (peak);
            }
        auto* visualizer = context.editor.row_child (quenz::gui::rows::visualizer_row);
        dynamic_cast<quenz::gui::Visualizer&> (*visualizer).timerCallback();
    };
}

/** Every state worth a picture; each section of the editor adds its own. */
const std::vector<ScreenshotState> states {
    { "default", [] (quenz::gui::Context&) {} },
    { "mix_mode", [] (quenz::gui::Context& context) { context.mix_mode.set (true); } },
    { "tooltip", [] (quenz::gui::Context& context) { context.show_help (1, "Randomise the sound of every voice"); } },
    { "help_tip_over_maker_logo", [] (quenz::gui::Context& context) { quenz::gui::help_tip_mouse_move (context, 9); } },
    { "bypassed", [] (quenz::gui::Context& context) { context.processor.getBypassParameter()->setValueNotifyingHost (1.0f); } },
    { "visualizer_silent", visualizer_showing (-100.0f) },
    { "visualizer_1_ring", visualizer_showing (-20.0f) },
    { "visualizer_2_rings", visualizer_showing (-12.0f) },
    { "visualizer_3_rings", visualizer_showing (-6.0f) },
    { "visualizer_4_rings", visualizer_showing (0.0f) },
    // Steps lit by one voice (0, 9), three (3, 12) and seven (6), at full and fading levels.
    { "visualizer_steps_by_1_3_and_7_voices",
      visualizer_showing (-8.0f,
                          { { 0, { { 0, 1.0f } } },
                            { 3, { { 2, 1.0f }, { 4, 0.3f }, { 9, 0.8f } } },
                            { 6, { { 1, 1.0f }, { 5, 1.0f }, { 7, 0.5f }, { 10, 1.0f }, { 13, 0.7f }, { 15, 1.0f }, { 17, 1.0f } } },
                            { 9, { { 14, 0.05f } } },
                            { 12, { { 3, 0.6f }, { 8, 1.0f }, { 11, 0.2f } } } }) },
};

using quenz::gui::Bypass_Button;
using quenz::gui::Bypass_Overlay;
using quenz::gui::Icon_Button;
using quenz::gui::Tooltip;

/** Sibling kinds that may overlap (a panel over another on purpose). */
const std::vector<quenz::test::AllowedOverlap> allowed_overlaps {
    // The help box shares its strip with the maker logo and the click area over it.
    { typeid (Tooltip), typeid (Bypass_Button) },
    // The bypass screen lies over everything but the browser and the product logo.
    { typeid (Bypass_Overlay), typeid (Bypass_Button) },
    { typeid (Bypass_Overlay), typeid (Tooltip) },
    { typeid (Bypass_Overlay), typeid (Icon_Button) },
    { typeid (Bypass_Overlay), typeid (quenz::gui::Visualizer) },
};

/** Kinds that paint nothing on purpose. */
const std::vector<std::type_index> see_through { typeid (Bypass_Button) };

struct Size
{
    int width, height;
};
constexpr Size sizes[] { { 1822, 1098 }, { 364, 219 } };

bool regions_differ (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;
    return false;
}
} // namespace

TEST (Screenshots, EveryStateAtBothSizesPassesTheChecks)
{
    for (const auto& state : states)
        for (const auto [width, height] : sizes)
        {
            EditorRig rig;
            rig.open().setSize (width, height);
            state.apply (rig.context());

            const auto picture = quenz::test::paint_window (*rig.window);
            ASSERT_EQ (picture.getWidth(), width);
            ASSERT_EQ (picture.getHeight(), height);
            EXPECT_FALSE (quenz::test::is_one_colour (picture));
            const auto file = quenz::test::save_screenshot (picture, juce::String (state.name) + "_" + juce::String (width) + "x" + juce::String (height));
            EXPECT_TRUE (file.existsAsFile());

            for (const auto& problem : quenz::test::check_editor (rig.inner(), allowed_overlaps, see_through))
                ADD_FAILURE() << state.name << " at " << width << ": " << problem;
        }
}

TEST (Screenshots, TheLayersFollowMixModeTheTooltipAndTheCalibrationPage)
{
    // At the design size one window pixel is one design pixel.
    const auto paint = [] (const std::function<void (quenz::gui::Context&)>& apply) {
        EditorRig rig;
        rig.open().setSize (1822, 1098);
        apply (rig.context());
        return quenz::test::paint_window (*rig.window);
    };
    const auto plain = paint ([] (quenz::gui::Context&) {});
    const auto mix = paint ([] (quenz::gui::Context& c) { c.mix_mode.set (true); });
    const auto help = paint ([] (quenz::gui::Context& c) { c.show_help (1, "Help"); });
    const auto calibrating = paint ([] (quenz::gui::Context& c) { c.calibration_page = 3; });

    const juce::Rectangle<int> mix_area { 10, 56, 1240, 1032 };
    const juce::Rectangle<int> maker_logo { 1474, 658, 118, 13 };
    const juce::Rectangle<int> tooltip { 1272, 635, 520, 60 };
    const juce::Rectangle<int> grip { 1812, 1088, 5, 5 };

    EXPECT_TRUE (regions_differ (plain, mix, mix_area));
    EXPECT_FALSE (regions_differ (plain, mix, { 1252, 0, 570, 1098 }));
    EXPECT_TRUE (regions_differ (plain, help, tooltip));
    EXPECT_FALSE (regions_differ (plain, help, mix_area));
    EXPECT_TRUE (regions_differ (plain, calibrating, maker_logo));
    for (int y = grip.getY(); y < grip.getBottom(); ++y)
        EXPECT_EQ (plain.getPixelAt (1816, y), juce::Colours::white) << y;
}

TEST (Screenshots, TheBypassTextsLieInsideTheirBoxes)
{
    EditorRig rig;
    rig.open();
    for (const auto& caption : Bypass_Overlay::captions)
    {
        const auto text = Bypass_Overlay::caption_text (caption);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (rig.context().ui_font.withHeight (caption.font_height), text, 0.0f, 0.0f);
        const auto width = glyphs.getBoundingBox (0, -1, true).getWidth();
        EXPECT_GT (width, 0.0f) << text;
        EXPECT_LE (width, (float) caption.box.getWidth()) << text;
        EXPECT_LE (caption.font_height, (float) caption.box.getHeight()) << text;
    }
    EXPECT_EQ (Bypass_Overlay::caption_text (Bypass_Overlay::captions[2]), "V1.0");
}

namespace
{
/** Every icon of the editor set idle and hovered at three sizes, the circle rows, a link row and the logos. */
struct Button_Gallery : juce::Component
{
    explicit Button_Gallery (quenz::gui::Context& context)
    {
        setSize (width, height);
        std::vector<std::string> icons;
        for (const auto name : quenz::resources::editor_rc::get_filesystem())
        {
            const std::string file { name };
            if (file.ends_with (".svg") && file.find ("Logo") == std::string::npos && file.find ("Pointer") == std::string::npos)
                icons.push_back (file);
        }

        int y = 16;
        for (const int size : { 17, 22, 26 })
        {
            for (const bool hovered : { false, true })
            {
                int x = 16;
                for (const auto& icon : icons)
                {
                    auto* button = context.allocate<Icon_Button> (context, icon);
                    add (*button, { x, y, size, size }, hovered);
                    x += 38;
                }
                y += size + 10;
            }
            y += 10;
        }

        y += 10;
        int x = 16;
        for (const int look : { 0, 1, 2 })
        {
            auto* row = context.allocate<quenz::gui::Circle_Button> (context, "Tooltips");
            row->setToggleState (look == 2, juce::dontSendNotification);
            add (*row, { x, y, 220, 25 }, look == 1);
            x += 250;
        }
        y += 45;
        x = 16;
        for (const bool hovered : { false, true })
        {
            auto* link = context.allocate<quenz::gui::Link_Button> (context, hovered ? "Get Manual" : "Get Latest Version");
            add (*link, { x, y, 220, 25 }, hovered);
            x += 250;
        }

        auto* logo = quenz::gui::make_icon_button (context, "Quenz_Logo.svg");
        logo->dims_when_idle = false;
        add (*logo, { 780, y - 55, 215, 85 }, false);
        maker_logo_bounds = { 1030.0f, (float) y - 20.0f, 118.0f, 13.0f };
        maker_logo = quenz::gui::load_svg ("Quenz_VA_Logo.svg");
    }

    void add (juce::Button& button, juce::Rectangle<int> bounds, bool hovered)
    {
        button.setBounds (bounds);
        addAndMakeVisible (button);
        // After it is shown: showing a button sets its state from the (absent) mouse.
        button.setState (hovered ? juce::Button::buttonOver : juce::Button::buttonNormal);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1c1d21));
        maker_logo->drawWithin (g, maker_logo_bounds, juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    static constexpr int width = 1180, height = 330;
    std::unique_ptr<juce::Drawable> maker_logo;
    juce::Rectangle<float> maker_logo_bounds;
};
} // namespace

TEST (Screenshots, AGalleryOfTheButtonsAtBothSizes)
{
    EditorRig rig;
    rig.open();
    Button_Gallery gallery { rig.context() };
    for (const auto [width, height] : sizes)
    {
        const auto scale = (float) width / 1822.0f;
        const auto picture = gallery.createComponentSnapshot (gallery.getLocalBounds(), true, scale);
        EXPECT_FALSE (quenz::test::is_one_colour (picture));
        EXPECT_TRUE (quenz::test::save_screenshot (picture, "button_gallery_" + juce::String (width) + "x" + juce::String (height)).existsAsFile());
    }
}
