#pragma once

#include "PresetDatabase.h"
#include "PresetSearchIndex.h"

#include <signals/Signals.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quenz::state
{
class State;
} // namespace quenz::state

namespace quenz::presets
{
/**
 * What the preset operations need of the preset browser's shared state, one per editor: the
 * plug-in state, the shared database, the search index, the component native file choosers
 * open over, the browser's prompt panel and its pack-selection signal. The browser builds its
 * state on it.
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

    /** Takes a share of the process's database. */
    PresetsUIState (state::State& pluginState, juce::Component* parent);

    state::State* state;
    std::shared_ptr<PresetDatabase> database;
    /** The browser's word search over preset and pack names, and the search text. */
    PresetSearchIndex searchIndex;
    /** The parent of every native file chooser. */
    juce::Component* parentComponent;

    /**
     * Shows the prompt panel (installed by the browser window). With a confirm button, the
     * callback runs when the user confirms, never on cancel; without one it runs at once,
     * before this returns. The callback is copied.
     */
    std::function<void (const ConfirmCancelSetup&, const ConfirmCancelCallback&)> showConfirmCancel;

    /** The chooser an operation opened last; it lives until the next one replaces it. */
    std::shared_ptr<juce::FileChooser> fileChooser;

    /** Scrolls the browser's preset list to a pack. */
    qlib::signals::signal<void (const PresetDatabase::PackInfo&)> packSelected;
};
} // namespace quenz::presets
