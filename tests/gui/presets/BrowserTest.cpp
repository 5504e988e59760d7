// The preset browser on a real desktop (Xvfb), on the fixture's folders: opened, clicked, typed
// into and stepped through with synthesised mouse and key events. Skipped without an X display.
#include <gtest/gtest.h>

#include "support/gui/EditorOnDesktop.h"
#include "support/gui/BrowserFixture.h"
#include "support/gui/GuiDriver.h"
#include "support/gui/Screenshots.h"
#include "support/LogCapture.h"

#include <gui/Fit_Font.h>
#include <gui/presets/PackList.h>
#include <presets/PresetDatabase.h>

#include <optional>
#include <set>

using quenz::test::Browser;
using quenz::test::BrowserFixture;
using quenz::test::EditorRig;
using quenz::test::GuiDriver;
using PresetInfo = quenz::presets::PresetDatabase::PresetInfo;

namespace
{
// Puts the editor on a desktop after BrowserFixture has written its preset folders, then builds a
// Browser helper on the editor's context and shows the browser.
class PresetBrowser : public quenz::test::EditorOnDesktopAfter<BrowserFixture>
{
protected:
    void SetUp() override
    {
        EditorOnDesktopAfter::SetUp();
        // With no display, the base skips the test; browser stays empty and the test body does not
        // run.
        if (IsSkipped())
            return;
        browser.emplace (rig.context());
        browser->ui.isShowingBrowser.set (true);
    }
    // Releases the driver in TearDown, before the fixture's members are destroyed.
    void TearDown() override { driver.reset(); }

    /** A component's centre in the editor's (design) coordinates. */
    juce::Point<float> centre (juce::Component& c) const { return rig.inner().getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat(); }
    // The driver takes design coordinates, so each click lands on the component's centre mapped
    // into the inner editor.
    void click (juce::Component& c) { driver->click (centre (c)); }
    // The loaded preset's name, or "none" when nothing is loaded.
    std::string current() const { return browser->ui.currentPreset != nullptr ? std::string (browser->ui.currentPreset->name) : "none"; }

    // Names the BrowserFixture base member "first" by its role.
    BrowserFixture& fixture = first;
    std::optional<Browser> browser;
};

// The full list in display order: INIT first, then each active pack as a header marked "#"
// followed by its presets; Empty Pack appears as a header alone.
const std::vector<std::string> allRows {
    "INIT",
    "#Factory",
    "Big Room Kick Kit",
    "Dusty Tape",
    "Velvet Snare",
    "#Drums Alpha",
    "Alpha One",
    "Bright Hats",
    "Crunch Box",
    "Deep Tom",
    "#Empty Pack",
    "#Zed Kits",
    "Zebra Groove",
    "Zen Garden",
};
} // namespace

TEST_F (PresetBrowser, OpensAndClosesByTheBackdropsButNotByTheWindow)
{
    auto& ui = browser->ui;
    auto& overlay = browser->overlay;
    auto& extra = *rig.context().presets_overlay_extra;
    EXPECT_TRUE (overlay.isVisible() && extra.isVisible());

    struct Case
    {
        const char* what;
        juce::Point<float> at;
        bool closes;
    };
    // Points are in design pixels: clicks inside the window or its control bar keep the browser
    // open, and clicks on the surrounding backdrop close it.
    for (const auto& [what, at, closes] : std::initializer_list<Case> {
             { "the packs column inside the window", { 200.0f, 600.0f }, false },
             { "the control bar's empty part", { 700.0f, 90.0f }, false },
             { "the backdrop left of the window", { 60.0f, 500.0f }, true },
             { "the backdrop right of the window", { 1500.0f, 800.0f }, true },
             { "the strip right of the top bar", { 1400.0f, 30.0f }, true } })
    {
        // Reopens the browser before each case, because a closing case leaves it shut.
        ui.isShowingBrowser.set (true);
        int told = 0;
        // Counts change notifications for this case only; the scoped connection ends with the
        // iteration.
        const qlib::signals::scoped_connection listening = ui.isShowingBrowser.changeBroadcaster.connect ([&] { ++told; });
        driver->click (at);
        EXPECT_EQ (ui.isShowingBrowser.get(), ! closes) << what;
        EXPECT_EQ (overlay.isVisible(), ! closes) << what;
        EXPECT_EQ (extra.isVisible(), ! closes) << what;
        // A click on a closed browser's backdrop cannot happen: the backdrop is hidden with it.
        EXPECT_EQ (told, closes ? 1 : 0) << what;
    }
}

TEST_F (PresetBrowser, ADoubleClickedRowLoadsItsPresetAndClosesTheBrowser)
{
    driver->double_click (centre (*browser->row ("Dusty Tape")));
    EXPECT_EQ (current(), "Dusty Tape");
    EXPECT_FALSE (browser->ui.isShowingBrowser.get());
    EXPECT_FALSE (browser->overlay.isVisible());
}

TEST_F (PresetBrowser, TwoEditorsOfTwoInstancesShareOneDatabase)
{
    EditorRig second;
    second.open();
    auto& other = *second.context().presets_ui_state;
    // The two instances' UI states point to one database object, but each instance has its own UI
    // state.
    EXPECT_EQ (other.database.get(), browser->ui.database.get());
    EXPECT_NE (&other, &browser->ui);
    // Showing the browser in the first editor leaves the second one's closed, with its overlay
    // hidden.
    EXPECT_FALSE (other.isShowingBrowser.get());
    EXPECT_FALSE (second.context().presets_overlay->isVisible());

    browser->load ("Zen Garden");
    EXPECT_EQ (current(), "Zen Garden");
    // Loading in one editor does not change the other editor's current preset.
    EXPECT_NE (other.currentPreset, browser->ui.currentPreset);
}

TEST_F (PresetBrowser, HelpBubblesFollowTheMouseOverKnownControls)
{
    auto& tooltip = *browser->overlay.tooltip;
    auto& overlay = browser->overlay;
    // Waits for the bubble over c's centre with the expected text, then returns its bounds, or an
    // empty rectangle if it is hidden.
    const auto bubbleFor = [&] (juce::Component& c, const char* expected) {
        quenz::test::wait_for_help_bubble (*driver, tooltip, [&] { return centre (c); }, expected);
        return tooltip.isVisible() ? tooltip.getBounds() : juce::Rectangle<int> {};
    };
    // Maps a control's bounds into the overlay, where the bubble is positioned.
    const auto in_overlay = [&] (juce::Component& c) { return overlay.getLocalArea (c.getParentComponent(), c.getBounds()); };
    driver->move ({ 600.0f, 600.0f }); // the mouse enters the window
    // The callbacks the editor posts as it opens run first: a component they replace under the
    // mouse leaves JUCE's mouse source without a component until the next move.
    quenz::test::pumpMessagesFor (300);

    struct Case
    {
        const char* id;
        const char* text;
        int width;
    };
    for (const auto& [id, text, width] : std::initializer_list<Case> {
             { "presetLefty", "Go to previous preset", 220 },
             { "presetRighty", "Go to next preset", 180 },
             { "presetFilterByC", "Sort by tag", 120 },
             { "presetRandomB", "Load random preset", 200 },
             { "presetSaveB", "Save preset", 130 },
             { "presetDeleteB", "Delete preset", 130 } })
    {
        auto& control = browser->barChild (id);
        const auto r = in_overlay (control);
        // A bar bubble is centred under its control, 18 px below it and 40 high; for a control at
        // x 600 that is 25 wide, a 120-wide bubble starts at 600 + (25 − 120) / 2 = 553, since
        // integer division rounds toward zero.
        EXPECT_EQ (bubbleFor (control, text), juce::Rectangle<int> (r.getX() + (r.getWidth() - width) / 2, r.getBottom() + 18, width, 40)) << id;
        EXPECT_EQ (tooltip.text, text) << id;
    }

    // The tag button of a row: to the right of it and a little above.
    auto& tag = browser->row ("Alpha One")->colourTagButton;
    const auto r = in_overlay (tag);
    // A row tag's bubble is 100 wide, starts 80 px right of the button's left edge and 15 px above
    // its top.
    EXPECT_EQ (bubbleFor (tag, "Tag preset"), juce::Rectangle<int> (r.getX() + 80, r.getY() - 15, 100, 40));
    EXPECT_EQ (tooltip.text, "Tag preset");

    // A component without help hides the bubble.
    EXPECT_TRUE (bubbleFor (*browser->row ("Alpha One"), nullptr).isEmpty());
    EXPECT_EQ (tooltip.text, "");

    // Switching tooltips off hides a shown bubble at once, and none comes back.
    EXPECT_FALSE (bubbleFor (browser->barChild ("presetSaveB"), "Save preset").isEmpty());
    rig.context().show_tooltips.set (false);
    // Turning tooltips off hides the bubble immediately, without waiting for a tick.
    EXPECT_FALSE (tooltip.isVisible());
    driver->move (centre (browser->barChild ("presetDeleteB")));
    quenz::test::pumpMessagesFor (600); // three of the bubble's ticks, had it not stopped
    EXPECT_FALSE (tooltip.isVisible());
    rig.context().show_tooltips.set (true);
    EXPECT_FALSE (bubbleFor (browser->barChild ("presetDeleteB"), "Delete preset").isEmpty());
}

// Every help text of the browser shows whole in its bubble at every editor size: measured
// between the bubble's rounded corners in the font it is drawn in, and found on the painted
// window as wide as the whole line. Each bubble stands where the shop's does.
TEST (BrowserHelpTexts, EachFitsItsBubbleWholeAtEveryEditorSize)
{
    const BrowserFixture fixture;
    EditorRig rig;
    rig.open();
    const Browser browser { rig.context() };
    browser.ui.isShowingBrowser.set (true);
    auto& bubble = *browser.overlay.tooltip;
    auto& shop = *browser.window.packsMenu->shopButton;
    const auto shopBounds = browser.overlay.getLocalArea (shop.getParentComponent(), shop.getBounds());

    for (const auto& help : quenz::gui::presets::browserHelpTable())
    {
        const auto text = juce::String (help.text.data(), help.text.size());
        bubble.text = text;
        bubble.setSize (help.width, 40);
        // Every text is placed by the first table entry's place function applied to the shop
        // button's bounds, at that entry's width.
        bubble.setTopLeftPosition (quenz::gui::presets::browserHelpTable()[0].place (shopBounds, help.width));
        bubble.setVisible (true);

        const auto font = bubble.textFont();
        // The usable width is the box width minus one corner size at each end.
        const auto room = bubble.box().getWidth() - 2.0f * quenz::gui::presets::CustomPresetTooltip::cornerSize;
        EXPECT_LT (quenz::gui::text_width (font, text), room) << text;
        // The font may shrink to fit, but not below 80% of 38 × fontHeightFraction; with a
        // fraction of 0.5 the floor is 15.2.
        EXPECT_GE (font.getHeight(), 0.8f * 38.0f * bubble.fontHeightFraction) << text; // smaller only as far as it must be

        const auto ink = quenz::test::text_ink (font, text);
        for (const auto width : { 364, 1153, 1822 })
        {
            // The window keeps the 1822:1098 proportion: a width of 364 gives round(364 × 1098 /
            // 1822) = round(219.36) = 219.
            rig.window->setSize (width, juce::roundToInt (width * 1098.0 / 1822.0));
            const auto scale = (float) width / 1822.0f;
            // The window's pixels over the bubble, with the text and without it.
            const auto region = (rig.inner().getLocalArea (&bubble, bubble.getLocalBounds()).toFloat() * scale).getSmallestIntegerContainer();
            // The same region is taken blank and with text; the pixels that differ bound exactly
            // what the text painted.
            bubble.text = {};
            const auto blank = rig.window->createComponentSnapshot (region, true, 1.0f);
            bubble.text = text;
            const auto picture = rig.window->createComponentSnapshot (region, true, 1.0f);
            const auto painted = quenz::test::difference_bounds (picture, blank, picture.getBounds());
            const auto between_corners = (rig.inner().getLocalArea (&bubble, bubble.box().reduced (quenz::gui::presets::CustomPresetTooltip::cornerSize, 0.0f)) * scale)
                                         - region.getPosition().toFloat();
            // The painted width must match the scaled ink width within 2 px plus 2%: at 364 (scale
            // about 0.2), ink 300 wide expects about 60, give or take about 3.2.
            EXPECT_NEAR ((float) painted.getWidth(), ink.getWidth() * scale, 2.0f + 0.02f * ink.getWidth() * scale) << text << " at " << width;
            // The painted text must stay between the rounded corners, with 1 px of slack on each
            // side.
            EXPECT_TRUE (between_corners.expanded (1.0f, 0.0f).contains (painted.toFloat())) << text << " at " << width;
            if (help.componentID == "presetFakeShop")
                quenz::test::save_screenshot (rig.window->createComponentSnapshot (region.expanded (juce::roundToInt (60 * scale)), true, 1.0f),
                                              "browser_help_shop_" + juce::String (width));
        }
    }
}

TEST_F (PresetBrowser, ThePromptShowsWhatItsFlagsSay)
{
    auto& panel = browser->panel;
    using Setup = quenz::presets::PresetsUIState::ConfirmCancelSetup;
    struct Case
    {
        Setup setup;
        bool answeredAtOnce;
    };
    // The third case shows no text entry, no cancel and no confirm, so the prompt answers at once
    // instead of waiting for a click.
    for (const auto& [setup, answeredAtOnce] : std::initializer_list<Case> {
             { { &browser->ui, "Create new pack, enter name", "", true, true, true, false }, false },
             { { &browser->ui, "Delete preset X", "are you sure you want to delete this preset?", false, true, true, false }, false },
             { { &browser->ui, "Export pack: P", "", false, false, false, false }, true } })
    {
        int answers = 0;
        browser->ui.showConfirmCancel (setup, [&] (const quenz::presets::PresetsUIState::ConfirmCancelReturn& r) {
            ++answers;
            EXPECT_EQ (r.panel, &panel);
        });
        EXPECT_TRUE (panel.isVisible()) << setup.title;
        EXPECT_EQ (panel.title, setup.title.toStdString());
        EXPECT_EQ (panel.text, setup.text.toStdString());
        EXPECT_EQ (panel.textEditor.isVisible(), setup.showTextEntry) << setup.title;
        EXPECT_EQ (panel.cancelButton.isVisible(), setup.showCancel) << setup.title;
        EXPECT_EQ (panel.confirmButton.isVisible(), setup.showConfirm) << setup.title;
        EXPECT_EQ (answers, answeredAtOnce ? 1 : 0) << setup.title;
        // Hides the panel so that the next case starts from a closed prompt.
        panel.setVisible (false);
    }
}

TEST_F (PresetBrowser, ThePromptAnswersWithWhatWasTypedAndNeverOnCancel)
{
    auto& panel = browser->panel;
    std::vector<std::string> answers;
    // Each prompt's callback records its title with the typed text, so the test can see which
    // prompt answered.
    const auto ask = [&] (const char* title) {
        browser->ui.showConfirmCancel ({ &browser->ui, title, "", true, true, true, false },
                                       [&answers, title] (const auto& r) { answers.push_back (std::string (title) + ": " + r.text.toStdString()); });
    };

    ask ("first");
    // An empty text entry shows the hint "Type here".
    EXPECT_EQ (panel.textEditor.getTextToShowWhenEmpty(), "Type here");
    click (panel.cancelButton);
    EXPECT_FALSE (panel.isVisible());
    // Cancel closes the panel without calling the callback.
    EXPECT_TRUE (answers.empty());

    // A second prompt replaces the first: only its answer can run.
    ask ("second");
    ask ("third");
    click (panel.textEditor);
    // Each character is sent as a key press with key code 0, carrying only that text character.
    for (const auto c : juce::String ("Kits 2"))
        driver->key (juce::KeyPress (0, {}, c));
    for (int i = 0; i < 40; ++i) // beyond 33 characters is refused
        driver->key (juce::KeyPress ('x', {}, 'x'));
    click (panel.confirmButton);
    EXPECT_FALSE (panel.isVisible());
    // "Kits 2" is 6 characters, so only 27 of the 40 x's fit before the 33-character limit.
    EXPECT_EQ (answers, (std::vector<std::string> { "third: Kits 2" + std::string (27, 'x') }));
}

TEST_F (PresetBrowser, TheListShowsActivePacksWithHeadersAndInitFirst)
{
    EXPECT_EQ (browser->rows(), allRows);

    // Marking Drums Alpha inactive removes its header and its four presets; every other row stays
    // in order.
    browser->ui.state->nonParams.preset_packs_state.set ({ { "Drums Alpha", { { "is_active", false } } } });
    std::vector<std::string> expected;
    for (const auto& row : allRows)
        if (row != "#Drums Alpha" && row != "Alpha One" && row != "Bright Hats" && row != "Crunch Box" && row != "Deep Tom")
            expected.push_back (row);
    EXPECT_EQ (browser->rows(), expected);
}

TEST_F (PresetBrowser, AClickLoadsThePresetAndTheListMarksIt)
{
    auto* row = browser->row ("Bright Hats");
    click (*row);
    EXPECT_EQ (current(), "Bright Hats");
    // Only the clicked row's cell is toggled on.
    for (std::size_t i = 0; i < browser->list.numCells; ++i)
        EXPECT_EQ (browser->list.cells[i]->getToggleState(), browser->list.cells[i] == row) << i;

    // A header does nothing.
    click (*browser->list.cells[1]);
    // cells[1] is the "#Factory" header, and clicking it left the loaded preset unchanged.
    EXPECT_EQ (current(), "Bright Hats");
}

TEST_F (PresetBrowser, ArrowKeysStepThroughPresetsOnlyWithoutModifiers)
{
    click (*browser->row ("Velvet Snare"));
    struct Case
    {
        int key;
        juce::ModifierKeys mods;
        const char* then;
    };
    // Down and right step to the next preset and up and left to the previous, in list order; from
    // Velvet Snare, down passes the Drums Alpha header to reach Alpha One.
    for (const auto& [key, mods, then] : std::initializer_list<Case> {
             { juce::KeyPress::downKey, {}, "Alpha One" },
             { juce::KeyPress::rightKey, {}, "Bright Hats" },
             { juce::KeyPress::upKey, {}, "Alpha One" },
             { juce::KeyPress::leftKey, {}, "Velvet Snare" },
             { juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, "Velvet Snare" },
             { juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, "Velvet Snare" },
             { juce::KeyPress::rightKey, juce::ModifierKeys::altModifier, "Velvet Snare" } })
    {
        const auto viewBefore = browser->list.getViewPositionY();
        driver->key (juce::KeyPress (key, mods, 0));
        EXPECT_EQ (current(), then) << key << " " << mods.getRawFlags();
        // Only modified presses check the scroll position: with a modifier held, the list must
        // neither step nor scroll.
        if (! mods.isAnyModifierKeyDown())
            continue;
        EXPECT_EQ (browser->list.getViewPositionY(), viewBefore);
    }
}

TEST_F (PresetBrowser, TheTagPickerTagsARowAndWritesTheTagAtOnce)
{
    auto* row = browser->row ("Crunch Box");
    auto& picker = browser->list.colourPanel;
    click (row->colourTagButton);
    ASSERT_TRUE (picker.isVisible());
    // The picker sits on the row's y at 77% of the row width, is 17.5% wide and 44 high: for an
    // 800-wide row, x is 616 and the width is 140.
    EXPECT_EQ (picker.getBounds(), juce::Rectangle<int> (juce::roundToInt (0.77 * row->getWidth()), row->getY(), juce::roundToInt (0.175 * row->getWidth()), 44));

    // The same row's button closes it; another row's moves it.
    click (row->colourTagButton);
    EXPECT_FALSE (picker.isVisible());
    click (browser->row ("Deep Tom")->colourTagButton);
    EXPECT_TRUE (picker.isVisible());
    EXPECT_EQ (picker.getY(), browser->row ("Deep Tom")->getY());
    click (row->colourTagButton);
    EXPECT_EQ (picker.getY(), row->getY());

    // The fourth button tags the row red, closes the picker and recolours the row's tag button.
    click (picker.buttons[3]);
    EXPECT_FALSE (picker.isVisible());
    EXPECT_EQ (browser->preset ("Crunch Box").colourTag, quenz::presets::PresetColourTag::red);
    EXPECT_EQ (row->colourTagButton.fillColour, juce::Colour (0xffeb3535));

    // On disk already: another database reads it back.
    quenz::presets::PresetDatabase fresh;
    // A separate database rescans from disk, so finding the red tag there proves it was written to
    // the file and not only held in memory.
    fresh.rescan();
    bool found = false;
    for (std::uint64_t p = 0; p < fresh.numPacks; ++p)
        for (std::uint64_t i = 0; i < fresh.packs[p].numPresets; ++i)
            if (fresh.packs[p].presets[i].name == "Crunch Box")
            {
                found = true;
                EXPECT_EQ (fresh.packs[p].presets[i].colourTag, quenz::presets::PresetColourTag::red);
            }
    EXPECT_TRUE (found);
}

TEST_F (PresetBrowser, TheTagPickerClosesWhenTheListIsRebuilt)
{
    click (browser->row ("Crunch Box")->colourTagButton);
    ASSERT_TRUE (browser->list.colourPanel.isVisible());
    // A rescan rebuilds the list, and the open picker must close with it.
    browser->ui.database->rescan();
    EXPECT_FALSE (browser->list.colourPanel.isVisible());
}

TEST_F (PresetBrowser, TheColourFilterListsOneTagAndItsCloseButtonKeepsIt)
{
    // Tags Zen Garden in memory only, through const_cast, because preset() returns a const
    // reference.
    const_cast<PresetInfo&> (browser->preset ("Zen Garden")).colourTag = quenz::presets::PresetColourTag::orange;
    auto& filterButton = browser->barChild ("presetFilterByC");
    auto& panel = browser->filterPanel();
    click (filterButton);
    ASSERT_TRUE (panel.isVisible());
    // While open, the filter panel takes the place of the filter button.
    EXPECT_FALSE (filterButton.isVisible());

    // The third button picks orange: only Zen Garden remains, under every active pack's header
    // (Empty Pack included), and INIT drops out.
    click (panel.buttons[2]);
    EXPECT_EQ (browser->rows(), (std::vector<std::string> { "#Factory", "#Drums Alpha", "#Empty Pack", "#Zed Kits", "Zen Garden" }));
    EXPECT_TRUE (panel.isVisible()); // choosing leaves it open

    // The panel's close button is found among the bar's visible children by its icon name.
    juce::Component* closeButton = nullptr;
    for (auto* child : browser->bar.getChildren())
        if (child->getName() == "Icon_Close.svg" && child->isVisible())
            closeButton = child;
    ASSERT_NE (closeButton, nullptr);
    click (*closeButton);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (filterButton.isVisible());
    // Closing the panel keeps the filter on, still showing five rows.
    EXPECT_EQ (browser->rows().size(), 5u);

    click (filterButton);
    // The fifth button clears the filter and brings back the full list.
    click (panel.buttons[4]);
    EXPECT_EQ (browser->rows(), allRows);
}

TEST_F (PresetBrowser, SearchQueries)
{
    struct Case
    {
        std::string query;
        std::vector<std::string> presets; // empty: every preset is listed
    };
    for (const auto& [query, presets] : std::vector<Case> {
             { "velvet", { "Velvet Snare" } },
             { "zeb", { "Zebra Groove" } },
             { "grove", { "Zebra Groove" } },
             { "snare velvet", { "Velvet Snare" } },
             { "xylophone", {} },
             { "!!", {} },
             { std::string (101, 'a'), {} },
             { "", {} } })
    {
        // Queries with no match, punctuation only, 101 characters, or an empty query all list
        // every row. Otherwise only matches show, and "grove" finding "Zebra Groove" shows that a
        // match need not be an exact substring.
        browser->type (juce::String::fromUTF8 (query.data(), (int) query.size()));
        std::vector<std::string> listed;
        // Headers, which start with "#", are dropped before the presets are compared.
        for (const auto& row : browser->rows())
            if (row[0] != '#')
                listed.push_back (row);
        if (presets.empty())
            EXPECT_EQ (browser->rows(), allRows) << query;
        else
            EXPECT_EQ (listed, presets) << query;
    }

    // The clear button brings back everything and the magnifier.
    browser->type ("zeb");
    auto& search = browser->search();
    // While there is search text, the clear button takes the magnifier's place.
    EXPECT_TRUE (search.clearButton->isVisible());
    EXPECT_FALSE (search.searchIcon->isVisible());
    click (*search.clearButton);
    EXPECT_EQ (browser->rows(), allRows);
    EXPECT_TRUE (search.searchIcon->isVisible());
    EXPECT_FALSE (search.clearButton->isVisible());
}

TEST_F (PresetBrowser, AHeaderStaysPinnedUntilTheNextOnePushesIt)
{
    // 24 extra presets in Zed Kits, named Extra 00 to Extra 23, give the list enough rows to
    // scroll.
    for (int i = 0; i < 24; ++i)
    {
        const auto name = "Extra " + juce::String (i).paddedLeft ('0', 2);
        BrowserFixture::write (BrowserFixture::presetFile ("Zed Kits", name.toRawUTF8()), BrowserFixture::presetText (name.toStdString(), 300 + i));
    }
    browser->ui.database->rescan(); // enough rows to scroll
    auto& list = browser->list;
    // cells[1] is the Factory header, row 1 of allRows, which sits at y 44 before any scrolling.
    auto* factory = list.cells[1];
    ASSERT_EQ (factory->pack->name, "Factory");
    const auto next = 44 * 5; // the "Drums Alpha" header

    // Scrolled by 64 px, the Factory header is held at the top of the view, at y 64.
    list.setViewPosition (0, 44 + 20);
    EXPECT_EQ (factory->getY(), 44 + 20);
    list.setViewPosition (0, next - 44);
    EXPECT_EQ (factory->getY(), next - 44);
    // Closer than 44 pixels, the next header pushes it up.
    list.setViewPosition (0, next - 30);
    // At a view of 190, the next header at 220 is only 30 px below, so Factory is held at 220 − 44
    // = 176, directly above it.
    EXPECT_EQ (factory->getY(), next - 44);
    EXPECT_EQ (list.cells[5]->getY(), next);
}

TEST_F (PresetBrowser, TheControlBarsBoundsAreExact)
{
    auto& bar = browser->bar;
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (220, 4, 808, 56));
    struct Case
    {
        const char* id;
        juce::Rectangle<int> bounds;
    };
    // The buttons run right to left, 46 px apart, except a 47 px step between random and the
    // filter: 768, 722, 676, 629; the arrows are at 574 and 528.
    for (const auto& [id, bounds] : std::initializer_list<Case> {
             { "presetDeleteB", { 768, 16, 25, 25 } },
             { "presetSaveB", { 722, 16, 25, 25 } },
             { "presetRandomB", { 676, 16, 25, 25 } },
             { "presetFilterByC", { 629, 16, 25, 25 } },
             { "presetRighty", { 574, 20, 17, 17 } },
             { "presetLefty", { 528, 20, 17, 17 } } })
        EXPECT_EQ (browser->barChild (id).getBounds(), bounds) << id;
    EXPECT_EQ (browser->filterPanel().getBounds(), juce::Rectangle<int> (449, 5, 175, 46));
    EXPECT_EQ (browser->search().getBounds(), juce::Rectangle<int> (15, 0, 500, 56));
    EXPECT_EQ (browser->search().textBox->getBounds(), juce::Rectangle<int> (30, 8, 465, 40));
    // The separators are vertical lines from y 21 to 36; the first three lie 11 px left of delete,
    // save and random (768 − 11 = 757), and the fourth lies left of the next arrow.
    const float separators[] { 757.0f, 711.0f, 665.0f, 559.0f };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (bar.separators[i].start, juce::Point<float> (separators[i], 21.0f)) << i;
        EXPECT_EQ (bar.separators[i].end, juce::Point<float> (separators[i], 36.0f)) << i;
    }
    EXPECT_EQ (bar.dividerX, 610.0f);
    EXPECT_EQ (browser->list.getBounds(), juce::Rectangle<int> (10, 10, 788, 934));
    EXPECT_EQ (browser->panel.getBounds(), juce::Rectangle<int> (220, 60, 808, 954));
}

TEST_F (PresetBrowser, NextAndPreviousWalkTheDatabaseIgnoringFilters)
{
    // Filters hide every neighbour; the arrows go there anyway.
    browser->type ("zen");
    browser->ui.colourFilter = quenz::presets::PresetColourTag::red;
    browser->ui.packsStateChanged();

    struct Case
    {
        const char* from;
        const char* button;
        const char* to;
    };
    for (const auto& [from, button, to] : std::initializer_list<Case> {
             { "INIT", "presetRighty", "Big Room Kick Kit" },
             { "INIT", "presetLefty", "INIT" },
             { "Big Room Kick Kit", "presetLefty", "INIT" },
             { "Velvet Snare", "presetRighty", "Alpha One" },
             { "Alpha One", "presetLefty", "Velvet Snare" },
             { "Deep Tom", "presetRighty", "Zebra Groove" },
             { "Zebra Groove", "presetLefty", "Deep Tom" },
             { "Zen Garden", "presetRighty", "Zen Garden" } })
    {
        // Steps through the database in pack order and across packs, staying put at either end:
        // INIT has no previous and Zen Garden no next, and Empty Pack is skipped from Deep Tom to
        // Zebra Groove.
        browser->load (from);
        ASSERT_EQ (current(), from);
        click (browser->barChild (button));
        EXPECT_EQ (current(), to) << from << " " << button;
    }
}

TEST_F (PresetBrowser, RandomDrawsAPresetOfTheDatabase)
{
    // The fixed seed 1234 makes the 200 draws repeatable.
    juce::Random random { 1234 };
    std::set<const PresetInfo*> drawn;
    for (int i = 0; i < 200; ++i)
        if (const auto* p = quenz::gui::presets::pickRandomPreset (*browser->ui.database, random))
            drawn.insert (p);
    // 10 is INIT plus the 3, 4 and 2 presets of Factory, Drums Alpha and Zed Kits.
    EXPECT_EQ (drawn.size(), 10u); // every preset, INIT included

    click (browser->barChild ("presetRandomB"));
    EXPECT_NE (browser->ui.currentPreset, nullptr);
}

TEST_F (PresetBrowser, DeleteAsksThenRemovesTheFileAndLoadsInit)
{
    auto& panel = browser->panel;
    auto& deleteButton = browser->barChild ("presetDeleteB");

    browser->load ("INIT");
    click (deleteButton);
    // Deleting INIT is refused silently: no prompt appears.
    EXPECT_FALSE (panel.isVisible());

    const auto file = BrowserFixture::presetFile ("Drums Alpha", "Bright Hats");
    browser->load ("Bright Hats");
    click (deleteButton);
    ASSERT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.title, "Delete preset Bright Hats");
    EXPECT_EQ (panel.text, "are you sure you want to delete this preset?");
    click (panel.cancelButton);
    // Cancel keeps both the file and the loaded preset.
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (current(), "Bright Hats");

    click (deleteButton);
    click (panel.confirmButton);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (browser->row ("Bright Hats"), nullptr);
    // After a confirmed delete, the row is gone and INIT is loaded.
    EXPECT_EQ (current(), "INIT");
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (PresetBrowser, AFailedDeleteSaysSoAndKeepsTheSound)
{
    auto& panel = browser->panel;
    browser->load ("Crunch Box");
    const auto state = browser->ui.state->nonParams.preset_state.get();
    // A folder with content in the file's place: no delete removes it, even as root.
    const auto file = BrowserFixture::presetFile ("Drums Alpha", "Crunch Box");
    // The preset file is replaced by a folder that holds a file named "keep".
    file.deleteFile();
    ASSERT_TRUE (file.getChildFile ("keep").create());

    quenz::test::ScopedLogCapture log;
    click (browser->barChild ("presetDeleteB"));
    click (panel.confirmButton);
    // The panel stays open and reports the failure, offering only a confirm button.
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.title, "Unable to delete preset Crunch Box");
    EXPECT_FALSE (panel.cancelButton.isVisible());
    EXPECT_TRUE (log.contains ("Unable to delete preset file "));
    EXPECT_EQ (current(), "Crunch Box");
    // The preset state still equals the copy taken before, so the failed delete did not change the
    // sound.
    EXPECT_EQ (browser->ui.state->nonParams.preset_state.get(), state);

    // Confirming the failure message only closes the panel, and the preset and the folder stay.
    click (panel.confirmButton);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (current(), "Crunch Box");
    EXPECT_TRUE (file.exists());
}
