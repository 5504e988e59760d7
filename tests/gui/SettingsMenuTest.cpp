// The settings menu of the top bar with its swing and routing panels, and the text slider,
// driven by synthesised presses in a window (Xvfb in CI; skipped without a display).
#include <gtest/gtest.h>

#include <gui/Settings_Menu.h>
#include <gui/Top_Bar.h>
#include <gui/Voice_Tables.h>
#include <parameters/blocks/VoiceMixerParams.h>

#include "support/GesturePairCounter.h"
#include "support/gui/EditorSupport.h"
#include "support/gui/FakeHostContext.h"
#include "support/gui/GuiDriver.h"
#include "support/gui/Screenshots.h"

#include <optional>
#include <thread>

using quenz::gui::Routing_Menu;
using quenz::gui::Settings_Menu;
using quenz::test::EditorRig;
using quenz::test::GesturePairCounter;
using quenz::test::GuiDriver;
using quenz::test::pumpMessagesUntil;

namespace
{
// Places in the editor's design pixels.
const juce::Point<float> settings_button { 36.0f, 32.0f };
// Each row point is the menu's top (56) plus the row's top in the menu plus about half its
// 25-pixel height, at an x inside the 220-wide rows that start at 11 + 20. For example, tooltips
// is 56 + 55 + 12.5, about 123, and swing is 56 + 215 + 12.5, about 283.
const juce::Point<float> tooltips_row { 100.0f, 123.0f };
const juce::Point<float> routing_row { 100.0f, 163.0f };
const juce::Point<float> export_row { 100.0f, 203.0f };
const juce::Point<float> velocity_row { 100.0f, 243.0f };
const juce::Point<float> swing_row { 100.0f, 283.0f };
const juce::Point<float> menu_heading { 140.0f, 82.0f };
// The swing menu sits at (263, 56) and its amount slider at (160, 60, 75, 30) inside it, so the
// slider spans y 116 to 146. The up arrow (123) lies in its upper half, the down arrow (138) in
// its lower half, and both sit near the slider's right edge; amount_number is nearer its middle.
const juce::Point<float> amount_up { 489.0f, 123.0f };
const juce::Point<float> amount_down { 489.0f, 138.0f };
const juce::Point<float> amount_number { 448.0f, 131.0f };
// The rhythm slider sits 50 pixels below the amount slider (y 166 to 196 on the editor), so its
// arrows are the amount arrows moved down by 50.
const juce::Point<float> rhythm_up { 489.0f, 173.0f };
const juce::Point<float> rhythm_down { 489.0f, 188.0f };
// This is a point on the routing menu's own area, (60, 33) inside a panel placed at (263, 56),
// clear of any voice's box.
const juce::Point<float> routing_label { 323.0f, 89.0f };
const juce::Point<float> pad_area { 600.0f, 700.0f };
const juce::Point<float> menu_preset_strip { 584.0f, 30.0f };
const juce::Point<float> editor_background { 1700.0f, 1050.0f };

// This is the index of "snare a" in quenz::gui::voice_names, which
// TheSelectorSetsTheVoicesBusAndFollowsTheBoxes asserts before relying on it.
constexpr int snare_a = 2;
// Rows start 18 pixels below the panel's top (56) and are 30 tall; the point is the middle of a
// row. For example, routing_box (2) is (449, 149) and selector_row (3) is (580, 56 + 18 + 90 + 15)
// = (580, 179).
juce::Point<float> routing_box (int voice) { return { 263.0f + 186.0f, 56.0f + 18.0f + 30.0f * (float) voice + 15.0f }; }
juce::Point<float> selector_row (int choice) { return { 540.0f + 40.0f, 56.0f + 18.0f + 30.0f * (float) choice + 15.0f }; }

// This fixture opens an editor in a window and drives it with synthesised mouse input; the menu
// and its panels are reached through the top bar on every call, not stored.
class SettingsMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp also skips the test body, and TearDown still runs, which is why
        // TearDown checks nothing it did not set here.
        if (! GuiDriver::display_available())
            GTEST_SKIP() << "no X display (scripts/test.sh runs these under Xvfb)";
        // Links pressed in the menu are recorded in opened instead of being launched. TearDown
        // clears the hook so that nothing later writes into this fixture's vector after it is
        // gone.
        quenz::gui::Link_Launcher::replacement = [this] (const juce::URL& url) { opened.push_back (url); };
        rig.open();
        // The driver is an optional so it can be built only after the display check and the
        // window's creation, and dropped in TearDown before the rig.
        driver.emplace (*rig.window, rig.inner());
    }
    void TearDown() override
    {
        driver.reset();
        quenz::gui::Link_Launcher::replacement = nullptr;
    }

    // The top bar is the editor's child at row 1. dynamic_cast to a reference throws std::bad_cast
    // if that child is not a Top_Bar.
    Settings_Menu& menu() { return dynamic_cast<quenz::gui::Top_Bar&> (*rig.inner().row_child (1)).settings_menu; }
    quenz::gui::Routing_Menu& routing() { return menu().routing_menu; }
    quenz::gui::Swing_Menu& swing() { return menu().swing_menu; }
    quenz::state::State& state() { return rig.plugin.getState(); }
    juce::AudioProcessorParameter& bus (int voice) { return *rig.plugin.drumVoices[(quenz::Voice) voice].mixerParams->bus; }
    // The bus choice is read back from the normalised value times 16, rounded. For example, 3/16
    // gives 3 and 5/16 gives 5, while 0 reads as "main" in the labels checked elsewhere.
    int bus_index (int voice) { return juce::roundToInt (bus (voice).getValue() * 16.0f); }

    /** Menu, swing menu, routing menu, selector. */
    std::array<bool, 4> shown() { return { menu().isVisible(), swing().isVisible(), routing().isVisible(), routing().selector.isVisible() }; }

    // The helper clicks only when the menu is hidden, because a press on the settings button while
    // the menu is open closes everything. An ASSERT failure here returns from the helper only, not
    // from the test.
    void open_menu()
    {
        if (! menu().isVisible())
            driver->click (settings_button);
        ASSERT_TRUE (menu().isVisible());
    }
    void open_routing_selector (int voice)
    {
        open_menu();
        // The routing row is clicked only when the panel is hidden, since a second press on it
        // closes the panel again.
        if (! routing().isVisible())
            driver->click (routing_row);
        // A box is pressed only when the selector is hidden or shows another voice, because
        // pressing the box of the voice already shown closes the selector.
        if (! routing().selector.isVisible() || routing().selector.current != &routing().attachment (voice))
            driver->click (routing_box (voice));
        ASSERT_TRUE (routing().selector.isVisible());
    }
    void open_swing()
    {
        open_menu();
        if (! swing().isVisible())
            driver->click (swing_row);
        ASSERT_TRUE (swing().isVisible());
    }

    // The rig is declared before the driver, so it is built first and destroyed last, and the
    // driver never outlives the window it presses in.
    EditorRig rig;
    std::optional<GuiDriver> driver;
    std::vector<juce::URL> opened;
};
} // namespace

// This test checks the menu's layout in the editor's coordinates, checks that every panel starts
// hidden, and checks that each of the three links reports a page of its own.
TEST_F (SettingsMenu, RowsAndPanelsLieInTheirPlaces)
{
    auto& m = menu();
    EXPECT_EQ (m.getParentComponent(), &rig.inner());
    EXPECT_EQ (m.owner_button, &dynamic_cast<quenz::gui::Top_Bar&> (*rig.inner().row_child (1)).settings_button);
    EXPECT_EQ (m.getBounds(), juce::Rectangle<int> (11, 56, 249, 445));
    // Rows are placed inside the menu, the sliders inside the swing menu, and the swing, routing
    // and selector panels in the editor's inner coordinates.
    const std::pair<juce::Component*, juce::Rectangle<int>> places[] {
        { &m.tooltips_button, { 20, 55, 220, 25 } }, { &m.routing_button, { 20, 95, 220, 25 } },
        { &m.export_button, { 20, 135, 220, 25 } }, { &m.velocity_button, { 20, 175, 220, 25 } },
        { &m.swing_button, { 20, 215, 220, 25 } }, { &m.latest_version_link, { 20, 320, 220, 25 } },
        { &m.manual_link, { 20, 360, 220, 25 } }, { &m.feedback_link, { 20, 400, 220, 25 } },
        { &swing(), { 263, 56, 249, 160 } }, { &routing(), { 263, 56, 273, 578 } },
        { &routing().selector, { 540, 56, 93, 536 } }, { &swing().amount_slider, { 160, 60, 75, 30 } },
        { &swing().rhythm_slider, { 160, 110, 75, 30 } },
    };
    for (const auto& [component, bounds] : places)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
    // The panels are siblings of the menu under the editor, not its children, so the routing panel
    // (578 tall) and the selector can reach beyond the menu's 445-pixel height.
    for (auto* panel : std::initializer_list<juce::Component*> { &m, &swing(), &routing(), &routing().selector })
    {
        EXPECT_EQ (panel->getParentComponent(), &rig.inner());
        EXPECT_FALSE (panel->isVisible());
    }

    // Each link opens its own page.
    open_menu();
    // Each link's centre is mapped from the link's own coordinates to the editor's, because the
    // driver presses in editor coordinates.
    for (const auto* link : { &m.latest_version_link, &m.manual_link, &m.feedback_link })
        driver->click (rig.inner().getLocalPoint (link, link->getLocalBounds().getCentre().toFloat()));
    ASSERT_EQ (opened.size(), 3u);
    // Only neighbouring pairs are compared, so these checks do not rule out the first and third
    // URLs being equal.
    EXPECT_NE (opened[0], opened[1]);
    EXPECT_NE (opened[1], opened[2]);
}

// For each row, this test sets the row's value from outside the menu and waits for the toggle to
// follow, then, for rows that toggle on a press, clicks twice and checks both the value and the
// toggle.
TEST_F (SettingsMenu, EachRowMirrorsItsValueFromTheMenuAndFromElsewhere)
{
    auto& extra = state().nonParams;
    auto& velocity = *state().params.drumVoices.velocity_mode;
    auto& amount = *state().params.swing.swing_amount;
    struct Row
    {
        const char* name;
        juce::Button& row;
        std::function<bool()> value;
        std::function<void (bool)> set_elsewhere;
        // The swing and routing rows have no click point because pressing them opens a panel
        // instead of changing the value.
        std::optional<juce::Point<float>> click; // rows whose click changes the value itself
    };
    // Velocity counts as on at choice index 0, swing as on above an amount of 0, and routing as on
    // while voice 17 is off bus 0.
    const Row rows[] {
        { "tooltips", menu().tooltips_button, [&] { return rig.context().show_tooltips.get(); }, [&] (bool on) { rig.context().show_tooltips.set (on); }, tooltips_row },
        { "export", menu().export_button, [&] { return extra.export_with_fx.get(); }, [&] (bool on) { extra.export_with_fx.set (on); }, export_row },
        { "velocity", menu().velocity_button, [&] { return velocity.getIndex() == 0; }, [&] (bool on) {
             // From the host's thread: within a poll of the listeners.
             std::thread host { [&] { velocity.setValueNotifyingHost (on ? 0.0f : 1.0f); } };
             // The thread is joined before polling, so the value is already set when the message
             // loop starts waiting for the toggle to catch up.
             host.join();
         },
          velocity_row },
        { "swing", menu().swing_button, [&] { return amount.get() > 0.0f; }, [&] (bool on) { amount.setValueNotifyingHost (on ? 0.2f : 0.0f); }, std::nullopt },
        { "routing", menu().routing_button, [&] { return bus_index (17) != 0; }, [&] (bool on) { bus (17).setValueNotifyingHost (on ? 1.0f : 0.0f); }, std::nullopt },
    };
    open_menu();
    for (const auto& row : rows)
    {
        // Alternating four times tests each direction twice, so a toggle that only ever follows
        // one way fails.
        for (const bool on : { true, false, true, false })
        {
            row.set_elsewhere (on);
            // The toggle can lag behind a value set off the message thread, so the loop pumps
            // messages for up to 2000 ms before failing.
            EXPECT_TRUE (pumpMessagesUntil ([&] { return row.row.getToggleState() == on; }, 2000)) << row.name << " set to " << on;
            EXPECT_EQ (row.value(), on) << row.name;
        }
        if (! row.click)
            continue;
        // The last value set from outside was false, so the first click is expected to turn the
        // row on and the second to turn it off.
        for (const bool on : { true, false })
        {
            driver->click (*row.click);
            EXPECT_EQ (row.value(), on) << row.name << " clicked";
            EXPECT_EQ (row.row.getToggleState(), on) << row.name << " clicked";
        }
    }

    // A click on Velocity is one whole gesture.
    const GesturePairCounter gestures { rig.plugin };
    // The counter is created just before the click, so it sees only this press; after the loop the
    // velocity row is off, and the press turns it on.
    driver->click (velocity_row);
    EXPECT_EQ (gestures.pairs (velocity.getParameterIndex()), 1);
    // Exactly one parameter touched shows that the press starts no gesture on any other parameter.
    EXPECT_EQ (gestures.parameters_touched(), 1);
}

// Each case opens either the routing selector for snare a or the swing menu, presses one place,
// and checks which of the menu, swing menu, routing panel and selector are still shown.
TEST_F (SettingsMenu, APressOutsideClosesEverythingAndAPressInsideNothing)
{
    enum class Open
    {
        routing,
        swing,
    };
    struct Case
    {
        const char* target;
        juce::Point<float> where;
        Open open;
        std::array<bool, 4> after; // menu, swing, routing, selector
    };
    // Presses on the menu or on an open panel leave everything as it was. A press on the settings
    // button or anywhere else on the editor closes the menu together with every panel.
    const Case cases[] {
        { "menu heading", menu_heading, Open::routing, { true, false, true, true } },
        { "menu row", export_row, Open::swing, { true, true, false, false } },
        { "swing slider", amount_number, Open::swing, { true, true, false, false } },
        { "routing row", routing_label, Open::routing, { true, false, true, true } },
        { "selector", selector_row (0), Open::routing, { true, false, true, true } },
        { "settings button", settings_button, Open::routing, { false, false, false, false } },
        { "settings button", settings_button, Open::swing, { false, false, false, false } },
        { "pad area", pad_area, Open::routing, { false, false, false, false } },
        { "preset strip", menu_preset_strip, Open::swing, { false, false, false, false } },
        { "editor background", editor_background, Open::routing, { false, false, false, false } },
    };
    for (const auto& c : cases)
    {
        // The presets browser is set hidden before every case, so each case starts from the same
        // view whatever the previous press did.
        rig.context().presets_ui_state->isShowingBrowser.set (false);
        // The helpers click only what is hidden, so each case builds its state from whatever the
        // previous case left.
        if (c.open == Open::routing)
            open_routing_selector (snare_a);
        else
            open_swing();
        driver->click (c.where);
        EXPECT_EQ (shown(), c.after) << c.target;
    }

    // The menu opens again in front of its siblings, with every panel closed.
    driver->click (settings_button);
    // After a close, a fresh open shows the menu alone: no panel state survives the close.
    EXPECT_EQ (shown(), (std::array { true, false, false, false }));
    // In JUCE the last child is frontmost, so the index check shows the menu was brought in front
    // of its siblings.
    EXPECT_EQ (rig.inner().getIndexOfChildComponent (&menu()), rig.inner().getNumChildComponents() - 1);

    // Opening the swing menu closes both routing panels; Routing again closes swing.
    open_routing_selector (snare_a);
    // Pressing the swing row here closes both the routing panel and its selector.
    driver->click (swing_row);
    EXPECT_EQ (shown(), (std::array { true, true, false, false }));
    // The routing row opens the panel but not the selector, which waits for a box press.
    driver->click (routing_row);
    EXPECT_EQ (shown(), (std::array { true, false, true, false }));
    driver->click (routing_row);
    EXPECT_EQ (shown(), (std::array { true, false, false, false }));
}

// The text is the amount times 100, rounded to the nearest whole number. For example, 0.994 shows
// "99" and not "100", and 0.53f, which is not exact as a float, still shows "53".
TEST (SwingText, ShowsTheAmountInHundredthsRounded)
{
    const std::pair<float, const char*> cases[] { { 0.0f, "0" }, { 0.35f, "35" }, { 0.53f, "53" }, { 0.59f, "59" }, { 0.994f, "99" }, { 1.0f, "100" } };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ (quenz::gui::swing_amount_text (amount), text) << amount;

    // A hundred steps of 0.01 from 0 land on every whole number.
    float amount = 0.0f;
    for (int step = 1; step <= 100; ++step)
    {
        amount += 0.01f;
        EXPECT_EQ (quenz::gui::swing_amount_text (amount), juce::String (step));
    }
}

// The swing menu's and the routing panels' texts start at the left edges of their boxes. JUCE
// 7.0.5 draws a line justified `left` (which names no vertical placement) in the middle of its
// box's height, as it draws `centredLeft`: a text's ink starts where the font's own ink starts
// on a line box of the font's height at the box's left edge, half the spare height down.
TEST (SettingsMenuTexts, StartAtTheLeftOfTheirBoxesHalfTheSpareHeightDown)
{
    EditorRig rig;
    rig.open();
    auto& menu = dynamic_cast<quenz::gui::Top_Bar&> (*rig.inner().row_child (1)).settings_menu;
    const auto& font = rig.context().ui_font;
    // This is the panels' background colour. ink_bounds treats every other pixel as ink.
    const juce::Colour panel { 0xff1f1f1f };
    // Setting snare a to bus 3 (3/16) gives its value box the text "bus 3", which the routing
    // labels below expect for voice 2.
    rig.plugin.drumVoices[quenz::Voice::Snare_A].mixerParams->bus->setValueNotifyingHost (3.0f / 16.0f);

    struct Label
    {
        juce::String text;
        juce::Rectangle<float> box;
        float font_height;
        int ink_right; // where other drawing begins inside the box (the routing box's edge, its chevron)
    };
    const auto check = [&] (juce::Component& panel_component, const char* picture, const std::vector<Label>& labels) {
        // The panels start hidden, so each one is made visible before its snapshot.
        panel_component.setVisible (true);
        const auto image = panel_component.createComponentSnapshot (panel_component.getLocalBounds(), true, 1.0f);
        quenz::test::save_screenshot (image, picture);
        for (const auto& [text, box, height, ink_right] : labels)
        {
            // The routing box's outline runs along the top and bottom of a value's box.
            const auto area = box.getSmallestIntegerContainer().withRight (ink_right).reduced (0, 2);
            const auto ink = quenz::test::ink_bounds (image, area, panel);
            // The line box is centred vertically. For example, a 30-tall box with a 25-pixel font
            // puts the line's top (30 - 25) / 2 = 2.5 pixels below the box's top.
            const auto line_top = box.getY() + (box.getHeight() - height) / 2.0f;
            // text_ink is the ink rectangle of the text drawn at the origin, so moving it to the
            // box's left edge and the line's top gives where the ink should appear.
            const auto expected = quenz::test::text_ink (font.withHeight (height), text) + juce::Point<float> { box.getX(), line_top };
            ASSERT_FALSE (ink.isEmpty()) << text;
            // The glyph cache's hinting moves ink by a pixel or so (top-aligned lines would start
            // 2.5 pixels higher, centred ones tens of pixels further right).
            EXPECT_NEAR ((float) ink.getY(), expected.getY(), 1.5f) << text << " in " << box.toString();
            EXPECT_NEAR ((float) ink.getX(), expected.getX(), 2.0f) << text << " in " << box.toString();
        }
    };

    check (menu.swing_menu, "swing_menu", { { "Amount", { 20, 60, 120, 30 }, 25.0f, 140 }, { "Rhythm", { 20, 110, 120, 30 }, 25.0f, 140 } });

    std::vector<Label> routing, choices;
    for (int voice = 0; voice < quenz::test::num_voices; ++voice)
    {
        const auto name = quenz::gui::voice_names[(std::size_t) voice];
        // The voice name is built from the string_view's data and size, because the view need not
        // end in a null character.
        routing.push_back ({ juce::String (name.data(), name.size()), Routing_Menu::label_bounds (voice).toFloat(), 26.0f, 124 });
        // Only voice 2 (snare a) was moved off "main", by the bus set above.
        routing.push_back ({ voice == 2 ? "bus 3" : "main", Routing_Menu::value_bounds (voice).toFloat(), 26.0f, 220 });
    }
    check (menu.routing_menu, "routing_menu", routing);

    // Pointing the selector at snare a's attachment makes it paint snare a's bus choices, one row
    // each.
    const auto& buses = menu.routing_menu.attachment (2).parameter.choices;
    menu.routing_menu.selector.current = &menu.routing_menu.attachment (2);
    for (int i = 0; i < buses.size(); ++i)
        choices.push_back ({ buses[i], { 87.0f * 0.25f, 18.0f + 30.0f * (float) i, 87.0f * 0.75f, 30.0f }, 24.0f, 87 });
    check (menu.routing_menu.selector, "routing_selector", choices);
}

// This test sets the amount from the host, clicks one arrow, and checks the new value, the gesture
// count and the text shown. It then checks the Swing row's light and the rhythm arrows.
TEST_F (SettingsMenu, TheSwingArrowsStepOneGestureEachWhileTheRangeAllows)
{
    auto& amount = *state().params.swing.swing_amount;
    auto& rhythm = *state().params.swing.swing_rhythm;
    open_swing();
    struct Case
    {
        float from;
        juce::Point<float> arrow;
        juce::ModifierKeys button;
        float to;
        int gestures;
    };
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto right = juce::ModifierKeys::rightButtonModifier;
    // Each arrow steps by 0.01 and stops at the range's ends. 0.005 down lands on 0 and still
    // counts as a gesture, while a press at 0 down or at 1 up changes nothing and makes no
    // gesture.
    const Case cases[] {
        { 0.30f, amount_up, left, 0.31f, 1 },
        { 0.30f, amount_down, left, 0.29f, 1 },
        { 0.005f, amount_down, left, 0.0f, 1 },
        { 0.0f, amount_down, left, 0.0f, 0 },
        { 1.0f, amount_up, left, 1.0f, 0 },
        { 0.5f, amount_up, right, 0.51f, 1 }, // a right click on an arrow steps too
    };
    for (const auto& c : cases)
    {
        // The starting value is set before the counter exists, so the setting itself is not
        // counted as a gesture.
        amount.setValueNotifyingHost (c.from);
        const GesturePairCounter gestures { rig.plugin };
        driver->click (c.arrow, c.button);
        EXPECT_NEAR (amount.get(), c.to, 1.0e-6f) << c.from;
        EXPECT_EQ (gestures.pairs (amount.getParameterIndex()), c.gestures) << c.from;
        EXPECT_EQ (swing().amount_slider.text_function (swing().amount_slider), quenz::gui::swing_amount_text (c.to)) << c.from;
    }
    // Down to 0 by the arrow: the Swing row goes dark.
    amount.setValueNotifyingHost (0.01f);
    // The Swing row is lit whenever the amount is above 0, so one step down from 0.01 turns it
    // off.
    ASSERT_TRUE (menu().swing_button.getToggleState());
    driver->click (amount_down);
    EXPECT_FALSE (menu().swing_button.getToggleState());

    // Both rhythm arrows switch between the two grids.
    const auto& rhythm_slider = swing().rhythm_slider;
    // The rhythm has two choices, and every arrow press flips to the other one whatever its
    // direction, so two presses up return to the start.
    for (const auto arrow : { rhythm_up, rhythm_up, rhythm_down, rhythm_down })
    {
        const auto before = rhythm.getIndex();
        const GesturePairCounter gestures { rig.plugin };
        driver->click (arrow);
        EXPECT_EQ (rhythm.getIndex(), 1 - before);
        EXPECT_EQ (gestures.pairs (rhythm.getParameterIndex()), 1);
        // Index 0 shows "1/8" and index 1 shows "1/16".
        EXPECT_EQ (rhythm_slider.text_function (rhythm_slider), rhythm.getIndex() == 0 ? "1/8" : "1/16");
    }
}

TEST_F (SettingsMenu, TheNumberOffersTheHostMenuAndADoubleClickOnAnArrowOnlySteps)
{
    auto& amount = *state().params.swing.swing_amount;
    quenz::test::FakeHostContext host;
    // The fake host context records each request for a parameter's host menu, so the test can
    // count them.
    rig.window->setHostContext (&host);
    open_swing();

    amount.setValueNotifyingHost (0.4f);
    // A right click on the number asks the host for the amount's menu and leaves the value at 0.4.
    driver->click (amount_number, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (host.requests.size(), 1u);
    EXPECT_EQ (host.requests[0].parameter, &amount);
    EXPECT_FLOAT_EQ (amount.get(), 0.4f);

    // Each press of the double click steps; the reset to the default does not happen.
    driver->double_click (amount_up);
    // Both presses of the double click step by 0.01 from 0.4, giving 0.42.
    EXPECT_NEAR (amount.get(), 0.42f, 1.0e-6f);
    // On the number, a double click returns to the default.
    driver->double_click (amount_number);
    // The amount's default is 0 here, and this double click adds no host request, as the next
    // check shows.
    EXPECT_FLOAT_EQ (amount.get(), 0.0f);
    EXPECT_EQ (host.requests.size(), 1u);
    // The host context is a local of this test, so it is detached before it goes out of scope
    // while the window lives on in the fixture.
    rig.window->setHostContext (nullptr);
}

// This test walks the selector through choosing a bus, pressing the choice already set, closing
// and switching boxes, keeping the hover row, and returning to main.
TEST_F (SettingsMenu, TheSelectorSetsTheVoicesBusAndFollowsTheBoxes)
{
    const auto& names = quenz::gui::voice_names;
    ASSERT_EQ (names[snare_a], "snare a");
    open_menu();
    driver->click (routing_row);
    // The Routing row's toggle shows whether any voice is off "main", not whether the panel is
    // open.
    EXPECT_FALSE (menu().routing_button.getToggleState());

    // "snare a" to "bus 3".
    driver->click (routing_box (snare_a));
    auto& selector = routing().selector;
    ASSERT_TRUE (selector.isVisible());
    EXPECT_EQ (selector.current, &routing().attachment (snare_a));
    {
        const GesturePairCounter gestures { rig.plugin };
        // Choice 3 sets snare a's bus to 3 as exactly one gesture pair on that one parameter.
        driver->click (selector_row (3));
        EXPECT_EQ (bus_index (snare_a), 3);
        EXPECT_EQ (gestures.pairs (bus (snare_a).getParameterIndex()), 1);
        EXPECT_EQ (gestures.parameters_touched(), 1);
    }
    EXPECT_EQ (quenz::gui::current_choice_name (routing().attachment (snare_a).parameter), "bus 3");
    EXPECT_TRUE (menu().routing_button.getToggleState());
    // The selector stays open after a choice, so further presses can change it again.
    EXPECT_TRUE (selector.isVisible());
    {
        // The choice already set: no change, no gesture.
        const GesturePairCounter gestures { rig.plugin };
        driver->click (selector_row (3));
        EXPECT_EQ (gestures.parameters_touched(), 0);
    }

    // The same box closes the selector; another box opens it on its voice.
    driver->click (routing_box (snare_a));
    EXPECT_FALSE (selector.isVisible());
    driver->click (routing_box (snare_a));
    EXPECT_TRUE (selector.isVisible());
    // Pressing another voice's box while the selector is open moves the selector to that voice
    // instead of closing it.
    driver->click (routing_box (7));
    EXPECT_TRUE (selector.isVisible());
    EXPECT_EQ (selector.current, &routing().attachment (7));

    // The hovered row stays lit after the mouse leaves the selector.
    driver->move (selector_row (5));
    EXPECT_EQ (selector.hover_row, 5);
    // Moving 200 pixels right leaves the 93-wide selector, and hover_row still holds row 5.
    driver->move (selector_row (5).translated (200.0f, 0.0f));
    EXPECT_EQ (selector.hover_row, 5);

    // Back to "main" for every voice: the Routing row goes dark.
    driver->click (routing_box (snare_a));
    // Snare a was the only voice moved off "main" in this test, so setting it back turns the
    // Routing row off.
    driver->click (selector_row (0));
    EXPECT_FALSE (menu().routing_button.getToggleState());
}

// This test sets a bus from another thread and checks that the open routing panel paints
// differently once the row's toggle has followed.
TEST_F (SettingsMenu, AHostChangeOfABusRepaintsTheRoutingMenuWithinAPoll)
{
    open_menu();
    driver->click (routing_row);
    // The baseline is taken with the panel open and every bus as the fixture started.
    const auto before = routing().createComponentSnapshot (routing().getLocalBounds());
    // Every pixel is compared, so any change anywhere in the panel counts.
    const auto differs = [&] {
        const auto now = routing().createComponentSnapshot (routing().getLocalBounds());
        for (int y = 0; y < now.getHeight(); ++y)
            for (int x = 0; x < now.getWidth(); ++x)
                if (now.getPixelAt (x, y) != before.getPixelAt (x, y))
                    return true;
        return false;
    };
    ASSERT_FALSE (differs());

    // The host's value comes with the listeners' 20 ms timer, which a busy machine may run late.
    std::thread host { [&] { bus (12).setValueNotifyingHost (5.0f / 16.0f); } };
    host.join();
    // No timeout is given, so pumpMessagesUntil uses its default wait.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return menu().routing_button.getToggleState(); }));
    EXPECT_EQ (bus_index (12), 5);
    EXPECT_TRUE (differs());
}
