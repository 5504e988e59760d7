/*
 * Tests ArchiveWriter by reading its output back with juce::ZipFile and by checking ZIP header
 * fields at fixed byte offsets. One test writes several entries and expects each name, size, time
 * and body to read back, and the same input to give identical archive bytes. Another test shows
 * how times are rounded and clamped to the DOS time and date fields. A third test reads the
 * version, flag and method fields of the local and central headers. localTime comes from the
 * shared preset test support, so every time used is local time.
 */
#include "PresetTestSupport.h"

#include <presets/ZipArchive.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace quenz::presets::zip;
using quenz::presets::test::localTime;

std::string readEntry (juce::ZipFile& zip, int index)
{
    // Owns the stream that createStreamForEntry returns, so it is deleted after the read.
    const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    juce::MemoryBlock block;
    in->readIntoMemoryBlock (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

TEST (ZipArchiveWriter, WritesWhatJuceReadsBackEntryForEntry)
{
    // Covers a long repetitive body, a name with non-ASCII UTF-8 bytes, an empty body, and binary
    // bytes including NUL and 0xFF.
    const std::vector<std::pair<std::string, std::string>> entries {
        { "Kick Heavy.vesk", std::string (5000, 'k') + "end" },
        { "Tr\xc3\xa4ume.vesk", "{}" },
        { "empty.vesk", "" },
        { "Drums.png", std::string ("\x89PNG\r\n\x1a\n\0\xff", 10) },
    };
    ArchiveWriter writer;
    for (const auto& [name, content] : entries)
        writer.add (name, content, localTime (2023, 5, 17, 12, 34, 56));
    const auto archive = writer.finish();

    juce::MemoryInputStream stream (archive.data(), archive.size(), false);
    juce::ZipFile zip (stream);
    ASSERT_EQ (zip.getNumEntries(), (int) entries.size());
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto& entry = *zip.getEntry (i);
        EXPECT_EQ (entry.filename.toStdString(), entries[(std::size_t) i].first);
        EXPECT_EQ (entry.uncompressedSize, (juce::int64) entries[(std::size_t) i].second.size());
        EXPECT_FALSE (entry.isSymbolicLink);
        EXPECT_EQ (entry.externalFileAttributes, 0u);
        EXPECT_EQ (entry.fileTime, localTime (2023, 5, 17, 12, 34, 56));
        EXPECT_EQ (readEntry (zip, i), entries[(std::size_t) i].second);
    }

    // A second writer fed the same entries must give identical bytes, so the output depends only
    // on its input.
    ArchiveWriter again;
    for (const auto& [name, content] : entries)
        again.add (name, content, localTime (2023, 5, 17, 12, 34, 56));
    EXPECT_EQ (again.finish(), archive);
}

TEST (ZipArchiveWriter, StoresTimesAsDosTimeAndDate)
{
    struct Case
    {
        juce::Time time;
        juce::Time readBack;
    };
    // DOS time keeps seconds in two-second steps, so 57 s reads back as 56 s and 59 s as 58 s. The
    // year field runs from 1980 to 2107, so 1975 comes back as the earliest value, 1980-01-01
    // 00:00:00.
    const Case cases[] {
        { localTime (2023, 5, 17, 12, 34, 56), localTime (2023, 5, 17, 12, 34, 56) },
        { localTime (2023, 5, 17, 12, 34, 57), localTime (2023, 5, 17, 12, 34, 56) }, // two-second steps
        { localTime (1980, 1, 1, 0, 0, 0), localTime (1980, 1, 1, 0, 0, 0) },
        { localTime (2107, 12, 31, 23, 59, 59), localTime (2107, 12, 31, 23, 59, 58) },
        { localTime (1975, 6, 1, 10, 0, 0), localTime (1980, 1, 1, 0, 0, 0) }, // before the fields' range
    };
    for (const auto& c : cases)
    {
        ArchiveWriter writer;
        writer.add ("a", "b", c.time);
        const auto archive = writer.finish();
        juce::MemoryInputStream stream (archive.data(), archive.size(), false);
        juce::ZipFile zip (stream);
        ASSERT_EQ (zip.getNumEntries(), 1);
        EXPECT_EQ (zip.getEntry (0)->fileTime, c.readBack) << c.time.toString (true, true);
    }
}

TEST (ZipArchiveWriter, MarksNamesAsUtf8AndDeflatesEveryEntry)
{
    ArchiveWriter writer;
    writer.add ("x.vesk", "content", localTime (2020, 1, 1, 0, 0, 0));
    const auto archive = writer.finish();
    // Reads a little-endian 16-bit field at a byte offset, as ZIP headers store them.
    const auto u16 = [&archive] (std::size_t at) { return (unsigned char) archive[at] | ((unsigned char) archive[at + 1] << 8); };

    // Local header: version needed, flags, method.
    EXPECT_EQ (u16 (4), 10);
    EXPECT_EQ (u16 (6), 2048);
    EXPECT_EQ (u16 (8), 8);
    // Central record: version made by, then the same three fields.
    const auto central = archive.find ("PK\x01\x02");
    ASSERT_NE (central, std::string::npos);
    // Version made by 20 (2.0) comes first, which moves the other three fields two bytes further
    // than in the local header.
    EXPECT_EQ (u16 (central + 4), 20);
    EXPECT_EQ (u16 (central + 6), 10);
    EXPECT_EQ (u16 (central + 8), 2048);
    EXPECT_EQ (u16 (central + 10), 8);
}
} // namespace
