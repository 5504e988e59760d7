#pragma once

#include "PresetDatabase.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <string>

namespace quenz::state
{
class State;
} // namespace quenz::state

namespace quenz::presets
{
/**
 * Reads a preset file's name and identifier from its first four lines, in the layout the
 * preset writer produces, into `preset` (texts copied into `arena`). Of lines 2 to 4, blanks at
 * both ends and every double quote and comma are dropped; they must then start with "name: ",
 * "plugin: " and "preset_id: ", and the plugin tag must be "quenz". Nothing else is read.
 *
 * Throws std::runtime_error ("Failed to parse preset file: " + path, or "Incorrect plugin tag: "
 * + tag) for a header not in that layout: a line that does not start as expected, a line longer
 * than 4096 bytes, a line that is not UTF-8 text.
 */
void readPresetFileHeader (const juce::File& file, PresetDatabase::PresetInfo& preset, qlib::core::ChainedArenaAllocator& arena);

/**
 * A kit preset of the current state: "name", "plugin" ("quenz"), "preset_id", "state" (every
 * parameter by identifier), "vendor", "version" (the plug-in's) and "voice_pitch_state".
 */
[[nodiscard]] nlohmann::json makePresetDocument (const state::State& state,
                                                 const juce::String& name,
                                                 const juce::String& presetId,
                                                 const juce::String& vendor = "User");

/**
 * The text of a preset file: the document indented by four blanks with its members in byte
 * order (which puts "name", "plugin" and "preset_id" on lines 2 to 4, where the scan reads
 * them), UTF-8 without a byte-order mark, CR LF line endings, none after the last "}".
 */
[[nodiscard]] std::string getPresetFileText (const nlohmann::json& document);

/** A new random identifier: a version-4 UUID as 32 lower-case hexadecimal digits. */
[[nodiscard]] juce::String makePresetId();

/** The file a preset saved under a typed name goes to: every "/" and "\" made "_", then ".vesk". */
[[nodiscard]] juce::File getPresetTargetFile (const juce::File& packFolder, const juce::String& enteredName);
} // namespace quenz::presets
