/*
 * Tests exporting a pack to a .zvesk zip archive and importing such archives back into the data
 * folders. The fixture writes pack Drums with three presets at set modification times, its image
 * and the stock image, then rescans the database. entriesOf and timesOf read back what export and
 * import produced, and writeArchive builds input archives for the import tests. The tests check
 * entry order and times, that failed operations leave the whole tree equal to an earlier snapshot,
 * which images an import takes, and that a batch import rescans once and reports the archives it
 * refused.
 */
#include "PackTestSupport.h"

#include <presets/PackArchives.h>
#include <presets/ZipArchive.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace quenz::presets;
using namespace quenz::presets::test;

/** An archive's entries in order: name, content and time. */
struct ArchiveEntry
{
    std::string name, content;
    juce::Time time;
    // The defaulted comparison covers name, content and time, so one EXPECT_EQ on a vector of
    // entries catches a wrong order, a wrong byte or a wrong time.
    bool operator== (const ArchiveEntry&) const = default;
};

// Reads the entries in the archive's own index order, so comparing the returned vector checks the
// order of the entries as well as what they hold.
std::vector<ArchiveEntry> entriesOf (const juce::File& archive)
{
    juce::ZipFile zip (archive);
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        juce::MemoryBlock block;
        in->readIntoMemoryBlock (block);
        // The content string is built from the block's pointer and size, so zero bytes in an entry
        // are kept rather than ending the string.
        entries.push_back ({ zip.getEntry (i)->filename.toStdString(), { static_cast<const char*> (block.getData()), block.getSize() }, zip.getEntry (i)->fileTime });
    }
    return entries;
}

// Lists only the files directly inside the folder, not in subfolders, keyed by name so that the
// comparison does not depend on listing order.
std::map<std::string, juce::int64> timesOf (const juce::File& folder)
{
    std::map<std::string, juce::int64> times;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        times[file.getFileName().toStdString()] = file.getLastModificationTime().toMilliseconds();
    return times;
}

/** Writes an archive of the given entries (name, content), all dated the same. */
juce::File writeArchive (const juce::File& file, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Every entry gets the same local time, so the import tests depend only on names and contents.
    zip::ArchiveWriter writer;
    for (const auto& [name, content] : entries)
        writer.add (name, content, localTime (2024, 2, 29, 10, 20, 30));
    return PresetFolders::write (file, writer.finish());
}

/** Pack Drums with three presets at known times and its image, scanned; an export folder beside the data folders. */
struct PackArchives : ::testing::Test, PackRig
{
    PackArchives()
    {
        folders.writeInit();
        const std::pair<const char*, juce::Time> presets[] {
            { "Snare Tight", localTime (2023, 5, 17, 12, 34, 56) },
            { "Kick Heavy", localTime (2021, 1, 2, 3, 4, 6) },
            { "Hat", localTime (2019, 12, 31, 23, 59, 58) },
        };
        // The presets are written in an order that differs from the order the export test expects
        // in the archive.
        for (const auto& [name, time] : presets)
            folders.writePreset ("Drums", juce::String (name) + ".vesk", name).setLastModificationTime (time);
        PresetFolders::write (image ("Drums.png"), "drums image").setLastModificationTime (localTime (2022, 7, 7, 7, 7, 8));
        // The stock image is left at its write time; the import tests check that its bytes stay as
        // written.
        PresetFolders::write (image ("_DEFAULT.png"), "stock image");
        exports.createDirectory();
        // The rescan is needed before pack ("Drums") can find the pack's record in the database.
        ui.database->rescan();
    }

    // Builds the entry a file should become in the archive: its bare name, its bytes and its
    // modification time.
    ArchiveEntry expected (const juce::File& file) const
    {
        return { file.getFileName().toStdString(), fileBytes (file), file.getLastModificationTime() };
    }

    const juce::File exports = folders.folders.getRoot().getChildFile ("exports");
    // The export tests expect the archive to be named after the pack with the .zvesk extension.
    const juce::File archive = exports.getChildFile ("Drums.zvesk");
};

TEST_F (PackArchives, ExportWritesThePresetsInPackOrderThenTheImageAtTheFilesTimes)
{
    // An older archive of the same name shows that the export replaces it.
    PresetFolders::write (archive, "an old archive");
    const auto outcome = export_pack_to (pack ("Drums"), exports);
    EXPECT_TRUE (outcome.changed);
    EXPECT_EQ (outcome.problem, "");

    const auto drums = folders.pack ("Drums");
    EXPECT_EQ (entriesOf (archive), (std::vector<ArchiveEntry> { expected (drums.getChildFile ("Hat.vesk")),
                                                                 expected (drums.getChildFile ("Kick Heavy.vesk")),
                                                                 expected (drums.getChildFile ("Snare Tight.vesk")),
                                                                 expected (image ("Drums.png")) }));
    // Compares with the literal time from the fixture, because expected () reads the file's time
    // back and would also match if both sides had drifted.
    EXPECT_EQ (entriesOf (archive)[1].time, localTime (2021, 1, 2, 3, 4, 6));
    // Only the archive is left in the export folder, and the second count shows that no dot-named
    // files remain either.
    EXPECT_EQ (exports.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (exports.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
}

TEST_F (PackArchives, AnUnreadablePresetFailsTheExportAndKeepsTheOldArchive)
{
    PresetFolders::write (archive, "an old archive");
    // The database still lists the deleted preset, so reading it fails partway through the export.
    ASSERT_TRUE (folders.pack ("Drums").getChildFile ("Kick Heavy.vesk").deleteFile());
    const auto before = snapshot();
    const ScopedLogCapture log;

    const auto outcome = export_pack_to (pack ("Drums"), exports);
    EXPECT_FALSE (outcome.changed);
    EXPECT_NE (outcome.problem, "");
    EXPECT_TRUE (log.contains ("Unable to export pack Drums to "));
    // The whole tree, the old archive included, must be unchanged.
    EXPECT_EQ (snapshot(), before);
}

TEST_F (PackArchives, AMissingImageGivesAnArchiveWithoutIt)
{
    ASSERT_TRUE (image ("Drums.png").deleteFile());
    const ScopedLogCapture log;
    EXPECT_TRUE (export_pack_to (pack ("Drums"), exports).changed);
    EXPECT_TRUE (log.contains ("The archive of pack Drums goes without its image "));
    const auto entries = entriesOf (archive);
    // Three presets and no image entry, so the last entry is the last preset.
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries.back().name, "Snare Tight.vesk");
}

TEST_F (PackArchives, ExportThenImportIntoAFreshDataFolderRecreatesThePackAndExportsTheSameBytes)
{
    ASSERT_TRUE (export_pack_to (pack ("Drums"), exports).changed);
    const auto presets = snapshotOf (folders.pack ("Drums"));
    const auto times = timesOf (folders.pack ("Drums"));
    const auto imageEntry = expected (image ("Drums.png"));
    // The first archive's bytes are kept to compare with a second export made after the import.
    const auto first = fileBytes (archive);

    // From here a fresh data folder is used, and the import must rebuild the pack, its file times
    // and its image there.
    const quenz::test::ScopedTestDataFolders fresh;
    const auto report = import_pack_archives (ui, { archive });
    EXPECT_EQ (report.installed.size(), 1u);
    EXPECT_TRUE (report.refused.empty());
    EXPECT_EQ (snapshotOf (folders.pack ("Drums")), presets);
    EXPECT_EQ (timesOf (folders.pack ("Drums")), times);
    EXPECT_EQ (expected (image ("Drums.png")), imageEntry);
    // The tmp_op folder in settings must be gone once the import has finished.
    EXPECT_FALSE (folders.settings().getChildFile ("tmp_op").exists());
    EXPECT_TRUE (prompts.empty());

    const auto again = fresh.getRoot().getChildFile ("exports");
    again.createDirectory();
    ASSERT_TRUE (export_pack_to (pack ("Drums"), again).changed);
    // Equal bytes mean that names, contents, order and times all survived the round trip.
    EXPECT_EQ (fileBytes (again.getChildFile ("Drums.zvesk")), first);
}

struct ReplaceCase
{
    const char* label;
    const char* archiveName;
    std::vector<std::pair<std::string, std::string>> entries;
    // The pack is named after the archive's file name without its extension.
    std::set<std::string> expectedPresets; // of the pack named after the archive
    std::map<std::string, std::string> expectedImages; // thumbnails named after Drums or Beats, by name
};

// Makes gtest print the case's label instead of the raw bytes of the struct.
void PrintTo (const ReplaceCase& c, std::ostream* os) { *os << c.label; }

class PackImports : public PackArchives, public ::testing::WithParamInterface<ReplaceCase>
{
};

TEST_P (PackImports, ReplaceThePackWholeAndTakeOnlyTheImageOfTheArchivesName)
{
    const auto& c = GetParam();
    // An image for a pack Beats; every case expects it to remain, including the one that imports
    // an archive named Beats.
    PresetFolders::write (image ("Beats.png"), "left behind");
    const auto file = writeArchive (exports.getChildFile (c.archiveName), c.entries);
    const auto packName = file.getFileNameWithoutExtension();

    const auto report = import_pack_archives (ui, { file });
    ASSERT_EQ (report.installed.size(), 1u);

    std::set<std::string> presets;
    // Folders are listed as well as files, so any subfolder copied out of the archive would show
    // up in the comparison.
    for (const auto& preset : folders.pack (packName).findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        presets.insert (preset.getFileName().toStdString());
    EXPECT_EQ (presets, c.expectedPresets);
    std::map<std::string, std::string> images;
    // Both extensions are checked for both names, so an image taken under the wrong name or a
    // wrong extension is caught.
    for (const auto* name : { "Drums.png", "Drums.jpg", "Beats.png", "Beats.jpg" })
        if (image (name).existsAsFile())
            images[name] = fileBytes (image (name));
    EXPECT_EQ (images, c.expectedImages);
    EXPECT_TRUE (hasPack (packName.toStdString()));
    // No import may touch the stock image.
    EXPECT_EQ (fileBytes (image ("_DEFAULT.png")), "stock image");
}

INSTANTIATE_TEST_SUITE_P (
    Table,
    PackImports,
    ::testing::Values (
        ReplaceCase { "over a pack of that name",
                      "Drums.zvesk",
                      { { "A.vesk", presetText ("A") }, { "B.VESK", presetText ("B") }, { "Drums.png", "new image" } },
                      { "A.vesk", "B.VESK" },
                      { { "Drums.png", "new image" }, { "Beats.png", "left behind" } } },
        ReplaceCase { "an image of another extension leaves the old one",
                      "Drums.zvesk",
                      { { "A.vesk", presetText ("A") }, { "Drums.jpg", "new image" } },
                      { "A.vesk" },
                      { { "Drums.png", "drums image" }, { "Drums.jpg", "new image" }, { "Beats.png", "left behind" } } },
        ReplaceCase { "an image of another pack's name is not taken",
                      "Beats.zvesk",
                      { { "A.vesk", presetText ("A") }, { "Drums.png", "new image" } },
                      { "A.vesk" },
                      { { "Drums.png", "drums image" }, { "Beats.png", "left behind" } } },
        ReplaceCase { "folders and other files of the archive are ignored",
                      "Drums.zvesk",
                      { { "sub/", "" }, { "sub/Deep.vesk", presetText ("Deep") }, { "notes.txt", "x" }, { "A.vesk", presetText ("A") }, { "sub/Drums.png", "deep image" } },
                      { "A.vesk" },
                      { { "Drums.png", "drums image" }, { "Beats.png", "left behind" } } }),
    [] (const auto& info) {
        // gtest accepts only letters, digits and underscores in test names, so every other
        // character of the label becomes an underscore.
        auto label = std::string (info.param.label);
        for (auto& ch : label)
            if (! std::isalnum (static_cast<unsigned char> (ch)))
                ch = '_';
        return label;
    });

TEST_F (PackArchives, AnImportThatFailsHalfwayLeavesThePackAsItWas)
{
    // A folder where the image goes: the pack folders are swapped before the image fails.
    ASSERT_TRUE (image ("Drums.png").deleteFile());
    // A directory with something inside it sits where the image must be written, so the import
    // fails only after the pack folders have been swapped.
    image ("Drums.png").getChildFile ("inside").createDirectory();
    const auto file = writeArchive (exports.getChildFile ("Drums.zvesk"), { { "A.vesk", presetText ("A") }, { "Drums.png", "new image" } });
    const auto before = snapshot();

    const auto report = import_pack_archives (ui, { file });
    EXPECT_TRUE (report.installed.empty());
    EXPECT_EQ (report.refused.size(), 1u);
    // The swapped folders must be restored, leaving the tree exactly as it was before.
    EXPECT_EQ (snapshot(), before);
}

TEST_F (PackArchives, ABatchInstallsWhatItCanRescansOnceAndNamesTheRefusedArchives)
{
    const auto one = writeArchive (exports.getChildFile ("One.zvesk"), { { "A.vesk", presetText ("A") } });
    // A plain text file with the archive extension, which cannot be opened as a zip.
    const auto bad = PresetFolders::write (exports.getChildFile ("Bad.zvesk"), "not an archive at all");
    const auto two = writeArchive (exports.getChildFile ("Two.zvesk"), { { "B.vesk", presetText ("B") } });
    int rescans = 0;
    // Counts databaseUpdated signals, which the test takes as the number of rescans.
    ui.database->databaseUpdated.connect ([&rescans] { ++rescans; });

    const auto report = import_pack_archives (ui, { one, bad, two });
    EXPECT_EQ (report.installed, (std::vector<juce::File> { one, two }));
    ASSERT_EQ (report.refused.size(), 1u);
    EXPECT_EQ (report.refused[0].first, bad);
    // Two installs and one refusal still give a single rescan for the whole batch.
    EXPECT_EQ (rescans, 1);
    EXPECT_TRUE (hasPack ("One") && hasPack ("Two") && ! hasPack ("Bad"));
    ASSERT_EQ (prompts.size(), 1u);
    // The single prompt begins with the refused archive's file name and then gives its problem.
    EXPECT_TRUE (prompts[0].text.startsWith ("Bad.zvesk: ")) << prompts[0].text;

    // An empty batch still rescans but shows no prompt, since nothing was refused.
    import_pack_archives (ui, {});
    EXPECT_EQ (rescans, 2);
    EXPECT_EQ (prompts.size(), 1u);
}
} // namespace
