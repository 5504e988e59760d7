#include "PackTestSupport.h"

#include <presets/PackArchives.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace quenz::presets;
using namespace quenz::presets::test;

juce::Time local (int year, int month, int day, int hours, int minutes, int seconds)
{
    return { year, month - 1, day, hours, minutes, seconds, 0, true };
}

/** An archive's entries in order: name, content and time. */
struct ArchiveEntry
{
    std::string name, content;
    juce::Time time;
    bool operator== (const ArchiveEntry&) const = default;
};

std::vector<ArchiveEntry> entriesOf (const juce::File& archive)
{
    juce::ZipFile zip (archive);
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        juce::MemoryBlock block;
        in->readIntoMemoryBlock (block);
        entries.push_back ({ zip.getEntry (i)->filename.toStdString(), { static_cast<const char*> (block.getData()), block.getSize() }, zip.getEntry (i)->fileTime });
    }
    return entries;
}

/** Pack Drums with three presets at known times and its image, scanned; an export folder beside the data folders. */
struct PackArchives : ::testing::Test, PackRig
{
    PackArchives()
    {
        folders.writeInit();
        const std::pair<const char*, juce::Time> presets[] {
            { "Snare Tight", local (2023, 5, 17, 12, 34, 56) },
            { "Kick Heavy", local (2021, 1, 2, 3, 4, 6) },
            { "Hat", local (2019, 12, 31, 23, 59, 58) },
        };
        for (const auto& [name, time] : presets)
            folders.writePreset ("Drums", juce::String (name) + ".vesk", name).setLastModificationTime (time);
        PresetFolders::write (image ("Drums.png"), "drums image").setLastModificationTime (local (2022, 7, 7, 7, 7, 8));
        PresetFolders::write (image ("_DEFAULT.png"), "stock image");
        exports.createDirectory();
        ui.database->rescan();
    }

    ArchiveEntry expected (const juce::File& file) const
    {
        return { file.getFileName().toStdString(), fileBytes (file), file.getLastModificationTime() };
    }

    const juce::File exports = folders.folders.getRoot().getChildFile ("exports");
    const juce::File archive = exports.getChildFile ("Drums.zvesk");
};

TEST_F (PackArchives, ExportWritesThePresetsInPackOrderThenTheImageAtTheFilesTimes)
{
    PresetFolders::write (archive, "an old archive");
    const auto outcome = export_pack_to (pack ("Drums"), exports);
    EXPECT_TRUE (outcome.changed);
    EXPECT_EQ (outcome.problem, "");

    const auto drums = folders.pack ("Drums");
    EXPECT_EQ (entriesOf (archive), (std::vector<ArchiveEntry> { expected (drums.getChildFile ("Hat.vesk")),
                                                                 expected (drums.getChildFile ("Kick Heavy.vesk")),
                                                                 expected (drums.getChildFile ("Snare Tight.vesk")),
                                                                 expected (image ("Drums.png")) }));
    EXPECT_EQ (entriesOf (archive)[1].time, local (2021, 1, 2, 3, 4, 6));
    EXPECT_EQ (exports.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (exports.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
}

TEST_F (PackArchives, AnUnreadablePresetFailsTheExportAndKeepsTheOldArchive)
{
    PresetFolders::write (archive, "an old archive");
    ASSERT_TRUE (folders.pack ("Drums").getChildFile ("Kick Heavy.vesk").deleteFile());
    const auto before = snapshot();
    const ScopedLogCapture log;

    const auto outcome = export_pack_to (pack ("Drums"), exports);
    EXPECT_FALSE (outcome.changed);
    EXPECT_NE (outcome.problem, "");
    EXPECT_TRUE (log.contains ("Unable to export pack Drums to "));
    EXPECT_EQ (snapshot(), before);
}

TEST_F (PackArchives, AMissingImageGivesAnArchiveWithoutIt)
{
    ASSERT_TRUE (image ("Drums.png").deleteFile());
    const ScopedLogCapture log;
    EXPECT_TRUE (export_pack_to (pack ("Drums"), exports).changed);
    EXPECT_TRUE (log.contains ("The archive of pack Drums goes without its image "));
    const auto entries = entriesOf (archive);
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries.back().name, "Snare Tight.vesk");
}
} // namespace
