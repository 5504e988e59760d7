#pragma once

#include "PresetDatabase.h"

#include <params/ParamHolder.h>

#include <juce_core/juce_core.h>

namespace quenz::state
{
class State;
} // namespace quenz::state

namespace quenz::presets
{
struct PresetsUIState;

/**
 * Connects the preset dirty check (State::checkPresetDeparture) to every parameter of
 * `holder` and its nested groups that the state's parameter listeners know. The connections
 * live as long as the state. Returns the number of parameters connected.
 */
int connectPresetDirtyListeners (const qlib::params::ParamHolder& holder, state::State& state);

/**
 * Start-up: scans the presets root, loads the INIT preset, connects the dirty check, then loads
 * the default preset: the first "*.vesk" file directly in the pack "Factory", by full path
 * ignoring letter case. Without one the INIT preset stays. Failures are logged.
 */
void initializePresets (PresetDatabase& database, state::State& state);

/**
 * Saves the current state as a kit preset file at `target`, which must be a ".vesk" file
 * directly in a pack folder under the presets root (getPresetTargetFile makes one from a typed
 * name). The preset is named after the file; it becomes the current preset, not edited, and
 * the database is rescanned.
 *
 * On failure (a target elsewhere, a write that fails) the reason is logged, nothing is written
 * and the state stays as it was, its dirty mark included; the result is false.
 */
bool writePresetFile (PresetsUIState& ui, const juce::File& target);
} // namespace quenz::presets
