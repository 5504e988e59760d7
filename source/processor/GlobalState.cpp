/*
 * Shares one settings object between callers, loads it from global_settings.json in the settings
 * folder and writes it back. get_global_state hands out the live instance through a weak pointer
 * under a spin lock, so a new one is built only when no holder remains. load_global_state reads
 * the file once per instance; any failure is logged and the file is rewritten from the current
 * values. save_global_state replaces the file through a hidden temporary file and one rename, and
 * logs rather than throws.
 */
#include "GlobalState.h"

#include "SettingsFolder.h"

#include <plugin/Logger.h>
#include <state/JsonParsing.h>
#include <state/TextCodec.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace quenz::state
{
namespace
{
    // Weak, so the object lives only while some caller holds it; once the last holder lets go, the
    // next call builds a fresh, unloaded instance.
    std::weak_ptr<Global_State> global_state_instance;
    juce::SpinLock global_state_lock;

    std::filesystem::path toPath (const juce::File& file)
    {
       #if JUCE_WINDOWS
        // The wide-character form is Windows' native path encoding, so no character of the name is
        // lost.
        return { file.getFullPathName().toWideCharPointer() };
       #else
        return { file.getFullPathName().toStdString() };
       #endif
    }

    /** Everything that can fail while writing, as one exception with a readable text. */
    void writeSettingsFile (const juce::File& file, const std::string& bytes)
    {
        const auto folder = file.getParentDirectory();
        if (! folder.isDirectory())
        {
            const auto created = folder.createDirectory();
            if (created.failed())
                throw std::runtime_error ("cannot create folder " + folder.getFullPathName().toStdString() + ": "
                                          + created.getErrorMessage().toStdString());
        }

        // The temporary file sits beside the target, so the rename below stays within one folder.
        const juce::TemporaryFile temporary { file, juce::TemporaryFile::useHiddenFile };
        {
            // The inner scope closes the stream before the rename, which must not move a file
            // still held open.
            juce::FileOutputStream stream { temporary.getFile(), 32768 };
            if (stream.failedToOpen())
                throw std::runtime_error ("cannot write " + temporary.getFile().getFullPathName().toStdString() + ": "
                                          + stream.getStatus().getErrorMessage().toStdString());
            if (! stream.write (bytes.data(), bytes.size()))
                throw std::runtime_error ("cannot write " + temporary.getFile().getFullPathName().toStdString());
            // Buffered write errors may only show once flushed, hence the status check after it.
            stream.flush();
            if (stream.getStatus().failed())
                throw std::runtime_error ("cannot write " + temporary.getFile().getFullPathName().toStdString() + ": "
                                          + stream.getStatus().getErrorMessage().toStdString());
        }

        // One rename: the old file stays whole until the new one is complete. (juce::File's
        // replace falls back to deleting the target and copying, which is not that.)
        std::error_code error;
        std::filesystem::rename (toPath (temporary.getFile()), toPath (file), error);
        if (error)
            throw std::runtime_error ("cannot replace " + file.getFullPathName().toStdString() + ": " + error.message());
        // On success the temporary file is gone, so its destructor has nothing to delete; on
        // failure the destructor removes it.
    }
} // namespace

Global_State::Global_State()
{
    addStateValues ({ &show_tooltips });
}

std::shared_ptr<Global_State> get_global_state()
{
    // The lock makes the lookup and the creation one step: two threads asking at once get the same
    // instance.
    const juce::SpinLock::ScopedLockType lock { global_state_lock };
    if (auto existing = global_state_instance.lock())
        return existing;

    auto created = std::make_shared<Global_State>();
    global_state_instance = created;
    return created;
}

juce::File get_global_settings_file()
{
    return getSettingsFolder().getChildFile ("global_settings.json");
}

void load_global_state (Global_State& state)
{
    // Concurrent callers wait here, and only the first of them reads the file.
    const std::scoped_lock lock { state.loadMutex };
    if (state.loaded)
        return;

    qlib::plugin::log ("Initializing global state...");
    try
    {
        juce::MemoryBlock bytes;
        // A missing file reads as empty text, which does not parse.
        get_global_settings_file().loadFileAsData (bytes);
        state.deserialize (qlib::state::parseJson (qlib::state::text::decodeToUtf8 (bytes.getData(), bytes.getSize())));
    }
    catch (const std::exception& e)
    {
        qlib::plugin::log ("Unable to load global state! Error: {}", e.what());
        qlib::plugin::log ("Resetting global state...");
        // Writes the state's current values over the unreadable or missing file.
        save_global_state (state);
    }
    // Set after a failure too, so a bad file is rewritten once, not on every call.
    state.loaded = true;
}

void save_global_state (const Global_State& state)
{
    try
    {
        const auto file = get_global_settings_file();
        qlib::plugin::log ("Saving global state to file {}", file.getFullPathName().toStdString());

        // nlohmann's dump: two-space indent, no ASCII escaping, and invalid UTF-8 in strings
        // replaced instead of throwing.
        const auto text = state.serialize().dump (2, ' ', false, nlohmann::json::error_handler_t::replace);
        writeSettingsFile (file, qlib::state::text::utf8ToUtf16LE (text, true));
    }
    catch (const std::exception& e)
    {
        // Only logged: the caller carries on with the state in memory.
        qlib::plugin::log ("Unable to save global settings! Error: {}", e.what());
    }
}
} // namespace quenz::state
