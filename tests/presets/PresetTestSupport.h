#pragma once

// Helpers of the preset tests: a private data folder with the presets root and the settings
// folder, preset files in the writer's layout, and a plug-in state on a bare processor.

#include "libs/state/StateTestSupport.h"
#include "support/TestFolders.h"

#include <presets/FolderListing.h>
#include <presets/PresetFile.h>
#include <state/SettingsFolder.h>
#include <state/State.h>

#include <string>

namespace quenz::presets::test
{
using qlib::state::test::ScopedLogCapture;

/** A preset file's text as the writer lays it out, with an empty "state". */
inline std::string presetText (const std::string& name, const std::string& plugin = "quenz", const std::string& id = "0123456789abcdef0123456789abcdef")
{
    return getPresetFileText ({ { "name", name }, { "plugin", plugin }, { "preset_id", id }, { "state", nlohmann::json::object() }, { "vendor", "User" }, { "version", "1.0.0" }, { "voice_pitch_state", 0 } });
}

/** A time of day in the machine's time zone, months counted from 1 as written. */
inline juce::Time localTime (int year, int month, int day, int hours, int minutes, int seconds)
{
    return { year, month - 1, day, hours, minutes, seconds, 0, true };
}

inline std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

/** A data folder of its own for one test, with helpers for the preset folders in it. */
struct PresetFolders
{
    quenz::test::ScopedTestDataFolders folders;

    juce::File root() const { return getPresetsRoot(); }
    juce::File settings() const { return getSettingsFolder(); }
    /** A pack folder by its exact name (getChildFile would read "~name" as a home folder). */
    juce::File pack (const juce::String& name) const { return getChildByName (root(), name.toStdString()); }

    /** Writes a file, creating its folders. */
    static juce::File write (const juce::File& file, const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    juce::File writePreset (const juce::String& packName, const juce::String& fileName, const std::string& name) const
    {
        return write (pack (packName).getChildFile (fileName), presetText (name));
    }

    juce::File writeInit() const { return write (settings().getChildFile ("INIT.vesk"), presetText ("INIT")); }
};

/** A plug-in state on a processor of its own. */
struct StateRig
{
    quenz::test::TestProcessor processor;
    state::State state { processor };
};
} // namespace quenz::presets::test
