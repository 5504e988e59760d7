/*
 * Formats pluginVersion as dotted major.minor.patch text, for example 1.0.0.
 */
#include "PluginVersion.h"

namespace quenz
{
juce::String get_plugin_version_string()
{
    return juce::String (pluginVersion.major) + "." + juce::String (pluginVersion.minor) + "." + juce::String (pluginVersion.patch);
}
} // namespace quenz
