/*
 * Sets up the presets at start-up and writes preset files from the browser. initializePresets
 * scans the presets root into the database and loads the INIT preset, the first preset of
 * packs[0]. It then hooks the dirty check to every known parameter and loads the first Factory
 * file over the INIT preset. writePresetFile refuses any target checkPresetTarget rejects, writes
 * the current state atomically, makes it the current preset through applyPresetJson, and rescans
 * so the browser lists the new file.
 */
#include "PresetLoading.h"

#include "FolderListing.h"
#include "PresetFile.h"
#include "PresetsUIState.h"

#include <state/FileAccess.h>
#include <state/SettingsFolder.h>
#include <state/State.h>

#include <plugin/Logger.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace quenz::presets
{
namespace
{
    /** The preset a fresh instance starts with: the first file of "Factory", or none. */
    juce::File findDefaultPreset (const juce::File& root)
    {
        const auto factory = getChildByName (root, "Factory");
        // A missing presets root or Factory folder gives no default, so the INIT preset stays.
        if (! root.isDirectory() || ! factory.isDirectory())
            return {};

        std::vector<juce::String> paths;
        // Only plain files with a valid name and the preset extension count; sub-folders of
        // Factory are not entered.
        for (const auto& entry : listFolder (factory))
            if (! entry.isFolder && entry.validName && hasPresetExtension (entry.name))
                paths.push_back (getChildByName (factory, entry.name).getFullPathName());
        if (paths.empty())
            return {};

        // Ignoring letter case; names that differ only in case keep one order all the same.
        const auto first = std::min_element (paths.begin(), paths.end(), [] (const juce::String& a, const juce::String& b) {
            const auto ignoringCase = a.compareIgnoreCase (b);
            // Ties go to the case-sensitive comparison: "a.vesk" and "A.vesk" are equal ignoring
            // case, and "A.vesk" wins because 'A' sorts before 'a'.
            return ignoringCase != 0 ? ignoringCase < 0 : a.compare (b) < 0;
        });
        return juce::File (*first);
    }

    /** Why a preset may not be written at `target`, or nothing when it may. */
    juce::String checkPresetTarget (const juce::File& target)
    {
        const auto root = getPresetsRoot();
        const auto pack = target.getParentDirectory();
        // The pack folder must sit directly under the presets root, and the folder "Voice Presets"
        // there is refused as a pack.
        if (target == juce::File {} || pack.getParentDirectory() != root || pack.getFileName() == "Voice Presets")
            return "a preset goes directly into a pack folder of " + root.getFullPathName();
        if (! pack.isDirectory())
            return "the pack folder " + pack.getFullPathName() + " does not exist";
        if (! hasPresetExtension (target.getFileName().toStdString()))
            return "a preset file name ends in .vesk";
        // A file named only ".vesk" has the extension but nothing before it.
        if (target.getFileName().length() == static_cast<int> (std::string_view (".vesk").size()))
            return "a preset needs a name";
        return {};
    }
} // namespace

int connectPresetDirtyListeners (const qlib::params::ParamHolder& holder, state::State& state)
{
    int connected = 0;
    holder.doForAllParameters ([&state, &connected] (auto& parameter, std::size_t) {
        try
        {
            // Throws std::invalid_argument for a parameter the listeners do not know; that
            // parameter is skipped and not counted.
            auto connection = state.addParameterListener (parameter,
                                                          qlib::state::ParameterListenerThread::MessageThread,
                                                          [&state, &parameter] { state.checkPresetDeparture (parameter); });
            // Released into the state's connection list, which keeps the listener alive as long as
            // the state.
            state.nonParams.connections += connection.release();
            ++connected;
        }
        catch (const std::invalid_argument&)
        {
            // A parameter the state's listeners do not know: nothing reports its changes.
        }
    });
    return connected;
}

void initializePresets (PresetDatabase& database, state::State& state)
{
    const auto root = getPresetsRoot();
    database.scanFolder (root);

    // With no packs, or an empty INIT pseudo-pack, no INIT preset is loaded.
    if (database.numPacks > 0 && database.packs[0].numPresets > 0)
    {
        const auto& init = database.packs[0].presets[0];
        // The record's path is a view with no terminating NUL, so its length is passed.
        state.loadPresetFromFile (juce::File (juce::String::fromUTF8 (init.path.data(), static_cast<int> (init.path.size()))));
    }

    connectPresetDirtyListeners (state.params, state);

    if (const auto preset = findDefaultPreset (root); preset != juce::File {})
    {
        qlib::plugin::log ("Loading default preset: {}", preset.getFullPathName().toStdString());
        // Checked again because the file may be gone between the listing and the load.
        if (preset.existsAsFile())
            state.loadPresetFromFile (preset);
    }
}

bool writePresetFile (PresetsUIState& ui, const juce::File& target)
{
    const auto path = target.getFullPathName().toStdString();
    qlib::plugin::log ("Saving preset to file: {}", path);

    const auto refuse = [&path] (const juce::String& reason) {
        qlib::plugin::log ("Unable to save preset to file {}: {}", path, reason.toStdString());
        return false;
    };

    if (ui.state == nullptr)
        return refuse ("there is no plug-in state");
    if (const auto problem = checkPresetTarget (target); problem.isNotEmpty())
        return refuse (problem);

    nlohmann::json document;
    try
    {
        // The preset is named after the file without ".vesk", and each save gets a new identifier;
        // a throw from building or writing the document is caught below.
        document = makePresetDocument (*ui.state, target.getFileNameWithoutExtension(), makePresetId());
        replaceFileAtomically (target, getPresetFileText (document));
    }
    catch (const std::exception& e)
    {
        return refuse (e.what());
    }

    // The file holds exactly the current state, so applying it keeps every value: the preset
    // only becomes the current one, not edited.
    const auto applied = ui.state->applyPresetJson (document);
    // The rescan runs even when applying the document failed; the returned result still reports
    // that failure.
    if (ui.database != nullptr)
        ui.database->rescan();
    return applied;
}
} // namespace quenz::presets
