// The help tips of the editor's buttons, driven by moving a synthesised mouse over real
// buttons in a window (Xvfb in CI). Skipped without an X display.
#include <gtest/gtest.h>

#include <gui/Help_Tips.h>
#include <gui/Fit_Font.h>
#include <gui/Icon_Button.h>
#include <gui/Tooltip.h>

#include "support/gui/EditorSupport.h"
#include "support/gui/GuiDriver.h"
#include "support/gui/Screenshots.h"

#include <map>
#include <optional>

using quenz::gui::help_texts;
using quenz::gui::Tooltip;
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
    // Its own start, whatever the tests before it in this process left: tooltips on (they are a
    // setting of the machine), and the mouse away from the button (a move to the point of the
    // last one is no move, and the button's help follows moves).
    context.show_tooltips.set (true);
    driver.move ({ 1300.0f, 100.0f });

    // Another control's help is on show when the page opens.
    quenz::gui::help_tip_mouse_move (context, 16);
    ASSERT_TRUE (context.tooltip->isVisible());
    context.calibration_page = 2;
    driver.move ({ 110.0f, 310.0f });
    EXPECT_EQ (context.hover_topic, 0);
    EXPECT_FALSE (context.tooltip->isVisible());
}

// Every help text shows whole in the tooltip's text area at every editor size: measured against
// the area in the font it is drawn in, and found on the painted window as wide as the whole line.
TEST (HelpTexts, EachFitsTheTooltipWholeAtEveryEditorSize)
{
    EditorRig rig;
    rig.open();
    auto& context = rig.context();
    context.show_tooltips.set (true);
    auto& tooltip = *context.tooltip;
    for (int topic = 1; topic < (int) help_texts.size(); ++topic)
    {
        const auto text_view = help_texts[(std::size_t) topic];
        if (text_view.empty())
            continue;
        const auto text = juce::String (text_view.data(), text_view.size());
        context.show_help (topic, text_view);
        const auto font = tooltip.text_font();
        const auto area = tooltip.text_area();
        EXPECT_LT (quenz::gui::text_width (font, text), (float) area.getWidth()) << text;
        // Smaller only as far as it must be.
        EXPECT_GE (font.getHeight(), 0.8f * Tooltip::text_height) << text;

        const auto ink = quenz::test::text_ink (font, text);
        for (const auto width : { 364, 1153, 1822 })
        {
            rig.window->setSize (width, juce::roundToInt (width * 1098.0 / 1822.0));
            const auto scale = (float) width / 1822.0f;
            // The window's pixels over the tooltip's box, with the text and without it.
            const auto box = (tooltip.getBounds().toFloat() * scale).getSmallestIntegerContainer();
            tooltip.text = {};
            const auto blank = rig.window->createComponentSnapshot (box, true, 1.0f);
            tooltip.text = text_view;
            const auto picture = rig.window->createComponentSnapshot (box, true, 1.0f);
            const auto on_picture = (area + tooltip.getPosition()).toFloat() * scale - box.getPosition().toFloat();
            const auto painted = quenz::test::difference_bounds (picture, blank, picture.getBounds());
            EXPECT_NEAR ((float) painted.getWidth(), ink.getWidth() * scale, 2.0f + 0.02f * ink.getWidth() * scale) << text << " at " << width;
            EXPECT_TRUE (on_picture.reduced (1.0f).contains (painted.toFloat())) << text << " at " << width;
            if (topic == 9)
                quenz::test::save_screenshot (picture, "help_text_" + juce::String (width));
        }
    }
}
