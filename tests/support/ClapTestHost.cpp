/*
 * Implements the CLAP host side for tests: a host, input and output event lists, save and load
 * streams, and a preset-discovery indexer and receiver. Each one fills a C struct with captureless
 * lambdas. Each struct carries a pointer back to its C++ object, set in the constructor. Every
 * callback casts that pointer back, records what the plug-in passed, and answers from public
 * fields a test sets. Each object must stay at one address while the plug-in holds its struct; a
 * copy's struct would still point at the original. The free functions build event records with
 * their headers filled in.
 */
#include "ClapTestHost.h"

#include <poll.h>

#include <algorithm>
#include <string_view>

namespace quenz::test::clap
{
namespace
{
    TestHost& hostOf (const clap_host* host) { return *static_cast<TestHost*> (host->host_data); }

    // Calls off the main thread are still served and recorded; they only raise the counter that
    // tests inspect.
    TestHost& onMainThread (const clap_host* host)
    {
        auto& self = hostOf (host);
        if (std::this_thread::get_id() != self.mainThread)
            ++self.callsOffMainThread;
        return self;
    }

    // Null texts become "(null)", so recorded arguments tell a null pointer from an empty string.
    std::string text (const char* t) { return t != nullptr ? t : "(null)"; }

    TestIndexer& self (const clap_preset_discovery_indexer* indexer) { return *static_cast<TestIndexer*> (indexer->indexer_data); }

    // Returns the receiver so that a callback can answer from its fields after recording.
    TestReceiver& record (const clap_preset_discovery_metadata_receiver* receiver, const char* function, std::vector<std::string> arguments)
    {
        auto& self = *static_cast<TestReceiver*> (receiver->receiver_data);
        self.calls.push_back ({ function, std::move (arguments) });
        return self;
    }
} // namespace

TestHost::TestHost()
{
    params.rescan = [] (const clap_host* h, std::uint32_t flags) { hostOf (h).rescans.push_back (flags); };
    params.clear = [] (const clap_host*, clap_id, std::uint32_t) {};
    params.request_flush = [] (const clap_host* h) { hostOf (h).flushRequested = true; };
    log.log = [] (const clap_host* h, clap_log_severity, const char* message) { hostOf (h).logLines.emplace_back (message); };
    // mainThread is the thread that built the host. An empty audioThread equals no thread id, so
    // is_audio_thread answers false until a test sets one.
    threadCheck.is_main_thread = [] (const clap_host* h) { return std::this_thread::get_id() == hostOf (h).mainThread; };
    threadCheck.is_audio_thread = [] (const clap_host* h) { return hostOf (h).audioThread == std::this_thread::get_id(); };
    // Both kinds of report go into one list in arrival order, and the flag tells success from
    // error. A null location is kept as an empty string.
    presetLoad.on_error = [] (const clap_host* h, std::uint32_t kind, const char* location, const char*, std::int32_t, const char*) {
        hostOf (h).presetReports.push_back ({ false, kind, location != nullptr ? location : "" });
    };
    presetLoad.loaded = [] (const clap_host* h, std::uint32_t kind, const char* location, const char*) {
        hostOf (h).presetReports.push_back ({ true, kind, location != nullptr ? location : "" });
    };
    fdSupport.register_fd = [] (const clap_host* h, int fd, clap_posix_fd_flags flags) {
        auto& self = onMainThread (h);
        ++self.fdChanges;
        // emplace leaves an already registered descriptor's flags unchanged and reports false.
        // fdChanges still counts the failed call.
        return self.fds.emplace (fd, flags).second;
    };
    fdSupport.modify_fd = [] (const clap_host* h, int fd, clap_posix_fd_flags flags) {
        auto& self = onMainThread (h);
        ++self.fdChanges;
        // Modifying an unknown descriptor fails without registering it.
        const auto found = self.fds.find (fd);
        if (found == self.fds.end())
            return false;
        found->second = flags;
        return true;
    };
    fdSupport.unregister_fd = [] (const clap_host* h, int fd) {
        auto& self = onMainThread (h);
        ++self.fdChanges;
        return self.fds.erase (fd) == 1;
    };
    gui.resize_hints_changed = [] (const clap_host*) {};
    // Every request is recorded, whether acceptResize grants it or not.
    gui.request_resize = [] (const clap_host* h, std::uint32_t width, std::uint32_t height) {
        auto& self = onMainThread (h);
        self.resizeRequests.emplace_back (width, height);
        return self.acceptResize;
    };
    gui.request_show = [] (const clap_host*) { return false; };
    gui.request_hide = [] (const clap_host*) { return false; };
    gui.closed = [] (const clap_host*, bool) {};

    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "Quenz test host";
    host.vendor = "VESK Audio";
    host.url = "";
    host.version = "1.0.0";
    // answersNoExtension overrides every other setting. Preset-load matches whatever id
    // presetLoadId holds, and a null id turns it off. offersFdSupport gates both posix-fd-support
    // and gui.
    host.get_extension = [] (const clap_host* h, const char* id) -> const void* {
        auto& self = hostOf (h);
        const std::string_view name { id };
        if (self.answersNoExtension)
            return nullptr;
        if (name == CLAP_EXT_PARAMS)
            return &self.params;
        if (name == CLAP_EXT_LOG)
            return &self.log;
        if (name == CLAP_EXT_THREAD_CHECK)
            return &self.threadCheck;
        if (self.presetLoadId != nullptr && name == self.presetLoadId)
            return &self.presetLoad;
        if (self.offersFdSupport && name == CLAP_EXT_POSIX_FD_SUPPORT)
            return &self.fdSupport;
        if (self.offersFdSupport && name == CLAP_EXT_GUI)
            return &self.gui;
        return nullptr;
    };
    host.request_restart = [] (const clap_host*) {};
    host.request_process = [] (const clap_host*) {};
    // Only sets the flag; no main-thread callback is scheduled here.
    host.request_callback = [] (const clap_host* h) { hostOf (h).callbackRequested = true; };
}

void TestHost::serve (const clap_plugin* plugin, std::chrono::milliseconds duration)
{
    // The plug-in's fd extension is fetched once per serve call. Without it, or with no
    // descriptors registered, serve only sleeps out the time.
    const auto* support = static_cast<const clap_plugin_posix_fd_support*> (plugin->get_extension (plugin, CLAP_EXT_POSIX_FD_SUPPORT));
    const auto end = std::chrono::steady_clock::now() + duration;
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now());
        std::vector<pollfd> polled;
        // The poll set is rebuilt on each pass from fds, so descriptors that on_fd registers or
        // changes take effect on the next pass.
        for (const auto& [fd, flags] : fds)
            polled.push_back ({ fd, (short) (((flags & CLAP_POSIX_FD_READ) != 0 ? POLLIN : 0) | ((flags & CLAP_POSIX_FD_WRITE) != 0 ? POLLOUT : 0)), 0 });
        if (support == nullptr || polled.empty())
        {
            if (left.count() > 0)
                std::this_thread::sleep_for (left);
            return;
        }
        // The timeout is clamped at 0, so an overdue pass still polls once without blocking. A
        // timeout or poll error skips dispatch.
        if (poll (polled.data(), (nfds_t) polled.size(), (int) std::max<std::int64_t> (0, left.count())) > 0)
            for (const auto& p : polled)
            {
                clap_posix_fd_flags ready = 0;
                if ((p.revents & POLLIN) != 0)
                    ready |= CLAP_POSIX_FD_READ;
                if ((p.revents & POLLOUT) != 0)
                    ready |= CLAP_POSIX_FD_WRITE;
                if ((p.revents & (POLLERR | POLLHUP)) != 0)
                    ready |= CLAP_POSIX_FD_ERROR;
                // A callback may have unregistered a descriptor polled here.
                if (ready != 0 && fds.count (p.fd) != 0)
                    support->on_fd (plugin, p.fd, ready);
            }
        // The loop keeps dispatching until the time is up, so one serve call can call on_fd many
        // times. Even a zero duration polls once.
        if (left.count() <= 0)
            return;
    }
}

EventList::EventList()
{
    list.ctx = this;
    list.size = [] (const clap_input_events* l) { return (std::uint32_t) static_cast<const EventList*> (l->ctx)->events.size(); };
    list.get = [] (const clap_input_events* l, std::uint32_t index) -> const clap_event_header* {
        const auto& events = static_cast<const EventList*> (l->ctx)->events;
        // Each stored event starts with its header, so the first word of its storage can be handed
        // out as the header. An index past the end gives null.
        return index < events.size() ? reinterpret_cast<const clap_event_header*> (events[index].data()) : nullptr;
    };
}

OutputList::OutputList()
{
    list.ctx = this;
    list.try_push = [] (const clap_output_events* l, const clap_event_header* header) {
        auto& self = *static_cast<OutputList*> (l->ctx);
        // Once 256 events are held, try_push refuses and drops the event until clear().
        if (self.count == self.received.size())
            return false;
        // Only param-value events keep a value, and only param events keep an id. Any other type
        // is kept as its type, the invalid id and 0.
        Event event { header->type, CLAP_INVALID_ID, 0.0 };
        if (header->type == CLAP_EVENT_PARAM_VALUE)
        {
            const auto& value = *reinterpret_cast<const clap_event_param_value*> (header);
            event.param = value.param_id;
            event.value = value.value;
        }
        else if (header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header->type == CLAP_EVENT_PARAM_GESTURE_END)
            event.param = reinterpret_cast<const clap_event_param_gesture*> (header)->param_id;
        self.received[self.count++] = event;
        return true;
    };
}

OutputStream::OutputStream (std::size_t maxPerCallToUse)
    : maxPerCall (maxPerCallToUse)
{
    stream.ctx = this;
    stream.write = [] (const clap_ostream* s, const void* buffer, std::uint64_t size) -> std::int64_t {
        auto& self = *static_cast<OutputStream*> (s->ctx);
        if (self.fail)
            return -1;
        // Takes at most maxPerCall bytes and reports how many it took, so the plug-in must loop
        // for the rest. For example, with maxPerCall 3 a 10-byte write takes 3 and returns 3.
        const auto n = (std::size_t) std::min<std::uint64_t> (size, self.maxPerCall);
        const auto* bytes = static_cast<const char*> (buffer);
        self.bytes.insert (self.bytes.end(), bytes, bytes + n);
        return (std::int64_t) n;
    };
}

InputStream::InputStream (std::vector<char> content, std::size_t maxPerCallToUse)
    : bytes (std::move (content)),
      maxPerCall (maxPerCallToUse)
{
    stream.ctx = this;
    stream.read = [] (const clap_istream* s, void* buffer, std::uint64_t size) -> std::int64_t {
        auto& self = *static_cast<InputStream*> (s->ctx);
        // The read takes the smallest of the request, maxPerCall and the bytes left. For example,
        // 5 bytes with maxPerCall 2 read as 2, 2, 1, then 0. With failAtEnd, that last read gives
        // −1, as does any read that gets 0 bytes.
        const auto n = (std::size_t) std::min<std::uint64_t> ({ size, self.maxPerCall, self.bytes.size() - self.position });
        if (n == 0 && self.failAtEnd)
            return -1;
        if (n > 0)
            std::memcpy (buffer, self.bytes.data() + self.position, n);
        self.position += n;
        return (std::int64_t) n;
    };
}

TestIndexer::TestIndexer()
{
    indexer.clap_version = CLAP_VERSION;
    indexer.name = "Quenz test indexer";
    indexer.vendor = "VESK Audio";
    indexer.url = "";
    indexer.version = "1.0.0";
    indexer.indexer_data = this;
    // Every declaration is recorded, even when answer is false and the call is refused.
    indexer.declare_filetype = [] (const clap_preset_discovery_indexer* i, const clap_preset_discovery_filetype* type) {
        self (i).fileTypes.push_back ({ text (type->name), text (type->description), text (type->file_extension) });
        return self (i).answer;
    };
    indexer.declare_location = [] (const clap_preset_discovery_indexer* i, const clap_preset_discovery_location* location) {
        self (i).locations.push_back ({ location->flags, text (location->name), location->kind, text (location->location) });
        return self (i).answer;
    };
    indexer.declare_soundpack = [] (const clap_preset_discovery_indexer* i, const clap_preset_discovery_soundpack*) {
        ++self (i).soundPacks;
        return self (i).answer;
    };
    // The indexer offers no extensions.
    indexer.get_extension = [] (const clap_preset_discovery_indexer*, const char*) -> const void* { return nullptr; };
}

TestReceiver::TestReceiver()
{
    using Receiver = clap_preset_discovery_metadata_receiver;

    receiver.receiver_data = this;
    receiver.on_error = [] (const Receiver* r, std::int32_t error, const char* message) {
        record (r, "on_error", { std::to_string (error), text (message) });
    };
    receiver.begin_preset = [] (const Receiver* r, const char* name, const char* loadKey) {
        // Only begin_preset returns a value; its call is recorded before acceptPresets is read.
        return record (r, "begin_preset", { text (name), text (loadKey) }).acceptPresets;
    };
    receiver.add_plugin_id = [] (const Receiver* r, const clap_universal_plugin_id* id) {
        record (r, "add_plugin_id", { text (id->abi), text (id->id) });
    };
    receiver.set_soundpack_id = [] (const Receiver* r, const char* id) { record (r, "set_soundpack_id", { text (id) }); };
    receiver.set_flags = [] (const Receiver* r, std::uint32_t flags) { record (r, "set_flags", { std::to_string (flags) }); };
    receiver.add_creator = [] (const Receiver* r, const char* creator) { record (r, "add_creator", { text (creator) }); };
    receiver.set_description = [] (const Receiver* r, const char* description) { record (r, "set_description", { text (description) }); };
    receiver.set_timestamps = [] (const Receiver* r, clap_timestamp creation, clap_timestamp modification) {
        record (r, "set_timestamps", { std::to_string (creation), std::to_string (modification) });
    };
    receiver.add_feature = [] (const Receiver* r, const char* feature) { record (r, "add_feature", { text (feature) }); };
    receiver.add_extra_info = [] (const Receiver* r, const char* key, const char* value) {
        record (r, "add_extra_info", { text (key), text (value) });
    };
}

std::vector<std::string> TestReceiver::functions() const
{
    std::vector<std::string> names;
    for (const auto& call : calls)
        names.push_back (call.function);
    return names;
}

clap_event_note noteEvent (std::uint16_t type, std::uint32_t time, std::int16_t key, double velocity, std::int16_t channel)
{
    // The note id −1 leaves the note unidentified, and the event goes to port 0 with no header
    // flags.
    clap_event_note event {};
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
    event.note_id = -1;
    event.port_index = 0;
    event.channel = channel;
    event.key = key;
    event.velocity = velocity;
    return event;
}

clap_event_midi midiEvent (std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    clap_event_midi event {};
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
    event.port_index = 0;
    event.data[0] = status;
    event.data[1] = data1;
    event.data[2] = data2;
    return event;
}

clap_event_param_value valueEvent (clap_id id, double value, std::uint32_t time)
{
    // Note id, port, channel and key are all −1, the CLAP wildcard, so the value applies globally.
    clap_event_param_value event {};
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    return event;
}

clap_event_param_mod modulationEvent (clap_id id, double amount, std::uint32_t time)
{
    clap_event_param_mod event {};
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_MOD, 0 };
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.amount = amount;
    return event;
}

clap_event_transport transportAt (double bpm, double beats, double barStartBeats, bool playing)
{
    clap_event_transport transport {};
    transport.header = { sizeof (transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE
                      | (playing ? CLAP_TRANSPORT_IS_PLAYING : 0u);
    transport.tempo = bpm;
    // Beats become CLAP's fixed-point beat time, truncated toward zero. The bar number assumes
    // 4/4, so a bar start of beat 8 is bar 2. No seconds timeline is flagged, and those fields
    // stay zero.
    transport.song_pos_beats = (clap_beattime) (beats * (double) CLAP_BEATTIME_FACTOR);
    transport.bar_start = (clap_beattime) (barStartBeats * (double) CLAP_BEATTIME_FACTOR);
    transport.bar_number = (std::int32_t) (barStartBeats / 4.0);
    transport.tsig_num = 4;
    transport.tsig_denom = 4;
    return transport;
}
} // namespace quenz::test::clap
