#pragma once

#include "PackOperations.h"
#include "PresetDatabase.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>
#include <vector>

namespace quenz::presets
{
struct PresetsUIState;

/**
 * Limits of a pack archive (".zvesk": a ZIP archive of a pack's preset files and its image,
 * all at its root). An archive beyond them is refused on import and never written on export.
 */
struct PackArchiveLimits
{
    static constexpr std::size_t maxArchiveBytes = std::size_t { 256 } << 20;
    static constexpr std::size_t maxEntries = 10'000;
    static constexpr std::size_t maxPresetBytes = std::size_t { 16 } << 20;
    static constexpr std::size_t maxImageBytes = static_cast<std::size_t> (maxPackImageBytes);
    /** All the presets and the image together; on import, of every archive of one batch together. */
    static constexpr std::size_t maxContentBytes = std::size_t { 512 } << 20;
};

/** The file extension of pack archives. */
inline constexpr const char* packArchiveExtension = ".zvesk";

/**
 * Shows "Export pack: " + the pack's name while a folder chooser is open, then export_pack_to
 * with a copy of the record: the export works on the pack as it was when asked.
 */
void export_pack (const PresetDatabase::PackInfo& pack, PresetsUIState& ui);

/**
 * Writes the pack's archive into `folder` as its name + ".zvesk": the preset files in the pack's
 * order, then its image, each under its own file name and time. The archive is written to a
 * temporary file there and renamed over an old one only when complete. A preset that cannot be
 * read fails the export (the old archive stays); an image that cannot be read leaves the
 * archive without one. Nothing is rescanned: the preset folders do not change.
 */
PackOutcome export_pack_to (const PresetDatabase::PackInfo& pack, const juce::File& folder);

/** Opens the chooser of archives to import, then import_pack_archives (also when cancelled). */
void import_packs (PresetsUIState& ui);

/** What a batch of imports did: the archives installed as packs, and those refused with the reason. */
struct ImportReport
{
    std::vector<juce::File> installed;
    std::vector<std::pair<juce::File, std::string>> refused;
};

/**
 * Installs each archive as the pack named after it (the file name without its extension),
 * then rescans once; when any was refused, one prompt lists them. Each archive is checked
 * whole before anything is removed: it is refused (logged with the reason) when its name cannot
 * name a pack, it holds no preset at its root (also a file that is no ZIP archive, or a
 * truncated one), an entry's path is absolute or has a ".." part, an entry is a link, two root
 * entries share a name, two entries share their data, an entry declares more than 1000 times
 * its compressed size, it holds over 10,000 entries or is over 256 MiB, a preset entry exceeds
 * 16 MiB, the image 10,000,000 bytes, or its presets and image together, with those of the
 * archives before it in the batch, 512 MiB (declared or while inflating), or an entry inflates
 * to another size than declared or fails its checksum.
 *
 * Only the presets at the archive's root and the image named after the pack are taken, written
 * as plain files with the entries' times into a scratch folder of their own. Then an existing
 * pack of that name is replaced as a whole: the old folder moved aside, the new one moved in,
 * the old one deleted; the image of the archive's name likewise. Should any step fail, the old
 * pack and image are put back.
 */
ImportReport import_pack_archives (PresetsUIState& ui, const juce::Array<juce::File>& archives);
} // namespace quenz::presets
