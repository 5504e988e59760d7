/*
 * Tests Logger against real files in a folder under the user application data directory, one
 * folder per test. A Logger opens a time-stamped file that starts with a start line, installs
 * itself as JUCE's current logger, and writes "Exiting gracefully..." when destroyed. On
 * construction it retires the oldest files beyond maxNumLogFiles and passes each crash-marked file
 * to an optional handler once. It cuts long lines and stops a file short of maxFileBytes. The
 * tests read files back through readLogMessages and compare message text.
 */
#include <gtest/gtest.h>

#include <plugin/Logger.h>
#include <plugin/Paths.h>

#include "support/LogReading.h"
#include "support/NamedPipes.h"

using qlib::plugin::LogFileParams;
using qlib::plugin::Logger;
using quenz::test::findMessage;
using quenz::test::readLogMessages;

namespace
{
class LoggerTest : public ::testing::Test
{
protected:
    LoggerTest()
    {
        // The test name keeps the tests' folders apart, and deleting the folder first removes
        // files left by an earlier run.
        params.logFileSubDir = "Maker/Product/Logs-" + juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name());
        params.logFileNameRoot = "Test_Log_";
        params.maxNumLogFiles = 50;
        folder().deleteRecursively();
    }

    juce::File folder() const
    {
        return qlib::plugin::paths::getUserApplicationDataDirectory().getChildFile (params.logFileSubDir);
    }

    LogFileParams params;
};
} // namespace

TEST_F (LoggerTest, WritesStampedFileWithStartAndExitLines)
{
    juce::File file;
    {
        Logger logger { params };
        file = logger.getLogFile();
        qlib::plugin::log ("formatted {} and {:.3f}", 42, 1.5);
        juce::Logger::writeToLog ("through JUCE");
    }

    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), folder());
    // Test_Log_YYYY-MM-DD_HH-MM-SS.log
    const auto name = file.getFileName();
    EXPECT_TRUE (name.matchesWildcard ("Test_Log_\?\?\?\?-\?\?-\?\?_\?\?-\?\?-\?\?.log", false)) << name;

    const auto messages = readLogMessages (file);
    ASSERT_GE (messages.size(), 4);
    // The start line comes first and the exit line last; the two logged lines lie somewhere in
    // between.
    EXPECT_EQ (messages[0], "Starting log file: " + file.getFullPathName());
    EXPECT_GE (messages.indexOf ("formatted 42 and 1.500"), 1);
    EXPECT_GE (messages.indexOf ("through JUCE"), 1);
    EXPECT_EQ (messages[messages.size() - 1], "Exiting gracefully...");
}

TEST_F (LoggerTest, KeepsAtMostTheNewestFiftyFiles)
{
    folder().createDirectory();
    // 50 old files plus the new one make 51, so only the oldest, second 00, is retired, and the
    // unmatched notes.txt is left alone.
    for (int i = 0; i < 50; ++i)
        folder().getChildFile (juce::String::formatted ("Test_Log_2001-01-01_00-00-%02d.log", i)).create();
    const auto unrelated = folder().getChildFile ("notes.txt");
    unrelated.create();

    Logger logger { params };

    const auto remaining = folder().findChildFiles (juce::File::findFiles, false, "Test_Log_*.log");
    EXPECT_EQ (remaining.size(), 50);
    EXPECT_FALSE (folder().getChildFile ("Test_Log_2001-01-01_00-00-00.log").exists());
    EXPECT_TRUE (folder().getChildFile ("Test_Log_2001-01-01_00-00-01.log").exists());
    EXPECT_TRUE (logger.getLogFile().existsAsFile());
    EXPECT_TRUE (unrelated.existsAsFile());
}

TEST_F (LoggerTest, FilesStartedWithinOneSecondAreRetiredInTheOrderTheyWereMade)
{
    // 4 old files plus the new one make 5, and 3 are kept. The expected survivors show that an
    // unnumbered file is older than "_2", which is older than "_10", so suffixes are compared as
    // numbers, not as text.
    params.maxNumLogFiles = 3;
    folder().createDirectory();
    // Numbered files of one second, and one of the second before.
    for (const auto* name : { "Test_Log_2001-01-01_00-00-09.log", "Test_Log_2001-01-01_00-00-10.log",
                              "Test_Log_2001-01-01_00-00-10_2.log", "Test_Log_2001-01-01_00-00-10_10.log" })
        folder().getChildFile (name).create();

    Logger logger { params };
    EXPECT_FALSE (folder().getChildFile ("Test_Log_2001-01-01_00-00-09.log").exists());
    EXPECT_FALSE (folder().getChildFile ("Test_Log_2001-01-01_00-00-10.log").exists());
    EXPECT_TRUE (folder().getChildFile ("Test_Log_2001-01-01_00-00-10_2.log").exists());
    EXPECT_TRUE (folder().getChildFile ("Test_Log_2001-01-01_00-00-10_10.log").exists());
    EXPECT_TRUE (logger.getLogFile().existsAsFile());
}

TEST_F (LoggerTest, NewestLiveLoggerReceivesLinesAndOlderOnesSurviveItsDestruction)
{
    auto first = std::make_unique<Logger> (params);
    auto second = std::make_unique<Logger> (params);
    // Instances created within one second still get files of their own.
    ASSERT_NE (first->getLogFile(), second->getLogFile());

    // Only the newest live logger, second, receives this line.
    juce::Logger::writeToLog ("to the newest");
    const auto firstFile = first->getLogFile();
    const auto secondFile = second->getLogFile();

    // Destroying the older logger must not take the newer one's logging away.
    first.reset();
    juce::Logger::writeToLog ("after the first went");
    // Flushed so the file can be read while the logger is still alive.
    second->flush();
    auto secondMessages = readLogMessages (secondFile);
    EXPECT_GE (secondMessages.indexOf ("to the newest"), 0);
    EXPECT_GE (secondMessages.indexOf ("after the first went"), 0);
    EXPECT_EQ (readLogMessages (firstFile).indexOf ("to the newest"), -1);
    // The older file is closed normally with its exit line.
    EXPECT_EQ (readLogMessages (firstFile).getReference (readLogMessages (firstFile).size() - 1), "Exiting gracefully...");

    second.reset();
    // Once both are gone, no current logger is left, and the line is dropped.
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);
    juce::Logger::writeToLog ("with no logger alive");
    EXPECT_EQ (readLogMessages (secondFile).indexOf ("with no logger alive"), -1);
}

TEST_F (LoggerTest, ReportsEachCrashMarkerOnce)
{
    folder().createDirectory();
    const auto crashed = folder().getChildFile ("Test_Log_2001-01-01_00-00-00.log");
    // Only the first file holds the crash marker. A second logger on the same folder must not
    // report it again.
    crashed.replaceWithText ("[x] [info] Starting log file: somewhere\n" + juce::String (Logger::crashMarker) + "\n");
    folder().getChildFile ("Test_Log_2001-01-01_00-00-01.log").replaceWithText ("[x] [info] Exiting gracefully...\n");

    juce::Array<juce::File> reported;
    const auto handler = [&] (const juce::File& f) { reported.add (f); };
    {
        Logger logger { params, handler };
    }
    ASSERT_EQ (reported.size(), 1);
    EXPECT_EQ (reported[0], crashed);

    Logger again { params, handler };
    EXPECT_EQ (reported.size(), 1);
}

TEST_F (LoggerTest, ANamedPipeNamedLikeALogFileIsNeitherReadNorRetired)
{
    folder().createDirectory();
    const auto pipe = folder().getChildFile ("Test_Log_2001-01-01_00-00-00.log");
    ASSERT_TRUE (quenz::test::makeNamedPipe (pipe));
    // With a limit of 1, the pipe would be retired if it were treated as a log file, yet it must
    // still exist afterwards.
    params.maxNumLogFiles = 1;

    juce::Array<juce::File> reported;
    {
        quenz::test::NamedPipeWatchdog watchdog { pipe };
        Logger logger { params, [&] (const juce::File& f) { reported.add (f); } };
        EXPECT_FALSE (watchdog.released()) << "the crash check waited on the pipe";
    }
    EXPECT_TRUE (reported.isEmpty());
    EXPECT_TRUE (pipe.exists());
}

TEST_F (LoggerTest, AFolderThatCannotBeCreatedLeavesThePluginWithoutAFileButRunning)
{
    // A plain file where the log folder should be.
    const auto blocker = qlib::plugin::paths::getUserApplicationDataDirectory().getChildFile ("Blocked");
    // A plain file where a folder is needed makes the folder impossible to create; it is deleted
    // at the end so later runs are not blocked.
    blocker.replaceWithText ("not a folder");
    params.logFileSubDir = "Blocked/Logs";

    Logger logger { params };
    EXPECT_EQ (logger.getLogFile(), juce::File {});
    juce::Logger::writeToLog ("goes nowhere, harmlessly");
    blocker.deleteFile();
}

TEST_F (LoggerTest, ALongLineIsCutSayingHowMuchWasCut)
{
    struct LineCase
    {
        int characters;
        juce::String written;
    };
    const auto ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");
    const juce::String thousand = juce::String::repeatedString ("q", 1000);
    // Up to 1000 characters are kept whole; longer lines keep their first 1000, then the ellipsis
    // and the number cut (1001 → 1, 3,000,000 → 2,999,000).
    const LineCase cases[] {
        { 999, juce::String::repeatedString ("q", 999) },
        { 1000, thousand },
        { 1001, thousand + ellipsis + " [cut, 1 characters]" },
        { 3'000'000, thousand + ellipsis + " [cut, 2999000 characters]" },
    };

    juce::File file;
    {
        Logger logger { params };
        file = logger.getLogFile();
        for (const auto& c : cases)
            qlib::plugin::log ("{}", std::string ((size_t) c.characters, 'q'));
    }

    const auto messages = readLogMessages (file);
    const auto first = findMessage (messages, "q");
    ASSERT_GE (first, 0);
    for (int i = 0; i < (int) std::size (cases); ++i)
        EXPECT_EQ (messages[first + i], cases[i].written) << cases[i].characters << " characters";
    // Under 8 KB, so the three-million-character line was never written whole.
    EXPECT_LT (file.getSize(), 8 * 1024);
}

TEST_F (LoggerTest, AFileStopsGrowingBeforeTenMegabytesWithOneLineSayingSo)
{
    juce::File file;
    {
        Logger logger { params };
        file = logger.getLogFile();
        // About 12 MB of lines of 900 characters, each numbered.
        for (int i = 0; i < 13'000; ++i)
            qlib::plugin::log ("line {:05} {}", i, std::string (890, 'z'));
    }

    EXPECT_LE (file.getSize(), (juce::int64) Logger::maxFileBytes);
    // Near the bound: the logger counts each line's time stamp with room to spare.
    EXPECT_GT (file.getSize(), (juce::int64) Logger::maxFileBytes * 99 / 100);
    const auto messages = readLogMessages (file);
    EXPECT_EQ (messages[messages.size() - 1], Logger::fileFullLine);
    // The full-file line appears exactly once, as the last message.
    EXPECT_EQ (messages.indexOf (Logger::fileFullLine), messages.size() - 1);
    // Every line up to the limit is there, in order.
    const auto first = findMessage (messages, "line ");
    ASSERT_GE (first, 0);
    // Line numbers run on without a gap from the first logged line up to the full-file line.
    for (int i = first; i < messages.size() - 1; ++i)
        ASSERT_TRUE (messages[i].startsWith ("line " + juce::String (i - first).paddedLeft ('0', 5))) << i;
}
