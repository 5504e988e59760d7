/*
 * Gives each plug-in instance its own log file and routes the process's log lines to it.
 * ProcessLogger, one process-wide juce::Logger, keeps the live Loggers in construction order and
 * passes every line to the newest one's write, which caps both the line length and the file's
 * size. A Logger's constructor makes the folder, reports older files with unreported crash
 * markers, creates a uniquely named file, prunes the oldest files and only then registers itself.
 * Its destructor stops the flush timer, writes the exit line and unregisters before the last
 * flush.
 */
#include "Logger.h"

#include "Paths.h"

#include <cstring>
#include <mutex>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>

namespace qlib::plugin
{
/** Installed as JUCE's logger while any instance's logger lives; forwards to the newest one. */
class ProcessLogger final : public juce::Logger
{
public:
    // A function-local static: built once, on first use, and shared by every Logger in the
    // process.
    static ProcessLogger& get()
    {
        static ProcessLogger instance;
        return instance;
    }

    // Appending keeps the newest logger at the back. Installing this again on each add also
    // restores it if another juce::Logger was set meanwhile.
    void add (plugin::Logger& logger)
    {
        {
            const std::scoped_lock lock { mutex };
            liveLoggers.push_back (&logger);
        }
        juce::Logger::setCurrentLogger (this);
    }

    void remove (plugin::Logger& logger)
    {
        bool anyLeft;
        {
            const std::scoped_lock lock { mutex };
            // Erasing under the mutex means a logMessage already holding it finishes first, and no
            // later line reaches the removed logger.
            std::erase (liveLoggers, &logger);
            anyLeft = ! liveLoggers.empty();
        }
        // JUCE's logger is cleared only when the last live logger goes, and only if it is still
        // this one, so a logger installed elsewhere stays.
        if (! anyLeft && juce::Logger::getCurrentLogger() == this)
            juce::Logger::setCurrentLogger (nullptr);
    }

    void logMessage (const juce::String& message) override
    {
        // The mutex is held through the write, so the chosen logger cannot be removed, and
        // destroyed, while it writes; the lock order is this mutex, then the logger's writeMutex.
        const std::scoped_lock lock { mutex };
        if (liveLoggers.empty())
            juce::Logger::outputDebugString (message);
        else
            liveLoggers.back()->write (message);
    }

private:
    std::mutex mutex;
    std::vector<plugin::Logger*> liveLoggers;
};

namespace
{
    /** Orders log files oldest first: by their date-time stamp, then by the number that tells
        apart files started within the same second ("_2", "_3", ...; none counts as 1). */
    struct OldestFirst
    {
        const LogFileParams& params;

        std::pair<juce::String, int> key (const juce::File& file) const
        {
            const auto stem = file.getFileNameWithoutExtension().substring (params.logFileNameRoot.length());
            // With the root stripped, a stem is the 19-character stamp, optionally followed by
            // "_n". Searching from index 19 skips the underscores inside the stamp: the stamp plus
            // "_3" gives (stamp, 3), the bare stamp gives (stamp, 1).
            const auto separator = stem.indexOfChar (19, '_'); // after "%Y-%m-%d_%H-%M-%S"
            if (separator < 0)
                return { stem, 1 };
            return { stem.substring (0, separator), stem.substring (separator + 1).getIntValue() };
        }

        int compareElements (const juce::File& a, const juce::File& b) const
        {
            const auto ka = key (a), kb = key (b);
            // The fixed-width stamp sorts as text in time order; the counter sorts as a number, so
            // "_10" comes after "_9".
            if (ka.first != kb.first)
                return ka.first.compare (kb.first);
            return ka.second < kb.second ? -1 : (ka.second > kb.second ? 1 : 0);
        }
    };

    juce::Array<juce::File> findLogFiles (const LogFileParams& params, const juce::File& folder)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, params.logFileNameRoot + "*" + params.logFileExtension);
        // Only regular files are ours to read and retire: reading a named pipe would wait for good.
        files.removeIf ([] (const juce::File& file) { return ! paths::getFileStatus (file).isRegularFile; });
        OldestFirst order { params };
        files.sort (order);
        return files;
    }
} // namespace

Logger::Logger (const LogFileParams& params, CrashHandler crashHandler)
{
    const auto folder = paths::getUserApplicationDataDirectory().getChildFile (params.logFileSubDir);

    try
    {
        // Any exception thrown from here on lands in the catch and leaves the logger without a
        // file.
        if (! folder.createDirectory())
            throw std::runtime_error ("cannot create the log folder " + folder.getFullPathName().toStdString());

        // Runs before the new file exists, so only earlier files are scanned.
        if (params.checkForCrashes)
            checkForCrashes (params, folder, crashHandler);

        const auto file = createLogFile (params);
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt> (file.getFullPathName().toStdString());
        fileLogger = std::make_shared<spdlog::logger> ("Quenz", std::move (sink));
        fileLogger->set_pattern ("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        // Errors reach the disk at once; other lines wait for the flush timer or the destructor.
        fileLogger->flush_on (spdlog::level::err);
        logFile = file;

        // Runs after the new file is made, so that file counts toward maxNumLogFiles.
        deleteOldestLogFiles (params, folder);
    }
    catch (const std::exception& e)
    {
        // A log file is a convenience: the plug-in runs without one.
        fileLogger.reset();
        juce::Logger::outputDebugString ("Unable to create log file: " + juce::String (e.what()));
    }

    // Registered even without a file. The start line goes through JUCE's logger to the newest live
    // logger, which is this one unless another registered meanwhile.
    ProcessLogger::get().add (*this);
    if (fileLogger != nullptr)
        juce::Logger::writeToLog (startLine + logFile.getFullPathName());

    if (params.flushPeriodMilliseconds > 0)
        flushTimer.startTimer (params.flushPeriodMilliseconds);
}

Logger::~Logger()
{
    // Waits out a running flush, so the timer never touches this logger once destruction is under
    // way.
    stopFlushTimer();
    // Written to this instance's own file, even when a newer instance receives the process's lines.
    write (exitLine);
    // Unregistered before the last flush, so no process line arrives after it.
    ProcessLogger::get().remove (*this);
    flush();
}

juce::String Logger::boundedLine (const juce::String& message)
{
    // Example: a 1500-character message keeps its first 1000 characters and ends with "[cut, 500
    // characters]".
    const auto length = message.length();
    if (length <= maxLineCharacters)
        return message;
    return message.substring (0, maxLineCharacters) + juce::String::fromUTF8 ("\xe2\x80\xa6 [cut, ")
           + juce::String (length - maxLineCharacters) + " characters]";
}

void Logger::write (const juce::String& message)
{
    // What the file's pattern adds to each message: "[2024-01-31 12:34:56.789] [info] " and
    // the line's end, with room to spare.
    constexpr std::size_t framingBytes = 40;
    // Computed once: the space the size-limit notice takes, held in reserve.
    static const auto fullLineBytes = std::strlen (fileFullLine) + framingBytes;

    const std::scoped_lock lock { writeMutex };
    if (fileLogger == nullptr || fileFull)
        return;

    const auto line = boundedLine (message).toStdString();
    const auto lineBytes = line.size() + framingBytes;
    // Each line must leave room for the notice after it, so the notice always fits. A 100-byte
    // message counts as 140 bytes and is written only while bytesWritten + 140 + fullLineBytes
    // stays within maxFileBytes; otherwise the notice replaces it and fileFull stops every later
    // write.
    if (bytesWritten + lineBytes + fullLineBytes > maxFileBytes)
    {
        fileFull = true;
        fileLogger->info (fileFullLine);
        // The notice is the file's last line, so it is flushed at once.
        fileLogger->flush();
        bytesWritten += fullLineBytes;
        return;
    }
    fileLogger->info (line);
    bytesWritten += lineBytes;
}

void Logger::flush()
{
    if (fileLogger != nullptr)
        fileLogger->flush();
}

juce::File Logger::createLogFile (const LogFileParams& params) const
{
    const auto folder = paths::getUserApplicationDataDirectory().getChildFile (params.logFileSubDir);
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H-%M-%S");
    const auto baseName = params.logFileNameRoot + stamp;

    // Hosts often create several instances within one second: each still gets a file of its own.
    auto file = folder.getChildFile (baseName + params.logFileExtension);
    // Picks the first free name: if the stamp's file and its "_2" both exist, the new file gets
    // "_3".
    for (int n = 2; file.exists(); ++n)
        file = folder.getChildFile (baseName + "_" + juce::String (n) + params.logFileExtension);

    // Creating the empty file now means another instance in the same second sees it and picks the
    // next number.
    if (const auto result = file.create(); result.failed())
        throw std::runtime_error (result.getErrorMessage().toStdString());
    return file;
}

void Logger::deleteOldestLogFiles (const LogFileParams& params, const juce::File& folder)
{
    auto files = findLogFiles (params, folder);
    // With 53 files and a maximum of 50, indexes 0 to 2, the three oldest, are deleted; with 50 or
    // fewer files the loop does not run.
    for (int i = 0; i < files.size() - params.maxNumLogFiles; ++i)
        files.getReference (i).deleteFile();
}

void Logger::checkForCrashes (const LogFileParams& params, const juce::File& folder, const CrashHandler& handler) const
{
    for (const auto& file : findLogFiles (params, folder))
    {
        auto text = file.loadFileAsString();
        if (! text.contains (crashMarker))
            continue;

        // Count only markers that have not been reported yet.
        if (text.replace (reportedCrashMarker, {}).contains (crashMarker))
        {
            juce::Logger::outputDebugString (juce::String (crashMarker) + " " + file.getFullPathName());
            if (handler)
                handler (file);
            // Marks every marker as reported. Reported markers are first turned back to plain
            // ones, because the plain marker is a prefix of the reported one; then every plain
            // marker becomes reported, so none ends up as "(reported) (reported)".
            file.replaceWithText (text.replace (reportedCrashMarker, crashMarker).replace (crashMarker, reportedCrashMarker));
        }
    }
}
} // namespace qlib::plugin
