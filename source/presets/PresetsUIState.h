#pragma once

#include "ComponentArena.h"
#include "PresetDatabase.h"
#include "PresetSearchIndex.h"

#include <core/ChainedArenaAllocator.h>
#include <signals/Signals.h>
#include <state/StateValue.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenz::state
{
class State;
} // namespace quenz::state

namespace quenz::gui
{
class Context;
} // namespace quenz::gui

namespace quenz::presets
{
/**
 * The preset browser's shared state, one per open editor: the plug-in state, a share of the
 * process's database, the search index and the colour filter, the current preset, the signals
 * the browser's parts rebuild on, whether the browser shows, the browser window's two hooks
 * (the prompt panel and the chosen pack), and the memory and connections of every browser
 * component. The preset and pack operations work through it. Message thread only.
 *
 * Construction rescans the preset folders once, finds the current preset, indexes the names
 * and then follows the plug-in state and the database.
 */
struct PresetsUIState
{
    /** What the prompt panel shows: its texts, then which of its parts are visible. */
    struct ConfirmCancelSetup
    {
        PresetsUIState* owner = nullptr;
        juce::String title;
        juce::String text;
        bool showTextEntry = false;
        bool showCancel = false;
        bool showConfirm = false;
        bool showPackSelector = false;
    };

    /** The answer: the text entry's content, and the panel, which the receiver may hide. */
    struct ConfirmCancelReturn
    {
        juce::String text;
        juce::Component* panel = nullptr;
    };

    using ConfirmCancelCallback = std::function<void (const ConfirmCancelReturn&)>;

    /** What a file chooser asks: its title, where it starts, its patterns and its mode flags. */
    struct FileChoice
    {
        juce::String title;
        juce::File start;
        juce::String patterns;
        int flags = 0;
    };

    /** The chosen files and folders; empty when the user cancelled. */
    using FileChoiceCallback = std::function<void (const juce::Array<juce::File>&)>;
    using FileChooserLauncher = std::function<void (PresetsUIState&, const FileChoice&, const FileChoiceCallback&)>;

    /** One pack as a list rebuild sees it. */
    struct ListPack
    {
        const PresetDatabase::PackInfo* pack = nullptr;
        bool active = true;
        /** The pack's presets the list shows: a run of the rebuild's array in listArena. */
        const PresetDatabase::PresetInfo** taken = nullptr;
        std::size_t numTaken = 0;
    };

    /**
     * Takes a share of the process's database and rescans it. `parent` is the component native
     * file choosers open over (the editor); `editorContext` the editor's context, null where
     * the state serves no editor (tools and tests).
     */
    PresetsUIState (state::State& pluginState, juce::Component* parent, gui::Context* editorContext = nullptr);

    /** Logs the browser arena's figures, destroys the browser's components, then the rest. */
    ~PresetsUIState();

    PresetsUIState (const PresetsUIState&) = delete;
    PresetsUIState& operator= (const PresetsUIState&) = delete;

    /**
     * Loads a kit preset file through the plug-in state; a failure is logged there and changes
     * nothing. The loaded path is remembered: among copies of one file (records that share a
     * preset id) it is the one marked current.
     */
    void loadPreset (std::string_view path);

    /**
     * Finds the record of the preset the plug-in state holds (by "preset_id") and emits
     * currentPresetChanged. A value that is not an object, or an id that is not a text, counts
     * as no preset (null is announced). An id no record has changes nothing and tells nobody.
     */
    void syncCurrentPreset();

    /**
     * Saves the current sound under `name`: asks for the pack (the pack selector), then for
     * overwriting when the file exists, then writes it. A failed write is told in the prompt
     * and changes nothing else.
     */
    void savePreset (const juce::String& name);

    /**
     * Asks the user for files or a folder through chooserLauncher (a native chooser over the
     * editor unless replaced). The answer comes later, on the message thread, or never when the
     * chooser is destroyed first (this state ends, or a newer chooser replaces it).
     */
    void chooseFiles (const FileChoice& choice, FileChoiceCallback answer);

    /** The native chooser: built with the choice, kept in fileChooser and launched asynchronously. */
    static void launchNativeFileChooser (PresetsUIState& ui, const FileChoice& choice, const FileChoiceCallback& answer);

    gui::Context* context;
    state::State* state;
    /** The parent of every native file chooser: the editor. */
    juce::Component* parentComponent;
    std::shared_ptr<PresetDatabase> database;

    /** When set, the preset list shows only presets of this tag. */
    std::optional<PresetColourTag> colourFilter;
    /** The browser's word search over preset and pack names, and the search text. */
    PresetSearchIndex searchIndex;
    /** Working lists of a preset-list rebuild (room for 32 packs before it grows). */
    std::vector<ListPack> listPacks;
    qlib::core::ChainedArenaAllocator listArena { 8192 };
    /** The record of the preset the plug-in state holds; null when none is known. */
    const PresetDatabase::PresetInfo* currentPreset = nullptr;
    /** The file the last loadPreset asked for; decides among records sharing an id. */
    std::string lastLoadedPath;

    /**
     * Shows the prompt panel (installed by the browser window). With a confirm button, the
     * callback runs when the user confirms, never on cancel; without one it runs at once,
     * before this returns. The callback is copied.
     */
    std::function<void (const ConfirmCancelSetup&, const ConfirmCancelCallback&)> showConfirmCancel;
    /** The pack chosen in the browser's pack selector, or null (installed by the window). */
    std::function<const PresetDatabase::PackInfo*()> getSelectedPack;

    /** The database was rescanned and the index rebuilt: lists rebuild. */
    qlib::signals::signal<void()> presetsListChanged;
    /** currentPreset was determined again (maybe null). */
    qlib::signals::signal<void (const PresetDatabase::PresetInfo*)> currentPresetChanged;
    /** What the list shows changed: pack visibility, the search text or the colour filter. */
    qlib::signals::signal<void()> packsStateChanged;
    /** A pack was picked: the preset list scrolls to it. */
    qlib::signals::signal<void (const PresetDatabase::PackInfo&)> packSelected;

    /** Whether the browser shows; never saved, so every editor opens with it closed. */
    qlib::state::StateValue<bool> isShowingBrowser { "is_showing_browser", false };

    /** The connections of this state and of every browser component. */
    qlib::signals::scoped_connection_container callbacks;

    /** The chooser an operation opened last; it lives until the next one replaces it. */
    std::shared_ptr<juce::FileChooser> fileChooser;
    /** Opens every file chooser of the browser; tests put one in that answers at once. */
    FileChooserLauncher chooserLauncher = &PresetsUIState::launchNativeFileChooser;

    /** The browser's lasting components: window, bar, lists, panels. */
    ComponentArena componentArena;
};
} // namespace quenz::presets
