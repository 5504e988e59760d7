/*
 * Tests two embedded file sets from generated headers, each reached through its namespace's
 * get_filesystem(), which must return the same object on every call. A set opens a name into a
 * file whose bytes run from begin() to end(), and it lists its names in byte order. For an unknown
 * name, open throws std::system_error with no_such_file_or_directory, and the message names the
 * file.
 */
#include <gtest/gtest.h>

#include <resources/ResourcesTestFirst.h>
#include <resources/ResourcesTestSecond.h>

#include <string>
#include <system_error>
#include <vector>

namespace
{
namespace first = qlib::resources::test_first;
namespace second = qlib::resources::test_second;

// Copies the file's bytes into a string so whole contents compare with EXPECT_EQ.
std::string contents (const qlib::resources::file& f)
{
    return { f.begin(), f.end() };
}

TEST (EmbeddedFilesystem, SetsThatShareANameKeepTheirOwnFiles)
{
    EXPECT_EQ (contents (first::get_filesystem().open ("same.txt")), "the first set");
    EXPECT_EQ (contents (second::get_filesystem().open ("same.txt")), "the second set, longer");
    // 22 is the byte length of "the second set, longer", so size counts bytes with no terminator.
    EXPECT_EQ (second::get_filesystem().open ("same.txt").size(), 22u);
    EXPECT_EQ (contents (first::get_filesystem().open ("alone.txt")), "only in the first set");
    EXPECT_EQ (&first::get_filesystem(), &first::get_filesystem());
}

TEST (EmbeddedFilesystem, ListsItsNamesInByteOrder)
{
    const auto& files = first::get_filesystem();
    // Iteration yields names as string_view, "alone.txt" before "same.txt" by byte order.
    EXPECT_EQ (std::vector<std::string_view> (files.begin(), files.end()), (std::vector<std::string_view> { "alone.txt", "same.txt" }));
    EXPECT_EQ (files.size(), 2u);
}

TEST (EmbeddedFilesystem, AMissingNameThrowsNoSuchFileNamingIt)
{
    const auto& files = second::get_filesystem();
    // Names match exactly: no folders, no other case, nothing of another set.
    for (const std::string_view name : { "alone.txt", "SAME.txt", "same.txt ", "./same.txt", "", "same" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (files.exists (name));
        try
        {
            (void) files.open (name);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::system_error& e)
        {
            EXPECT_EQ (e.code(), std::errc::no_such_file_or_directory);
            // The message must hold the name followed by a colon, so even the empty name shows up
            // as ":".
            EXPECT_NE (std::string (e.what()).find (std::string (name) + ":"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE (files.exists ("same.txt"));
}
} // namespace
