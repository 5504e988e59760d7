/*
 * Builds the settings and preset folders under the shared application-data directory, as child
 * paths only.
 */
#include "SettingsFolder.h"

#include <plugin/Paths.h>

namespace quenz
{
juce::File getSettingsFolder()
{
    return qlib::plugin::paths::getCommonApplicationDataDirectory().getChildFile ("VESK Audio/settings/").getChildFile ("Quenz");
}

juce::File getPresetsRoot()
{
    return qlib::plugin::paths::getCommonApplicationDataDirectory().getChildFile ("VESK Audio/presets/Quenz/");
}
} // namespace quenz
