// The voice preset box on the mix page, driven as a user drives it: clicks on its real icons,
// rows and fields, typed keys and Return, in a window (Xvfb in CI; skipped without a display).
// Every step checks the files in the voice's folder, the voice's remembered preset name, the
// box's text and which panel is open.
#include <gtest/gtest.h>

#include <gui/Edit_Section.h>
#include <gui/Mix_Edit_Section.h>
#include <gui/Pads_Section.h>
#include <gui/Voice_Preset_Box.h>
#include <gui/Voice_Preset_Menu.h>
#include <gui/Voice_Preset_Save_Dialog.h>
#include <plugin/Paths.h>
#include <presets/VoicePresets.h>

#include "support/LogCapture.h"
#include "support/NamedPipes.h"
#include "support/gui/BrowserFixture.h"
#include "support/gui/EditorOnDesktop.h"
#include "support/gui/EditorSupport.h"

#include <functional>
#include <iostream>
#include <string>
#include <vector>

using quenz::Voice;
using quenz::gui::Voice_Preset_Box;
using quenz::gui::Voice_Preset_Menu;
using quenz::gui::Voice_Preset_Save_Dialog;
using quenz::test::BrowserFixture;
using quenz::test::ScopedLogCapture;

namespace
{
// The panel state that panels() reads from what is visible: the list, the save dialog, and whether
// the burger or close icon shows. Any combination that fits none of the first three counts as
// inconsistent, so a half-updated box fails the step.
enum class Panels
{
    closed,
    list,
    dialog,
    inconsistent,
};

// EXPECT_STREQ compares these strings, so a mismatch prints names such as "list" rather than
// numbers. The trailing "?" covers a value outside the four enumerators, which the switch alone
// would not return for.
const char* to_string (Panels panels)
{
    switch (panels)
    {
        case Panels::closed: return "closed";
        case Panels::list: return "list";
        case Panels::dialog: return "dialog";
        case Panels::inconsistent: return "inconsistent";
    }
    return "?";
}

// Each enumerator maps to exactly one case in run(). Only the actions whose comment mentions
// `text`, `row` or `voice` read those Step fields; the rest ignore them.
enum class Do
{
    open_list,    // the burger icon
    close_list,   // the close icon
    save_icon,    // the save icon
    previous,     // the left arrow
    next,         // the right arrow
    type,         // a press on the name field, then the keys of `text`
    enter,        // Return
    escape,       // Escape
    confirm,      // the dialog's check icon
    cancel,       // the dialog's close icon
    click_row,    // a press on row `row` of the list
    hover_row,    // the mouse over row `row`
    delete_icon,  // the hovered row's delete icon
    yes_delete,   // the pending row's check icon
    no_delete,    // the pending row's close icon
    field,        // a press on the name field
    background,   // a press on the dialog's own background
    outside,      // a press on the mix page, outside the box and its panels
    pad,          // a press on the pad of `voice`: a new edit voice
    kit_load,     // a kit preset loads
};

// One user action and the state expected once its posted messages have run. The four expectations
// are checked in play() after every step, in the order panels, files, remembered, shown.
struct Step
{
    Do action;
    Panels panels;
    // Compared with on_disk() for whatever voice is the edit voice after the step. After a pad
    // press to the snare this is the snare's folder, not the kick's.
    const char* files;      // the voice's folder afterwards, names "|"-separated in byte order
    const char* remembered; // the edit voice's entry of voice_preset_states
    const char* shown;      // the box's text
    // The defaulted fields let a step's braces stop after `shown`. A step that needs `check` must
    // still spell out text, row and voice before it, which is why many steps carry `{}, 0,
    // Voice::Kick_A`.
    std::string text = {};
    int row = 0;
    Voice voice = Voice::Kick_A;
    // Extra assertions, run after the four standard comparisons. They can also change the disk, as
    // the folder-creating check in the failed-save test does.
    std::function<void()> check = {};
};

// A named run of steps, always started from the clean state that start() builds. The files are
// written first, then prepare runs, then the remembered names are reset.
struct Sequence
{
    std::string what;
    std::vector<std::pair<std::string, std::string>> files; // name (without extension) and content; "" copies "init"
    std::vector<Step> steps;
    // Runs after the preset files are written and before the remembered names and list are reset.
    // The list-order test uses it to add a folder link, a named pipe and a link to the pipe.
    std::function<void()> prepare = {};
};

// Joins with "|" and adds no separator before the first name. For example {"a","b","init"} gives
// "a|b|init", and an empty vector gives "".
std::string join (const std::vector<std::string>& names)
{
    std::string joined;
    for (const auto& name : names)
    {
        if (! joined.empty())
            joined.push_back ('|');
        joined.append (name);
    }
    return joined;
}

// Each accessor walks from the editor's inner component, so the tests always reach the live box,
// menu and dialog of the mix page rather than cached pointers.
class VoicePresetBox : public quenz::test::EditorOnDesktopAfter<BrowserFixture>
{
protected:
    // row_child (7) is cast to Edit_Section by reference. A different component there makes
    // dynamic_cast throw std::bad_cast instead of returning null.
    quenz::gui::Mix_Edit_Section& mix() { return *dynamic_cast<quenz::gui::Edit_Section&> (*rig.inner().row_child (7)).mix; }
    Voice_Preset_Box& box() { return *mix().preset_box; }
    Voice_Preset_Menu& menu() { return *mix().preset_menu; }
    Voice_Preset_Save_Dialog& dialog() { return *mix().save_dialog; }

    // The kick's folder is the default because every sequence starts with kick a as the edit
    // voice.
    static juce::File folder (Voice voice = Voice::Kick_A) { return quenz::presets::getVoicePresetFolder (voice); }
    // Appends the preset extension. A name with a slash, such as "sub/Mid", lands in a sub-folder
    // of the voice's folder.
    static juce::File preset (const juce::String& name, Voice voice = Voice::Kick_A)
    {
        return folder (voice).getChildFile (name + ".quenzvoicepreset");
    }

    /** Every entry of the folder (hidden ones and folders too), extensions dropped from presets. */
    static std::string on_disk (Voice voice = Voice::Kick_A)
    {
        // Not recursive, so a sub-folder shows only by its own name. For example "sub/Mid" appears
        // as "sub".
        std::vector<std::string> names;
        for (const auto& entry : folder (voice).findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        {
            auto name = entry.getFileName();
            // The extension is dropped only from entries that exist as files, and 17 is the length
            // of ".quenzvoicepreset". A directory named "x.quenzvoicepreset" therefore keeps its
            // full name, as the failed-save test expects.
            if (entry.existsAsFile() && name.endsWith (".quenzvoicepreset"))
                name = name.dropLastCharacters (17);
            names.push_back (name.toStdString());
        }
        // std::sort on std::string orders by byte, so upper case comes before lower case. The
        // files "Zed", "apple", "init" and folder "sub" give "Zed|apple|init|sub".
        std::sort (names.begin(), names.end());
        return join (names);
    }

    // Reads the plugin's stored state, indexed by the current edit voice. The value therefore
    // follows a pad press to the snare.
    std::string remembered()
    {
        return rig.plugin.getState().nonParams.voice_preset_states.get()[quenz::toIndex (rig.context().edit_voice.get())];
    }

    // Keeps the menu's own order and does not sort, so it checks how the list is ordered. With
    // "Zed", "apple" and "sub/Mid" it gives "init|apple|Mid|Zed".
    std::string listed()
    {
        std::vector<std::string> names;
        for (const auto& file : menu().files)
            names.push_back (file.getFileNameWithoutExtension().toStdString());
        return join (names);
    }

    // The icons must agree with the panels. When nothing is open, or the dialog is open, the
    // burger shows and the close icon hides. When the list is open it is the reverse. A visible
    // list with the burger still showing is reported as inconsistent.
    Panels panels()
    {
        const auto icons_closed = box().menu_button.isVisible() && ! box().close_button.isVisible();
        const auto icons_open = ! box().menu_button.isVisible() && box().close_button.isVisible();
        if (! menu().isVisible() && ! dialog().isVisible() && icons_closed)
            return Panels::closed;
        if (menu().isVisible() && ! dialog().isVisible() && icons_open)
            return Panels::list;
        if (! menu().isVisible() && dialog().isVisible() && icons_closed)
            return Panels::dialog;
        return Panels::inconsistent;
    }

    // The component's bounds are in its parent's coordinates, so they are mapped into the inner
    // component's space, where the driver clicks.
    juce::Point<float> centre (juce::Component& component)
    {
        return rig.inner().getLocalArea (component.getParentComponent(), component.getBounds().toFloat()).getCentre();
    }
    // Rows are 35 pixels tall in the menu's content, and y = 35·row + 17 lands inside a row. For
    // example row 2 gives (120, 87), which is then mapped to inner coordinates. A row past the
    // last entry still gives a point.
    juce::Point<float> in_row (int row) { return rig.inner().getLocalPoint (&menu().content, juce::Point<int> (120, row * 35 + 17)).toFloat(); }
    void click (juce::Component& component) { driver->click (centre (component)); }

    // Settling after the click lets the field take focus before keys arrive. End then puts the
    // caret after any existing text, so keys append. With "x" left in the field, typing "y" saves
    // "xy".
    void type (const juce::String& text)
    {
        click (dialog().name_editor);
        settle();
        driver->key (juce::KeyPress (juce::KeyPress::endKey));
        // Each character is sent as a key press with no key code and the character as its text, so
        // upper case reaches the field as typed.
        for (const auto c : text)
            driver->key (juce::KeyPress (0, {}, c));
    }

    void run (const Step& step)
    {
        switch (step.action)
        {
            case Do::open_list: click (box().menu_button); break;
            case Do::close_list: click (box().close_button); break;
            case Do::save_icon: click (box().save_button); break;
            case Do::previous: click (box().previous_button); break;
            case Do::next: click (box().next_button); break;
            case Do::type: type (step.text); break;
            case Do::enter: driver->key (juce::KeyPress (juce::KeyPress::returnKey)); break;
            case Do::escape: driver->key (juce::KeyPress (juce::KeyPress::escapeKey)); break;
            case Do::confirm: click (dialog().confirm_button); break;
            case Do::cancel: click (dialog().cancel_button); break;
            case Do::click_row: driver->click (in_row (step.row)); break;
            case Do::hover_row: driver->move (in_row (step.row)); break;
            case Do::delete_icon: click (menu().content.delete_button); break;
            case Do::yes_delete: click (menu().content.confirm_button); break;
            case Do::no_delete: click (menu().content.cancel_button); break;
            case Do::field: click (dialog().name_editor); break;
            // (200, 250) is in the dialog's own coordinates and inside its 411 × 308 bounds, so
            // the press hits the dialog background rather than the mix page.
            case Do::background: driver->click (rig.inner().getLocalPoint (&dialog(), juce::Point<int> (200, 250)).toFloat()); break;
            // In mix coordinates the box spans y 1 to 51 and the panels start at y 58. y = 54
            // falls in that gap, outside the box and both panels.
            case Do::outside: driver->click (rig.inner().getLocalPoint (&mix(), juce::Point<int> (200, 54)).toFloat()); break;
            case Do::pad:
            {
                // The pads are the inner component's row 5. The click point adds the pad's
                // position to the section's position, plus a fixed offset into the pad.
                auto& pads = dynamic_cast<quenz::gui::Pads_Section&> (*rig.inner().row_child (5));
                driver->click ((pads.getPosition() + pads.pad (step.voice).getPosition()).toFloat() + juce::Point<float> (105.0f, 100.0f));
                break;
            }
            // Loads the kit preset through the browser helper. After it the remembered name is ""
            // and the box shows the voice's name, as the "after a kit preset load" sequence
            // expects.
            case Do::kit_load: quenz::test::Browser { rig.context() }.load ("Dusty Tape"); break;
        }
    }

    /**
     * Lets the messages the step posted run, as the message loop does between a user's actions
     * (the field hands Return on, and takes a text set from code, through posted messages).
     */
    static void settle()
    {
        // The flag is set by a message queued behind whatever the step posted. Once it runs, those
        // earlier messages have been delivered. The EXPECT fails the step if pumping stops before
        // the flag is set.
        bool delivered = false;
        juce::MessageManager::callAsync ([&delivered] { delivered = true; });
        EXPECT_TRUE (quenz::test::pumpMessagesUntil ([&delivered] { return delivered; }));
    }

    /** Back to kick a with only its "init", named "init", the panels closed and the list read. */
    void start (const Sequence& sequence)
    {
        // The edit voice is reset first, because some sequences end on the snare and every
        // sequence's files and checks assume the kick.
        rig.context().edit_voice.set (Voice::Kick_A);
        // The snare's folder is cleared too, since the pad sequences save into it. Everything but
        // "init" is removed recursively, including sub-folders, links and pipes left by earlier
        // sequences.
        for (const auto voice : { Voice::Kick_A, Voice::Snare_A })
            for (const auto& entry : folder (voice).findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                if (entry.getFileName() != "init.quenzvoicepreset")
                    entry.deleteRecursively();
        // An empty content string copies the kick's "init" byte for byte. That is how later checks
        // can compare a saved preset's bytes against "init".
        const auto init = preset ("init");
        for (const auto& [name, content] : sequence.files)
        {
            // Needed for names with a folder part, such as "sub/Mid", whose sub-folder was deleted
            // above.
            preset (name).getParentDirectory().createDirectory();
            if (content.empty())
                init.copyFileTo (preset (name));
            else
                preset (name).replaceWithText (content);
        }
        if (sequence.prepare)
            sequence.prepare();
        // Every voice's remembered name becomes "init", not only the kick's. This keeps a previous
        // sequence's save on the snare from leaking into the next one.
        auto names = rig.plugin.getState().nonParams.voice_preset_states.get();
        names.fill ("init");
        rig.plugin.getState().nonParams.voice_preset_states.set (names);
        // Closes any panel left open and rereads the folder so the list holds the files just
        // written. Settling then lets the resulting messages run before the first step.
        box().close_panels();
        menu().list_voice_preset_files();
        settle();
    }

    // Failures carry a trace such as "a new name, step 3" (steps counted from 1), so a failing
    // expectation names its sequence and step.
    void play (const std::vector<Sequence>& sequences)
    {
        for (const auto& sequence : sequences)
        {
            start (sequence);
            for (std::size_t i = 0; i < sequence.steps.size(); ++i)
            {
                const auto& step = sequence.steps[i];
                SCOPED_TRACE (sequence.what + ", step " + std::to_string (i + 1));
                run (step);
                settle();
                // Both sides go through to_string, so the message shows names such as "dialog"
                // against "closed".
                EXPECT_STREQ (to_string (panels()), to_string (step.panels));
                EXPECT_EQ (on_disk (rig.context().edit_voice.get()), step.files);
                EXPECT_EQ (remembered(), step.remembered);
                EXPECT_EQ (box().name_text, juce::String (step.shown));
                if (step.check)
                    step.check();
            }
        }
    }

    // Reads the preset's file as text. The overwrite checks compare it with "{}" or with "init"'s
    // bytes.
    std::string bytes_of (const juce::String& name) { return preset (name).loadFileAsString().toStdString(); }
};

// The dialog state is named dialog_open because inside the tests `dialog` names the fixture's
// accessor.
constexpr auto closed = Panels::closed;
constexpr auto list = Panels::list;
constexpr auto dialog_open = Panels::dialog;
} // namespace

TEST_F (VoicePresetBox, SavingTypedNamesAsksBeforeOverwritingAndRefusesNamesThatLeaveTheFolder)
{
    // Builds a check for a given expected text: the field shows that text, stays visible, and no
    // overwrite question is pending. The typed "My Kick" is expected as "my kick".
    const auto field_text = [this] (const char* expected) {
        return [this, expected] {
            EXPECT_EQ (dialog().name_editor.getText(), juce::String (expected));
            EXPECT_TRUE (dialog().name_editor.isVisible());
            EXPECT_FALSE (dialog().asking_to_overwrite());
        };
    };
    // While the overwrite question is asked, the field is hidden and pending_overwrite holds the
    // full path of "a". The file still holds "{}", so nothing was written before the answer.
    const auto asking = [this] {
        EXPECT_TRUE (dialog().asking_to_overwrite());
        EXPECT_FALSE (dialog().name_editor.isVisible());
        EXPECT_EQ (dialog().pending_overwrite, preset ("a").getFullPathName());
        EXPECT_EQ (bytes_of ("a"), "{}");
    };

    std::vector<Sequence> sequences {
        { "a new name",
          {},
          {
              { Do::save_icon, dialog_open, "init", "init", "init", {}, 0, Voice::Kick_A, field_text ("") },
              { Do::type, dialog_open, "init", "init", "init", "My Kick", 0, Voice::Kick_A, field_text ("my kick") },
              { Do::enter, closed, "init|my kick", "my kick", "my kick" },
          } },
        { "an existing name, confirmed",
          { { "a", "{}" } },
          {
              { Do::save_icon, dialog_open, "a|init", "init", "init" },
              { Do::type, dialog_open, "a|init", "init", "init", "a", 0, Voice::Kick_A, field_text ("a") },
              { Do::enter, dialog_open, "a|init", "init", "init", {}, 0, Voice::Kick_A, asking },
              { Do::confirm, closed, "a|init", "a", "a", {}, 0, Voice::Kick_A, [this] {
                   // The kick still has the values "init" was written from.
                   EXPECT_EQ (bytes_of ("a"), bytes_of ("init"));
               } },
          } },
        { "an existing name, cancelled",
          { { "a", "{}" } },
          {
              { Do::save_icon, dialog_open, "a|init", "init", "init" },
              { Do::type, dialog_open, "a|init", "init", "init", "A" },
              { Do::confirm, dialog_open, "a|init", "init", "init", {}, 0, Voice::Kick_A, asking },
              { Do::cancel, closed, "a|init", "init", "init", {}, 0, Voice::Kick_A, [this] { EXPECT_EQ (bytes_of ("a"), "{}"); } },
          } },
        { "the question ends when the dialog opens again",
          { { "a", "{}" } },
          {
              { Do::save_icon, dialog_open, "a|init", "init", "init" },
              { Do::type, dialog_open, "a|init", "init", "init", "a" },
              { Do::enter, dialog_open, "a|init", "init", "init", {}, 0, Voice::Kick_A, asking },
              { Do::save_icon, closed, "a|init", "init", "init" },
              { Do::save_icon, dialog_open, "a|init", "init", "init", {}, 0, Voice::Kick_A, field_text ("") },
          } },
        { "a dot inside the name", {}, { { Do::save_icon, dialog_open, "init", "init", "init" }, { Do::type, dialog_open, "init", "init", "init", "v1.2" }, { Do::enter, closed, "init|v1.2", "v1.2", "v1.2" } } },
        { "right after saving a new name, next loads entry 0",
          { { "a", "" } },
          {
              { Do::save_icon, dialog_open, "a|init", "init", "init" },
              { Do::type, dialog_open, "a|init", "init", "init", "zz" },
              { Do::enter, closed, "a|init|zz", "zz", "zz" },
              { Do::next, closed, "a|init|zz", "init", "init" },
          } },
        { "right after saving a new name, previous loads entry 0",
          { { "a", "" } },
          {
              { Do::next, closed, "a|init", "a", "a" },
              { Do::save_icon, dialog_open, "a|init", "a", "a" },
              { Do::type, dialog_open, "a|init", "a", "a", "yy" },
              { Do::enter, closed, "a|init|yy", "yy", "yy" },
              { Do::previous, closed, "a|init|yy", "init", "init" },
          } },
    };
    // Each refused name leaves the dialog open with the field unchanged, after both Return and the
    // check icon. The kick's folder stays "a|init".
    for (const char* refused : { "a/b", "a?b", ".", "..", ".hidden", "a\\b", "a:b" })
        sequences.push_back ({ std::string ("refused: ") + refused,
                               { { "a", "{}" } },
                               {
                                   { Do::save_icon, dialog_open, "a|init", "init", "init" },
                                   { Do::type, dialog_open, "a|init", "init", "init", refused },
                                   { Do::enter, dialog_open, "a|init", "init", "init", {}, 0, Voice::Kick_A, field_text (refused) },
                                   { Do::confirm, dialog_open, "a|init", "init", "init", {}, 0, Voice::Kick_A, field_text (refused) },
                               } });

    // Counts entries in the parent of the voice folders and in its parent before the run. A
    // refused name that escaped the voice's folder would raise one of these counts.
    const auto voice_presets = folder().getParentDirectory();
    // Taken before play() so the comparisons after it see only what the refused names could have
    // added.
    const auto before = voice_presets.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size();
    const auto root_before = voice_presets.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size();
    play (sequences);
    // "." and ".." would have named the voice's folder and "Voice Presets" itself.
    EXPECT_FALSE (voice_presets.getChildFile ("Kick_A.quenzvoicepreset").exists());
    EXPECT_FALSE (voice_presets.getParentDirectory().getChildFile ("Voice Presets.quenzvoicepreset").exists());
    EXPECT_EQ (voice_presets.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), before);
    EXPECT_EQ (voice_presets.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), root_before);
}

TEST_F (VoicePresetBox, FailedSavesKeepTheDialogOpenAndSaySo)
{
    // Captures log output for the whole test, so the counts below include every sequence in it.
    const ScopedLogCapture log;
    // A failed save keeps the dialog and field visible with the typed text intact, and sets
    // save_failed.
    const auto failed = [this] (const juce::String& typed) {
        return [this, typed] {
            EXPECT_TRUE (dialog().save_failed);
            EXPECT_TRUE (dialog().name_editor.isVisible());
            EXPECT_EQ (dialog().name_editor.getText(), typed);
        };
    };
    // Each repeated unit is three bytes, so 128 of them give the 384 bytes.
    const auto long_name = juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 128); // 384 bytes
    // Makes sure the failure comes from the name's length, not from the name being cleaned into a
    // different file name.
    ASSERT_EQ (juce::File::createLegalFileName (long_name), long_name);

    const std::vector<Sequence> sequences {
        { "a folder in the file's place",
          { { "a", "" } },
          {
              { Do::next, closed, "a|init", "a", "a", {}, 0, Voice::Kick_A, [] { folder().getChildFile ("x.quenzvoicepreset").createDirectory(); } },
              { Do::save_icon, dialog_open, "a|init|x.quenzvoicepreset", "a", "a" },
              { Do::type, dialog_open, "a|init|x.quenzvoicepreset", "a", "a", "x" },
              { Do::enter, dialog_open, "a|init|x.quenzvoicepreset", "a", "a", {}, 0, Voice::Kick_A, failed ("x") },
              // A new name clears the failure; that one saves.
              { Do::type, dialog_open, "a|init|x.quenzvoicepreset", "a", "a", "y", 0, Voice::Kick_A, [this] { EXPECT_FALSE (dialog().save_failed); } },
              { Do::enter, closed, "a|init|x.quenzvoicepreset|xy", "xy", "xy" },
          } },
        { "a name beyond the file system's limit",
          {},
          {
              { Do::save_icon, dialog_open, "init", "init", "init" },
              { Do::type, dialog_open, "init", "init", "init", long_name.toStdString() },
              { Do::enter, dialog_open, "init", "init", "init", {}, 0, Voice::Kick_A, failed (long_name) },
              { Do::cancel, closed, "init", "init", "init" },
              // Opened again, it asks for a name as before.
              { Do::save_icon, dialog_open, "init", "init", "init", {}, 0, Voice::Kick_A, [this] { EXPECT_FALSE (dialog().save_failed); } },
          } },
        { "a preset that is not JSON",
          { { "bad", "not json" } },
          {
              { Do::open_list, list, "bad|init", "init", "init" },
              { Do::click_row, list, "bad|init", "init", "init", {}, 1 },
          } },
    };
    // Only the first two sequences fail a save. The third fails a load when row 1, "bad", is
    // clicked, and the remembered name stays "init".
    play (sequences);
    // One failure is the folder named "x.quenzvoicepreset" in the file's place, the other the
    // 384-byte name.
    EXPECT_EQ (log.count ("Unable to save voice preset to file "), 2);
    EXPECT_EQ (log.count ("Error loading voice preset from file "), 1);
}

TEST_F (VoicePresetBox, TheListStepsLoadsAndDeletesInItsOrder)
{
    const ScopedLogCapture log;
    // Returns a check comparing the menu's order with the expected "|"-joined names.
    const auto listing = [this] (const char* expected) { return [this, expected] { EXPECT_EQ (listed(), expected); }; };
    // Row 0 is "init" and is expected without a delete icon. On other rows the icon sits at x 376,
    // y 35·row + 7, 21 × 21. For example row 1 gives y 42.
    const auto hovered = [this] (int row, bool delete_shown) {
        return [this, row, delete_shown] {
            auto& content = menu().content;
            EXPECT_EQ (content.hovered_row, row);
            EXPECT_EQ (content.delete_button.isVisible(), delete_shown);
            if (delete_shown)
            {
                EXPECT_EQ (content.delete_button.getBounds(), juce::Rectangle<int> (376, 35 * row + 7, 21, 21));
            }
            EXPECT_FALSE (content.confirm_button.isVisible());
        };
    };
    // While a delete is pending, the cancel icon takes the delete icon's place and the confirm
    // icon sits to its left at x 345. For row 2 both are at y 77.
    const auto asking_for = [this] (int row) {
        return [this, row] {
            auto& content = menu().content;
            EXPECT_EQ (content.pending_delete_row, row);
            EXPECT_FALSE (content.delete_button.isVisible());
            EXPECT_TRUE (content.confirm_button.isVisible());
            EXPECT_EQ (content.cancel_button.getBounds(), juce::Rectangle<int> (376, 35 * row + 7, 21, 21));
            EXPECT_EQ (content.confirm_button.getBounds(), juce::Rectangle<int> (345, 35 * row + 7, 27, 20));
        };
    };

    const std::vector<Sequence> sequences {
        { "order and stepping",
          { { "b", "" }, { "a", "" } },
          {
              { Do::open_list, list, "a|b|init", "init", "init", {}, 0, Voice::Kick_A, listing ("init|a|b") },
              { Do::close_list, closed, "a|b|init", "init", "init" },
              { Do::previous, closed, "a|b|init", "init", "init" },
              { Do::next, closed, "a|b|init", "a", "a" },
              { Do::next, closed, "a|b|init", "b", "b" },
              { Do::next, closed, "a|b|init", "b", "b" },
              { Do::previous, closed, "a|b|init", "a", "a" },
          } },
        { "init first, then by path ignoring case, sub-folders too",
          { { "Zed", "" }, { "apple", "" }, { "sub/Mid", "" } },
          {
              { Do::open_list, list, "Zed|apple|init|sub", "init", "init", {}, 0, Voice::Kick_A, listing ("init|apple|Mid|Zed") },
              { Do::click_row, list, "Zed|apple|init|sub", "Mid", "mid", {}, 2 },
              { Do::next, closed, "Zed|apple|init|sub", "Zed", "zed" },
          } },
        { "a link back to the folder is not read again",
          { { "a", "" } },
          {
              { Do::open_list, list, "a|init|loop", "init", "init", {}, 0, Voice::Kick_A, listing ("init|a") },
          },
          [] { ASSERT_TRUE (folder().createSymbolicLink (folder().getChildFile ("loop"), false)); } },
        { "named pipes, and links to them, are not listed (loading one would wait for good)",
          { { "a", "" } },
          {
              { Do::open_list, list, "a|init|linked|pipe", "init", "init", {}, 0, Voice::Kick_A, listing ("init|a") },
          },
          [] {
              // The pipe and the link to it are made with the preset extension, yet on_disk lists
              // them as "pipe" and "linked" while the menu leaves both out.
              ASSERT_TRUE (quenz::test::makeNamedPipe (preset ("pipe")));
              ASSERT_TRUE (preset ("pipe").createSymbolicLink (preset ("linked"), false));
          } },
        { "after a kit preset load",
          { { "a", "" } },
          {
              { Do::next, closed, "a|init", "a", "a" },
              { Do::kit_load, closed, "a|init", "", "kick a" },
              { Do::next, closed, "a|init", "init", "init" },
          } },
        { "deleting after the confirm",
          { { "a", "" }, { "b", "" } },
          {
              { Do::open_list, list, "a|b|init", "init", "init" },
              { Do::hover_row, list, "a|b|init", "init", "init", {}, 0, Voice::Kick_A, hovered (0, false) },
              { Do::hover_row, list, "a|b|init", "init", "init", {}, 1, Voice::Kick_A, hovered (1, true) },
              { Do::delete_icon, list, "a|b|init", "init", "init", {}, 0, Voice::Kick_A, asking_for (1) },
              // Asking: hovering moves nothing, and a row still loads.
              { Do::hover_row, list, "a|b|init", "init", "init", {}, 2, Voice::Kick_A, asking_for (1) },
              { Do::click_row, list, "a|b|init", "b", "b", {}, 2, Voice::Kick_A, asking_for (1) },
              { Do::yes_delete, list, "b|init", "b", "b", {}, 0, Voice::Kick_A, [this, listing] {
                   // The listing check is called at once, inside this step's own check.
                   listing ("init|b")();
                   // After the confirmed delete, no row is pending, which -1 marks here.
                   EXPECT_EQ (menu().content.pending_delete_row, -1);
                   EXPECT_FALSE (menu().content.confirm_button.isVisible());
               } },
          } },
        { "a cancelled delete",
          { { "a", "" }, { "b", "" } },
          {
              { Do::open_list, list, "a|b|init", "init", "init" },
              { Do::hover_row, list, "a|b|init", "init", "init", {}, 2, Voice::Kick_A, hovered (2, true) },
              { Do::delete_icon, list, "a|b|init", "init", "init", {}, 0, Voice::Kick_A, asking_for (2) },
              { Do::no_delete, list, "a|b|init", "init", "init", {}, 0, Voice::Kick_A, hovered (2, true) },
          } },
    };
    play (sequences);
    // The message carries the full path in quotes and the voice's name in lower case with a space.
    EXPECT_TRUE (log.contains ("Deleting voice preset file: \"" + preset ("a").getFullPathName().toStdString() + "\" for voice: kick a"));
    // Exactly one delete is logged across all sequences, so the cancelled delete removed nothing.
    EXPECT_EQ (log.count ("Deleting voice preset file: "), 1);
}

TEST_F (VoicePresetBox, EveryPanelTransitionByClicks)
{
    // Checks both the context's edit voice and the box's own voice after a pad press, so the box
    // follows the newly edited voice.
    const auto snare = [this] {
        EXPECT_EQ (rig.context().edit_voice.get(), Voice::Snare_A);
        EXPECT_EQ (box().voice, Voice::Snare_A);
    };
    const std::vector<Sequence> sequences {
        { "list: opened, closed by its icon, by a press outside",
          {},
          {
              { Do::open_list, list, "init", "init", "init" },
              { Do::close_list, closed, "init", "init", "init" },
              { Do::open_list, list, "init", "init", "init" },
              { Do::outside, closed, "init", "init", "init" },
          } },
        { "list: a press inside it keeps it open",
          { { "a", "" } },
          {
              { Do::open_list, list, "a|init", "init", "init" },
              { Do::click_row, list, "a|init", "a", "a", {}, 1 },
              { Do::click_row, list, "a|init", "a", "a", {}, 5 },
          } },
        { "list: closed by a new edit voice",
          {},
          {
              { Do::open_list, list, "init", "init", "init" },
              { Do::pad, closed, "init", "init", "init", {}, 0, Voice::Snare_A, snare },
          } },
        { "dialog: from closed and from the list; back to the list; closed by its icon twice",
          {},
          {
              { Do::save_icon, dialog_open, "init", "init", "init" },
              { Do::open_list, list, "init", "init", "init" },
              { Do::save_icon, dialog_open, "init", "init", "init" },
              { Do::save_icon, closed, "init", "init", "init" },
          } },
        { "dialog: closed by its cancel icon, a press on its background, or outside; the field keeps it",
          {},
          {
              { Do::save_icon, dialog_open, "init", "init", "init" },
              { Do::cancel, closed, "init", "init", "init" },
              { Do::save_icon, dialog_open, "init", "init", "init" },
              { Do::field, dialog_open, "init", "init", "init" },
              { Do::background, closed, "init", "init", "init" },
              { Do::save_icon, dialog_open, "init", "init", "init" },
              { Do::outside, closed, "init", "init", "init" },
              { Do::save_icon, dialog_open, "init", "init", "init" },
              { Do::type, dialog_open, "init", "init", "init", "gone" },
              { Do::escape, closed, "init", "init", "init" },
          } },
        { "dialog: closed by a new edit voice",
          {},
          {
              { Do::save_icon, dialog_open, "init", "init", "init" },
              { Do::type, dialog_open, "init", "init", "init", "half" },
              { Do::pad, closed, "init", "init", "init", {}, 0, Voice::Snare_A, snare },
              // The new voice's own presets: saving now writes into the snare's folder.
              { Do::save_icon, dialog_open, "init", "init", "init" },
              { Do::type, dialog_open, "init", "init", "init", "rim" },
              { Do::enter, closed, "init|rim", "rim", "rim", {}, 0, Voice::Snare_A, [] { EXPECT_EQ (on_disk (Voice::Kick_A), "init"); } },
          } },
    };
    // Each sequence also checks the kick's files and remembered name are untouched by panel
    // changes alone; only the last sequence's saves write a file, into the snare's folder.
    play (sequences);
}

TEST_F (VoicePresetBox, TheIconsCarryTheirHelpAndTheBoxItsPlace)
{
    // The box starts at y 1 and is 50 tall. The list and the save dialog share one rectangle
    // starting at y 58, below the box.
    EXPECT_EQ (box().getBounds(), juce::Rectangle<int> (0, 1, 395, 50));
    EXPECT_EQ (menu().getBounds(), juce::Rectangle<int> (0, 58, 411, 308));
    EXPECT_EQ (dialog().getBounds(), juce::Rectangle<int> (0, 58, 411, 308));
    // The expected help ids are fixed values; the close icon expects 0.
    EXPECT_EQ (box().menu_button.help_id, 13);
    EXPECT_EQ (box().save_button.help_id, 14);
    EXPECT_EQ (box().close_button.help_id, 0);
    // The dialog's field lower-cases whatever arrives, pasted text included.
    dialog().name_editor.insertTextAtCaret ("MiXeD Kick");
    // insertTextAtCaret sends no key presses, so this shows the lower-casing holds for text
    // inserted directly as well.
    EXPECT_EQ (dialog().name_editor.getText(), juce::String ("mixed kick"));
}
