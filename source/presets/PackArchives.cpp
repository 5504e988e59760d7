#include "PackArchives.h"

#include "FolderListing.h"
#include "PackFiles.h"
#include "PresetsUIState.h"
#include "ZipArchive.h"

#include <processor/FileAccess.h>

#include <plugin/Logger.h>

#include <stdexcept>

namespace quenz::presets
{
namespace
{
    using PackInfo = PresetDatabase::PackInfo;
    using Limits = PackArchiveLimits;

    PackOutcome refuse (std::string_view what, std::string problem)
    {
        qlib::plugin::log ("Unable to {}: {}", what, problem);
        return { false, std::move (problem) };
    }

    /** The archive of a pack; throws std::runtime_error naming what stopped it. */
    std::string makeArchive (const PackInfo& pack)
    {
        zip::ArchiveWriter writer;
        std::size_t total = 0;
        const auto add = [&writer, &total] (const juce::File& file, std::size_t limit) {
            auto bytes = readFileBounded (file, limit);
            total += bytes.size();
            if (total > Limits::maxContentBytes)
                throw std::runtime_error ("the pack holds more than " + std::to_string (Limits::maxContentBytes) + " bytes");
            writer.add (toUtf8 (file.getFileName()), bytes, file.getLastModificationTime());
        };

        for (std::size_t i = 0; i < pack.numPresets; ++i)
        {
            const juce::File file { toJuceString (pack.presets[i].path) };
            try
            {
                add (file, Limits::maxPresetBytes);
            }
            catch (const std::exception& e)
            {
                throw std::runtime_error ("cannot read the preset " + toUtf8 (file.getFullPathName()) + ": " + e.what());
            }
        }

        if (! pack.thumbnail.empty())
        {
            const juce::File image { toJuceString (pack.thumbnail) };
            try
            {
                add (image, Limits::maxImageBytes);
            }
            catch (const std::exception& e)
            {
                qlib::plugin::log ("The archive of pack {} goes without its image {}: {}", pack.name, toUtf8 (image.getFullPathName()), e.what());
            }
        }

        if (writer.getNumEntries() > Limits::maxEntries)
            throw std::runtime_error ("the pack holds more than " + std::to_string (Limits::maxEntries) + " files");
        auto archive = writer.finish();
        if (archive.size() > Limits::maxArchiveBytes)
            throw std::runtime_error ("the archive would be larger than " + std::to_string (Limits::maxArchiveBytes) + " bytes");
        return archive;
    }
} // namespace

void export_pack (const PackInfo& pack, PresetsUIState& ui)
{
    if (! ui.showConfirmCancel)
        return;

    // Without buttons the prompt answers at once and stays shown until the chooser returns.
    const PresetsUIState::ConfirmCancelSetup setup { &ui, "Export pack: " + toJuceString (pack.name), {}, false, false, false, false };
    ui.showConfirmCancel (setup, [copy = pack, uiPtr = &ui] (const PresetsUIState::ConfirmCancelReturn& answer) {
        auto chooser = std::make_shared<juce::FileChooser> ("Export Pack...", juce::File {}, "*", true, false, uiPtr->parentComponent);
        uiPtr->fileChooser = chooser;
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                              [copy, uiPtr, panel = juce::Component::SafePointer<juce::Component> (answer.panel)] (const juce::FileChooser& c) {
                                  const auto folder = c.getResult();
                                  PackOutcome outcome;
                                  if (folder != juce::File {} && folder.exists())
                                      outcome = export_pack_to (copy, folder);
                                  if (panel != nullptr)
                                      panel->setVisible (false);
                                  if (! outcome.problem.empty())
                                      showPackMessage (*uiPtr, "Export pack: " + toJuceString (copy.name), toJuceString (outcome.problem));
                              });
    });
}

PackOutcome export_pack_to (const PackInfo& pack, const juce::File& folder)
{
    const auto what = fmt::format ("export pack {} to {}", pack.name, toUtf8 (folder.getFullPathName()));
    std::string problem;
    if (findPackFolder (pack, problem) == juce::File {})
        return refuse (what, problem);
    if (! folder.isDirectory())
        return refuse (what, "the folder is gone");
    const auto target = getChildByName (folder, std::string (pack.name) + packArchiveExtension);
    if (target == juce::File {})
        return refuse (what, "the pack's name cannot name an archive");

    try
    {
        replaceFileAtomically (target, makeArchive (pack));
    }
    catch (const std::exception& e)
    {
        return refuse (what, e.what());
    }
    qlib::plugin::log ("Exported pack {} to {}", pack.name, toUtf8 (target.getFullPathName()));
    return { true, {} };
}
} // namespace quenz::presets
