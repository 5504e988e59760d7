#include "ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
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

    std::uint32_t fitting32 (std::uint64_t value)
    {
        if (value > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error ("an archive beyond 4 GiB needs the ZIP64 form");
        return static_cast<std::uint32_t> (value);
    }
} // namespace

DosTime toDosTime (juce::Time t) noexcept
{
    const auto year = t.getYear();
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
    record.offset = data.size();
    if (record.name.size() > std::numeric_limits<std::uint16_t>::max())
        throw std::length_error ("an entry name is too long for an archive");

    put32 (data, localHeaderSignature);
    put16 (data, versionNeeded);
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

std::string ArchiveWriter::finish() const
{
    if (records.size() > std::numeric_limits<std::uint16_t>::max())
        throw std::length_error ("more entries than an archive can list without ZIP64");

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
        put32 (out, fitting32 (record.offset));
        out += record.name;
    }

    const auto directorySize = out.size() - directoryStart;
    const auto count = static_cast<std::uint32_t> (records.size());
    put32 (out, endOfDirectorySignature);
    put16 (out, 0); // this disk
    put16 (out, 0); // the directory's disk
    put16 (out, count);
    put16 (out, count);
    put32 (out, fitting32 (directorySize));
    put32 (out, fitting32 (directoryStart));
    put16 (out, 0); // comment length
    return out;
}
} // namespace quenz::presets::zip
