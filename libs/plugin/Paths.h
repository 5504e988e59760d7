#pragma once

#include <juce_core/juce_core.h>

/**
 * The two application-data folders the plug-in writes into, in one place so that
 * every platform difference lives here and tests can redirect both.
 *
 * - per-user folder: logs. Windows: the roaming application data; Linux: $XDG_CONFIG_HOME
 *   (default ~/.config).
 * - machine-wide folder: settings, presets, voice presets, renders. Windows: the common
 *   application data; Linux: $XDG_DATA_HOME (default ~/.local/share), because JUCE's
 *   Linux choice for common data is only writable by root.
 */
namespace qlib::plugin::paths
{
juce::File getUserApplicationDataDirectory();
juce::File getCommonApplicationDataDirectory();

/** Redirects both folders (tests only). An empty juce::File restores the platform folder. */
void setUserApplicationDataDirectoryOverride (const juce::File& folder);
void setCommonApplicationDataDirectoryOverride (const juce::File& folder);
} // namespace qlib::plugin::paths
