/*
 * Checks that importing a pack archive refuses malformed or hostile zip files as a whole. Each
 * table case builds its bytes with the test zip writer and some then rewrite header fields through
 * little-endian helpers that follow the standard zip layout. The parameterised test expects
 * exactly one refusal whose reason holds the case's text, the same reason logged and shown in one
 * prompt, and a snapshot equal to the one taken before. A last test checks that the content limit
 * counts all archives of one import together.
 */
#include "PackTestSupport.h"

#include <presets/PackArchives.h>
#include <presets/PackFiles.h>
#include <presets/ZipArchive.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace quenz::presets;
using namespace quenz::presets::test;

using Entries = std::vector<std::pair<std::string, std::string>>;

std::string archiveOf (const Entries& entries)
{
    zip::ArchiveWriter writer;
    // All entries get one fixed time, so the same entries always give the same bytes.
    for (const auto& [name, content] : entries)
        writer.add (name, content, juce::Time (2024, 1, 2, 3, 4, 6, 0, true));
    return writer.finish();
}

// Field surgery on an archive this writer made (no archive comment).
void put16 (std::string& bytes, std::size_t at, std::uint32_t value)
{
    // Zip fields are little-endian: the low byte goes first.
    bytes[at] = static_cast<char> (value & 0xff);
    bytes[at + 1] = static_cast<char> ((value >> 8) & 0xff);
}

void put32 (std::string& bytes, std::size_t at, std::uint32_t value)
{
    put16 (bytes, at, value & 0xffff);
    put16 (bytes, at + 2, value >> 16);
}

std::uint32_t get32 (const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // Reads the four bytes from the highest address down, so the byte at `at` ends up lowest.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char> (bytes[at + (std::size_t) i]);
    return value;
}

std::uint32_t get16 (const std::string& bytes, std::size_t at)
{
    return static_cast<unsigned char> (bytes[at]) | (static_cast<std::uint32_t> (static_cast<unsigned char> (bytes[at + 1])) << 8);
}

/** Where the central directory record of entry `index` starts. */
std::size_t centralRecord (const std::string& bytes, int index)
{
    // The end-of-central-directory record is the last 22 bytes when there is no archive comment,
    // and its offset 16 holds where the directory starts. Each record is 46 fixed bytes plus the
    // name length at offset 28, so the walk assumes no extra field or comment on any record.
    auto at = static_cast<std::size_t> (get32 (bytes, bytes.size() - 22 + 16));
    for (int i = 0; i < index; ++i)
        at += 46 + (static_cast<unsigned char> (bytes[at + 28]) | (static_cast<unsigned char> (bytes[at + 29]) << 8));
    return at;
}

/** Declares another uncompressed size for an entry, in its local header and in the directory. */
std::string withDeclaredSize (std::string bytes, int index, std::uint32_t size)
{
    const auto central = centralRecord (bytes, index);
    // Offset 24 of a central record is the uncompressed size; offset 42 gives its local header,
    // where the same size sits at 22.
    put32 (bytes, central + 24, size);
    put32 (bytes, get32 (bytes, central + 42) + 22, size);
    return bytes;
}

struct HostileCase
{
    const char* label;
    const char* fileName;
    // Called when the case runs, so each case builds its archive only then.
    std::function<std::string()> bytes;
    const char* reason; // a part of the logged and told reason
};

// Lets gtest print a case as its label rather than as raw bytes.
void PrintTo (const HostileCase& c, std::ostream* os) { *os << c.label; }

// Two presets and an image, all at the root; several cases below alter this archive one field at a
// time.
const Entries goodEntries { { "Kick.vesk", presetText ("Kick") }, { "Snare.vesk", presetText ("Snare") }, { "Drums.png", "archive image" } };

/** Packs Drums and Voice Presets' folder, scanned; a file outside the data folders; an incoming folder for archives. */
class HostileArchives : public ::testing::TestWithParam<HostileCase>, public PackRig
{
protected:
    // Fills the folders with what a refused import must leave as it was: INIT, an existing Drums
    // pack and its image, the stock image, a voice preset and a file outside the data folders.
    HostileArchives()
    {
        folders.writeInit();
        folders.writePreset ("Drums", "Old Kick.vesk", "Old Kick");
        PresetFolders::write (image ("Drums.png"), "drums image");
        PresetFolders::write (image ("_DEFAULT.png"), "stock image");
        PresetFolders::write (folders.pack ("Voice Presets").getChildFile ("kick a/Deep.quenzvoicepreset"), "voice preset");
        PresetFolders::write (outside, "secret");
    }

    const juce::File outside = folders.folders.getRoot().getChildFile ("outside/secret.txt");
    const juce::File incoming = folders.folders.getRoot().getChildFile ("incoming");
};

TEST_P (HostileArchives, AreRefusedWholeWithTheirReasonAndTouchNothing)
{
    const auto& c = GetParam();
    const auto archive = PresetFolders::write (incoming.getChildFile (c.fileName), c.bytes());
    // Imported over an existing pack of the archive's name, where that can be a pack.
    const auto packName = archive.getFileNameWithoutExtension().toStdString();
    // A name that checkPackName accepts and that has no pack yet gets one, so a refusal is also
    // checked to leave an existing pack intact; Drums already has one from the fixture.
    if (checkPackName (packName).empty() && ! folders.pack (packName).exists())
        folders.writePreset (packName, "Old.vesk", "Old");
    // Rescanning first lets the database know the files just written before the state is recorded.
    ui.database->rescan();
    const auto before = snapshot();
    const ScopedLogCapture log;

    const auto report = import_pack_archives (ui, { archive });

    // Exactly one refusal: the archive is refused whole, not partly installed.
    ASSERT_EQ (report.refused.size(), 1u);
    const auto& reason = report.refused[0].second;
    EXPECT_NE (reason.find (c.reason), std::string::npos) << reason;
    EXPECT_TRUE (log.contains ("Refusing to import the pack archive " + archive.getFullPathName().toStdString() + ": " + reason));
    // The user is told once, with the file name and the same reason.
    ASSERT_EQ (prompts.size(), 1u);
    EXPECT_EQ (prompts[0].text.toStdString(), archive.getFileName().toStdString() + ": " + reason);
    EXPECT_EQ (snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P (
    Table,
    HostileArchives,
    ::testing::Values (
        HostileCase { "entry with a parent part", "Drums.zvesk", [] { return archiveOf ({ { "Kick.vesk", presetText ("Kick") }, { "../x.vesk", presetText ("x") } }); }, "leads out of the archive" },
        HostileCase { "parent part after backslashes", "Drums.zvesk", [] { return archiveOf ({ { "Kick.vesk", presetText ("Kick") }, { "a\\..\\..\\x.vesk", presetText ("x") } }); }, "leads out of the archive" },
        HostileCase { "absolute entry", "Drums.zvesk", [] { return archiveOf ({ { "Kick.vesk", presetText ("Kick") }, { "/x.vesk", presetText ("x") } }); }, "absolute path" },
        HostileCase { "entry on a drive", "Drums.zvesk", [] { return archiveOf ({ { "Kick.vesk", presetText ("Kick") }, { "C:x.vesk", presetText ("x") } }); }, "absolute path" },
        HostileCase { "link to a file outside",
                      "Drums.zvesk",
                      [] {
                          // A link's entry holds its target: here, from wherever it would land, the file outside.
                          auto bytes = archiveOf ({ { "Kick.vesk", presetText ("Kick") }, { "Link.vesk", "../../../../outside/secret.txt" } });
                          // Entry 1 is Link.vesk, whose data are the link's target path.
                          const auto central = centralRecord (bytes, 1);
                          put16 (bytes, central + 4, 0x031e); // made on Unix
                          put32 (bytes, central + 38, 0xa1ff0000u); // a symbolic link, rwxrwxrwx
                          return bytes;
                      },
                      "is a link" },
        HostileCase { "two root entries of one name", "Drums.zvesk", [] { return archiveOf ({ { "Kick.vesk", presetText ("Kick") }, { "Kick.vesk", presetText ("Other") } }); }, "two entries are named Kick.vesk" },
        HostileCase { "a declared gigabyte",
                      "Drums.zvesk",
                      [] {
                          // Over a megabyte of noise, which deflate cannot shrink: a gigabyte is less
                          // than a thousand times its data, so it is the size that is refused.
                          juce::Random random (7);
                          // Random bytes from a fixed seed keep the case the same each run;
                          // 1'000'000'000 / 1'100'000 ≈ 909 stays under the 1000 ratio.
                          std::string noise (1'100'000, '\0');
                          for (auto& b : noise)
                              b = static_cast<char> (random.nextInt (256));
                          return withDeclaredSize (archiveOf ({ { "Kick.vesk", noise }, { "Snare.vesk", presetText ("Snare") } }), 0, 1'000'000'000);
                      },
                      "larger than" },
        HostileCase { "inflating past the declared size",
                      "Drums.zvesk",
                      [] { return withDeclaredSize (archiveOf (goodEntries), 1, (std::uint32_t) presetText ("Snare").size() - 1); },
                      "inflates past its declared size" },
        HostileCase { "a checksum that does not match",
                      "Drums.zvesk",
                      [] {
                          auto bytes = archiveOf (goodEntries);
                          const auto central = centralRecord (bytes, 0);
                          // Flips the lowest bit of the directory's CRC at offset 16 and copies it
                          // to the local header's CRC at 14, so the two headers agree and only the
                          // data disagree.
                          put32 (bytes, central + 16, get32 (bytes, central + 16) ^ 1);
                          put32 (bytes, get32 (bytes, central + 42) + 14, get32 (bytes, central + 16));
                          return bytes;
                      },
                      "does not match its checksum" },
        HostileCase { "a truncated copy of a good archive", "Drums.zvesk", [] { const auto good = archiveOf (goodEntries); return good.substr (0, good.size() / 2); }, "no preset at its root" },
        HostileCase { "random bytes named .zvesk",
                      ".zvesk",
                      [] {
                          // The file name .zvesk leaves an empty name once the extension is
                          // dropped.
                          juce::Random random (1234);
                          std::string bytes (4096, '\0');
                          for (auto& b : bytes)
                              b = static_cast<char> (random.nextInt (256));
                          return bytes;
                      },
                      "no preset at its root" },
        HostileCase { "named ...zvesk", "...zvesk", [] { return archiveOf (goodEntries); }, "cannot name a pack" },
        HostileCase { "named ..zvesk", "..zvesk", [] { return archiveOf (goodEntries); }, "cannot name a pack" },
        HostileCase { "named Voice Presets", "Voice Presets.zvesk", [] { return archiveOf (goodEntries); }, "cannot name a pack" },
        HostileCase { "no preset at the root", "Drums.zvesk", [] { return archiveOf ({ { "sub/Kick.vesk", presetText ("Kick") }, { "Drums.png", "archive image" } }); }, "no preset at its root" },
        HostileCase { "three entries on one record",
                      "Drums.zvesk",
                      [] {
                          // One stream inflated once per entry: a small archive installs many times its size.
                          auto bytes = archiveOf ({ { "K0.vesk", presetText ("K") }, { "K1.vesk", presetText ("K") }, { "K2.vesk", presetText ("K") } });
                          // Offset 42 is a record's local header; 0 points entries 1 and 2 at the
                          // first entry's header and data.
                          for (const int index : { 1, 2 })
                              put32 (bytes, centralRecord (bytes, index) + 42, 0);
                          return bytes;
                      },
                      "share their data" },
        HostileCase { "an entry whose data take in the next entry",
                      "Drums.zvesk",
                      [] {
                          // The first entry's stream ends where it always did; its declared data run on
                          // over the second entry's header and data.
                          auto bytes = archiveOf (goodEntries);
                          const auto first = centralRecord (bytes, 0), second = centralRecord (bytes, 1);
                          // The second entry's data end at its local header plus 30 fixed bytes,
                          // its name and its compressed size; the first entry's compressed size at
                          // offset 20 is set to reach that end.
                          const auto secondEnd = get32 (bytes, second + 42) + 30 + get16 (bytes, second + 28) + get32 (bytes, second + 20);
                          put32 (bytes, first + 20, secondEnd - (get32 (bytes, first + 42) + 30 + get16 (bytes, first + 28)));
                          return bytes;
                      },
                      "share their data" },
        HostileCase { "an entry inflating over a thousand times its size",
                      "Drums.zvesk",
                      [] {
                          // Deflate packs a long run of zeros about 1030 : 1, its best.
                          auto bytes = archiveOf ({ { "Kick.vesk", std::string (std::size_t { 8 } << 20, '\0') } });
                          const auto central = centralRecord (bytes, 0);
                          // The case still returns its bytes; ADD_FAILURE only records that
                          // deflate fell short of the ratio the case needs.
                          if (get32 (bytes, central + 24) <= 1000u * get32 (bytes, central + 20))
                              ADD_FAILURE() << "the zeros deflated no more than 1000 : 1";
                          return bytes;
                      },
                      "would inflate to more than 1000 times its compressed size" }),
    [] (const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes _.
        auto label = std::string (info.param.label);
        for (auto& ch : label)
            if (! std::isalnum (static_cast<unsigned char> (ch)))
                ch = '_';
        return label;
    });

/**
 * An archive of `copies` entries "P000.vesk", "P001.vesk"..., each a copy of the one entry of
 * `single` (named "P000.vesk"): entries of the same content on bytes of their own, made without
 * deflating again.
 */
std::string replicated (const std::string& single, int copies)
{
    // Everything before the directory is the single entry's local record; between the directory
    // start and the 22-byte end lies its central record.
    const auto directoryStart = get32 (single, single.size() - 22 + 16);
    const auto localRecord = single.substr (0, directoryStart);
    const auto centralRecord = single.substr (directoryStart, single.size() - 22 - directoryStart);
    std::string locals, directory;
    for (int i = 0; i < copies; ++i)
    {
        const auto digits = juce::String (i).paddedLeft ('0', 3).toStdString();
        auto local = localRecord;
        // The name starts at 30 in a local record and at 46 in a central one; + 1 skips the P, and
        // three digits replace three, so no length or offset inside a record shifts.
        local.replace (30 + 1, 3, digits);
        auto central = centralRecord;
        central.replace (46 + 1, 3, digits);
        // Each copy's central record points at where its local record now starts.
        put32 (central, 42, static_cast<std::uint32_t> (locals.size()));
        locals += local;
        directory += central;
    }
    std::string end (22, '\0');
    // A fresh end record: the zip end signature, the entry count on this disk and in all, the
    // directory size and its offset.
    put32 (end, 0, 0x06054b50);
    put16 (end, 8, static_cast<std::uint32_t> (copies));
    put16 (end, 10, static_cast<std::uint32_t> (copies));
    put32 (end, 12, static_cast<std::uint32_t> (directory.size()));
    put32 (end, 16, static_cast<std::uint32_t> (locals.size()));
    return locals + directory + end;
}

TEST (PackArchiveBatches, CountTheContentLimitOverTheWholeBatch)
{
    PackRig rig;
    rig.folders.writeInit();
    const auto incoming = rig.folders.folders.getRoot().getChildFile ("incoming");

    // 512 presets of 1 MiB each, mostly zeros (about 130 : 1): 512 MiB, which one archive may
    // hold, but not after another archive of the same import.
    std::string content (std::size_t { 1 } << 20, '\0');
    juce::Random random (42);
    // A nonzero byte every 512 bytes gives 2048 of them in each MiB of zeros.
    for (std::size_t at = 0; at < content.size(); at += 512)
        content[at] = static_cast<char> (1 + random.nextInt (255));
    const auto small = PresetFolders::write (incoming.getChildFile ("Small.zvesk"), archiveOf ({ { "Kick.vesk", presetText ("Kick") } }));
    // 512 copies of the 1 MiB entry, 512 MiB in all, deflated only once.
    const auto full = PresetFolders::write (incoming.getChildFile ("Full.zvesk"), replicated (archiveOf ({ { "P000.vesk", content } }), 512));
    const ScopedLogCapture log;

    // Small comes first, so its content is already counted when Full is checked.
    const auto report = import_pack_archives (rig.ui, { small, full });

    EXPECT_EQ (report.installed, std::vector<juce::File> { small });
    ASSERT_EQ (report.refused.size(), 1u);
    EXPECT_EQ (report.refused[0].first, full);
    EXPECT_NE (report.refused[0].second.find ("with the archives before it in this import"), std::string::npos) << report.refused[0].second;
    EXPECT_TRUE (rig.hasPack ("Small"));
    EXPECT_FALSE (rig.hasPack ("Full"));
    // The refused archive leaves no pack folder behind.
    EXPECT_FALSE (rig.folders.pack ("Full").exists());
}
} // namespace
