#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenz::presets::zip
{
/** An MS-DOS time and date, as a ZIP archive stores an entry's time: local time, even seconds. */
struct DosTime
{
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

/**
 * The local time `t` as MS-DOS time and date: seconds rounded down to even, held to the range the
 * fields can say (1980-01-01 00:00:00 to 2107-12-31 23:59:58).
 */
[[nodiscard]] DosTime toDosTime (juce::Time t) noexcept;

/**
 * Writes a ZIP archive in memory: for each entry a local header with its CRC-32 and both
 * sizes, then its data deflated at level 9; then the central directory and its end record.
 * Names are stored as given, flagged as UTF-8; no extra fields, comments or data descriptors,
 * every file a plain file (external attributes 0). The same entries give the same bytes.
 */
class ArchiveWriter
{
public:
    /** Adds an entry named `name` holding `content`, dated `modified` (local time). */
    void add (std::string_view name, std::string_view content, juce::Time modified);

    [[nodiscard]] std::size_t getNumEntries() const noexcept { return records.size(); }

    /** The whole archive. Throws std::length_error beyond what this plain form can hold (65,535 entries, 4 GiB). */
    [[nodiscard]] std::string finish() const;

private:
    struct Record
    {
        std::string name;
        DosTime time;
        std::uint32_t crc = 0;
        std::uint32_t compressedSize = 0;
        std::uint32_t size = 0;
        std::uint64_t offset = 0;
    };

    std::string data;
    std::vector<Record> records;
};
} // namespace quenz::presets::zip
