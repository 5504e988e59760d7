#pragma once

#include <juce_core/juce_core.h>

namespace quenz
{
/**
 * "VESK Audio/settings/Quenz" in the machine-wide application-data folder: the global settings
 * file and the INIT preset live here. Only builds the path; neither creates nor checks it.
 */
juce::File getSettingsFolder();
} // namespace quenz
