// The help tips of the editor's buttons, driven by moving a synthesised mouse over real
// buttons in a window (Xvfb in CI). Skipped without an X display.
#include <gtest/gtest.h>

#include <gui/Help_Tips.h>
#include <gui/Icon_Button.h>
#include <gui/Tooltip.h>

#include "support/gui/EditorSupport.h"
#include "support/gui/GuiDriver.h"

#include <map>
#include <optional>

using quenz::gui::help_texts;
using quenz::test::EditorRig;
using quenz::test::GuiDriver;

namespace
{
/** Where the mouse is: over nothing, or over one of four buttons (help ids 7, 7, 8 and 0). */
enum class Spot
{
    nowhere,
    save_a, // help 7
    save_b, // help 7
    browse, // help 8
    silent, // help 0
};

constexpr int help_of (Spot spot)
{
    return spot == Spot::save_a || spot == Spot::save_b ? 7 : spot == Spot::browse ? 8
                                                                                   : 0;
}

struct Case
{
    const char* what;
    Spot from, to;
    bool tips_on = true;
    bool page_open = false;
    /** Tooltips are switched on between the two moves. */
    bool tips_on_before_to = false;
    int topic;
    std::string_view text;
    bool visible;
};

const Case cases[] {
    { "entering a button", Spot::nowhere, Spot::save_a, true, false, false, 7, help_texts[7], true },
    { "leaving it", Spot::save_a, Spot::nowhere, true, false, false, 0, help_texts[7], false },
    { "moving on within it", Spot::save_a, Spot::save_a, true, false, false, 7, help_texts[7], true },
    { "a second button with the same id", Spot::save_a, Spot::save_b, true, false, false, 7, help_texts[7], true },
    { "a button with another id", Spot::save_a, Spot::browse, true, false, false, 8, help_texts[8], true },
    { "a button with id 0", Spot::save_a, Spot::silent, true, false, false, 0, help_texts[7], false },
    { "tooltips off record without showing", Spot::nowhere, Spot::save_a, false, false, false, 7, help_texts[7], false },
    { "switched on, the same button shows nothing", Spot::save_a, Spot::save_a, false, false, true, 7, help_texts[7], false },
    { "switched on, the next button shows", Spot::save_a, Spot::browse, false, false, true, 8, help_texts[8], true },
    { "a calibration page open", Spot::nowhere, Spot::save_a, true, true, false, 0, {}, false },
};

class HelpTips : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! GuiDriver::display_available())
            GTEST_SKIP() << "no X display (scripts/test.sh runs these under Xvfb)";
    }
};
} // namespace

TEST_F (HelpTips, FollowTheMouseAcrossButtons)
{
    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.open();
        auto& context = rig.context();
        auto& editor = rig.inner();
        const auto tips_were_on = context.show_tooltips.get();

        std::map<Spot, juce::Rectangle<int>> places {
            { Spot::nowhere, { 1290, 90, 24, 24 } }, // beside the pads
            { Spot::save_a, { 100, 300, 24, 24 } },
            { Spot::save_b, { 130, 300, 24, 24 } },
            { Spot::browse, { 160, 300, 24, 24 } },
            { Spot::silent, { 190, 300, 24, 24 } },
        };
        for (const auto& [spot, bounds] : places)
        {
            if (spot == Spot::nowhere)
                continue;
            auto* button = quenz::gui::make_icon_button (context, "Quenz_Icon_Save.svg");
            button->help_id = help_of (spot);
            button->setBounds (bounds);
            editor.addAndMakeVisible (button);
        }

        GuiDriver driver { *rig.window, editor };
        context.show_tooltips.set (c.tips_on);
        context.calibration_page = c.page_open ? 1 : 0;
        driver.move (places[c.from].getCentre().toFloat());
        if (c.tips_on_before_to)
            context.show_tooltips.set (true);
        driver.move (places[c.to].getCentre().toFloat() + juce::Point<float> (2.0f, 1.0f));

        EXPECT_EQ (context.hover_topic, c.topic) << c.what;
        EXPECT_EQ (context.tooltip->text, c.text) << c.what;
        EXPECT_EQ (context.tooltip->isVisible(), c.visible) << c.what;
        context.show_tooltips.set (tips_were_on);
    }
}

TEST_F (HelpTips, AnOpenPageHidesATooltipStillShowing)
{
    EditorRig rig;
    rig.open();
    auto& context = rig.context();
    auto* button = quenz::gui::make_icon_button (context, "Quenz_Icon_Save.svg");
    button->help_id = 8;
    button->setBounds (100, 300, 24, 24);
    rig.inner().addAndMakeVisible (button);
    GuiDriver driver { *rig.window, rig.inner() };

    // Another control's help is on show when the page opens.
    quenz::gui::help_tip_mouse_move (context, 16);
    ASSERT_TRUE (context.tooltip->isVisible());
    context.calibration_page = 2;
    driver.move ({ 110.0f, 310.0f });
    EXPECT_EQ (context.hover_topic, 0);
    EXPECT_FALSE (context.tooltip->isVisible());
}
