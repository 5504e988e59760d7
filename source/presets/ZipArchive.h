#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <stdexcept>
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
/** Why an archive, or an entry of it, cannot be taken; the text says so to a user. */
struct ArchiveError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/**
 * Reads a ZIP archive held in memory. juce::ZipFile lists the entries and streams them; the
 * central directory is read here as well, for what juce::ZipFile keeps to itself (each entry's
 * CRC-32, compression method and flags) and to make sure both readings agree. Nothing is
 * written anywhere: each entry's content comes back in memory, counted and checked.
 */
class ArchiveReader
{
public:
    struct Entry
    {
        std::string name; // the stored name's bytes, as they are
        std::uint64_t size = 0; // the declared size, uncompressed
        std::uint64_t compressedSize = 0; // the declared size of its data in the archive
        std::uint64_t localHeader = 0; // where its local header starts
        bool isLink = false; // a symbolic link's entry (its content is the link's target)
        juce::Time time; // the stored time, local
        int index = 0;
        std::uint32_t crc = 0;
        std::uint16_t method = 0;
        std::uint16_t flags = 0;
    };

    /** The most an entry may declare to inflate to, as a multiple of its compressed size. */
    static constexpr std::uint64_t maxInflation = 1000;

    /**
     * An archive without an end-of-directory record at its end (not a ZIP archive, or a
     * truncated one) has no entries. Throws ArchiveError when the directory is damaged or
     * juce::ZipFile reads another one, when an entry's local header or data lie outside the
     * archive's data, when two entries share bytes (the trick that makes a small archive inflate
     * one stream many times over), or when an entry declares more than maxInflation times its
     * compressed size (real presets compress about 5 : 1).
     */
    explicit ArchiveReader (std::string archive);

    ArchiveReader (const ArchiveReader&) = delete;
    ArchiveReader& operator= (const ArchiveReader&) = delete;

    [[nodiscard]] const std::vector<Entry>& getEntries() const noexcept { return entries; }

    /**
     * An entry's content. Reading stops one byte past the declared size; throws ArchiveError
     * when the entry is encrypted, compressed by a method other than stored or deflated,
     * inflates to another size than declared, or does not match its CRC-32.
     */
    [[nodiscard]] std::string read (const Entry& entry);

private:
    void readDirectory();
    /** Where each entry's local header and data lie: inside the data, each to itself. */
    void checkEntryData (std::size_t directoryStart) const;

    std::string bytes;
    juce::MemoryInputStream stream;
    juce::ZipFile zip;
    std::vector<Entry> entries;
};
} // namespace quenz::presets::zip
