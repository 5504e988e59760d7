#pragma once

#include <state/NonParamState.h>
#include <state/StateValue.h>

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

namespace quenz::state
{
/**
 * Preferences that belong to the machine rather than to a project: one object per process,
 * shared by every live plug-in instance, loaded from the global settings file by the first
 * instance and written back whenever an instance goes away.
 */
class Global_State : public qlib::state::NonParamState
{
public:
    Global_State();

    qlib::state::StateValue<bool> show_tooltips { "show_tooltips", true };

    /** True once a load from the file has been attempted, whatever its outcome. */
    bool loaded = false;

    /** Held while loading, so that instances created at once on two threads load once. */
    std::mutex loadMutex;
};

/**
 * The process's Global_State: the one every live instance shares, or a new one (not loaded
 * yet) when none is alive. Safe to call from any thread.
 */
std::shared_ptr<Global_State> get_global_state();

/** "global_settings.json" in the settings folder. Creates nothing. */
juce::File get_global_settings_file();

/**
 * Loads the values from the settings file, unless this object was loaded before. A missing or
 * malformed file is logged ("Unable to load global state! Error: {}", "Resetting global
 * state..."), leaves the defaults and is rewritten at once. Never throws.
 */
void load_global_state (Global_State& state);

/**
 * Writes the settings file: "Saving global state to file {}", then UTF-16LE with its byte-order
 * mark, JSON indented by two blanks. The text goes to a temporary file that then replaces the
 * old one, so a failed save (logged as "Unable to save global settings! Error: {}") leaves the
 * old file as it was. Creates the settings folder when it is missing. Never throws.
 */
void save_global_state (const Global_State& state);
} // namespace quenz::state
