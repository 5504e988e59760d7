/*
 * Tests the naming and image-finding rules for packs. A table runs checkPackName over accepted and
 * refused names, checkNewPackName is checked against the folders and files already in the presets
 * root, and findImagesOfPack is checked against a thumbnails folder that holds look-alike image
 * names.
 */
#include "PresetTestSupport.h"

#include <presets/PackFiles.h>

#include <gtest/gtest.h>

namespace
{
using namespace quenz::presets;
using namespace quenz::presets::test;

struct NameCase
{
    const char* label;
    std::string name;
    bool accepted;
};

void PrintTo (const NameCase& c, std::ostream* os) { *os << c.label; }

class PackNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P (PackNames, AreOneLegalFolderNameAndNoReservedOne)
{
    const auto& c = GetParam();
    const auto problem = checkPackName (c.name);
    // An empty problem string means the name is accepted; otherwise the problem is printed with
    // the failure.
    EXPECT_EQ (problem.empty(), c.accepted) << problem;
}

// 250 characters plus the five of .jpeg make 255, and 251 would make 256. Voice Presets is refused
// only in that exact case, while the stock stem _DEFAULT is refused in any case.
INSTANTIATE_TEST_SUITE_P (
    Table,
    PackNames,
    ::testing::Values (
        NameCase { "plain", "Beats", true },
        NameCase { "blanks inside and at the ends", " Drums 2 ", true },
        NameCase { "non-ASCII", "Tr\xc3\xa4ume \xf0\x9d\x84\x9e", true },
        NameCase { "leading dot", ".hidden", true },
        NameCase { "dots inside", "a..b", true },
        NameCase { "longest that takes .jpeg", std::string (250, 'x'), true },
        NameCase { "other case of the voice preset folder", "voice presets", true },
        NameCase { "longer than the stock image's stem", "_DEFAULTS", true },
        NameCase { "empty", "", false },
        NameCase { "blank", "   ", false },
        NameCase { "dot", ".", false },
        NameCase { "dot dot", "..", false },
        NameCase { "parent path", "../x", false },
        NameCase { "slash", "a/b", false },
        NameCase { "backslash", "a\\b", false },
        NameCase { "absolute", "/x", false },
        NameCase { "tab", "a\tb", false },
        NameCase { "line feed", "a\nb", false },
        NameCase { "delete", "a\x7f", false },
        NameCase { "C1 control", "a\xc2\x85", false },
        NameCase { "zero byte", std::string ("a\0b", 3), false },
        NameCase { "invalid UTF-8", "a\xff", false },
        NameCase { "surrogate in UTF-8", "\xed\xa0\x80", false },
        NameCase { "too long for .jpeg", std::string (251, 'x'), false },
        NameCase { "voice preset folder", "Voice Presets", false },
        NameCase { "stock image stem", "_DEFAULT", false },
        NameCase { "stock image stem, other case", "_default", false }),
    [] (const auto& info) {
        auto label = std::string (info.param.label);
        for (auto& c : label)
            if (! std::isalnum (static_cast<unsigned char> (c)))
                c = '_';
        return label;
    });

TEST (NewPackNames, RefuseWhatThePresetsRootHoldsAsTheFileSystemCompares)
{
    PresetFolders folders;
    folders.pack ("Drums").createDirectory();
    // A plain file in the root blocks the name just as a pack folder does.
    PresetFolders::write (folders.root().getChildFile ("loose file"), "x");

    EXPECT_FALSE (checkNewPackName ("Drums").empty());
    EXPECT_FALSE (checkNewPackName ("loose file").empty());
    EXPECT_TRUE (checkNewPackName ("Beats").empty());
    // Whether a name that differs only in case is refused depends on whether the file system tells
    // file names apart by case.
    EXPECT_EQ (checkNewPackName ("drums").empty(), juce::File::areFileNamesCaseSensitive());
    EXPECT_FALSE (checkNewPackName ("..").empty());
}

TEST (PackImages, AreTheFilesNamedExactlyAfterThePackNeverTheStockImage)
{
    PresetFolders folders;
    const auto thumbnails = getPackImagesFolder();
    for (const auto* name : { "Drums.png", "Drums.JPG", "Drums.jpeg", "Drums.gif", "Drums 2.png", "drums.png", "_DEFAULT.png", "_default.jpg" })
        PresetFolders::write (thumbnails.getChildFile (name), "image");

    const auto namesOf = [] (const std::vector<juce::File>& files) {
        std::set<std::string> names;
        for (const auto& f : files)
            names.insert (f.getFileName().toStdString());
        return names;
    };
    // Only the exact stem with a png, jpg or jpeg extension in any case counts; gif, Drums 2 and
    // the lower-case drums.png are left out.
    EXPECT_EQ (namesOf (findImagesOfPack ("Drums")), (std::set<std::string> { "Drums.png", "Drums.JPG", "Drums.jpeg" }));
    // The stock image stem gives no images in either case, even though stock image files exist.
    EXPECT_TRUE (findImagesOfPack ("_DEFAULT").empty());
    EXPECT_TRUE (findImagesOfPack ("_default").empty());
}
} // namespace
