#pragma once

// Helpers of the pack tests: a browser state whose prompt answers at once, and a listing of a
// whole folder tree with contents to compare before and after.

#include "PresetTestSupport.h"

#include <presets/PresetsUIState.h>
#include <state/FileAccess.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quenz::presets::test
{
/** Every entry below `folder` by relative path: a file's bytes, "<folder>" or "<link to ...>". */
inline std::map<std::string, std::string> snapshotOf (const juce::File& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    const auto base = toFilesystemPath (folder);
    for (auto it = fs::recursive_directory_iterator (base); it != fs::recursive_directory_iterator(); ++it)
    {
        const auto relative = fs::relative (it->path(), base).string();
        if (it->is_symlink())
            entries[relative] = "<link to " + fs::read_symlink (it->path()).string() + ">";
        else if (it->is_directory())
            entries[relative] = "<folder>";
        else
            entries[relative] = fileBytes (juce::File (it->path().string()));
    }
    return entries;
}

/** A data folder, a plug-in state and the browser state on them, with a prompt that answers at once. */
struct PackRig
{
    using Setup = PresetsUIState::ConfirmCancelSetup;

    PackRig()
    {
        ui.showConfirmCancel = [this] (const Setup& setup, const PresetsUIState::ConfirmCancelCallback& answer) {
            prompts.push_back (setup);
            if (! setup.showConfirm || confirm)
                answer ({ juce::String::fromUTF8 (answerText.data(), (int) answerText.size()), nullptr });
        };
    }

    const PresetDatabase::PackInfo& pack (std::string_view name) const
    {
        for (std::size_t p = 1; p < ui.database->numPacks; ++p)
            if (ui.database->packs[p].name == name)
                return ui.database->packs[p];
        throw std::runtime_error ("no pack " + std::string (name));
    }

    bool hasPack (std::string_view name) const
    {
        for (std::size_t p = 1; p < ui.database->numPacks; ++p)
            if (ui.database->packs[p].name == name)
                return true;
        return false;
    }

    juce::File image (const juce::String& fileName) const { return folders.settings().getChildFile ("thumbnails").getChildFile (fileName); }

    /** The whole test folder: both data folders and anything a test put beside them. */
    std::map<std::string, std::string> snapshot() const { return snapshotOf (folders.folders.getRoot()); }

    PresetFolders folders;
    StateRig rig;
    PresetsUIState ui { rig.state, nullptr };

    std::string answerText; // what the text entry holds when the prompt answers
    bool confirm = true; // false: the user cancels every prompt with a confirm button
    std::vector<Setup> prompts;
};
} // namespace quenz::presets::test
