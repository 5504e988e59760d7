// The outer editor painted without a display, for each named state at the design size and at
// the smallest size. The pictures go to screenshots/ beside the test executable, to be looked at.
#include <gtest/gtest.h>

#include <gui/Tooltip.h>

#include "support/gui/EditorSupport.h"
#include "support/gui/Screenshots.h"

#include <functional>

using quenz::test::EditorRig;

namespace
{
struct ScreenshotState
{
    const char* name;
    std::function<void (quenz::gui::Context&)> apply;
};

/** Every state worth a picture; each section of the editor adds its own. */
const std::vector<ScreenshotState> states {
    { "default", [] (quenz::gui::Context&) {} },
    { "mix_mode", [] (quenz::gui::Context& context) { context.mix_mode.set (true); } },
    { "tooltip", [] (quenz::gui::Context& context) { context.show_help (1, "Randomise the sound of every voice"); } },
};

/** Sibling kinds that may overlap (a panel over another on purpose). */
const std::vector<quenz::test::AllowedOverlap> allowed_overlaps {};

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

            for (const auto& problem : quenz::test::check_editor (rig.inner(), allowed_overlaps))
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
