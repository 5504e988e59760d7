#pragma once

#include <core/ChainedArenaAllocator.h>
#include <signals/Signals.h>

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string_view>

namespace quenz::presets
{
/** A preset's colour mark in the browser; stored in the metadata file as its text. */
enum class PresetColourTag : std::uint32_t
{
    grey = 0,
    yellow = 1,
    orange = 2,
    red = 3,
};

/** "grey", "yellow", "orange" or "red"; a value outside the four is written as "grey". */
[[nodiscard]] std::string_view getColourTagText (PresetColourTag tag) noexcept;

/**
 * The colour tag of a metadata entry: its "colour_tag" text mapped to the tag of that text.
 * An entry that is not an object, or whose "colour_tag" is missing or not a text, gives
 * `fallback`; a text other than the four gives grey.
 */
[[nodiscard]] PresetColourTag readColourTag (const nlohmann::json& entry, PresetColourTag fallback) noexcept;

/**
 * The catalogue of kit presets: the packs (one per folder under the presets root) and each
 * pack's preset files, rebuilt by every scan. One database serves the whole process
 * (getSharedInstance); everything but getSharedInstance runs on the message thread.
 *
 * Every record and every text of a scan lives in `arena`, which is never cleared while the
 * database lives: a record kept from an earlier scan stays readable (describing the folders as
 * they were then) until the database goes.
 *
 * The preset metadata file keeps what the folders cannot: each preset's colour tag and the
 * "Factory" pack's user flag. It is written at every scan and when the database goes, so tags
 * set in memory persist.
 */
class PresetDatabase
{
public:
    struct PresetInfo;

    struct PackInfo
    {
        std::string_view name; // the folder's name; empty for the INIT pseudo-pack
        std::string_view path; // the folder's full path; empty for the INIT pseudo-pack
        std::string_view thumbnail; // full path of the pack image; empty for the INIT pseudo-pack
        PresetInfo* presets = nullptr; // null when the pack has none
        std::uint64_t numPresets = 0;
        bool pack_user_tag = false; // true for every pack but the INIT pseudo-pack and "Factory"
        const PackInfo* next = nullptr; // display order; null for the last
        const PackInfo* previous = nullptr; // null for slot 0
    };

    struct PresetInfo
    {
        std::string_view name; // from the file's header
        std::string_view path; // the file's full path
        std::string_view preset_id; // from the file's header
        PresetColourTag colourTag = PresetColourTag::grey;
        const PackInfo* pack = nullptr;
        const PresetInfo* next = nullptr; // next preset of the same pack; null for the last
        const PresetInfo* previous = nullptr; // null for the first
    };

    /** Empty until the first scan. The plug-in uses getSharedInstance; tools and tests may own one. */
    PresetDatabase();

    /** Writes the metadata file (when a scan has filled the database), then frees every record. */
    ~PresetDatabase();

    PresetDatabase (const PresetDatabase&) = delete;
    PresetDatabase& operator= (const PresetDatabase&) = delete;

    /** The process's database, created empty when none lives. Any thread. */
    [[nodiscard]] static std::shared_ptr<PresetDatabase> getSharedInstance();

    /**
     * Rebuilds the database from the pack folders under `root` (the presets root), the INIT
     * preset and the metadata file, then emits databaseUpdated. Unreadable or foreign files
     * and folders are logged and left out; the scan itself never fails.
     *
     * Order: packs[0] is the INIT pseudo-pack, then the pack "Factory", then the other packs
     * by the bytes of their names; presets by the bytes of their names, then of their paths.
     */
    void scanFolder (const juce::File& root);

    /** scanFolder on the presets root. */
    void rescan();

    /**
     * Writes the metadata file from the records of the latest scan: every pack's flag (the
     * INIT pseudo-pack under the empty key) and every preset's colour tag, keyed by full path.
     * Does nothing before the first scan, so a database that never scanned cannot wipe the
     * tags on disk. A failure is logged and leaves the old file whole.
     */
    void saveMetadata();

    /** "custom_tags/presets_metadata.json" in the settings folder. */
    [[nodiscard]] static juce::File getMetadataFile();

    /** Owns every record and text; 8192-byte blocks. */
    qlib::core::ChainedArenaAllocator arena { 8192 };
    /** The packs of the latest scan; null before the first scan. */
    PackInfo* packs = nullptr;
    /** Number of entries in `packs`, the INIT pseudo-pack included; 0 before the first scan. */
    std::uint64_t numPacks = 0;

    /** Emitted once at the end of every scan. */
    qlib::signals::signal<void()> databaseUpdated;
    /** Emitted by whoever changed a record in place (a colour tag). */
    qlib::signals::signal<void (const PresetInfo&)> presetUpdated;
};

} // namespace quenz::presets
