/*
 * Builds ZIP archives in memory and reads them back with checks. ArchiveWriter::add deflates each
 * entry at once and appends its local header and data to `data`, keeping a Record per entry.
 * finish copies those bytes and appends a central directory built from the records, then the end
 * record. ArchiveReader keeps the bytes, a stream over them and a juce::ZipFile over that stream,
 * and lists the entries itself to cross-check the ZipFile. read streams one entry, counting its
 * bytes and its CRC-32 against the directory.
 */
#include "ZipArchive.h"

#include <zlib.h>

#include "FolderListing.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

namespace quenz::presets::zip
{
namespace
{
    // Record signatures and the fields this writer fixes.
    constexpr std::uint32_t localHeaderSignature = 0x04034b50;
    constexpr std::uint32_t centralHeaderSignature = 0x02014b50;
    constexpr std::uint32_t endOfDirectorySignature = 0x06054b50;
    constexpr std::uint16_t versionMadeBy = 20; // 2.0, by an MS-DOS-compatible system: no Unix modes
    constexpr std::uint16_t versionNeeded = 10;
    constexpr std::uint16_t utf8NamesFlag = 1 << 11;
    constexpr std::uint16_t deflated = 8;

    // Appends the low 16 bits little-endian, as every ZIP field is stored; higher bits are
    // dropped, so a length must be checked before it gets here.
    void put16 (std::string& out, std::uint32_t value)
    {
        out += static_cast<char> (value & 0xff);
        out += static_cast<char> ((value >> 8) & 0xff);
    }

    void put32 (std::string& out, std::uint32_t value)
    {
        put16 (out, value & 0xffff);
        put16 (out, value >> 16);
    }

    // zlib's crc32 takes a uInt length, so a longer view goes in chunks, the running value carried
    // from one chunk to the next; crc32 (0, nullptr, 0) gives the starting value.
    std::uint32_t crcOf (std::string_view bytes)
    {
        auto crc = ::crc32 (0, nullptr, 0);
        while (! bytes.empty())
        {
            const auto chunk = std::min<std::size_t> (bytes.size(), std::numeric_limits<uInt>::max());
            crc = ::crc32 (crc, reinterpret_cast<const Bytef*> (bytes.data()), static_cast<uInt> (chunk));
            bytes.remove_prefix (chunk);
        }
        return static_cast<std::uint32_t> (crc);
    }

    // The caller must have made sure that `at + 1` (for get32, `at + 3`) lies inside `bytes`.
    std::uint32_t get16 (std::string_view bytes, std::size_t at)
    {
        return static_cast<unsigned char> (bytes[at]) | (static_cast<std::uint32_t> (static_cast<unsigned char> (bytes[at + 1])) << 8);
    }

    std::uint32_t get32 (std::string_view bytes, std::size_t at)
    {
        return get16 (bytes, at) | (get16 (bytes, at + 2) << 16);
    }

    // The plain form keeps sizes and offsets in 32 bits; a larger value throws rather than being
    // cut into a wrong field.
    std::uint32_t fitting32 (std::uint64_t value)
    {
        if (value > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error ("an archive beyond 4 GiB needs the ZIP64 form");
        return static_cast<std::uint32_t> (value);
    }
} // namespace

// The time word packs hours in bits 11 to 15, minutes in 5 to 10 and seconds halved in 0 to 4:
// 14:30:45 gives (14 << 11) | (30 << 5) | 22 = 29654. Months are 0-based in juce::Time, hence the
// + 1.
DosTime toDosTime (juce::Time t) noexcept
{
    const auto year = t.getYear();
    // A time before the fields' range is held at its first day, at midnight, rather than giving a
    // negative year count.
    if (year < 1980)
        return { 0, (1 << 5) | 1 }; // 1980-01-01 00:00:00
    if (year > 2107)
        return { (23 << 11) | (59 << 5) | 29, static_cast<std::uint16_t> ((127 << 9) | (12 << 5) | 31) };
    return {
        static_cast<std::uint16_t> ((t.getHours() << 11) | (t.getMinutes() << 5) | (t.getSeconds() / 2)),
        static_cast<std::uint16_t> (((year - 1980) << 9) | ((t.getMonth() + 1) << 5) | t.getDayOfMonth()),
    };
}

void ArchiveWriter::add (std::string_view name, std::string_view content, juce::Time modified)
{
    // Raw deflate, without a gzip or zlib wrapper, is what method 8 stores. The inner scope ends
    // the deflater, so its last block is in `compressed` before the size is read.
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream deflater (compressed, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
        deflater.write (content.data(), content.size());
        deflater.flush();
    }

    Record record;
    record.name = std::string (name);
    record.time = toDosTime (modified);
    record.crc = crcOf (content);
    record.compressedSize = fitting32 (compressed.getDataSize());
    record.size = fitting32 (content.size());
    // The local header starts where the data written so far ends; finish repeats this offset in
    // the entry's central record.
    record.offset = data.size();
    // Every check comes before anything is appended, so a throw leaves `data` and `records` as
    // they were.
    if (record.name.size() > std::numeric_limits<std::uint16_t>::max())
        throw std::length_error ("an entry name is too long for an archive");

    put32 (data, localHeaderSignature);
    put16 (data, versionNeeded);
    // Bit 11 marks the name as UTF-8.
    put16 (data, utf8NamesFlag);
    put16 (data, deflated);
    put16 (data, record.time.time);
    put16 (data, record.time.date);
    put32 (data, record.crc);
    put32 (data, record.compressedSize);
    put32 (data, record.size);
    put16 (data, static_cast<std::uint32_t> (record.name.size()));
    put16 (data, 0); // extra field length
    data += record.name;
    data.append (static_cast<const char*> (compressed.getData()), compressed.getDataSize());

    records.push_back (std::move (record));
}

// Members are built in declaration order: the stream views the moved-in `bytes` without a copy,
// and the ZipFile reads that stream, so `bytes` must not change afterwards.
ArchiveReader::ArchiveReader (std::string archive)
    : bytes (std::move (archive)),
      stream (bytes.data(), bytes.size(), false),
      zip (stream)
{
    readDirectory();
}

void ArchiveReader::readDirectory()
{
    const std::string_view all { bytes };
    constexpr std::size_t endRecordSize = 22;
    constexpr std::size_t centralRecordSize = 46;
    const ArchiveError damaged { "the archive's directory is damaged" };

    // The end record closes the archive, followed only by its own comment.
    if (all.size() < endRecordSize)
        return;
    // Searches backwards from the last place a 22-byte end record fits. A candidate counts only if
    // its comment length, at offset 20, makes it end exactly at the archive's end. After 0xffff
    // bytes of possible comment, or at the start, the search stops with no entries.
    std::size_t end = all.size() - endRecordSize;
    for (;; --end)
    {
        if (get32 (all, end) == endOfDirectorySignature && end + endRecordSize + get16 (all, end + 20) == all.size())
            break;
        if (end == 0 || all.size() - endRecordSize - end >= 0xffff)
            return;
    }

    // Offset 10 gives the entry count, 12 the directory's size and 16 its start.
    const auto count = get16 (all, end + 10);
    const std::size_t directorySize = get32 (all, end + 12);
    const std::size_t directoryStart = get32 (all, end + 16);
    // Both disk numbers must be 0 and the entries on this disk must equal the total, so a split
    // archive is refused. The directory must also lie wholly before the end record.
    if (get16 (all, end + 4) != 0 || get16 (all, end + 6) != 0 || get16 (all, end + 8) != count || directoryStart > end
        || directorySize > end - directoryStart)
        throw damaged;

    const auto directory = all.substr (directoryStart, directorySize);
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // `at` never passes the directory's size, so the unsigned difference cannot wrap.
        if (directory.size() - at < centralRecordSize || get32 (directory, at) != centralHeaderSignature)
            throw damaged;
        const auto nameLength = get16 (directory, at + 28);
        // The fixed 46 bytes, then the name, extra field and comment, whose lengths sit at offsets
        // 28, 30 and 32.
        const auto recordSize = centralRecordSize + nameLength + get16 (directory, at + 30) + get16 (directory, at + 32);
        if (directory.size() - at < recordSize)
            throw damaged;

        Entry entry;
        entry.index = static_cast<int> (i);
        entry.flags = static_cast<std::uint16_t> (get16 (directory, at + 8));
        entry.method = static_cast<std::uint16_t> (get16 (directory, at + 10));
        entry.crc = get32 (directory, at + 16);
        entry.compressedSize = get32 (directory, at + 20);
        entry.size = get32 (directory, at + 24);
        entry.localHeader = get32 (directory, at + 42);
        // The file type sits in the top bits of the external attributes, as Unix modes.
        entry.isLink = ((get32 (directory, at + 38) >> 16) & 0xf000) == 0xa000;
        entry.name = std::string (directory.substr (at + centralRecordSize, nameLength));
        entries.push_back (std::move (entry));
        at += recordSize;
    }

    // Placement is checked before the listing is compared with juce::ZipFile's.
    checkEntryData (directoryStart);

    // juce::ZipFile finds the directory its own way: both must list the same entries.
    if (zip.getNumEntries() != static_cast<int> (entries.size()))
        throw damaged;
    for (auto& entry : entries)
    {
        const auto* listed = zip.getEntry (entry.index);
        if (listed == nullptr || listed->filename != juce::String::fromUTF8 (entry.name.data(), static_cast<int> (entry.name.size()))
            || listed->uncompressedSize != static_cast<juce::int64> (entry.size))
            throw damaged;
        // An entry counts as a link if either reading says so.
        entry.isLink = entry.isLink || listed->isSymbolicLink;
        entry.time = listed->fileTime;
    }
}

void ArchiveReader::checkEntryData (std::size_t directoryStart) const
{
    constexpr std::size_t localHeaderSize = 30;
    const std::string_view all { bytes };

    // Each entry's bytes, from its local header to the end of its data.
    struct Span
    {
        std::uint64_t start, end;
        const Entry* entry;
    };
    std::vector<Span> spans;
    spans.reserve (entries.size());
    for (const auto& entry : entries)
    {
        const auto name = printableText (entry.name);
        // With maxInflation 1000, a compressed size of 10 allows at most 10000 bytes declared, and
        // a compressed size of 0 allows only an empty entry. The product is 64-bit, so it cannot
        // overflow.
        if (entry.size > maxInflation * entry.compressedSize)
            throw ArchiveError ("the entry " + name + " would inflate to more than " + std::to_string (maxInflation)
                                + " times its compressed size");

        const std::uint64_t start = entry.localHeader;
        // Requiring the whole 30-byte header before the directory also keeps the reads at offsets
        // 26 and 28 inside the archive.
        if (start + localHeaderSize > directoryStart || get32 (all, static_cast<std::size_t> (start)) != localHeaderSignature)
            throw ArchiveError ("the entry " + name + " has no header where the directory says");
        // The data follows the local name and extra field, whose lengths are read from the local
        // header and may differ from the central ones.
        const auto dataStart = start + localHeaderSize + get16 (all, static_cast<std::size_t> (start) + 26) + get16 (all, static_cast<std::size_t> (start) + 28);
        const auto end = dataStart + entry.compressedSize;
        if (end > directoryStart)
            throw ArchiveError ("the data of the entry " + name + " runs past the archive's data");
        spans.push_back ({ start, end, &entry });
    }

    // Once sorted by start, each span must end no later than where the next one starts; spans that
    // only touch are allowed.
    std::sort (spans.begin(), spans.end(), [] (const Span& a, const Span& b) { return a.start < b.start; });
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].start < spans[i - 1].end)
            throw ArchiveError ("the entries " + printableText (spans[i - 1].entry->name) + " and " + printableText (spans[i].entry->name)
                                + " share their data");
}

std::string ArchiveReader::read (const Entry& entry)
{
    const auto name = printableText (entry.name);
    // Flag bit 0 marks encryption.
    if ((entry.flags & 1) != 0)
        throw ArchiveError ("the entry " + name + " is encrypted");
    if (entry.method != 0 && entry.method != deflated)
        throw ArchiveError ("the entry " + name + " is compressed in a way this reader does not know");

    const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (entry.index));
    if (in == nullptr)
        throw ArchiveError ("the entry " + name + " cannot be read");

    std::string content;
    content.reserve (static_cast<std::size_t> (entry.size));
    auto crc = ::crc32 (0, nullptr, 0);
    char buffer[32768];
    for (;;)
    {
        // Never more than one byte past the declared size.
        const auto wanted = std::min<std::uint64_t> (sizeof (buffer), entry.size + 1 - content.size());
        // `wanted` stays at least 1 while content.size() is at most the declared size. With 10
        // declared and 10 already read, it asks for 1 more, and any byte that comes throws.
        const auto got = in->read (buffer, static_cast<int> (wanted));
        if (got <= 0)
            break;
        content.append (buffer, static_cast<std::size_t> (got));
        crc = ::crc32 (crc, reinterpret_cast<const Bytef*> (buffer), static_cast<uInt> (got));
        if (content.size() > entry.size)
            throw ArchiveError ("the entry " + name + " inflates past its declared size");
    }
    if (content.size() != entry.size)
        throw ArchiveError ("the entry " + name + " inflates to fewer bytes than declared");
    if (static_cast<std::uint32_t> (crc) != entry.crc)
        throw ArchiveError ("the entry " + name + " does not match its checksum");
    return content;
}

std::string ArchiveWriter::finish() const
{
    // The count is written into 16-bit fields.
    if (records.size() > std::numeric_limits<std::uint16_t>::max())
        throw std::length_error ("more entries than an archive can list without ZIP64");

    // Works on a copy, so finish leaves the writer as it was: it can be called again, and entries
    // can still be added.
    auto out = data;
    const auto directoryStart = out.size();
    for (const auto& record : records)
    {
        put32 (out, centralHeaderSignature);
        put16 (out, versionMadeBy);
        put16 (out, versionNeeded);
        put16 (out, utf8NamesFlag);
        put16 (out, deflated);
        put16 (out, record.time.time);
        put16 (out, record.time.date);
        put32 (out, record.crc);
        put32 (out, record.compressedSize);
        put32 (out, record.size);
        put16 (out, static_cast<std::uint32_t> (record.name.size()));
        put16 (out, 0); // extra field length
        put16 (out, 0); // comment length
        put16 (out, 0); // disk number
        put16 (out, 0); // internal attributes
        put32 (out, 0); // external attributes: a plain file
        // Checked here, since only the central record holds the offset.
        put32 (out, fitting32 (record.offset));
        out += record.name;
    }

    const auto directorySize = out.size() - directoryStart;
    const auto count = static_cast<std::uint32_t> (records.size());
    put32 (out, endOfDirectorySignature);
    put16 (out, 0); // this disk
    put16 (out, 0); // the directory's disk
    // The entries on this disk, then the total; they are the same number for a single-disk
    // archive.
    put16 (out, count);
    put16 (out, count);
    put32 (out, fitting32 (directorySize));
    put32 (out, fitting32 (directoryStart));
    put16 (out, 0); // comment length
    return out;
}
} // namespace quenz::presets::zip
