/*
 * Keeps one Global_State per process and moves it to and from a JSON settings file.
 * get_global_state gives every caller the same object while anyone holds it, and creates a fresh
 * one once the last share is gone. load_global_state reads the file only once per object and, on
 * failure, writes the current values back. save_global_state replaces the file atomically and only
 * logs failures.
 */
#include "GlobalState.h"

#include "FileAccess.h"
#include "SettingsFolder.h"

#include <plugin/Logger.h>
#include <state/JsonParsing.h>
#include <state/TextCodec.h>

#include <stdexcept>

namespace quenz::state
{
namespace
{
    /** The settings are a few lines: a larger file is not ours. */
    constexpr std::size_t max_global_settings_bytes = std::size_t { 1 } << 20;

    // Weak, so the settings object lives only as long as some instance holds a share.
    std::weak_ptr<Global_State> global_state_instance;
    juce::SpinLock global_state_lock;
} // namespace

Global_State::Global_State()
{
    addStateValues ({ &show_tooltips });
}

std::shared_ptr<Global_State> get_global_state()
{
    // Under the lock, checking and creating are one step, so two instances starting together
    // cannot each create their own.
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
    const std::scoped_lock lock { state.loadMutex };
    if (state.loaded)
        return;

    qlib::plugin::log ("Initializing global state...");
    try
    {
        const auto bytes = readFileBounded (get_global_settings_file(), max_global_settings_bytes);
        state.deserialize (qlib::state::parseJson (qlib::state::text::decodeToUtf8 (bytes.data(), bytes.size())));
    }
    catch (const std::exception& e)
    {
        qlib::plugin::log ("Unable to load global state! Error: {}", e.what());
        qlib::plugin::log ("Resetting global state...");
        // A missing or unreadable file is replaced by the values the object holds, so the next
        // load can read it.
        save_global_state (state);
    }
    // Set even after a failure, so later instances sharing this object do not retry the read.
    state.loaded = true;
}

void save_global_state (const Global_State& state)
{
    try
    {
        const auto file = get_global_settings_file();
        qlib::plugin::log ("Saving global state to file {}", file.getFullPathName().toStdString());

        // With the replace handler, invalid UTF-8 in strings is substituted rather than making
        // dump throw.
        const auto text = state.serialize().dump (2, ' ', false, nlohmann::json::error_handler_t::replace);
        // The file is written as UTF-16LE text.
        replaceFileAtomically (file, qlib::state::text::utf8ToUtf16LE (text, true));
    }
    catch (const std::exception& e)
    {
        qlib::plugin::log ("Unable to save global settings! Error: {}", e.what());
    }
}
} // namespace quenz::state
