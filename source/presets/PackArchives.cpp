/*
 * Imports ZIP pack archives into the presets folder and exports a pack as one. On import,
 * importArchive reads one archive whole, and choosePackEntries checks every entry's path, name and
 * declared size and picks the root presets and the image named after the pack. extract writes
 * those entries into a scratch folder, and FileMoves swaps the new pack and image into place,
 * putting the old ones back if any step throws. All archives of one batch share a byte count, and
 * the batch ends in a single rescan. On export, makeArchive builds the whole archive in memory
 * under the same limits, then export_pack_to writes it over any old archive.
 */
#include "PackArchives.h"

#include "FolderListing.h"
#include "PackFiles.h"
#include "PresetsUIState.h"
#include "ZipArchive.h"

#include <state/FileAccess.h>

#include <plugin/Logger.h>

#include <state/SettingsFolder.h>

#include <algorithm>
#include <stdexcept>

namespace quenz::presets
{
namespace
{
    using PackInfo = PresetDatabase::PackInfo;
    using Limits = PackArchiveLimits;
    using zip::ArchiveError;
    using Entry = zip::ArchiveReader::Entry;

    // Both "/" and "\" split an entry's path on every platform, whatever separator the host uses.
    bool isSeparator (char c) noexcept { return c == '/' || c == '\\'; }

    /** Refuses an entry whose path could reach outside the folder it is extracted into. */
    void checkEntryPath (const Entry& entry)
    {
        const std::string_view name { entry.name };
        const auto shown = printableText (name);
        // A name such as "C:x" counts as a drive path even when no separator follows the colon.
        const bool drive = name.size() >= 2 && name[1] == ':' && juce::CharacterFunctions::isLetter (name[0]);
        if ((! name.empty() && isSeparator (name.front())) || drive)
            throw ArchiveError ("the entry " + shown + " has an absolute path");
        // Splits the name at each separator and refuses any component that is exactly "..":
        // "a/../b" is refused, "..b" is not. Because the loop also runs when start equals the
        // size, the empty component after a trailing separator is checked too, and an empty name
        // gives one empty component.
        for (std::size_t start = 0; start <= name.size();)
        {
            auto stop = start;
            while (stop < name.size() && ! isSeparator (name[stop]))
                ++stop;
            if (name.substr (start, stop - start) == "..")
                throw ArchiveError ("the entry " + shown + " leads out of the archive");
            start = stop + 1;
        }
        if (entry.isLink)
            throw ArchiveError ("the entry " + shown + " is a link");
    }

    // Names are compared the way the host's file system compares them, so "A.vesk" and "a.vesk"
    // clash where case is ignored, since both would name one file in the scratch folder.
    bool sameFileName (std::string_view a, std::string_view b)
    {
        return juce::File::areFileNamesCaseSensitive() ? a == b : toJuceString (a).equalsIgnoreCase (toJuceString (b));
    }

    /** What an archive holds for the pack `packName`: its root presets and the image named after the pack. */
    struct PackEntries
    {
        std::vector<const Entry*> presets;
        const Entry* image = nullptr;
    };

    /**
     * The archive's presets and image, checked against the limits; `batchBytes` is what the
     * archives before it in the same import took, and grows by this one's.
     */
    PackEntries choosePackEntries (const std::vector<Entry>& entries, std::string_view packName, std::size_t& batchBytes)
    {
        // The count includes entries in subfolders, even though those are never extracted.
        if (entries.size() > Limits::maxEntries)
            throw ArchiveError ("it holds more than " + std::to_string (Limits::maxEntries) + " entries");

        PackEntries chosen;
        std::vector<std::string_view> rootNames;
        for (const auto& entry : entries)
        {
            // Every entry is checked, including those in subfolders that are skipped below, so one
            // bad path refuses the whole archive.
            checkEntryPath (entry);
            const std::string_view name { entry.name };
            if (std::any_of (name.begin(), name.end(), isSeparator))
                continue; // inside a folder of the archive: not the pack's

            if (const auto problem = checkFileName (name); ! problem.empty())
                throw ArchiveError ("the entry " + printableText (name) + " cannot name a file: " + problem);
            for (const auto other : rootNames)
                if (sameFileName (other, name))
                    throw ArchiveError ("two entries are named " + printableText (name));
            rootNames.push_back (name);

            if (hasPresetExtension (name))
                chosen.presets.push_back (&entry);
            else if (chosen.image == nullptr && hasPackImageExtension (name) && name.substr (0, name.rfind ('.')) == packName)
                chosen.image = &entry;
        }
        if (chosen.presets.empty())
            throw ArchiveError ("it holds no preset at its root");

        // Sums the declared sizes of the chosen entries only; skipped entries do not count.
        std::uint64_t total = 0;
        const auto declare = [&total] (const Entry& entry, std::size_t limit) {
            if (entry.size > limit)
                throw ArchiveError ("the entry " + printableText (entry.name) + " is larger than " + std::to_string (limit) + " bytes");
            total += entry.size;
        };
        for (const auto* preset : chosen.presets)
            declare (*preset, Limits::maxPresetBytes);
        if (chosen.image != nullptr)
            declare (*chosen.image, Limits::maxImageBytes);
        // The batch check below is written as a subtraction, so the sum with batchBytes is never
        // formed, and batchBytes stays at most maxContentBytes. For example, with 400 MiB taken
        // before and 200 MiB here, 200 > 512 - 400 = 112, so this archive is refused.
        if (total > Limits::maxContentBytes)
            throw ArchiveError ("its presets and image are larger than " + std::to_string (Limits::maxContentBytes) + " bytes");
        // Counted before anything is inflated, so that a batch of archives does no more work than one.
        if (total > Limits::maxContentBytes - batchBytes)
            throw ArchiveError ("with the archives before it in this import, the presets and images are larger than "
                                + std::to_string (Limits::maxContentBytes) + " bytes");
        // The bytes are counted as soon as the archive's entries are chosen, so an archive refused
        // later, while extracting or moving, still uses up part of the batch's allowance.
        batchBytes += static_cast<std::size_t> (total);
        return chosen;
    }

    /** Writes an entry as a plain file in a scratch folder, with the entry's time. */
    juce::File extract (zip::ArchiveReader& reader, const Entry& entry, const juce::File& folder)
    {
        // The name has already passed checkFileName and holds no separator, so the file lands
        // directly inside the folder.
        const auto file = getChildByName (folder, entry.name);
        replaceFileAtomically (file, reader.read (entry));
        // A failure to set the time is only logged; the file is kept.
        if (! file.setLastModificationTime (entry.time))
            qlib::plugin::log ("Unable to give {} the time of its archive entry", toUtf8 (file.getFullPathName()));
        return file;
    }

    /** Installs one archive of a batch as a pack; throws with the reason it was refused. */
    void importArchive (const juce::File& archive, std::size_t& batchBytes)
    {
        // The pack is named after the archive's file: "Bass.zvesk" installs the pack "Bass".
        const auto packName = toUtf8 (archive.getFileNameWithoutExtension());
        if (const auto problem = checkPackName (packName); ! problem.empty())
            throw ArchiveError ("its name cannot name a pack: " + problem);

        // The whole archive is read into memory, and refused when it is over maxArchiveBytes,
        // before its entries are listed.
        zip::ArchiveReader reader { readFileBounded (archive, Limits::maxArchiveBytes) };
        const auto chosen = choosePackEntries (reader.getEntries(), packName, batchBytes);

        // Everything is read and checked into the scratch folder before anything is replaced.
        const ScratchFolder scratch { "import" };
        const auto newPack = scratch.get().getChildFile ("pack");
        const auto newImageFolder = scratch.get().getChildFile ("image");
        for (const auto* preset : chosen.presets)
            extract (reader, *preset, newPack);
        // An empty juce::File marks that the archive brought no image; an existing image of the
        // pack is then left as it is.
        const auto newImage = chosen.image != nullptr ? extract (reader, *chosen.image, newImageFolder) : juce::File {};

        const auto root = getPresetsRoot();
        if (const auto made = root.createDirectory(); made.failed())
            throw std::runtime_error ("cannot make the presets folder: " + toUtf8 (made.getErrorMessage()));
        const auto target = getChildByName (root, packName);

        FileMoves moves; // undone, should anything below throw
        // An old pack is moved into the scratch folder rather than deleted, so an undo can put it
        // back.
        if (somethingExistsAt (target))
            moves.move (target, scratch.get().getChildFile ("old pack"));
        moves.move (newPack, target);
        if (newImage != juce::File {})
        {
            const auto imagesFolder = getPackImagesFolder();
            if (const auto made = imagesFolder.createDirectory(); made.failed())
                throw std::runtime_error ("cannot make the pack image folder: " + toUtf8 (made.getErrorMessage()));
            const auto imageTarget = getChildByName (imagesFolder, toUtf8 (newImage.getFileName()));
            // A folder at the image's path is refused, instead of being moved aside the way an old
            // image file is.
            if (imageTarget.isDirectory())
                throw std::runtime_error (toUtf8 (imageTarget.getFullPathName()) + " is a folder");
            if (somethingExistsAt (imageTarget))
                moves.move (imageTarget, scratch.get().getChildFile ("old image"));
            moves.move (newImage, imageTarget);
        }
        // This runs only after every move has succeeded; from here on, removing the scratch folder
        // deletes the old pack and image.
        moves.commit();
        qlib::plugin::log ("Imported pack {} from {}", packName, toUtf8 (archive.getFullPathName()));
    }

    // Logs the refusal and returns a failed outcome carrying the reason.
    PackOutcome refuseArchive (std::string_view what, std::string problem)
    {
        qlib::plugin::log ("Unable to {}: {}", what, problem);
        return { false, std::move (problem) };
    }

    /** The archive of a pack; throws std::runtime_error naming what stopped it. */
    std::string makeArchive (const PackInfo& pack)
    {
        zip::ArchiveWriter writer;
        std::size_t total = 0;
        // Counts the bytes actually read rather than sizes reported by the file system; each file
        // is read under its own limit.
        const auto add = [&writer, &total] (const juce::File& file, std::size_t limit) {
            auto bytes = readFileBounded (file, limit);
            total += bytes.size();
            if (total > Limits::maxContentBytes)
                throw std::runtime_error ("the pack holds more than " + std::to_string (Limits::maxContentBytes) + " bytes");
            // Each file goes in under its bare name, so everything sits at the archive's root,
            // where import looks for presets.
            writer.add (toUtf8 (file.getFileName()), bytes, file.getLastModificationTime());
        };

        // Presets go in the order of pack.presets, and any failure aborts the export with the
        // preset's path added to the reason.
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
                // An image that cannot be read, is too large, or would push the total past
                // maxContentBytes is only logged, and the archive is written without it.
                qlib::plugin::log ("The archive of pack {} goes without its image {}: {}", pack.name, toUtf8 (image.getFullPathName()), e.what());
            }
        }

        if (writer.getNumEntries() > Limits::maxEntries)
            throw std::runtime_error ("the pack holds more than " + std::to_string (Limits::maxEntries) + " files");
        // The archive's own size is known only once it is finished, so maxArchiveBytes is checked
        // last.
        auto archive = writer.finish();
        if (archive.size() > Limits::maxArchiveBytes)
            throw std::runtime_error ("the archive would be larger than " + std::to_string (Limits::maxArchiveBytes) + " bytes");
        return archive;
    }
} // namespace

void export_pack (const PackInfo& pack, PresetsUIState& ui)
{
    // When the UI has no way to prompt, the export does nothing.
    if (! ui.showConfirmCancel)
        return;

    // Without buttons the prompt answers at once and stays shown until the chooser returns.
    const PresetsUIState::ConfirmCancelSetup setup { &ui, "Export pack: " + toJuceString (pack.name), {}, false, false, false, false };
    // The UI state is held by pointer, so it has to outlive both callbacks.
    ui.showConfirmCancel (setup, [copy = pack, uiPtr = &ui] (const PresetsUIState::ConfirmCancelReturn& answer) {
        uiPtr->chooseFiles ({ "Export Pack...", juce::File {}, "*", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories },
                            [copy, uiPtr, panel = juce::Component::SafePointer<juce::Component> (answer.panel)] (const juce::Array<juce::File>& chosen) {
                                  // A cancelled chooser gives no folder, so nothing is exported,
                                  // and a message appears only when the outcome carries a problem.
                                  // The prompt is hidden only if its panel still exists.
                                  const auto folder = chosen.isEmpty() ? juce::File {} : chosen.getFirst();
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

void import_packs (PresetsUIState& ui)
{
    ui.chooseFiles ({ "Select the packs to import (*.zvesk files).",
                      juce::File {},
                      "*.zvesk",
                      juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectMultipleItems },
                    [uiPtr = &ui] (const juce::Array<juce::File>& chosen) { import_pack_archives (*uiPtr, chosen); });
}

ImportReport import_pack_archives (PresetsUIState& ui, const juce::Array<juce::File>& archives)
{
    ImportReport report;
    // One byte count is shared by every archive of this batch.
    std::size_t batchBytes = 0;
    for (const auto& archive : archives)
    {
        try
        {
            // Each archive is tried on its own: a refusal records the reason, and the loop goes on
            // with the next archive.
            importArchive (archive, batchBytes);
            report.installed.push_back (archive);
        }
        catch (const std::exception& e)
        {
            qlib::plugin::log ("Refusing to import the pack archive {}: {}", toUtf8 (archive.getFullPathName()), e.what());
            report.refused.emplace_back (archive, e.what());
        }
    }

    // The rescan happens once, after the whole batch, even when nothing was installed.
    ui.database->rescan();

    if (! report.refused.empty())
    {
        juce::StringArray lines;
        for (const auto& [archive, reason] : report.refused)
            lines.add (archive.getFileName() + ": " + toJuceString (reason));
        showPackMessage (ui, report.refused.size() == 1 ? "A pack was not imported" : "Some packs were not imported", lines.joinIntoString ("\n"));
    }
    return report;
}

PackOutcome export_pack_to (const PackInfo& pack, const juce::File& folder)
{
    const auto what = fmt::format ("export pack {} to {}", pack.name, toUtf8 (folder.getFullPathName()));
    std::string problem;
    // findPackFolder fills in the reason when the record names no usable pack folder.
    if (findPackFolder (pack, problem) == juce::File {})
        return refuseArchive (what, problem);
    if (! folder.isDirectory())
        return refuseArchive (what, "the folder is gone");
    const auto target = getChildByName (folder, std::string (pack.name) + packArchiveExtension);
    // The result is empty when the name plus the extension is not a single path component.
    if (target == juce::File {})
        return refuseArchive (what, "the pack's name cannot name an archive");

    try
    {
        // The archive is built wholly in memory before anything is written, so a failure leaves
        // any old archive untouched.
        replaceFileAtomically (target, makeArchive (pack));
    }
    catch (const std::exception& e)
    {
        return refuseArchive (what, e.what());
    }
    qlib::plugin::log ("Exported pack {} to {}", pack.name, toUtf8 (target.getFullPathName()));
    return { true, {} };
}
} // namespace quenz::presets
