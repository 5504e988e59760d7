#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "GuardedTimer.h"

#include <fmt/format.h>
#include <juce_events/juce_events.h>

namespace spdlog
{
class logger;
} // namespace spdlog

namespace qlib::plugin
{
/** Where and how an instance's log file is written. */
struct LogFileParams
{
    juce::String logFileSubDir; // below the per-user application-data folder
    juce::String logFileNameRoot; // followed by a local date-time stamp
    juce::String logFileExtension = ".log";
    int maxNumLogFiles = 50;
    int flushPeriodMilliseconds = 2000;
    bool checkForCrashes = true;
};

/**
 * One log file per plug-in instance. While an instance's logger lives it receives every line
 * of the process: lines written through qlib::plugin::log and through juce::Logger::writeToLog.
 * With several instances alive the most recently constructed one receives them; destroying it
 * hands the lines back to the next most recent live logger, so one instance going away never
 * takes another's logging away. With no logger alive, lines go to the debugger output.
 *
 * Lines quote outside input (file names, a document's parse error with the text it choked on),
 * so each is bounded here, whoever wrote it: a line longer than maxLineCharacters keeps its
 * first maxLineCharacters characters and ends with "… [cut, N characters]", N the number cut
 * off. A file stops growing before maxFileBytes: the line that would pass the bound is replaced
 * by fileFullLine, and nothing more is written to that file.
 *
 * Nothing here installs a signal handler: the crash check only reads older log files for the
 * crash marker that a crash reporter leaves in them, and reports each such file once.
 */
class Logger
{
public:
    using CrashHandler = std::function<void (const juce::File& crashedLogFile)>;

    explicit Logger (const LogFileParams& params, CrashHandler crashHandler = {});
    ~Logger();

    Logger (const Logger&) = delete;
    Logger& operator= (const Logger&) = delete;

    /** The file this logger writes to; a default juce::File when it could not be created. */
    const juce::File& getLogFile() const noexcept { return logFile; }

    void flush();

    /**
     * Stops the periodic flush for good, waiting for one that is running (any thread). The
     * file is still written, and flushed when the logger goes.
     */
    void stopFlushTimer() noexcept { flushTimer.shutDown(); }

    /** The line a crash reporter writes into a log file; the check looks for it in older files. */
    static constexpr const char* crashMarker = "Crash detected!";
    /** What a reported marker is turned into, so that each crash is reported once. */
    static constexpr const char* reportedCrashMarker = "Crash detected! (reported)";

    static constexpr const char* startLine = "Starting log file: ";
    static constexpr const char* exitLine = "Exiting gracefully...";

    static constexpr int maxLineCharacters = 1000;
    static constexpr std::size_t maxFileBytes = 10 * 1024 * 1024;
    static constexpr const char* fileFullLine = "The log file has reached its size limit of 10 MB: later lines are not written";

    /** A message as it is written: cut after maxLineCharacters characters, saying how many were cut. */
    static juce::String boundedLine (const juce::String& message);

private:
    friend class ProcessLogger;
    void write (const juce::String& message);

    juce::File createLogFile (const LogFileParams& params) const;
    static void deleteOldestLogFiles (const LogFileParams& params, const juce::File& folder);
    void checkForCrashes (const LogFileParams& params, const juce::File& folder, const CrashHandler& handler) const;

    juce::File logFile;
    std::shared_ptr<spdlog::logger> fileLogger;
    std::mutex writeMutex; // the process's lines and this logger's own exit line meet here
    std::size_t bytesWritten = 0; // counted as written, guarded by writeMutex
    bool fileFull = false; // guarded by writeMutex
    GuardedTimer flushTimer { [this] { flush(); } };
};

/** Formats with "{}" placeholders and writes the line to the process-wide logger. */
template <typename... Args>
void log (fmt::format_string<Args...> format, Args&&... args)
{
    juce::Logger::writeToLog (juce::String::fromUTF8 (fmt::format (format, std::forward<Args> (args)...).c_str()));
}
} // namespace qlib::plugin
