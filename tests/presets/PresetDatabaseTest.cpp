/*
 * Checks that PresetDatabase::scanFolder turns a presets tree into an array of packs, each linked
 * to its neighbours and to its own array of presets, with the INIT pseudo-pack in slot 0. It also
 * checks that bad files and folders are left out with one log line, that pack images are found or
 * copied from the stock image, and that the metadata file of pack flags and colour tags is read,
 * written and kept. Parametrised cases describe a tree as strings that `build` turns into files.
 * `expectConsistent` and `listingOf` then check what the scan made, both by array index and by
 * following the previous/next links. Metadata helpers go through the static
 * PresetDatabase::getMetadataFile, not through a folders object.
 */
#include "PresetTestSupport.h"

#include <presets/FolderListing.h>
#include <presets/PresetDatabase.h>
#include <state/JsonParsing.h>
#include <state/TextCodec.h>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include <sys/stat.h>

namespace
{
using namespace quenz::presets;
using namespace quenz::presets::test;
using nlohmann::json;
using PackInfo = PresetDatabase::PackInfo;
using PresetInfo = PresetDatabase::PresetInfo;

// Copies a view into an owned string, so listings and gtest messages never point into the
// database's storage.
std::string text (std::string_view view) { return std::string (view); }

/** The invariants every scan keeps: slot 0, the links, the owning packs. */
void expectConsistent (const PresetDatabase& db)
{
    // ASSERT ends this helper at once when there is no slot 0, so the packs[0] read below never
    // runs on an empty array.
    ASSERT_GE (db.numPacks, 1u);
    const auto& init = db.packs[0];
    // Slot 0 is the INIT pseudo-pack: no name, no folder and no image.
    EXPECT_TRUE (init.name.empty() && init.path.empty() && init.thumbnail.empty());
    EXPECT_FALSE (init.pack_user_tag);
    // It holds the INIT preset when that file exists and is empty otherwise, so it has zero or one
    // preset.
    EXPECT_LE (init.numPresets, 1u);

    for (std::size_t p = 0; p < db.numPacks; ++p)
    {
        const auto& pack = db.packs[p];
        // The links must mirror array order, so walking `next` from slot 0 visits the same packs
        // as indexing 0..numPacks-1.
        EXPECT_EQ (pack.previous, p == 0 ? nullptr : &db.packs[p - 1]);
        EXPECT_EQ (pack.next, p + 1 == db.numPacks ? nullptr : &db.packs[p + 1]);
        // An empty pack has no preset array at all, and a pack with presets always has one;
        // `listingOf` stops on that null pointer.
        EXPECT_EQ (pack.presets == nullptr, pack.numPresets == 0);
        for (std::size_t i = 0; i < pack.numPresets; ++i)
        {
            const auto& preset = pack.presets[i];
            // Each preset points back to the pack record that holds it, not to a copy.
            EXPECT_EQ (preset.pack, &pack);
            EXPECT_EQ (preset.previous, i == 0 ? nullptr : &pack.presets[i - 1]);
            EXPECT_EQ (preset.next, i + 1 == pack.numPresets ? nullptr : &pack.presets[i + 1]);
        }
    }
}

/** Pack names in order, each with its preset names in order ("" for the INIT pseudo-pack). */
using Listing = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Walks the links rather than the counts, so a test comparing listings also catches a broken
// `next` chain.
Listing listingOf (const PresetDatabase& db)
{
    Listing listing;
    for (const auto* pack = &db.packs[0]; pack != nullptr; pack = pack->next)
    {
        // The binding refers into the element just added, so the presets pushed below land in this
        // pack's entry.
        auto& [name, presets] = listing.emplace_back (text (pack->name), std::vector<std::string> {});
        for (const auto* preset = pack->presets; preset != nullptr; preset = preset->next)
            presets.push_back (text (preset->name));
    }
    return listing;
}

// Starts at 1 so the nameless INIT slot never matches; gives the first pack of that name, or
// nullptr.
const PackInfo* findPack (const PresetDatabase& db, std::string_view name)
{
    for (std::size_t p = 1; p < db.numPacks; ++p)
        if (db.packs[p].name == name)
            return &db.packs[p];
    return nullptr;
}

// Decodes the metadata file's bytes to UTF-8 text before parsing, since the file is not stored as
// UTF-8.
json readMetadata()
{
    const auto bytes = fileBytes (PresetDatabase::getMetadataFile());
    return qlib::state::parseJson (qlib::state::text::decodeToUtf8 (bytes.data(), bytes.size()));
}

// Stores the text in UTF-16LE, the encoding the database itself writes, so tests can plant
// metadata it will read.
void writeMetadata (const std::string& utf8)
{
    PresetFolders::write (PresetDatabase::getMetadataFile(), qlib::state::text::utf8ToUtf16LE (utf8, true));
}

// A fixture tree: entries below the presets root ("Pack/file.vesk" holds a preset of that
// file's stem; a path ending in "/" is a folder; "=" after the path gives raw content), plus
// whether the INIT preset exists and the metadata file's text.
struct TreeCase
{
    // Also becomes the test's name; see the name generator below.
    const char* label;
    std::vector<std::string> entries;
    bool withInit;
    const char* metadata; // nullptr: no metadata file
    // The whole listing `listingOf` must give, INIT pseudo-pack first.
    Listing expected;
    // Each named pack must exist, carry this flag and sit at root/name.
    std::vector<std::pair<std::string, bool>> userTags; // pack name, flag
};

// Turns a TreeCase into files: folders, presets named after their file's stem, raw files, the INIT
// preset and the metadata file.
void build (const PresetFolders& folders, const TreeCase& tree)
{
    // The root is created only when there is an entry to put in it; the "nothing" case adds
    // nothing to the folders.
    if (! tree.entries.empty())
        folders.root().createDirectory();
    for (const auto& entry : tree.entries)
    {
        // Example: "Kit/notes.txt=x" gives path "Kit/notes.txt" and content "x". Without '=', npos
        // makes the path the whole entry. Only the first '=' counts, so raw preset text after it
        // may hold more.
        const auto raw = entry.find ('=');
        const auto path = entry.substr (0, raw);
        const auto file = folders.root().getChildFile (path);
        // A trailing slash makes a folder even when the name looks like a preset, as "Kit/d.vesk/"
        // does.
        if (path.back() == '/')
            file.createDirectory();
        else if (raw != std::string::npos)
            PresetFolders::write (file, entry.substr (raw + 1));
        else
            PresetFolders::write (file, presetText (file.getFileNameWithoutExtension().toStdString()));
    }
    // The INIT preset goes to the settings folder, not below the presets root.
    if (tree.withInit)
        folders.writeInit();
    if (tree.metadata != nullptr)
        writeMetadata (juce::String (tree.metadata).replace ("%ROOT%", folders.root().getFullPathName()).toStdString());
}

class ScanTree : public ::testing::TestWithParam<TreeCase>
{
};

TEST_P (ScanTree, ListsPacksAndPresetsInTheirOrderWithTheirFlags)
{
    const auto& tree = GetParam();
    const PresetFolders folders;
    build (folders, tree);

    const ScopedLogCapture log;
    PresetDatabase db;
    int updates = 0;
    db.databaseUpdated.connect ([&updates] { ++updates; });
    db.scanFolder (folders.root());

    // Each scan must report exactly one update, whatever the tree holds.
    EXPECT_EQ (updates, 1);
    expectConsistent (db);
    EXPECT_EQ (listingOf (db), tree.expected);
    // The warning is logged exactly when the INIT file was not written.
    EXPECT_EQ (log.contains ("WARNING: INIT preset is missing!"), ! tree.withInit);
    if (tree.withInit)
    {
        // INIT is always read from settings/INIT.vesk; in "only INIT", a file named init inside
        // the presets tree does not stand in for it.
        EXPECT_EQ (db.packs[0].presets[0].path, folders.settings().getChildFile ("INIT.vesk").getFullPathName().toStdString());
    }

    for (const auto& [name, flag] : tree.userTags)
    {
        const auto* pack = findPack (db, name);
        ASSERT_NE (pack, nullptr) << name;
        EXPECT_EQ (pack->pack_user_tag, flag) << name;
        // A pack's path is its folder below the root, whatever its flag.
        EXPECT_EQ (pack->path, folders.pack (name).getFullPathName().toStdString());
    }
}

// "only INIT" and "packs by bytes" show that a folder named exactly "Voice Presets" is never
// listed, while "voice presets" is. Packs after Factory sort by raw bytes: ".hidden" (0x2E) <
// "Beta" < "Gamma" < "alpha" (0x61) < "factory". Only the exact name "Factory" gets a false flag
// with no metadata. Presets come only from the pack's top level and match ".vesk" in any case.
// Same-named presets stay apart, so "a" appears three times. Stored flags count only for Factory;
// Mine stays true.
INSTANTIATE_TEST_SUITE_P (
    Trees,
    ScanTree,
    ::testing::Values (
        TreeCase { "nothing", {}, false, nullptr, { { "", {} } }, {} },
        TreeCase { "only INIT", { "Voice Presets/kick a/init.quenzvoicepreset=x" }, true, nullptr, { { "", { "INIT" } } }, {} },
        TreeCase { "packs by bytes, Factory first",
                   { "Gamma/", "alpha/", "Beta/", "factory/", "Factory/", ".hidden/", "voice presets/", "Voice Presets/kick a/" },
                   true,
                   nullptr,
                   { { "", { "INIT" } }, { "Factory", {} }, { ".hidden", {} }, { "Beta", {} }, { "Gamma", {} }, { "alpha", {} }, { "factory", {} }, { "voice presets", {} } },
                   { { "Factory", false }, { "factory", true }, { ".hidden", true }, { "voice presets", true } } },
        TreeCase { "presets by name, then path",
                   { "Kit/b.vesk", "Kit/a.VESK", "Kit/.h.vesk", "Kit/notes.txt=x", "Kit/deeper/c.vesk", "Kit/d.vesk/",
                     "Kit/.x.vesk_temp1234=x", "Kit/z.vesk=" + presetText ("a"), "Kit/y.vesk=" + presetText ("a") },
                   false,
                   nullptr,
                   { { "", {} }, { "Kit", { ".h", "a", "a", "a", "b" } } },
                   { { "Kit", true } } },
        TreeCase { "stored flags: only Factory keeps its own",
                   { "Factory/", "Mine/" },
                   false,
                   R"({"%ROOT%/Factory": {"pack_user_tag": true}, "%ROOT%/Mine": {"pack_user_tag": false}})",
                   { { "", {} }, { "Factory", {} }, { "Mine", {} } },
                   { { "Factory", true }, { "Mine", true } } }),
    [] (const auto& info) {
        // GoogleTest names take letters, digits and underscores only: "packs by bytes, Factory
        // first" becomes "packs_by_bytes__Factory_first".
        auto name = juce::String (info.param.label).replaceCharacters (" ,", "__").retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_");
        return name.toStdString();
    });

TEST (PresetDatabaseScan, DuplicateNamesAreOrderedByPath)
{
    const PresetFolders folders;
    // Written z before y, both named "Same", so only the path can settle the order.
    folders.writePreset ("Kit", "z.vesk", "Same");
    folders.writePreset ("Kit", "y.vesk", "Same");
    PresetDatabase db;
    db.scanFolder (folders.root());
    // Slot 1 is the first real pack, since slot 0 is always the INIT pseudo-pack.
    const auto& kit = db.packs[1];
    ASSERT_EQ (kit.numPresets, 2u);
    EXPECT_EQ (kit.presets[0].path, folders.pack ("Kit").getChildFile ("y.vesk").getFullPathName().toStdString());
    EXPECT_EQ (kit.presets[1].path, folders.pack ("Kit").getChildFile ("z.vesk").getFullPathName().toStdString());
}

// Each bad file sits between two good ones; it is left out with one log line naming it.
struct BadFile
{
    const char* label;
    std::string fileName;
    std::string (*content)(); // made as the case runs: GoogleTest copies every case's value many times at start-up
    std::string reason; // the start of the log line after the path
};

class BadPresetFile : public ::testing::TestWithParam<BadFile>
{
};

TEST_P (BadPresetFile, IsLeftOutWithOneLogLineAndThePackSurvives)
{
    const auto& bad = GetParam();
    const PresetFolders folders;
    folders.writePreset ("Kit", "a.vesk", "First");
    folders.writePreset ("Kit", "z.vesk", "Last");
    // Written by its bytes: juce::String cannot hold a name that is not UTF-8.
    const auto rawPath = folders.pack ("Kit").getFullPathName().toStdString() + "/" + bad.fileName;
    // A temporary ofstream on the raw byte path writes the content in binary, so nothing is
    // translated, and closes the file at the end of the statement.
    std::ofstream (rawPath, std::ios::binary) << bad.content();

    const ScopedLogCapture log;
    PresetDatabase db;
    db.scanFolder (folders.root());
    // The bad file sorts between a.vesk and z.vesk, so the good ones around it must both survive.
    EXPECT_EQ (listingOf (db), (Listing { { "", {} }, { "Kit", { "First", "Last" } } }));

    // Lines are matched on printableText of the path, since the path itself may not be valid
    // UTF-8.
    const auto shownPath = printableText (rawPath);
    std::vector<std::string> mentions;
    for (const auto& line : log.lines())
        if (line.find (shownPath) != std::string::npos)
            mentions.push_back (line);
    // Exactly one: a file that is not logged, or logged twice, both fail.
    ASSERT_EQ (mentions.size(), 1u) << bad.label;
    // rfind with position 0 tries only the start, so this is a starts-with test on the reason.
    EXPECT_EQ (mentions[0].rfind (bad.reason, 0), 0u) << mentions[0];
}

// The 3 << 20 case is 3,145,728 bytes without a line feed, far past the 4096-byte line the header
// reader takes. Only the non-UTF-8 name fails before the file is read and has its own reason.
INSTANTIATE_TEST_SUITE_P (
    Files,
    BadPresetFile,
    ::testing::Values (
        BadFile { "compact JSON", "compact.vesk", [] { return std::string (R"({"name":"X","plugin":"quenz","preset_id":"1","state":{}})"); }, "Failed to scan corrupt preset file: " },
        BadFile { "UTF-16", "wide.vesk", [] { return qlib::state::text::utf8ToUtf16LE (presetText ("Wide"), true); }, "Failed to scan corrupt preset file: " },
        BadFile { "another plug-in", "other.vesk", [] { return presetText ("Other", "quenz2"); }, "Failed to scan corrupt preset file: " },
        BadFile { "empty", "empty.vesk", [] { return std::string(); }, "Failed to scan corrupt preset file: " },
        BadFile { "megabytes without a line feed", "long.vesk", [] { return std::string (3 << 20, 'x'); }, "Failed to scan corrupt preset file: " },
        BadFile { "a name that is not UTF-8", "bad\xff.vesk", [] { return presetText ("Fine"); }, "Skipping a preset file whose name is not valid UTF-8: " }),
    [] (const auto& info) { return juce::String (info.param.label).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString(); });

// Pins the whole line: "Failed to scan corrupt preset file: ", the path, ", Error: " and the
// header reader's message. For a parse failure, that message repeats the path.
TEST (PresetDatabaseScan, BadFilesAreReportedWithTheirReason)
{
    const PresetFolders folders;
    const auto other = PresetFolders::write (folders.pack ("Kit").getChildFile ("other.vesk"), presetText ("Other", "quenzz"));
    const auto compact = PresetFolders::write (folders.pack ("Kit").getChildFile ("compact.vesk"), R"({"name":"X"})");
    const ScopedLogCapture log;
    PresetDatabase db;
    db.scanFolder (folders.root());

    const auto line = [] (const juce::File& file, const std::string& reason) {
        return "Failed to scan corrupt preset file: " + file.getFullPathName().toStdString() + ", Error: " + reason;
    };
    const auto lines = log.lines();
    EXPECT_NE (std::find (lines.begin(), lines.end(), line (other, "Incorrect plugin tag: quenzz")), lines.end());
    EXPECT_NE (std::find (lines.begin(), lines.end(), line (compact, "Failed to parse preset file: " + compact.getFullPathName().toStdString())), lines.end());
}

// Unlike a pack preset, a corrupt INIT is kept in slot 0 with an empty name, and still logged.
TEST (PresetDatabaseScan, ACorruptInitPresetStaysListedWithoutAName)
{
    const PresetFolders folders;
    PresetFolders::write (folders.settings().getChildFile ("INIT.vesk"), "{}");
    const ScopedLogCapture log;
    PresetDatabase db;
    db.scanFolder (folders.root());
    ASSERT_EQ (db.packs[0].numPresets, 1u);
    EXPECT_TRUE (db.packs[0].presets[0].name.empty());
    EXPECT_TRUE (log.contains ("Failed to scan corrupt preset file: " + folders.settings().getChildFile ("INIT.vesk").getFullPathName().toStdString()));
}

TEST (PresetDatabaseScan, AFolderWhoseNameIsNotUtf8IsSkippedWithALogLine)
{
    const PresetFolders folders;
    folders.writePreset ("Kit", "a.vesk", "A");
    const auto badName = folders.root().getFullPathName().toStdString() + "/Bad\xfe";
    // mkdir takes the raw bytes, which juce::String could not hold; the ASSERT stops the test if
    // the folder was not made.
    ASSERT_EQ (::mkdir (badName.c_str(), 0755), 0);
    const ScopedLogCapture log;
    PresetDatabase db;
    db.scanFolder (folders.root());
    EXPECT_EQ (listingOf (db), (Listing { { "", {} }, { "Kit", { "A" } } }));
    EXPECT_TRUE (log.contains ("Skipping a folder whose name is not valid UTF-8: " + printableText (badName)));
}

// Each pack's path and image are its name joined literally below the root and below thumbnails.
// The stock image is copied under that name, so the existence check passes.
TEST (PresetDatabaseScan, PackNamesStayInsideTheirFolders)
{
    // A name that juce::File would read as a home folder, and one made of dots.
    const PresetFolders folders;
    folders.writePreset ("~root", "a.vesk", "A");
    folders.writePreset ("...", "b.vesk", "B");
    PresetFolders::write (folders.settings().getChildFile ("thumbnails/_DEFAULT.png"), "stock");
    PresetDatabase db;
    db.scanFolder (folders.root());
    // INIT plus the two odd packs.
    ASSERT_EQ (db.numPacks, 3u);
    for (std::size_t p = 1; p < db.numPacks; ++p)
    {
        const auto& pack = db.packs[p];
        EXPECT_EQ (pack.path, folders.root().getFullPathName().toStdString() + "/" + text (pack.name));
        EXPECT_EQ (pack.thumbnail, folders.settings().getFullPathName().toStdString() + "/thumbnails/" + text (pack.name) + ".png");
        EXPECT_EQ (pack.numPresets, 1u);
        EXPECT_TRUE (juce::File (juce::String (text (pack.thumbnail))).existsAsFile());
    }
}

// Pack images: which file a pack named "Drums" gets, given the files in "thumbnails".
struct StockImageCase
{
    // Files already in "thumbnails" besides _DEFAULT.png, each holding its own name as bytes.
    std::vector<std::string> existing;
    // The file the pack must get, below "thumbnails".
    std::string chosen;
    bool copied; // the stock image was copied to the chosen name
};

class PackImage : public ::testing::TestWithParam<StockImageCase>
{
};

// Every file holds different bytes, so the content check tells which file the pack got and whether
// the stock image was copied.
TEST_P (PackImage, IsFoundByNameWithAnyCaseOfItsExtension)
{
    const auto& c = GetParam();
    const PresetFolders folders;
    folders.pack ("Drums").createDirectory();
    const auto thumbnails = folders.settings().getChildFile ("thumbnails");
    PresetFolders::write (thumbnails.getChildFile ("_DEFAULT.png"), "stock");
    for (const auto& name : c.existing)
        PresetFolders::write (thumbnails.getChildFile (name), name);

    PresetDatabase db;
    db.scanFolder (folders.root());
    const auto chosen = thumbnails.getChildFile (c.chosen);
    EXPECT_EQ (db.packs[1].thumbnail, chosen.getFullPathName().toStdString());
    EXPECT_EQ (fileBytes (chosen), c.copied ? "stock" : c.chosen);
}

// Cases show .png beats .jpeg, which beats .jpg; the extension's case never matters, the name's
// case does. So "drums.png" and "Drums.gif" leave the stock image to be copied to Drums.png.
INSTANTIATE_TEST_SUITE_P (Images,
                          PackImage,
                          ::testing::Values (StockImageCase { {}, "Drums.png", true },
                                             StockImageCase { { "Drums.jpg", "Drums.jpeg" }, "Drums.jpeg", false },
                                             StockImageCase { { "Drums.JPG" }, "Drums.JPG", false },
                                             StockImageCase { { "Drums.PNG", "Drums.png", "Drums.jpeg" }, "Drums.png", false },
                                             StockImageCase { { "Drums.Jpeg", "Drums.jpg" }, "Drums.Jpeg", false },
                                             StockImageCase { { "drums.png", "Drums.gif" }, "Drums.png", true }));

// Without _DEFAULT.png, the pack still gets the path, though no file is made there, and the failed
// copy is logged.
TEST (PresetDatabaseScan, AMissingStockImageIsLoggedAndThePathKept)
{
    const PresetFolders folders;
    folders.pack ("Drums").createDirectory();
    const ScopedLogCapture log;
    PresetDatabase db;
    db.scanFolder (folders.root());
    const auto expected = folders.settings().getChildFile ("thumbnails/Drums.png");
    EXPECT_EQ (db.packs[1].thumbnail, expected.getFullPathName().toStdString());
    EXPECT_FALSE (expected.exists());
    EXPECT_TRUE (log.contains ("Unable to copy the stock pack image to " + expected.getFullPathName().toStdString()));
}

TEST (PresetDatabaseMetadata, IsWrittenInUtf16WithEveryPackAndPresetAndStaysTheSameWhenNothingChanged)
{
    const PresetFolders folders;
    folders.writeInit();
    folders.writePreset ("Kit", "a.vesk", "A");
    folders.pack ("Empty").createDirectory();
    PresetDatabase db;
    db.scanFolder (folders.root());

    const auto bytes = fileBytes (PresetDatabase::getMetadataFile());
    ASSERT_GE (bytes.size(), 2u);
    // FF FE is the UTF-16LE byte-order mark.
    EXPECT_EQ (bytes.substr (0, 2), "\xff\xfe");
    const auto kit = folders.pack ("Kit").getFullPathName().toStdString();
    // The INIT pseudo-pack is stored under the empty key with a false flag. Every preset, INIT
    // included, gets a colour tag, grey unless set, and real packs get true.
    const auto expected = json {
        { "", { { "pack_user_tag", false } } },
        { folders.settings().getChildFile ("INIT.vesk").getFullPathName().toStdString(), { { "colour_tag", "grey" } } },
        { folders.pack ("Empty").getFullPathName().toStdString(), { { "pack_user_tag", true } } },
        { kit, { { "pack_user_tag", true } } },
        { kit + "/a.vesk", { { "colour_tag", "grey" } } },
    };
    EXPECT_EQ (readMetadata(), expected);
    // Comparing to dump(4) fixes the layout too: four-space indent and nlohmann's sorted key
    // order.
    EXPECT_EQ (qlib::state::text::decodeToUtf8 (bytes.data(), bytes.size()), expected.dump (4));

    db.rescan();
    db.scanFolder (folders.root());
    // A second scan of an unchanged tree writes the same bytes.
    EXPECT_EQ (fileBytes (PresetDatabase::getMetadataFile()), bytes);
}

TEST (PresetDatabaseMetadata, ColourTagsSetInMemorySurviveARescanAndTheDatabase)
{
    const PresetFolders folders;
    folders.writePreset ("Kit", "a.vesk", "A");
    folders.writePreset ("Kit", "b.vesk", "B");
    {
        PresetDatabase db;
        db.scanFolder (folders.root());
        // Kept to show that a later scan leaves the earlier record readable.
        auto* kept = &db.packs[1].presets[1];
        kept->colourTag = PresetColourTag::orange;

        // The next scan carries the tag set in memory into its new records.
        db.scanFolder (folders.root());
        EXPECT_EQ (db.packs[1].presets[1].colourTag, PresetColourTag::orange);
        // The record of the earlier scan is a different object and still reads as it did.
        EXPECT_NE (&db.packs[1].presets[1], kept);
        EXPECT_EQ (kept->name, "B");

        db.packs[1].presets[0].colourTag = PresetColourTag::red; // never followed by a scan
    }
    PresetDatabase fresh;
    // Nothing is known before the first scan.
    EXPECT_EQ (fresh.numPacks, 0u);
    fresh.scanFolder (folders.root());
    // The red tag was set without a scan, so it reached the file when the database in the block
    // above was destroyed.
    EXPECT_EQ (fresh.packs[1].presets[0].colourTag, PresetColourTag::red);
    EXPECT_EQ (fresh.packs[1].presets[1].colourTag, PresetColourTag::orange);
}

TEST (PresetDatabaseMetadata, MalformedMetadataStillGivesACompleteScan)
{
    const PresetFolders folders;
    const auto kit = folders.pack ("Factory").getFullPathName().toStdString();
    const auto preset = folders.writePreset ("Factory", "a.vesk", "A").getFullPathName().toStdString();
    folders.writePreset ("Factory", "b.vesk", "B");

    // Each is unusable in a different way: not JSON, not an object, entries of the wrong type,
    // wrong member types, or an unknown colour name.
    for (const auto& metadata : std::vector<std::string> {
             "not JSON",
             "[1, 2]",
             "null",
             "\"text\"",
             json { { kit, 5 }, { preset, "red" } }.dump(),
             json { { kit, { { "pack_user_tag", "yes" } } }, { preset, { { "colour_tag", 3 } } } }.dump(),
             json { { kit, nullptr }, { preset, { { "colour_tag", "purple" } } } }.dump() })
    {
        writeMetadata (metadata);
        PresetDatabase db;
        db.scanFolder (folders.root());
        expectConsistent (db);
        EXPECT_EQ (listingOf (db), (Listing { { "", {} }, { "Factory", { "A", "B" } } })) << metadata;
        // Factory is the only pack that reads its stored flag, and none of these hold a usable
        // one, so it stays false.
        EXPECT_FALSE (db.packs[1].pack_user_tag) << metadata;
        EXPECT_EQ (db.packs[1].presets[0].colourTag, PresetColourTag::grey) << metadata;
    }
    // What the last scans wrote is sound again: an unknown tag is written as grey.
    EXPECT_EQ (readMetadata()[preset], (json { { "colour_tag", "grey" } }));
}

TEST (PresetDatabaseMetadata, ColourTagsReadAndWriteByText)
{
    // Only exact lowercase names match; a known key holding other text gives grey, not the
    // fallback.
    for (const auto& [text, tag] : std::vector<std::pair<std::string, PresetColourTag>> {
             { "grey", PresetColourTag::grey },
             { "yellow", PresetColourTag::yellow },
             { "orange", PresetColourTag::orange },
             { "red", PresetColourTag::red },
             { "Red", PresetColourTag::grey },
             { "", PresetColourTag::grey } })
    {
        EXPECT_EQ (readColourTag (json { { "colour_tag", text } }, PresetColourTag::yellow), tag) << text;
    }
    // Absent, or of the wrong type: the fallback.
    EXPECT_EQ (readColourTag (json::object(), PresetColourTag::yellow), PresetColourTag::yellow);
    EXPECT_EQ (readColourTag (json { { "colour_tag", 2 } }, PresetColourTag::yellow), PresetColourTag::yellow);
    EXPECT_EQ (readColourTag (json::array(), PresetColourTag::red), PresetColourTag::red);

    EXPECT_EQ (getColourTagText (PresetColourTag::orange), "orange");
    // A value outside the enum is written as grey.
    EXPECT_EQ (getColourTagText (static_cast<PresetColourTag> (7)), "grey");
}

TEST (PresetDatabaseMetadata, ADatabaseThatNeverScannedWritesNothing)
{
    const PresetFolders folders;
    writeMetadata ("{\"x\": {\"colour_tag\": \"red\"}}");
    const auto before = fileBytes (PresetDatabase::getMetadataFile());
    {
        // The block ends the database's life before the comparison, so its destructor is checked
        // too, not only saveMetadata.
        PresetDatabase db;
        db.saveMetadata();
    }
    EXPECT_EQ (fileBytes (PresetDatabase::getMetadataFile()), before);
}

TEST (PresetDatabaseMetadata, AFailedWriteIsLoggedAndTheScanGoesOn)
{
    const PresetFolders folders;
    folders.writePreset ("Kit", "a.vesk", "A");
    // A file where the metadata's folder should be.
    PresetFolders::write (folders.settings().getChildFile ("custom_tags"), "x");
    const ScopedLogCapture log;
    PresetDatabase db;
    db.scanFolder (folders.root());
    EXPECT_TRUE (log.contains ("Error saving preset metadata: "));
    EXPECT_EQ (listingOf (db), (Listing { { "", {} }, { "Kit", { "A" } } }));
    // The failed save must not replace the file in the way.
    EXPECT_EQ (fileBytes (folders.settings().getChildFile ("custom_tags")), "x");
}

TEST (PresetDatabaseShared, OneDatabaseWhileAnyHolderLivesThenAFreshOne)
{
    const PresetFolders folders;
    folders.writePreset ("Kit", "a.vesk", "A");
    auto first = PresetDatabase::getSharedInstance();
    auto second = PresetDatabase::getSharedInstance();
    // While any holder lives, both calls give the same database.
    EXPECT_EQ (first, second);
    first->scanFolder (folders.root());
    // A scan through one holder is seen through the other: INIT plus Kit.
    EXPECT_EQ (second->numPacks, 2u);

    first.reset();
    second.reset();
    const auto fresh = PresetDatabase::getSharedInstance();
    // Once every holder lets go, the next call gives an empty database that has never scanned.
    EXPECT_EQ (fresh->numPacks, 0u);
    EXPECT_EQ (fresh->packs, nullptr);
}
} // namespace
