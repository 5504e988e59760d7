// The preset strip of the top bar on the browser fixture's folders: the name with its star, the
// arrows across packs, which presses reach it, and the save prompt. Presses are synthesised in a
// window (Xvfb in CI; skipped without a display).
#include <gtest/gtest.h>

#include <gui/Presets_Bar.h>
#include <gui/Top_Bar.h>

#include "support/gui/EditorOnDesktop.h"
#include "support/gui/BrowserFixture.h"
#include "support/gui/EditorSupport.h"
#include "support/gui/GuiDriver.h"

#include <optional>

using quenz::gui::Presets_Bar;
using quenz::test::Browser;
using quenz::test::BrowserFixture;
using quenz::test::EditorRig;
using quenz::test::GuiDriver;

namespace
{
// The strip's origin in the editor.
constexpr float strip_x = 284.0f, strip_y = 10.0f;
juce::Point<float> in_strip (float x, float y) { return { strip_x + x, strip_y + y }; }
const juce::Point<float> previous_arrow = in_strip (640.0f, 21.0f);
const juce::Point<float> next_arrow = in_strip (673.0f, 21.0f);
const juce::Point<float> save_icon = in_strip (53.0f, 22.0f);

class PresetsBar : public quenz::test::EditorOnDesktopAfter<BrowserFixture>
{
protected:
    Presets_Bar& bar() { return dynamic_cast<quenz::gui::Top_Bar&> (*rig.inner().row_child (1)).presets_bar; }
    Browser browser() { return Browser { rig.context() }; }
    quenz::presets::PresetsUIState& ui() { return *rig.context().presets_ui_state; }
    bool showing() { return ui().isShowingBrowser.get(); }

    BrowserFixture& fixture = first;
};
} // namespace

TEST_F (PresetsBar, TheNameCarriesTheStarWhileDirtyUntilTheNextPreset)
{
    auto& dirty = rig.plugin.getState().nonParams.preset_dirty_state;
    enum class Do
    {
        load_dusty_tape,
        dirty_on,
        dirty_off,
        announce_current,
        announce_none,
    };
    struct Step
    {
        Do action;
        const char* shown;
    };
    const Step steps[] {
        { Do::load_dusty_tape, "Dusty Tape" },
        { Do::dirty_on, "Dusty Tape*" },
        // A new current preset drops the star; the next change of the flag brings it back.
        { Do::announce_current, "Dusty Tape" },
        { Do::dirty_off, "Dusty Tape" },
        { Do::dirty_on, "Dusty Tape*" },
        { Do::announce_none, "" },
        { Do::dirty_off, "" },
        { Do::dirty_on, "*" },
        { Do::load_dusty_tape, "Dusty Tape" },
    };
    int index = 0;
    for (const auto& [action, shown] : steps)
    {
        switch (action)
        {
            case Do::load_dusty_tape: browser().load ("Dusty Tape"); break;
            case Do::dirty_on: dirty.set (true); break;
            case Do::dirty_off: dirty.set (false); break;
            case Do::announce_current: ui().currentPresetChanged (ui().currentPreset); break;
            case Do::announce_none:
                ui().currentPreset = nullptr;
                ui().currentPresetChanged (nullptr);
                break;
        }
        EXPECT_EQ (bar().preset_name, shown) << "step " << index++;
    }
}

TEST_F (PresetsBar, TheArrowsCrossPacksWithPresetsAndStopAtTheEnds)
{
    // Hidden in the browser's pack list: the arrows still reach it.
    rig.plugin.getState().nonParams.preset_packs_state.set (nlohmann::json { { "Zed Kits", { { "is_active", false } } } });
    struct Case
    {
        const char* from;
        juce::Point<float> arrow;
        const char* to;
    };
    const Case cases[] {
        { "Dusty Tape", next_arrow, "Velvet Snare" },
        { "Dusty Tape", previous_arrow, "Big Room Kick Kit" },
        { "Velvet Snare", next_arrow, "Alpha One" },
        { "Alpha One", previous_arrow, "Velvet Snare" },
        { "INIT", next_arrow, "Big Room Kick Kit" },
        { "Big Room Kick Kit", previous_arrow, "INIT" },
        // Past the pack without presets, into the hidden one and back.
        { "Deep Tom", next_arrow, "Zebra Groove" },
        { "Zebra Groove", previous_arrow, "Deep Tom" },
        // The ends.
        { "Zen Garden", next_arrow, "Zen Garden" },
        { "INIT", previous_arrow, "INIT" },
    };
    for (const auto& [from, arrow, to] : cases)
    {
        browser().load (from);
        ASSERT_NE (ui().currentPreset, nullptr) << from;
        ASSERT_EQ (ui().currentPreset->name, from);
        driver->click (arrow);
        ASSERT_NE (ui().currentPreset, nullptr) << from;
        EXPECT_EQ (ui().currentPreset->name, to) << from;
        EXPECT_EQ (bar().preset_name, to) << from;
    }

    // No current preset: nothing to step from.
    ui().currentPreset = nullptr;
    driver->click (next_arrow);
    EXPECT_EQ (ui().currentPreset, nullptr);
}

TEST_F (PresetsBar, OnlyTheNameAreaAndTheIconsTakePresses)
{
    struct Case
    {
        float x, y;
        bool toggles;
    };
    const Case cases[] {
        { 71.0f, 20.0f, true },
        { 623.0f, 20.0f, true },
        { 300.0f, 43.0f, true },
        { 70.0f, 20.0f, false },
        { 650.0f, 20.0f, false }, // between the arrows
        { 300.0f, 44.0f, false },
        { 18.0f, 22.0f, true }, // the browser icon, then the close icon in its place
    };
    for (const bool open_at_start : { false, true })
        for (const auto& [x, y, toggles] : cases)
        {
            ui().isShowingBrowser.set (open_at_start);
            driver->click (in_strip (x, y));
            EXPECT_EQ (showing(), open_at_start != toggles) << x << ", " << y << (open_at_start ? ", open" : ", closed");
        }
}

TEST_F (PresetsBar, TheCloseAndBrowserIconsSwapWithTheBrowser)
{
    for (const bool open : { true, false, true })
    {
        ui().isShowingBrowser.set (open);
        EXPECT_EQ (bar().close_button->isVisible(), open);
        EXPECT_EQ (bar().browser_button->isVisible(), ! open);
        EXPECT_EQ (bar().close_button->getBounds(), bar().browser_button->getBounds());
    }
}

TEST_F (PresetsBar, SaveOpensTheBrowserFirstThenAsksForTheName)
{
    using UI = quenz::presets::PresetsUIState;
    struct Asked
    {
        UI::ConfirmCancelSetup setup;
        bool browser_open = false;
    };
    std::vector<Asked> asked;
    const auto panel_hook = ui().showConfirmCancel;
    // The name is answered; the browser's save then asks for the pack, left unanswered here.
    ui().showConfirmCancel = [&] (const UI::ConfirmCancelSetup& setup, const UI::ConfirmCancelCallback& answer) {
        asked.push_back ({ setup, showing() });
        if (asked.size() % 2 == 1)
            answer ({ "My Kit", nullptr });
    };

    for (const bool open_at_start : { false, true })
    {
        ui().isShowingBrowser.set (open_at_start);
        driver->click (save_icon);
    }
    ASSERT_EQ (asked.size(), 4u);
    for (std::size_t i = 0; i < asked.size(); i += 2)
    {
        const auto& [setup, browser_open] = asked[i];
        EXPECT_TRUE (browser_open);
        EXPECT_EQ (setup.owner, &ui());
        EXPECT_EQ (setup.title, "Save preset, please type the name");
        EXPECT_TRUE (setup.text.isEmpty());
        EXPECT_TRUE (setup.showTextEntry && setup.showCancel && setup.showConfirm);
        EXPECT_FALSE (setup.showPackSelector);
        // The next question is the pack's, for the typed name.
        EXPECT_TRUE (asked[i + 1].setup.showPackSelector);
    }
    EXPECT_TRUE (showing());
    EXPECT_FALSE (BrowserFixture::presetFile ("Drums Alpha", "My Kit").exists());

    // The browser's own prompt shows over the list.
    ui().isShowingBrowser.set (false);
    ui().showConfirmCancel = panel_hook;
    driver->click (save_icon);
    EXPECT_TRUE (showing());
    EXPECT_TRUE (browser().panel.isVisible());
}
