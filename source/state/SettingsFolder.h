#pragma once

#include <juce_core/juce_core.h>

namespace quenz
{
/**
 * "VESK Audio/settings/Quenz" in the machine-wide application-data folder: the global settings
 * file, the INIT preset, the preset metadata and the pack images live here. Only builds the
 * path; neither creates nor checks it.
 */
juce::File getSettingsFolder();

/**
 * "VESK Audio/presets/Quenz" in the machine-wide application-data folder: one sub-folder per
 * preset pack, and "Voice Presets" beside them. Only builds the path; neither creates nor checks it.
 */
juce::File getPresetsRoot();
} // namespace quenz
