#include "PresetsUIState.h"

#include <plugin/Logger.h>
#include <state/State.h>

namespace quenz::presets
{
PresetsUIState::PresetsUIState (state::State& pluginState, juce::Component* parent, gui::Context* editorContext)
    : context (editorContext),
      state (&pluginState),
      parentComponent (parent),
      database (PresetDatabase::getSharedInstance())
{
    searchIndex.reset (100, 1000);
    listPacks.reserve (32);

    // Nothing listens yet: this scan reaches no browser code.
    database->rescan();
    syncCurrentPreset();
    searchIndex.rebuild (*database);

    callbacks += state->nonParams.preset_state.changeBroadcaster.connect ([this] { syncCurrentPreset(); });
    callbacks += state->nonParams.preset_packs_state.changeBroadcaster.connect ([this] { packsStateChanged(); });
    // The index first, then the lists, then the mark: a list rebuilt here sees the new index
    // before the current preset is marked in it.
    callbacks += database->databaseUpdated.connect ([this] {
        searchIndex.rebuild (*database);
        presetsListChanged();
        syncCurrentPreset();
    });
}

PresetsUIState::~PresetsUIState()
{
    qlib::plugin::log ("Presets Component Arena stats: Components Allocated: {}, Bytes Allocated: {}, Bytes Used: {}",
                       componentArena.size(),
                       componentArena.getTotalNumBytes(),
                       componentArena.getTotalBytesUsed());
    componentArena.clear();
    fileChooser.reset();
    callbacks.disconnect();
}

void PresetsUIState::chooseFiles (const FileChoice& choice, FileChoiceCallback answer)
{
    if (chooserLauncher)
        chooserLauncher (*this, choice, answer);
}

void PresetsUIState::launchNativeFileChooser (PresetsUIState& ui, const FileChoice& choice, const FileChoiceCallback& answer)
{
    auto chooser = std::make_shared<juce::FileChooser> (choice.title, choice.start, choice.patterns, true, false, ui.parentComponent);
    // Replacing the previous chooser destroys it, and a destroyed chooser never answers: only
    // the latest one can.
    ui.fileChooser = chooser;
    chooser->launchAsync (choice.flags, [answer] (const juce::FileChooser& c) { answer (c.getResults()); });
}

void PresetsUIState::loadPreset (std::string_view path)
{
    auto previous = std::move (lastLoadedPath);
    lastLoadedPath.assign (path);
    if (! state->loadPresetFromFile (juce::File (juce::String::fromUTF8 (path.data(), (int) path.size()))))
    {
        lastLoadedPath = std::move (previous);
        return;
    }
    // A copy of the current file holds the same document: the state does not signal, but the
    // loaded copy is now the current one.
    if (currentPreset == nullptr || currentPreset->path != lastLoadedPath)
        syncCurrentPreset();
}

void PresetsUIState::syncCurrentPreset()
{
    // The value comes from the host's project: anything but an object with a text id is no preset.
    // A missing id reads as the empty text, which no scanned record has.
    const auto value = state->nonParams.preset_state.get();
    const auto id = value.is_object() ? value.find ("preset_id") : value.end();
    if (! value.is_object() || (id != value.end() && ! id->is_string()))
    {
        currentPreset = nullptr;
        currentPresetChanged (nullptr);
        return;
    }

    static const std::string noId;
    const auto& wanted = id != value.end() ? id->get_ref<const std::string&>() : noId;
    const PresetDatabase::PresetInfo* first = nullptr;
    const PresetDatabase::PresetInfo* loaded = nullptr;
    for (std::uint64_t p = 0; p < database->numPacks && loaded == nullptr; ++p)
    {
        const auto& pack = database->packs[p];
        for (std::uint64_t i = 0; i < pack.numPresets; ++i)
        {
            const auto& preset = pack.presets[i];
            if (preset.preset_id != wanted)
                continue;
            if (first == nullptr)
                first = &preset;
            if (preset.path == lastLoadedPath)
            {
                loaded = &preset;
                break;
            }
        }
    }

    const auto* found = loaded != nullptr ? loaded : first;
    if (found == nullptr)
        return;
    currentPreset = found;
    currentPresetChanged (found);
}
} // namespace quenz::presets
