#pragma once

#include "PresetsUIState.h"

#include <juce_core/juce_core.h>

namespace quenz::presets
{
/** The second line of the pack question when the user has no pack to save into. */
inline constexpr const char* noUserPackLine = "There is no user pack yet: create a pack first";

/** Asks for a preset name, then savePreset with what was typed (no check of its own). */
void askPresetName (PresetsUIState& ui);

/**
 * The pack question's second line: the name of the pack chosen in the pack selector, or
 * noUserPackLine when there is none.
 */
[[nodiscard]] juce::String packQuestionLine (const PresetsUIState& ui);

/**
 * The answer to the pack question: the file is the chosen pack's child named after `name`
 * ("/" and "\" made "_") plus ".vesk"; an existing file is overwritten only after the user
 * confirms. Without a chosen pack nothing is written.
 */
void placePreset (PresetsUIState& ui, const juce::String& name);
} // namespace quenz::presets
