#pragma once

// A preset folder tree for the browser's tests and pictures, and ways into the open browser.

#include "EditorSupport.h"
#include "GuiDriver.h"
#include "support/TestFolders.h"

#include <gui/Context.h>
#include <gui/presets/BrowserWindow.h>
#include <gui/presets/ConfirmCancelPanel.h>
#include <gui/presets/ControlBar.h>
#include <gui/presets/PresetList.h>
#include <presets/FolderListing.h>
#include <presets/PresetFile.h>
#include <state/SettingsFolder.h>

#include <functional>
#include <string>
#include <vector>

namespace quenz::test
{
/**
 * Data folders of their own with: the INIT preset, "Factory" (3 presets), two user packs
 * ("Drums Alpha", 4 presets and a pack image; "Zed Kits", 2 presets and a pack image that does
 * not decode) and one pack without presets ("Empty Pack"). Build it before the processor.
 */
struct BrowserFixture
{
    struct Preset
    {
        const char* pack;
        const char* name;
    };

    static constexpr Preset presets[] {
        { "Factory", "Big Room Kick Kit" }, { "Factory", "Dusty Tape" }, { "Factory", "Velvet Snare" },
        { "Drums Alpha", "Alpha One" }, { "Drums Alpha", "Bright Hats" }, { "Drums Alpha", "Crunch Box" }, { "Drums Alpha", "Deep Tom" },
        { "Zed Kits", "Zebra Groove" }, { "Zed Kits", "Zen Garden" },
    };

    BrowserFixture()
    {
        int index = 0;
        for (const auto& [pack, name] : presets)
            write (presetFile (pack, name), presetText (name, index++));
        packFolder ("Empty Pack").createDirectory();
        write (getSettingsFolder().getChildFile ("INIT.vesk"), presetText ("INIT", 99));

        // A pack image of bands of colour, and one that is not an image at all.
        juce::Image image { juce::Image::ARGB, 300, 300, true };
        {
            juce::Graphics g { image };
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1d6f8a), 0.0f, 0.0f, juce::Colour (0xffd9a441), 300.0f, 300.0f, false));
            g.fillAll();
            g.setColour (juce::Colour (0x40ffffff));
            for (int x = 0; x < 300; x += 24)
                g.fillRect (x, 0, 10, 300);
        }
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        write (thumbnails().getChildFile ("Drums Alpha.png"), std::string (static_cast<const char*> (png.getData()), png.getDataSize()));
        write (thumbnails().getChildFile ("Zed Kits.png"), "this is not an image");
    }

    static juce::File thumbnails() { return getSettingsFolder().getChildFile ("thumbnails"); }
    static juce::File packFolder (const char* pack) { return presets::getChildByName (getPresetsRoot(), pack); }
    static juce::File presetFile (const char* pack, const char* name) { return packFolder (pack).getChildFile (juce::String (name) + ".vesk"); }

    static std::string presetText (const std::string& name, int index)
    {
        const auto id = juce::String::toHexString (0x5100 + index).paddedLeft ('0', 32).toStdString();
        return presets::getPresetFileText ({ { "name", name }, { "plugin", "quenz" }, { "preset_id", id }, { "state", nlohmann::json::object() }, { "vendor", "User" }, { "version", "1.0.0" }, { "voice_pitch_state", 0 } });
    }

    static juce::File write (const juce::File& file, const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    ScopedTestDataFolders folders;
};

/** The browser of an open editor, part by part. */
struct Browser
{
    explicit Browser (gui::Context& c)
        : context (c),
          ui (*c.presets_ui_state),
          overlay (*c.presets_overlay),
          window (*overlay.window),
          bar (*window.controlBar),
          list (*dynamic_cast<gui::presets::ScrollablePresetsList*> (window.listMenu->getChildComponent (0))),
          panel (*window.panel)
    {
    }

    /** The record of a preset by its name. */
    const presets::PresetDatabase::PresetInfo& preset (std::string_view name) const
    {
        for (std::uint64_t p = 0; p < ui.database->numPacks; ++p)
            for (std::uint64_t i = 0; i < ui.database->packs[p].numPresets; ++i)
                if (ui.database->packs[p].presets[i].name == name)
                    return ui.database->packs[p].presets[i];
        throw std::runtime_error ("no preset " + std::string (name));
    }

    /** A component of the control bar by its ID. */
    juce::Component& barChild (const juce::String& id) const
    {
        for (auto* child : bar.getChildren())
            if (child->getComponentID() == id)
                return *child;
        throw std::runtime_error ("no control " + id.toStdString());
    }

    gui::presets::PresetSearchComponent& search() const
    {
        for (auto* child : bar.getChildren())
            if (auto* box = dynamic_cast<gui::presets::PresetSearchComponent*> (child))
                return *box;
        throw std::runtime_error ("no search box");
    }

    gui::presets::ColourPanel& filterPanel() const
    {
        for (auto* child : bar.getChildren())
            if (auto* p = dynamic_cast<gui::presets::ColourPanel*> (child))
                return *p;
        throw std::runtime_error ("no filter panel");
    }

    /** The rows as the list shows them: "#Pack" for a header, the name for a preset. */
    std::vector<std::string> rows() const
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < list.numCells; ++i)
        {
            const auto* cell = list.cells[i];
            names.push_back (cell->pack != nullptr ? std::string ("#").append (cell->pack->name) : std::string (cell->preset->name));
        }
        return names;
    }

    gui::presets::PresetCellComponent* row (std::string_view presetName) const
    {
        for (std::size_t i = 0; i < list.numCells; ++i)
            if (list.cells[i]->preset != nullptr && list.cells[i]->preset->name == presetName)
                return list.cells[i];
        return nullptr;
    }

    void load (std::string_view name) { ui.loadPreset (preset (name).path); }

    /** Sets the search text as typing does. */
    void type (const juce::String& text)
    {
        search().textBox->setText (text, false);
        search().textBox->onTextChange();
    }

    gui::Context& context;
    presets::PresetsUIState& ui;
    gui::presets::PresetsEditorOverlay& overlay;
    gui::presets::PresetBrowserWindow& window;
    gui::presets::PresetBrowserControlBar& bar;
    gui::presets::ScrollablePresetsList& list;
    gui::presets::ConfirmCancelPanel& panel;
};

/**
 * Moves the mouse to `mouse()` and waits until the browser's help bubble says `expected`, or is
 * hidden for nullptr. The bubble follows the mouse on a 200 ms timer, which a busy machine (a
 * sanitizer build beside other tests) may run late, and a bubble still showing the previous
 * control's help is not yet the answer: so the wait is for that text, for up to five seconds.
 * The mouse moves again now and then, as a real mouse keeps moving: a component that the
 * editor's opening callbacks replace under it leaves JUCE's mouse source without one until the
 * next move. The caller checks the bubble afterwards.
 */
inline void wait_for_help_bubble (GuiDriver& driver,
                                  const gui::presets::CustomPresetTooltip& bubble,
                                  const std::function<juce::Point<float>()>& mouse,
                                  const char* expected)
{
    driver.move (mouse());
    for (int tries = 0; tries < 25; ++tries)
    {
        pumpMessagesFor (200);
        if (expected != nullptr ? bubble.isVisible() && bubble.text == expected : ! bubble.isVisible())
            return;
        driver.move (mouse());
    }
}
} // namespace quenz::test
