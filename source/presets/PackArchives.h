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
    /** All the presets and the image together. */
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
} // namespace quenz::presets
