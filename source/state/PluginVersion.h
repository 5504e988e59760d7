#pragma once

#include <core/Version.h>
#include <juce_core/juce_core.h>

namespace quenz
{
/** The version of this build, written into states and presets. */
inline constexpr qlib::core::Version pluginVersion { 1, 0, 0 };

/** "1.0.0" */
juce::String get_plugin_version_string();
} // namespace quenz
