#pragma once

#include <clap/AbiExtensions.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quenz::test::clap
{
using namespace qlib::clap;

/**
 * A CLAP host for tests: hands the plug-in its params, log, thread-check and preset-load
 * extensions and keeps what the plug-in asked of it. The thread that makes it is the main
 * thread; a test says which thread is the audio thread.
 *
 * With offersFdSupport set before the plug-in's init, it also offers posix-fd-support and the
 * gui host extension: serve() is its poll loop on the main thread, calling the plug-in back for
 * every registered descriptor that is ready (without descriptors it only waits). With
 * answersNoExtension set it offers nothing at all.
 */
class TestHost
{
public:
    TestHost();

    TestHost (const TestHost&) = delete;
    TestHost& operator= (const TestHost&) = delete;

    [[nodiscard]] const clap_host* get() const noexcept { return &host; }

    struct PresetReport
    {
        bool loaded;
        std::uint32_t kind;
        std::string location;
    };

    std::vector<std::uint32_t> rescans; // flags of each params rescan
    bool flushRequested = false;
    bool callbackRequested = false;
    std::vector<std::string> logLines;
    std::vector<PresetReport> presetReports;
    /** Which preset-load id the host answers to (null: none). */
    const char* presetLoadId = CLAP_EXT_PRESET_LOAD;
    std::thread::id mainThread = std::this_thread::get_id();
    std::optional<std::thread::id> audioThread;

    bool offersFdSupport = false;
    /** Answers null for every extension, as a plug-in scanner's host may; set before the plug-in's init. */
    bool answersNoExtension = false;
    std::map<int, clap_posix_fd_flags> fds; // registered descriptors and their flags
    int fdChanges = 0; // register, modify and unregister calls
    bool acceptResize = true;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;
    /** Calls that came on another thread than the main thread (descriptors, resize requests). */
    int callsOffMainThread = 0;

    /** Polls the registered descriptors for a while, calling the plug-in's on_fd for ready ones. */
    void serve (const clap_plugin* plugin, std::chrono::milliseconds duration);
    /** Serves until the condition holds or the time is up; whether it holds. */
    template <typename Condition>
    bool serveUntil (const clap_plugin* plugin, Condition&& condition, std::chrono::milliseconds timeout = std::chrono::seconds (5))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (! condition())
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            serve (plugin, std::chrono::milliseconds (5));
        }
        return true;
    }

private:
    clap_host host {};
    clap_host_params params {};
    clap_host_log log {};
    clap_host_thread_check threadCheck {};
    clap_host_preset_load presetLoad {};
    clap_host_posix_fd_support fdSupport {};
    clap_host_gui gui {};
};

/** A block's input events, kept as copies; get() is the list to hand the plug-in. */
class EventList
{
public:
    EventList();

    template <typename Event>
    void add (const Event& event)
    {
        std::vector<std::uint64_t> storage ((sizeof (Event) + 7) / 8);
        std::memcpy (storage.data(), &event, sizeof (Event));
        events.push_back (std::move (storage));
    }
    void clear() { events.clear(); }
    [[nodiscard]] const clap_input_events* get() const noexcept { return &list; }

private:
    std::vector<std::vector<std::uint64_t>> events;
    clap_input_events list {};
};

/** The plug-in's output events; room for a fixed number, so that pushing never allocates. */
class OutputList
{
public:
    OutputList();

    struct Event
    {
        std::uint16_t type;
        clap_id param;
        double value;
    };

    [[nodiscard]] const clap_output_events* get() const noexcept { return &list; }
    [[nodiscard]] std::vector<Event> events() const { return { received.begin(), received.begin() + (std::ptrdiff_t) count }; }
    void clear() noexcept { count = 0; }

private:
    std::array<Event, 256> received {};
    std::size_t count = 0;
    clap_output_events list {};
};

/** A stream the plug-in saves into, taking at most maxPerCall bytes a call. */
class OutputStream
{
public:
    explicit OutputStream (std::size_t maxPerCall = SIZE_MAX);
    [[nodiscard]] const clap_ostream* get() const noexcept { return &stream; }

    std::vector<char> bytes;
    std::size_t maxPerCall;
    bool fail = false;

private:
    clap_ostream stream {};
};

/** A stream the plug-in loads from, giving at most maxPerCall bytes a call. */
class InputStream
{
public:
    explicit InputStream (std::vector<char> content, std::size_t maxPerCall = SIZE_MAX);
    [[nodiscard]] const clap_istream* get() const noexcept { return &stream; }

    std::vector<char> bytes;
    std::size_t position = 0;
    std::size_t maxPerCall;
    bool failAtEnd = false; // an error instead of the end of the stream

private:
    clap_istream stream {};
};

/**
 * A preset-discovery indexer that keeps what a provider declares. Its declare functions answer
 * `answer`.
 */
class TestIndexer
{
public:
    TestIndexer();

    TestIndexer (const TestIndexer&) = delete;
    TestIndexer& operator= (const TestIndexer&) = delete;

    [[nodiscard]] const clap_preset_discovery_indexer* get() const noexcept { return &indexer; }

    struct FileType
    {
        std::string name, description, extension;
        bool operator== (const FileType&) const = default;
    };
    struct Location
    {
        std::uint32_t flags;
        std::string name;
        std::uint32_t kind;
        std::string location;
        bool operator== (const Location&) const = default;
    };

    std::vector<FileType> fileTypes;
    std::vector<Location> locations;
    int soundPacks = 0;
    bool answer = true;

private:
    clap_preset_discovery_indexer indexer {};
};

/**
 * A metadata receiver that keeps every call, in order, as the function's name and its
 * arguments as texts (numbers in decimal). begin_preset answers `acceptPresets`.
 */
class TestReceiver
{
public:
    TestReceiver();

    TestReceiver (const TestReceiver&) = delete;
    TestReceiver& operator= (const TestReceiver&) = delete;

    [[nodiscard]] const clap_preset_discovery_metadata_receiver* get() const noexcept { return &receiver; }

    struct Call
    {
        std::string function;
        std::vector<std::string> arguments;
        bool operator== (const Call&) const = default;
    };

    /** The names of the functions called, in order. */
    [[nodiscard]] std::vector<std::string> functions() const;

    std::vector<Call> calls;
    bool acceptPresets = true;

private:
    clap_preset_discovery_metadata_receiver receiver {};
};

clap_event_note noteEvent (std::uint16_t type, std::uint32_t time, std::int16_t key, double velocity, std::int16_t channel = 0);
clap_event_midi midiEvent (std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
clap_event_param_value valueEvent (clap_id id, double value, std::uint32_t time = 0);
clap_event_param_mod modulationEvent (clap_id id, double amount, std::uint32_t time = 0);

/** A transport record at a tempo and beat position; playing unless told otherwise. */
clap_event_transport transportAt (double bpm, double beats, double barStartBeats, bool playing = true);
} // namespace quenz::test::clap
