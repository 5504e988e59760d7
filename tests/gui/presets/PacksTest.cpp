// The browser's packs column, pack grid and save flow on a real desktop (Xvfb), on the
// fixture's folders: clicked, hovered and typed into with synthesised events; every file
// choice answered at once by a stand-in chooser. Skipped without an X display.
#include <gtest/gtest.h>

#include "support/gui/EditorOnDesktop.h"
#include "support/gui/BrowserFixture.h"
#include "support/gui/GuiDriver.h"
#include "support/LogCapture.h"

#include <gui/Top_Bar.h>
#include <gui/Web_Links.h>
#include <gui/presets/PackList.h>
#include <gui/presets/PackSelector.h>
#include <presets/PackArchives.h>
#include <presets/PresetSaving.h>

#include <optional>

using quenz::gui::presets::PackCellComponent;
using quenz::test::Browser;
using quenz::test::BrowserFixture;
using quenz::test::EditorRig;
using quenz::test::GuiDriver;
using FileChoice = quenz::presets::PresetsUIState::FileChoice;
using nlohmann::json;

namespace
{
// Test fixture for the packs column, the save grid and the save flow. The base supplies `rig`,
// `driver` and `first` (the BrowserFixture). SetUp adds a Browser on the rig's context, shows it,
// and routes every file chooser into `choices` and `chosen`. Tests then drive it only through
// clicks, moves and key presses, and read the results back from the UI state and the files on
// disk.
class Packs : public quenz::test::EditorOnDesktopAfter<BrowserFixture>
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first because it may skip the test. When it does, `browser`
        // stays empty and none of the accessors below may be called.
        EditorOnDesktopAfter::SetUp();
        if (IsSkipped())
            return;
        // The Browser is built in place only once the rig's context exists. `ui()`, `menu()`,
        // `list()`, `selector()` and `panel()` all dereference this optional, so they are valid
        // only after this line.
        browser.emplace (rig.context());
        // The browser is shown before any test runs, so the packs column, grid and panel have
        // their layout and bounds by the time the first click is computed from them.
        ui().isShowingBrowser.set (true);
        // Every chooser answers at once with `chosen` (empty: cancelled) and is remembered.
        ui().chooserLauncher = [this] (quenz::presets::PresetsUIState&, const FileChoice& choice, const auto& answer) {
            // Requests are kept in launch order. TheChoosersAskWhatTheyShould compares them index
            // by index against the order in which it triggered them.
            choices.push_back (choice);
            // The answer is given synchronously, so whatever launched the chooser has finished by
            // the time `click()` returns. With `chosen` empty this acts as a cancel, which is the
            // default for every test.
            answer (chosen);
        };
    }
    // Releases the driver here, before this class's own members (`browser`, `choices`) are
    // destroyed, because the base's members outlive the derived ones.
    void TearDown() override { driver.reset(); }

    // These shortcuts all go through `browser`, so they need a SetUp that was not skipped.
    quenz::presets::PresetsUIState& ui() const { return browser->ui; }
    quenz::gui::presets::PresetPacksMenu& menu() const { return *browser->window.packsMenu; }
    quenz::gui::presets::ScrollablePacksList& list() const { return *menu().list; }
    quenz::gui::presets::PackSelector& selector() const { return browser->window.packSelection->selector; }
    quenz::gui::presets::ConfirmCancelPanel& panel() const { return browser->panel; }

    // Collects the pack names of the first `count` cells, in cell order, so whole orders can be
    // compared with one EXPECT. A count of 0 gives an empty vector.
    std::vector<std::string> names (PackCellComponent* const* cells, std::size_t count) const
    {
        std::vector<std::string> result;
        for (std::size_t i = 0; i < count; ++i)
            result.emplace_back (cells[i]->pack->name);
        return result;
    }
    // Linear search of the packs column by exact, case-sensitive name, so "factory" and "Factory"
    // are separate cells. It throws instead of returning null, so a missing pack fails the test
    // and names the pack.
    PackCellComponent& cell (std::string_view name) const
    {
        for (std::size_t i = 0; i < list().numCells; ++i)
            if (list().cells[i]->pack->name == name)
                return *list().cells[i];
        throw std::runtime_error ("no cell " + std::string (name));
    }
    // The same search over the save grid's cells, which hold user packs only.
    PackCellComponent& gridCell (std::string_view name) const
    {
        for (std::size_t i = 0; i < selector().numCells; ++i)
            if (selector().cells[i]->pack->name == name)
                return *selector().cells[i];
        throw std::runtime_error ("no grid cell " + std::string (name));
    }

    // Converts a point local to `c` into `rig.inner()` coordinates, the space the driver's move
    // and click take. It goes through `getLocalPoint`, so it stays right when the list is
    // scrolled.
    juce::Point<float> at (juce::Component& c, juce::Point<int> local) const { return rig.inner().getLocalPoint (&c, local).toFloat(); }
    juce::Point<float> centre (juce::Component& c) const { return at (c, c.getLocalBounds().getCentre()); }
    void click (juce::Component& c) { driver->click (centre (c)); }
    // Clicks the panel's text editor first so it has keyboard focus. It then sends one KeyPress
    // per character, with key code 0, no modifiers and the character as its text.
    void type (const juce::String& text)
    {
        click (panel().textEditor);
        for (const auto c : text)
            driver->key (juce::KeyPress (0, {}, c));
    }
    /** Opens a cell's edit panel and clicks one of its actions. */
    void edit (std::string_view pack, int action)
    {
        // Resolves the cell by name first, so the scroll below uses that cell's current position
        // in the list.
        auto& c = cell (pack);
        // Scrolls so the cell's top sits at the top of the view. Cells are 200 high in an 896-high
        // list, so a cell further down may be out of view and cannot be clicked until it is
        // scrolled in.
        list().setViewPosition (0, c.getY());
        click (c.editButton);
        // The edit panel's buttons are taken in child order, and `action` indexes them. The Action
        // values therefore rely on rename, image, export and delete being children 0 to 3.
        auto* buttons = c.editPanel.getChildren().getRawDataPointer();
        click (*buttons[action]);
    }
    // The per-pack visibility record, for example {"Zed Kits": {"is_active": false}}. Packs with
    // no entry are treated as shown.
    json packsState() const { return ui().state->nonParams.preset_packs_state.get(); }
    // Returns "none" when no preset is current, so comparisons read as strings without a null
    // check.
    std::string current() const { return ui().currentPreset != nullptr ? std::string (ui().currentPreset->name) : "none"; }

    BrowserFixture& fixture = first;
    std::optional<Browser> browser;
    std::vector<FileChoice> choices;
    // The files every chooser answers with. It is empty unless a test sets it, which makes each
    // chooser a cancel.
    juce::Array<juce::File> chosen;
};

/** Every file under the presets root, by full path. */
std::vector<juce::String> filesUnderRoot()
{
    // Walks the tree recursively, files only, without following symlinks. Save tests compare these
    // counts before and after, to prove a save wrote exactly the files it should.
    std::vector<juce::String> paths;
    for (const auto& f : quenz::getPresetsRoot().findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        paths.push_back (f.getFullPathName());
    return paths;
}

// The fixture's packs in the order the packs column lists them, with Factory first.
const std::vector<std::string> allPacks { "Factory", "Drums Alpha", "Empty Pack", "Zed Kits" };
// Index of a button among a cell's edit-panel children, as used by `edit()`.
enum Action
{
    renameAction,
    imageAction,
    exportAction,
    deleteAction
};
} // namespace

TEST_F (Packs, TheListHoldsOneCellPerPackInDatabaseOrder)
{
    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> packs;
        int contentHeight;
    };
    // The cases run in sequence on the same folders, so each one builds on the one before. "five
    // packs" adds Alpha 2 to the fixture, and the last case deletes the whole presets root,
    // leaving no cell at all.
    for (const auto& [what, change, packs, contentHeight] : std::vector<Case> {
             { "the fixture", [] {}, allPacks, 896 },
             { "five packs", [] { BrowserFixture::packFolder ("Alpha 2").createDirectory(); }, { "Factory", "Alpha 2", "Drums Alpha", "Empty Pack", "Zed Kits" }, 1000 },
             { "no pack but INIT", [] { quenz::getPresetsRoot().deleteRecursively(); }, {}, 896 } })
    {
        // The change is made on disk first, and the list only follows once the database is
        // rescanned.
        change();
        ui().database->rescan();
        EXPECT_EQ (names (list().cells, list().numCells), packs) << what;
        // The content height is the larger of 200 per cell and the 896 of the view. Four cells
        // give 800, so 896; five give 1000; none give 896.
        EXPECT_EQ (list().getViewedComponent()->getBounds(), juce::Rectangle<int> (0, 0, 192, contentHeight)) << what;
        for (std::size_t i = 0; i < list().numCells; ++i)
            EXPECT_EQ (list().cells[i]->getBounds(), juce::Rectangle<int> (0, 200 * (int) i, 192, 200)) << what << i;
        // The scrollbar shows only when the content is taller than the 896-high view. That is true
        // for the five-pack case only.
        EXPECT_EQ (list().getVerticalScrollBar().isVisible(), contentHeight > 896) << what;
    }
    // After all three cases the list and menu frames keep the same bounds, whatever the number of
    // packs.
    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (4, 56, 204, 896));
    EXPECT_EQ (menu().getBounds(), juce::Rectangle<int> (4, 4, 216, 1010));
}

TEST_F (Packs, ClicksOnACellSelectShowOrMissAsTheirPlaceSays)
{
    // Zed Kits starts hidden, so the second case can check that selecting a hidden pack through
    // its image also shows it again.
    ui().state->nonParams.preset_packs_state.set (json { { "Zed Kits", { { "is_active", false } } } });
    struct Case
    {
        const char* what;
        const char* pack;
        juce::Point<int> where; // in the cell
        bool hover; // the mouse rests on the cell first
        bool selects;
        // The expected is_active after the click. When it is empty, the whole packs state must be
        // unchanged.
        std::optional<bool> activeAfter;
    };
    // The cases share state. The two eye clicks on Drums Alpha hide it and then show it again. The
    // four margin points on Empty Pack sit near the cell's edges and must neither select nor
    // change anything.
    for (const auto& [what, pack, where, hover, selects, activeAfter] : std::initializer_list<Case> {
             { "a shown pack's image", "Drums Alpha", { 96, 80 }, true, true, {} },
             { "a hidden pack's image", "Zed Kits", { 96, 80 }, true, true, true },
             { "the eye of a shown pack", "Drums Alpha", { 35, 22 }, true, false, false },
             { "the eye again", "Drums Alpha", { 35, 22 }, true, false, true },
             { "the left margin", "Empty Pack", { 10, 100 }, false, false, {} },
             { "the right margin", "Empty Pack", { 182, 100 }, false, false, {} },
             { "the top margin", "Empty Pack", { 96, 4 }, false, false, {} },
             { "the bottom margin", "Empty Pack", { 96, 195 }, false, false, {} } })
    {
        // Every case starts scrolled to the top, so all four cells, at y 0 to 800, lie inside the
        // 896-high view.
        list().setViewPosition (0, 0);
        int selected = 0;
        // Counts only selections of this case's pack. The scoped connection is dropped at the end
        // of each iteration, so earlier cases never add to the count.
        const qlib::signals::scoped_connection listening = ui().packSelected.connect ([&] (const auto& p) { selected += p.name == pack ? 1 : 0; });
        const auto jsonBefore = packsState();
        auto& c = cell (pack);
        // Hovering first puts the mouse on the cell before the click. The eye cases need this
        // because the eye shows only under the mouse.
        if (hover)
            driver->move (at (c, { 96, 100 }));
        // The click lands at the case's own point, given in the cell's coordinates, which is what
        // separates image, eye and margins.
        driver->click (at (c, where));
        EXPECT_EQ (selected, selects ? 1 : 0) << what;
        if (activeAfter)
        {
            EXPECT_EQ (packsState()[pack], (json { { "is_active", *activeAfter } })) << what;
            EXPECT_EQ (cell (pack).active, *activeAfter) << what;
        }
        else
        {
            EXPECT_EQ (packsState(), jsonBefore) << what;
        }
        // Parks the mouse far outside the browser, so the next case starts with no cell hovered.
        driver->move ({ 1500.0f, 900.0f });
    }
    // The eye hid and showed the presets: the list lists them.
    EXPECT_NE (browser->row ("Alpha One"), nullptr);
}

TEST_F (Packs, TheEyeShowsOnlyUnderTheMouseAndStaysWhileTheEditPanelIsOpen)
{
    auto& c = cell ("Drums Alpha");
    // Before any hover the eye is hidden.
    EXPECT_FALSE (c.eye.isVisible());
    driver->move (at (c, { 96, 100 }));
    EXPECT_TRUE (c.eye.isVisible());
    driver->move (at (c, { 35, 22 })); // onto the eye itself
    EXPECT_TRUE (c.eye.isVisible());
    // Opening the edit panel swaps the edit button for the close button.
    click (c.editButton);
    EXPECT_TRUE (c.editPanel.isVisible());
    EXPECT_TRUE (c.closeButton.isVisible());
    EXPECT_FALSE (c.editButton.isVisible());
    // While the panel is open the eye keeps the visibility it had, the mouse in or out.
    const auto eyeShown = c.eye.isVisible();
    // Three points are tried: inside the cell, far outside the browser, and on the eye. With the
    // panel open, none of them may change the eye's visibility.
    for (const auto point : { at (c, { 96, 60 }), juce::Point<float> { 1500.0f, 900.0f }, at (c, { 35, 22 }) })
    {
        driver->move (point);
        EXPECT_EQ (c.eye.isVisible(), eyeShown);
    }
    // Closing the panel brings the edit button back.
    click (c.closeButton);
    EXPECT_FALSE (c.editPanel.isVisible());
    EXPECT_TRUE (c.editButton.isVisible());
}

TEST_F (Packs, TheEyeTakesAForeignValueAsEmpty)
{
    // Packs state that is not an object (a number, an array or a string) is read as having no
    // entries, so every pack counts as active.
    for (const auto& foreign : { json (42), json::array ({ 1, 2 }), json ("text") })
    {
        // Each iteration replaces the whole state, so what the previous iteration's eye click
        // wrote is gone.
        ui().state->nonParams.preset_packs_state.set (foreign);
        EXPECT_TRUE (cell ("Zed Kits").active) << foreign.dump();
        driver->move (at (cell ("Zed Kits"), { 96, 100 }));
        driver->click (at (cell ("Zed Kits"), { 35, 22 }));
        // The eye click writes a fresh object holding only Zed Kits, and nothing of the foreign
        // value remains.
        EXPECT_EQ (packsState(), (json { { "Zed Kits", { { "is_active", false } } } })) << foreign.dump();
        EXPECT_FALSE (cell ("Zed Kits").active);
        // Hiding the pack takes its presets, Zebra Groove here, out of the preset list.
        EXPECT_EQ (browser->row ("Zebra Groove"), nullptr);
        driver->move ({ 1500.0f, 900.0f });
    }
}

TEST_F (Packs, EveryPackPromptShowsItsTitleTextAndButtons)
{
    struct Case
    {
        const char* what;
        std::function<void()> start;
        std::string title, text;
        bool entry, cancel, confirm;
    };
    // Each case opens one prompt and checks the panel's title, text and which of entry, cancel and
    // confirm are visible. Refusing to delete Factory still shows both buttons.
    for (const auto& [what, start, title, text, entry, cancel, confirm] : std::vector<Case> {
             { "rename", [&] { edit ("Drums Alpha", renameAction); }, "Rename pack Drums Alpha to", "", true, true, true },
             { "delete", [&] { edit ("Drums Alpha", deleteAction); }, "Delete pack: Drums Alpha", "are you sure you want to delete this pack?", false, true, true },
             { "delete Factory", [&] { edit ("Factory", deleteAction); }, "Can't delete factory pack: Factory", "", false, true, true },
             { "create", [&] { click (*menu().createButton); }, "Create new pack, enter name", "", true, true, true },
             { "image", [&] {
                  // The chooser answers at once, so `chosen` must be set before the image action.
                  // The prompt then shows the chosen file's name as its text.
                  chosen = { BrowserFixture::thumbnails().getChildFile ("Drums Alpha.png") };
                  edit ("Zed Kits", imageAction);
              },
               "Change image of pack Zed Kits", "Drums Alpha.png", false, true, true },
             { "save", [&] { click (browser->barChild ("presetSaveB")); }, "Save preset, please type the name", "", true, true, true } })
    {
        start();
        ASSERT_TRUE (panel().isVisible()) << what;
        EXPECT_EQ (panel().title, title) << what;
        EXPECT_EQ (panel().text, text) << what;
        EXPECT_EQ (panel().textEditor.isVisible(), entry) << what;
        EXPECT_EQ (panel().cancelButton.isVisible(), cancel) << what;
        EXPECT_EQ (panel().confirmButton.isVisible(), confirm) << what;
        EXPECT_FALSE (cell ("Drums Alpha").editPanel.isVisible()) << what; // an action closes the panel
        // Every case cancels, so the next prompt opens from a closed panel.
        click (panel().cancelButton);
    }
}

TEST_F (Packs, PromptsThatAskForANameTakeTheKeysAsTheyOpen)
{
    // The presets bar of the Top_Bar at row child 1 of the editor, whose save button is the second
    // way into the save flow.
    auto& presets_bar = dynamic_cast<quenz::gui::Top_Bar&> (*rig.inner().row_child (1)).presets_bar;
    const std::pair<const char*, std::function<void()>> prompts[] {
        { "rename", [&] { edit ("Drums Alpha", renameAction); } },
        { "create", [&] { click (*menu().createButton); } },
        { "save from the browser", [&] { click (browser->barChild ("presetSaveB")); } },
        { "save from the presets bar, browser open", [&] { click (*presets_bar.save_button); } },
        { "save from the presets bar, browser closed",
          [&] {
              ui().isShowingBrowser.set (false);
              click (*presets_bar.save_button);
          } },
    };
    // Covers every prompt that takes a name, including a save started while the browser is closed.
    for (const auto& [what, open] : prompts)
    {
        // Something else has the keys before the prompt opens.
        rig.inner().grabKeyboardFocus();
        // Opens the prompt while the rig's inner component still holds keyboard focus.
        open();
        ASSERT_TRUE (panel().isShowing()) << what;
        // Keys are sent without clicking the editor, unlike `type()`. The text only arrives if the
        // prompt took keyboard focus itself when it opened.
        for (const auto c : juce::String ("Kit 7"))
            driver->key (juce::KeyPress (0, {}, c));
        EXPECT_EQ (panel().textEditor.getText(), "Kit 7") << what;
        click (panel().cancelButton);
    }
}

TEST_F (Packs, TheChoosersAskWhatTheyShould)
{
    // The folder the image chooser is expected to start in. The import and export choosers start
    // from a default File.
    const auto generic = quenz::getSettingsFolder().getChildFile ("generic");
    const int open = juce::FileBrowserComponent::openMode;
    // These three actions launch choosers in this order, and `expected` lists them in the same
    // order. With `chosen` empty, each one is cancelled.
    edit ("Drums Alpha", imageAction);
    click (*menu().importButton);
    edit ("Drums Alpha", exportAction);
    struct Expected
    {
        const char* title;
        juce::File start;
        const char* patterns;
        int flags;
    };
    // The image chooser filters png and jpeg files. Import allows several files but only *.zvesk.
    // Export selects directories only.
    const Expected expected[] {
        { "Select a png or jpeg image.", generic, "*.png;*.jpeg;*.jpg", open | juce::FileBrowserComponent::canSelectFiles },
        { "Select the packs to import (*.zvesk files).", {}, "*.zvesk", open | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectMultipleItems },
        { "Export Pack...", {}, "*", open | juce::FileBrowserComponent::canSelectDirectories },
    };
    // Exactly three requests are expected, one per action and none extra.
    ASSERT_EQ (choices.size(), std::size (expected));
    for (std::size_t i = 0; i < choices.size(); ++i)
    {
        EXPECT_EQ (choices[i].title, expected[i].title);
        EXPECT_EQ (choices[i].start, expected[i].start) << expected[i].title;
        EXPECT_EQ (choices[i].patterns, expected[i].patterns) << expected[i].title;
        EXPECT_EQ (choices[i].flags, expected[i].flags) << expected[i].title;
    }
    // Cancelled, each changed nothing; the export prompt went away with its chooser.
    EXPECT_FALSE (panel().isVisible());
    EXPECT_EQ (names (list().cells, list().numCells), allPacks);
}

TEST_F (Packs, EditActionsDoTheirWorkAndTheListFollows)
{
    // Rename.
    edit ("Drums Alpha", renameAction);
    // Renaming Drums Alpha to Beats moves its folder and its thumbnail, and the list shows Beats
    // in Drums Alpha's place.
    type ("Beats");
    click (panel().confirmButton);
    EXPECT_TRUE (BrowserFixture::packFolder ("Beats").isDirectory());
    EXPECT_FALSE (BrowserFixture::packFolder ("Drums Alpha").exists());
    EXPECT_TRUE (BrowserFixture::thumbnails().getChildFile ("Beats.png").existsAsFile());
    EXPECT_EQ (names (list().cells, list().numCells), (std::vector<std::string> { "Factory", "Beats", "Empty Pack", "Zed Kits" }));

    // A name the pack rules refuse: told, nothing touched.
    for (const auto* refused : { "a/b", "..", "Zed Kits" })
    {
        edit ("Beats", renameAction);
        type (refused);
        click (panel().confirmButton);
        EXPECT_TRUE (panel().isVisible()) << refused;
        EXPECT_EQ (panel().title, "Rename pack Beats to") << refused;
        EXPECT_FALSE (panel().text.empty()) << refused;
        // A second confirm on the refused prompt must still leave the Beats folder in place.
        click (panel().confirmButton);
        EXPECT_TRUE (BrowserFixture::packFolder ("Beats").isDirectory()) << refused;
    }

    // Image: the chosen file becomes the pack's image.
    const auto source = BrowserFixture::thumbnails().getChildFile ("Beats.png");
    chosen = { source };
    edit ("Zed Kits", imageAction);
    click (panel().confirmButton);
    // The new image is stored under the pack's own name, byte for byte the same as the source, and
    // the cell loads it.
    EXPECT_TRUE (BrowserFixture::thumbnails().getChildFile ("Zed Kits.png").hasIdenticalContentTo (source));
    EXPECT_TRUE (cell ("Zed Kits").thumbnail.isValid());

    // Export, delete, import: the pack comes back from its archive.
    const juce::TemporaryFile exportFolder;
    exportFolder.getFile().createDirectory();
    chosen = { exportFolder.getFile() };
    edit ("Zed Kits", exportAction);
    // The archive is named after the pack with the .zvesk extension, inside the chosen folder.
    const auto archive = exportFolder.getFile().getChildFile ("Zed Kits.zvesk");
    EXPECT_TRUE (archive.existsAsFile());
    // Export has no prompt left open once its chooser has answered.
    EXPECT_FALSE (panel().isVisible());

    // The delete prompt asks first, and only the confirm removes the folder.
    edit ("Zed Kits", deleteAction);
    click (panel().confirmButton);
    EXPECT_FALSE (BrowserFixture::packFolder ("Zed Kits").exists());
    EXPECT_EQ (names (list().cells, list().numCells), (std::vector<std::string> { "Factory", "Beats", "Empty Pack" }));

    // Importing the archive restores the pack's folder, its presets and its place in the list.
    chosen = { archive };
    click (*menu().importButton);
    EXPECT_TRUE (BrowserFixture::presetFile ("Zed Kits", "Zen Garden").existsAsFile());
    EXPECT_EQ (names (list().cells, list().numCells), (std::vector<std::string> { "Factory", "Beats", "Empty Pack", "Zed Kits" }));
    exportFolder.getFile().deleteRecursively();
}

// Factory is protected by its exact name only. A "factory" folder in lower case can still be
// deleted.
TEST_F (Packs, FactoryIsKeptButFactoryInAnotherCaseIsNot)
{
    BrowserFixture::packFolder ("factory").createDirectory();
    ui().database->rescan();
    // Confirming the refusal prompt for Factory leaves Factory's folder in place.
    edit ("Factory", deleteAction);
    click (panel().confirmButton);
    EXPECT_TRUE (BrowserFixture::packFolder ("Factory").isDirectory());

    edit ("factory", deleteAction);
    EXPECT_EQ (panel().title, "Delete pack: factory");
    click (panel().confirmButton);
    EXPECT_FALSE (BrowserFixture::packFolder ("factory").exists());
    EXPECT_TRUE (BrowserFixture::packFolder ("Factory").isDirectory());
}

TEST_F (Packs, ACreatedPackIsScrolledIntoView)
{
    // Six extra packs make ten in all. The content is then 2000 high in an 896-high view, so the
    // furthest the list can scroll is 1104.
    for (int i = 0; i < 6; ++i)
        BrowserFixture::packFolder (("More " + std::to_string (i)).c_str()).createDirectory();
    ui().database->rescan();
    click (*menu().createButton);
    type ("Zz New");
    click (panel().confirmButton);
    ASSERT_TRUE (BrowserFixture::packFolder ("Zz New").isDirectory());
    const auto& created = cell ("Zz New");
    // The list scrolls as far as it goes: the new (last) cell is in view at the bottom.
    EXPECT_EQ (list().getViewPositionY(), list().getViewedComponent()->getHeight() - list().getHeight());
    EXPECT_TRUE (list().getViewArea().contains (created.getBounds()));
}

TEST_F (Packs, TheShopButtonOpensOurPacksPage)
{
    std::vector<juce::URL> opened;
    // The launcher records URLs instead of opening them.
    quenz::gui::Link_Launcher::replacement = [&] (const juce::URL& url) { opened.push_back (url); };
    click (*menu().shopButton);
    // The hook is cleared before the ASSERT, so a failing assert cannot leave it pointing at this
    // test's local vector.
    quenz::gui::Link_Launcher::replacement = nullptr;
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].toString (false), quenz::gui::web_page (quenz::gui::Web_Page::packs).toString (false));
}

TEST_F (Packs, HelpBubblesOfThePacksColumn)
{
    auto& tooltip = *browser->overlay.tooltip;
    auto& overlay = browser->overlay;
    // The mouse is parked away from every target before the pump, so no bubble is pending when the
    // cases start.
    driver->move ({ 600.0f, 600.0f });
    // The callbacks the editor posts as it opens run first (see the browser's help test).
    quenz::test::pumpMessagesFor (300);
    struct Case
    {
        const char* text;
        std::function<juce::Component&()> target;
        std::function<juce::Point<float>()> mouse;
        std::function<juce::Point<int> (juce::Rectangle<int>)> place;
        int width;
    };
    auto& c = cell ("Drums Alpha");
    // The bubble is centred horizontally on the target and placed 55 above its top, or 18 below
    // its bottom. For a target (20, 100, 100, 30) and width 180: x = 20 + (100 − 180)/2 = −20, y
    // above = 45, y below = 148.
    const auto centredAbove = [] (int width) { return [width] (juce::Rectangle<int> r) { return juce::Point<int> (r.getX() + (r.getWidth() - width) / 2, r.getY() - 55); }; };
    const auto centredBelow = [] (int width) { return [width] (juce::Rectangle<int> r) { return juce::Point<int> (r.getX() + (r.getWidth() - width) / 2, r.getBottom() + 18); }; };
    // `target`, `mouse` and `place` are lambdas, so positions are read only when each case runs,
    // after the pump and any earlier layout.
    for (const auto& [text, target, mouse, place, width] : std::vector<Case> {
             { "Import preset pack", [&]() -> juce::Component& { return *menu().importButton; }, [&] { return centre (*menu().importButton); }, centredBelow (180), 180 },
             { "Create preset pack", [&]() -> juce::Component& { return *menu().createButton; }, [&] { return centre (*menu().createButton); }, centredBelow (180), 180 },
             { "Shop expansion packs", [&]() -> juce::Component& { return *menu().shopButton; }, [&] { return centre (*menu().shopButton); }, centredAbove (200), 200 },
             { "Edit pack", [&]() -> juce::Component& { return c.editButton; }, [&] { return centre (c.editButton); }, centredAbove (100), 100 },
             { "Go to pack", [&]() -> juce::Component& { return c; }, [&] { return at (c, { 96, 100 }); }, [] (juce::Rectangle<int> r) { return juce::Point<int> (r.getX() - 100, r.getY() + 75); }, 100 },
             { "Show/Hide", [&]() -> juce::Component& { return c.eye; }, [&] { return centre (c.eye); }, [] (juce::Rectangle<int> r) { return juce::Point<int> (r.getX() - 122, r.getY() - 15); }, 100 } })
    {
        quenz::test::wait_for_help_bubble (*driver, tooltip, mouse, text);
        auto& component = target();
        // The target's bounds are converted into the overlay's coordinates, the space in which the
        // tooltip's own bounds are compared.
        const auto r = overlay.getLocalArea (component.getParentComponent(), component.getBounds());
        EXPECT_TRUE (tooltip.isVisible()) << text;
        EXPECT_EQ (tooltip.text, text);
        // Bubbles are 40 high, with each case's width, placed at the point that case derives from
        // the target.
        EXPECT_EQ (tooltip.getBounds(), juce::Rectangle<int> (width, 40).withPosition (place (r))) << text;
    }
}

TEST_F (Packs, TheGridOffersUserPacksAndChoosesTheFirst)
{
    // Adds a user pack whose name differs from Factory only in case. The grid must offer it even
    // though Factory is left out.
    BrowserFixture::packFolder ("factory").createDirectory();
    ui().database->rescan();
    // Saving opens the pack grid, which offers user packs only and preselects the first one.
    ui().savePreset ("Kit");
    auto& view = *browser->window.packSelection;
    ASSERT_TRUE (view.isVisible());
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (220, 260, 808, 754));
    EXPECT_EQ (names (selector().cells, selector().numCells), (std::vector<std::string> { "Drums Alpha", "Empty Pack", "Zed Kits", "factory" }));
    EXPECT_EQ (selector().getBounds(), juce::Rectangle<int> (0, 0, 752, 200));
    // Cells are 188 wide and placed 176 apart, so the fourth cell starts at 3 × 176 = 528.
    EXPECT_EQ (gridCell ("factory").getBounds(), juce::Rectangle<int> (528, 0, 188, 200));
    EXPECT_EQ (ui().getSelectedPack(), gridCell ("Drums Alpha").pack);
    EXPECT_TRUE (gridCell ("Drums Alpha").active);
    // The panel's text names the chosen pack.
    EXPECT_EQ (panel().text, "Drums Alpha");

    // Hovering never shows an eye, and no edit button shows.
    driver->move (centre (gridCell ("Zed Kits")));
    for (std::size_t i = 0; i < selector().numCells; ++i)
    {
        EXPECT_FALSE (selector().cells[i]->eye.isVisible());
        EXPECT_FALSE (selector().cells[i]->editButton.isVisible());
    }

    struct Case
    {
        const char* click;
        bool inGrid;
        const char* chosen;
    };
    // The cases run in sequence on one choice. Clicking the chosen cell again keeps it. A user
    // pack clicked in the packs column is chosen too. Factory clicked in the column is ignored, so
    // Empty Pack stays.
    for (const auto& [clicked, inGrid, chosenPack] : std::initializer_list<Case> {
             { "Zed Kits", true, "Zed Kits" },
             { "Zed Kits", true, "Zed Kits" }, // the chosen one again
             { "Empty Pack", false, "Empty Pack" }, // picked in the packs column
             { "Factory", false, "Empty Pack" }, // not a user pack: the choice stays
             { "factory", true, "factory" } })
    {
        const auto before = packsState();
        click (inGrid ? gridCell (clicked) : cell (clicked));
        EXPECT_EQ (ui().getSelectedPack()->name, chosenPack) << clicked;
        EXPECT_EQ (panel().text, chosenPack) << clicked;
        for (std::size_t i = 0; i < selector().numCells; ++i)
            EXPECT_EQ (selector().cells[i]->active, selector().cells[i]->pack->name == chosenPack) << clicked << " " << i;
        // Choosing where to save never changes the packs visibility state.
        EXPECT_EQ (packsState(), before) << clicked;
    }
    // Cancelling closes the whole pack-selection view.
    click (panel().cancelButton);
    EXPECT_FALSE (view.isVisible());
}

TEST_F (Packs, FiveUserPacksMakeTwoRows)
{
    BrowserFixture::packFolder ("Alpha 2").createDirectory();
    BrowserFixture::packFolder ("Zz").createDirectory();
    ui().database->rescan();
    // Rebuilds the grid directly, without opening the save flow.
    selector().setupCells (ui());
    EXPECT_EQ (selector().numCells, 5u);
    // With four cells per row, five user packs need two rows: 2 × 200 = 400 high.
    EXPECT_EQ (selector().getHeight(), 400);
    // The fifth cell wraps to the start of the second row, while the fourth stays last on the
    // first row.
    EXPECT_EQ (selector().cells[4]->getBounds(), juce::Rectangle<int> (0, 200, 188, 200));
    EXPECT_EQ (selector().cells[3]->getBounds(), juce::Rectangle<int> (528, 0, 188, 200));
}

TEST_F (Packs, SavingWritesIntoTheChosenPackOnly)
{
    // One full save: the name prompt, then the pack question, a click on the grid cell and a
    // confirm.
    const auto save = [&] (const juce::String& name, const char* pack) {
        click (browser->barChild ("presetSaveB"));
        type (name);
        click (panel().confirmButton);
        EXPECT_EQ (panel().title, "Select where to save your preset");
        click (gridCell (pack));
        click (panel().confirmButton);
    };
    const auto before = filesUnderRoot();

    save ("Night Kit", "Zed Kits");
    const auto file = BrowserFixture::presetFile ("Zed Kits", "Night Kit");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (panel().isVisible());
    EXPECT_EQ (current(), "Night Kit");
    EXPECT_EQ (ui().currentPreset->pack->name, "Zed Kits");
    EXPECT_TRUE (browser->row ("Night Kit")->getToggleState());
    const auto saved = json::parse (file.loadFileAsString().toStdString());
    EXPECT_EQ (saved["name"], "Night Kit");
    EXPECT_EQ (saved["vendor"], "User");
    // A new save gets a 32-character preset_id.
    EXPECT_EQ (saved["preset_id"].get<std::string>().size(), 32u);

    // The same name again: the overwrite question, then a new id.
    save ("Night Kit", "Zed Kits");
    EXPECT_TRUE (panel().isVisible());
    EXPECT_EQ (panel().title, "are you sure you want to overwrite \"Night Kit\"?");
    click (panel().cancelButton);
    // Cancelling the overwrite leaves the file exactly as it was.
    EXPECT_EQ (json::parse (file.loadFileAsString().toStdString()), saved);
    save ("Night Kit", "Zed Kits");
    click (panel().confirmButton);
    // Confirming rewrites the file, and the rewrite carries a new preset_id.
    EXPECT_NE (json::parse (file.loadFileAsString().toStdString())["preset_id"], saved["preset_id"]);

    // Slashes of either kind become "_", in the chosen folder and nowhere else.
    save ("a/b\\c", "Empty Pack");
    EXPECT_TRUE (BrowserFixture::packFolder ("Empty Pack").getChildFile ("a_b_c.vesk").existsAsFile());
    save ("../../escape", "Empty Pack");
    EXPECT_TRUE (BrowserFixture::packFolder ("Empty Pack").getChildFile (".._.._escape.vesk").existsAsFile());
    auto after = filesUnderRoot();
    // Three new files in all: Night Kit, which was only overwritten after its first save, plus the
    // two renamed files. No file appeared outside the chosen folder.
    EXPECT_EQ (after.size(), before.size() + 3);
}

TEST_F (Packs, TheSaveIconOfThePresetsBarEndsInTheSameFlow)
{
    // Calling savePreset directly skips the name prompt and goes straight to the pack question.
    ui().savePreset ("From Bar");
    EXPECT_EQ (panel().title, "Select where to save your preset");
    // Confirming without a click uses the preselected first user pack, Drums Alpha.
    click (panel().confirmButton);
    EXPECT_TRUE (BrowserFixture::presetFile ("Drums Alpha", "From Bar").existsAsFile());
    EXPECT_EQ (current(), "From Bar");
}

TEST_F (Packs, FailedSavesAreToldAndChangeNothing)
{
    struct Case
    {
        const char* what;
        juce::String name;
        std::function<void()> prepare;
        std::string title;
    };
    // A folder in the file's place: no write replaces it, even as root.
    for (const auto& [what, name, prepare, title] : std::vector<Case> {
             { "a folder in the way", "Blocked", [] { BrowserFixture::presetFile ("Drums Alpha", "Blocked").getChildFile ("keep").create(); }, "Unable to save preset Blocked" },
             { "an empty name", "", [] {}, "Unable to save preset " } })
    {
        // The first case puts a folder, holding a file named keep, where Blocked's preset file
        // would go.
        prepare();
        // A preset is loaded first, so the test can check that a failed save leaves it current.
        browser->load ("Crunch Box");
        const auto state = ui().state->nonParams.preset_state.get();
        int rescans = 0;
        // Counts list refreshes. A failed save must not trigger any.
        const qlib::signals::scoped_connection counting = ui().presetsListChanged.connect ([&] { ++rescans; });
        const quenz::test::ScopedLogCapture log;
        ui().savePreset (name);
        // Accepts the grid's default pack, which starts the write that fails.
        click (panel().confirmButton);
        EXPECT_TRUE (panel().isVisible()) << what;
        EXPECT_EQ (panel().title, title) << what;
        // The failure message offers a confirm only.
        EXPECT_FALSE (panel().cancelButton.isVisible()) << what;
        EXPECT_TRUE (panel().confirmButton.isVisible()) << what;
        EXPECT_TRUE (log.contains ("Unable to save preset to file")) << what;
        EXPECT_EQ (ui().state->nonParams.preset_state.get(), state) << what;
        EXPECT_EQ (rescans, 0) << what;
        // Confirming the failure message closes the panel.
        click (panel().confirmButton);
        EXPECT_FALSE (panel().isVisible()) << what;
        EXPECT_EQ (current(), "Crunch Box") << what;
    }
    // The failed write left the folder and its file untouched.
    EXPECT_TRUE (BrowserFixture::presetFile ("Drums Alpha", "Blocked").getChildFile ("keep").existsAsFile());
}

TEST_F (Packs, WithoutAUserPackTheQuestionSaysSoAndConfirmWritesNothing)
{
    // Deletes every user pack, so only Factory remains.
    for (const auto* pack : { "Drums Alpha", "Empty Pack", "Zed Kits" })
        BrowserFixture::packFolder (pack).deleteRecursively();
    ui().database->rescan();
    const auto before = filesUnderRoot();
    ui().savePreset ("Nowhere");
    // The pack question says that no user pack exists, the grid is empty and no pack is chosen.
    EXPECT_EQ (panel().text, quenz::presets::noUserPackLine);
    EXPECT_EQ (selector().numCells, 0u);
    EXPECT_EQ (ui().getSelectedPack(), nullptr);
    // Confirming then only closes the panel and writes no file.
    click (panel().confirmButton);
    EXPECT_FALSE (panel().isVisible());
    EXPECT_EQ (filesUnderRoot().size(), before.size());
}

TEST_F (Packs, TheLineFollowsTheGridWhenARescanRebuildsIt)
{
    ui().savePreset ("Kit");
    // Picks Zed Kits, so the later steps can check that this choice survives.
    click (gridCell ("Zed Kits"));
    // A pack created meanwhile in the packs column: the grid is rebuilt and chooses it.
    click (*menu().createButton);
    type ("New One");
    click (panel().confirmButton);
    EXPECT_EQ (panel().title, "Create new pack, enter name"); // the create prompt replaced the save one
    ui().savePreset ("Kit");
    // The save flow is reopened and Zed Kits picked again, before the rescan below.
    click (gridCell ("Zed Kits"));
    ui().database->rescan(); // the grid's records are renewed: the choice survives
    EXPECT_EQ (ui().getSelectedPack()->name, "Zed Kits");
    EXPECT_EQ (panel().text, "Zed Kits");
    click (panel().confirmButton);
    // The save lands in the pack chosen before the rescan.
    EXPECT_TRUE (BrowserFixture::presetFile ("Zed Kits", "Kit").existsAsFile());
}

TEST_F (Packs, ASavedPresetLoadsAndSavesAgainToTheSameFile)
{
    // The first save goes to Zed Kits through the grid.
    ui().savePreset ("Round Trip");
    click (gridCell ("Zed Kits"));
    click (panel().confirmButton);
    const auto file = BrowserFixture::presetFile ("Zed Kits", "Round Trip");
    const auto first = file.loadFileAsString();

    // The driver is released before a second EditorRig opens. From here on, that instance is
    // driven only through its state's hooks.
    driver.reset();
    EditorRig fresh;
    fresh.open();
    auto& other = *fresh.context().presets_ui_state;
    // The second instance loads the saved file, so its save can reuse the same name.
    other.loadPreset (file.getFullPathName().toStdString());
    // No chooser is expected in this flow.
    other.chooserLauncher = nullptr;
    std::vector<std::string> titles;
    // The second instance's prompts are answered by a hand of their own: confirm, in the last grid cell.
    other.showConfirmCancel = [&] (const auto& setup, const auto& answer) {
        // Records each prompt's title in order. Both prompts are answered at once with the same
        // answer.
        titles.push_back (setup.title.toStdString());
        answer ({ {}, nullptr });
    };
    // Picks Zed Kits from the second instance's own database, or returns null if that pack is
    // absent.
    other.getSelectedPack = [&]() -> const quenz::presets::PresetDatabase::PackInfo* {
        for (std::uint64_t p = 0; p < other.database->numPacks; ++p)
            if (other.database->packs[p].name == "Zed Kits")
                return &other.database->packs[p];
        return nullptr;
    };
    other.savePreset ("Round Trip");
    // The pack question comes first, then the overwrite question, because the file already exists.
    EXPECT_EQ (titles, (std::vector<std::string> { "Select where to save your preset", "are you sure you want to overwrite \"Round Trip\"?" }));
    const auto second = file.loadFileAsString();
    auto a = json::parse (first.toStdString());
    auto b = json::parse (second.toStdString());
    EXPECT_NE (a["preset_id"], b["preset_id"]);
    // With the ids removed, both saves must be identical. Equal string lengths then also hold,
    // since both ids have the same length.
    a.erase ("preset_id");
    b.erase ("preset_id");
    EXPECT_EQ (a, b);
    EXPECT_EQ (first.length(), second.length());
}
