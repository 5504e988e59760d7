/*
 * Tests the two file helpers against real files inside a throwaway data folder. readFileBounded
 * returns a whole file's bytes only up to a byte limit and throws std::runtime_error otherwise.
 * replaceFileAtomically either swaps in the new content completely or throws and leaves what was
 * there.
 */
#include "support/TestFolders.h"

#include <processor/FileAccess.h>

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Builds the string from the block's pointer and size, so every byte of the file is compared and
// not just those up to a zero byte.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

TEST (FileAccess, ReadsWholeFilesUpToTheLimit)
{
    const quenz::test::ScopedTestDataFolders folders;
    const auto folder = folders.getCommonFolder();
    folder.getChildFile ("empty").create();
    folder.getChildFile ("ten").replaceWithText ("0123456789");
    folder.getChildFile ("eleven").replaceWithText ("0123456789a");
    folder.getChildFile ("folder").createDirectory();

    struct Case
    {
        const char* name;
        std::optional<std::string> content; // none: refused
    };
    // With a limit of 10, the ten-byte file passes exactly at the limit and the eleven-byte one is
    // refused. A missing name and a directory throw as well, while an empty file reads as an empty
    // string.
    for (const auto& c : { Case { "empty", "" }, Case { "ten", "0123456789" }, Case { "eleven", std::nullopt },
                           Case { "missing", std::nullopt }, Case { "folder", std::nullopt } })
    {
        const auto file = folder.getChildFile (c.name);
        if (c.content.has_value())
            EXPECT_EQ (quenz::readFileBounded (file, 10), *c.content) << c.name;
        else
            EXPECT_THROW ((void) quenz::readFileBounded (file, 10), std::runtime_error) << c.name;
    }
}

TEST (FileAccess, ReplacesAFileWholeOrNotAtAll)
{
    const quenz::test::ScopedTestDataFolders folders;
    // Neither folder exists yet, so the first write has to create the parent folders itself.
    const auto folder = folders.getCommonFolder().getChildFile ("new/deeper");
    const auto target = folder.getChildFile ("kit.vesk");

    quenz::replaceFileAtomically (target, "first");
    quenz::replaceFileAtomically (target, "second");
    EXPECT_EQ (bytesOf (target), "second");

    // A folder in the way of the rename: the write fails, and the old file and folder stay.
    const auto blocked = folder.getChildFile ("blocked.vesk");
    // Creating a file inside blocked.vesk makes that name a directory, so the rename onto it
    // cannot succeed.
    blocked.getChildFile ("inside").create();
    EXPECT_THROW (quenz::replaceFileAtomically (blocked, "lost"), std::runtime_error);
    // After the failure the folder should hold just two entries, kit.vesk and the blocked.vesk
    // directory.
    EXPECT_TRUE (blocked.getChildFile ("inside").existsAsFile());

    // No temporary file is left behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}
} // namespace
