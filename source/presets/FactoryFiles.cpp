/*
 * Installs files embedded in the plug-in into the settings folder. findEmbeddedFile looks up a
 * file name in the generated asset tables. installWhenMissing writes that content only where the
 * target file does not yet exist, and it turns any failure into a log line.
 */
#include "FactoryFiles.h"

#include <state/FileAccess.h>
#include <state/SettingsFolder.h>

#include <plugin/Logger.h>

#include <QuenzAssets.h>

#include <cstring>
#include <exception>

namespace quenz::presets
{
namespace
{
    void installWhenMissing (const juce::File& target, std::string_view embeddedName)
    {
        // An existing file, even one the user changed, is never overwritten.
        if (target.exists())
            return;
        try
        {
            const auto content = findEmbeddedFile (embeddedName);
            // An empty view means there is no asset of that name; throwing sends it to the same
            // log as a write failure.
            if (content.empty())
                throw std::runtime_error ("the plug-in holds no file " + std::string (embeddedName));
            replaceFileAtomically (target, content);
            qlib::plugin::log ("Installed factory file {}", target.getFullPathName().toStdString());
        }
        catch (const std::exception& e)
        {
            qlib::plugin::log ("Unable to install factory file {}: {}", target.getFullPathName().toStdString(), e.what());
        }
    }
} // namespace

std::string_view findEmbeddedFile (std::string_view fileName) noexcept
{
    for (int i = 0; i < QuenzAssets::namedResourceListSize; ++i)
    {
        if (fileName != QuenzAssets::originalFilenames[i])
            continue;
        int size = 0;
        // A name match whose data is null keeps the search going.
        if (const auto* data = QuenzAssets::getNamedResource (QuenzAssets::namedResourceList[i], size))
            return { data, static_cast<std::size_t> (size) };
    }
    return {};
}

void installFactoryFiles()
{
    const auto settings = getSettingsFolder();
    installWhenMissing (settings.getChildFile ("INIT.vesk"), "INIT.vesk");
    installWhenMissing (settings.getChildFile ("thumbnails/_DEFAULT.png"), "_DEFAULT.png");
    for (const auto name : genericPackImages)
        installWhenMissing (settings.getChildFile ("generic").getChildFile (juce::String (name.data(), name.size())), name);
}
} // namespace quenz::presets
