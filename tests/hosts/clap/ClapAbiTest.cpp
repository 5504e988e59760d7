// Our CLAP declarations against the published CLAP 1.2 ABI: record sizes and field offsets of
// the 64-bit layout, the id strings and the flag values, as the CLAP documents give them.
#include <clap/AbiExtensions.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

namespace
{
using namespace qlib::clap;

// Sizes and offsets (bytes), record by record.
static_assert (sizeof (clap_version) == 12);
// On the 64-bit layout each pointer takes 8 bytes at an 8-byte boundary. The 12-byte clap_version
// is padded to 16, and init, deinit and get_factory follow at 16, 24 and 32, giving 40 bytes.
static_assert (sizeof (clap_plugin_entry) == 40 && offsetof (clap_plugin_entry, init) == 16 && offsetof (clap_plugin_entry, deinit) == 24
               && offsetof (clap_plugin_entry, get_factory) == 32);
static_assert (sizeof (clap_plugin_factory) == 24 && offsetof (clap_plugin_factory, create_plugin) == 16);
// From id at 16 to version at 64 there are six pointers, 48 bytes; description comes next, then
// features at 80, and the record ends at 88.
static_assert (sizeof (clap_plugin_descriptor) == 88 && offsetof (clap_plugin_descriptor, id) == 16 && offsetof (clap_plugin_descriptor, version) == 64
               && offsetof (clap_plugin_descriptor, features) == 80);
// A mismatch in any of these offsets would make the host call the wrong function pointer through
// the plug-in's table.
static_assert (sizeof (clap_plugin) == 96 && offsetof (clap_plugin, init) == 16 && offsetof (clap_plugin, activate) == 32
               && offsetof (clap_plugin, process) == 72 && offsetof (clap_plugin, on_main_thread) == 88);
static_assert (sizeof (clap_host) == 88 && offsetof (clap_host, host_data) == 16 && offsetof (clap_host, get_extension) == 56
               && offsetof (clap_host, request_callback) == 80);
// frames_count is a 4-byte field after the 8-byte steady time; the next pointer, transport, is
// padded up to 16. The two counts share 40 to 48, so audio_outputs_count sits at 44.
static_assert (sizeof (clap_process) == 64 && offsetof (clap_process, frames_count) == 8 && offsetof (clap_process, transport) == 16
               && offsetof (clap_process, audio_outputs) == 32 && offsetof (clap_process, audio_outputs_count) == 44
               && offsetof (clap_process, in_events) == 48 && offsetof (clap_process, out_events) == 56);
// Two sample pointers fill 0 to 16, then two 4-byte counts fill 16 to 24, so the 64-bit constant
// mask lands at 24.
static_assert (sizeof (clap_audio_buffer) == 32 && offsetof (clap_audio_buffer, channel_count) == 16 && offsetof (clap_audio_buffer, constant_mask) == 24);
// size and time fill 0 to 8, the two 16-bit fields space_id and type fill 8 to 12, and flags ends
// the 16-byte header that every event record below starts with.
static_assert (sizeof (clap_event_header) == 16 && offsetof (clap_event_header, space_id) == 8 && offsetof (clap_event_header, type) == 10
               && offsetof (clap_event_header, flags) == 12);
// After the header, note_id (4 bytes) and two 16-bit fields fill 16 to 24, and key takes 4 bytes
// from 24; the double velocity is padded up to 32, giving 40.
static_assert (sizeof (clap_event_note) == 40 && offsetof (clap_event_note, note_id) == 16 && offsetof (clap_event_note, port_index) == 20
               && offsetof (clap_event_note, channel) == 22 && offsetof (clap_event_note, key) == 24 && offsetof (clap_event_note, velocity) == 32);
// cookie is a pointer, so it is padded from 20 up to 24. After the 2-byte fields ending at 42,
// value is padded up to the 8-byte boundary at 48.
static_assert (sizeof (clap_event_param_value) == 56 && offsetof (clap_event_param_value, param_id) == 16 && offsetof (clap_event_param_value, cookie) == 24
               && offsetof (clap_event_param_value, note_id) == 32 && offsetof (clap_event_param_value, key) == 40
               && offsetof (clap_event_param_value, value) == 48);
// The modulation record has the same layout as the value record, with amount where value was.
static_assert (sizeof (clap_event_param_mod) == 56 && offsetof (clap_event_param_mod, amount) == 48);
static_assert (sizeof (clap_event_param_gesture) == 20 && offsetof (clap_event_param_gesture, param_id) == 16);
static_assert (sizeof (clap_event_transport) == 104 && offsetof (clap_event_transport, flags) == 16
               && offsetof (clap_event_transport, song_pos_beats) == 24 && offsetof (clap_event_transport, tempo) == 40
               && offsetof (clap_event_transport, bar_start) == 88 && offsetof (clap_event_transport, bar_number) == 96
               && offsetof (clap_event_transport, tsig_num) == 100 && offsetof (clap_event_transport, tsig_denom) == 102);
// Header, a 16-bit port index and three data bytes make 21 bytes; the 4-byte alignment of the
// header pads the record to 24.
static_assert (sizeof (clap_event_midi) == 24 && offsetof (clap_event_midi, port_index) == 16 && offsetof (clap_event_midi, data) == 18);
static_assert (sizeof (clap_input_events) == 24 && sizeof (clap_output_events) == 16);
static_assert (sizeof (clap_istream) == 16 && sizeof (clap_ostream) == 16);
// name is CLAP_NAME_SIZE bytes from 4, ending at 260; after flags and channel_count the port_type
// pointer is padded from 268 up to 272.
static_assert (sizeof (clap_audio_port_info) == 288 && offsetof (clap_audio_port_info, name) == 4 && offsetof (clap_audio_port_info, flags) == 260
               && offsetof (clap_audio_port_info, channel_count) == 264 && offsetof (clap_audio_port_info, port_type) == 272
               && offsetof (clap_audio_port_info, in_place_pair) == 280);
// This record holds only 4-byte fields and a char array, so it ends at 12 + 256 = 268 with no
// padding to 8.
static_assert (sizeof (clap_note_port_info) == 268 && offsetof (clap_note_port_info, preferred_dialect) == 8 && offsetof (clap_note_port_info, name) == 12);
// name takes 256 bytes from 16 and module takes CLAP_PATH_SIZE = 1024 bytes from 272, ending at
// 1296. min, max and default values follow as doubles at 1296, 1304 and 1312, giving 1320.
static_assert (sizeof (clap_param_info) == 1320 && offsetof (clap_param_info, cookie) == 8 && offsetof (clap_param_info, name) == 16
               && offsetof (clap_param_info, module) == 272 && offsetof (clap_param_info, min_value) == 1296
               && offsetof (clap_param_info, default_value) == 1312);
static_assert (sizeof (clap_plugin_params) == 48 && offsetof (clap_plugin_params, flush) == 40);
static_assert (sizeof (clap_host_params) == 24 && offsetof (clap_host_params, request_flush) == 16);
// Three 16-bit fields follow the 256-byte name, and 2-byte alignment leaves the size at 262.
static_assert (sizeof (clap_note_name) == 262 && offsetof (clap_note_name, port) == 256 && offsetof (clap_note_name, key) == 258
               && offsetof (clap_note_name, channel) == 260);
// These extension tables hold only function pointers, so each size is 8 times the number of
// functions: two for the 16-byte tables, one for the 8-byte ones.
static_assert (sizeof (clap_plugin_audio_ports) == 16 && sizeof (clap_plugin_note_ports) == 16 && sizeof (clap_plugin_state) == 16
               && sizeof (clap_plugin_note_name) == 16 && sizeof (clap_plugin_latency) == 8 && sizeof (clap_plugin_tail) == 8
               && sizeof (clap_plugin_preset_load) == 8);
static_assert (sizeof (clap_host_preset_load) == 16 && offsetof (clap_host_preset_load, loaded) == 8);
static_assert (sizeof (clap_host_thread_check) == 16 && sizeof (clap_host_log) == 8 && sizeof (clap_host_state) == 8);
// x11 and ptr at the same offset show that they share one union after the api pointer.
static_assert (sizeof (clap_window) == 16 && offsetof (clap_window, x11) == 8 && offsetof (clap_window, ptr) == 8);
// Three one-byte booleans sit at 0, 1 and 2, and the two 32-bit ratio terms are aligned to 4 and
// 8.
static_assert (sizeof (clap_gui_resize_hints) == 12 && offsetof (clap_gui_resize_hints, preserve_aspect_ratio) == 2
               && offsetof (clap_gui_resize_hints, aspect_ratio_width) == 4 && offsetof (clap_gui_resize_hints, aspect_ratio_height) == 8);
static_assert (sizeof (clap_plugin_gui) == 120 && offsetof (clap_plugin_gui, create) == 16 && offsetof (clap_plugin_gui, set_scale) == 32
               && offsetof (clap_plugin_gui, adjust_size) == 64 && offsetof (clap_plugin_gui, set_parent) == 80
               && offsetof (clap_plugin_gui, suggest_title) == 96 && offsetof (clap_plugin_gui, hide) == 112);
static_assert (sizeof (clap_host_gui) == 40 && offsetof (clap_host_gui, request_resize) == 8 && offsetof (clap_host_gui, closed) == 32);
static_assert (sizeof (clap_plugin_posix_fd_support) == 8 && sizeof (clap_host_posix_fd_support) == 24
               && offsetof (clap_host_posix_fd_support, modify_fd) == 8 && offsetof (clap_host_posix_fd_support, unregister_fd) == 16);
static_assert (sizeof (clap_universal_plugin_id) == 16 && offsetof (clap_universal_plugin_id, id) == 8);
static_assert (sizeof (clap_timestamp) == 8);
// Consecutive callbacks are 8 bytes apart, so the gaps between asserted offsets count the
// callbacks in between.
static_assert (sizeof (clap_preset_discovery_metadata_receiver) == 88 && offsetof (clap_preset_discovery_metadata_receiver, on_error) == 8
               && offsetof (clap_preset_discovery_metadata_receiver, begin_preset) == 16
               && offsetof (clap_preset_discovery_metadata_receiver, add_creator) == 48
               && offsetof (clap_preset_discovery_metadata_receiver, set_timestamps) == 64
               && offsetof (clap_preset_discovery_metadata_receiver, add_extra_info) == 80);
static_assert (sizeof (clap_preset_discovery_filetype) == 24 && offsetof (clap_preset_discovery_filetype, file_extension) == 16);
static_assert (sizeof (clap_preset_discovery_location) == 32 && offsetof (clap_preset_discovery_location, name) == 8
               && offsetof (clap_preset_discovery_location, kind) == 16 && offsetof (clap_preset_discovery_location, location) == 24);
static_assert (sizeof (clap_preset_discovery_soundpack) == 64 && offsetof (clap_preset_discovery_soundpack, id) == 8
               && offsetof (clap_preset_discovery_soundpack, image_path) == 48
               && offsetof (clap_preset_discovery_soundpack, release_timestamp) == 56);
static_assert (sizeof (clap_preset_discovery_provider_descriptor) == 40 && offsetof (clap_preset_discovery_provider_descriptor, id) == 16
               && offsetof (clap_preset_discovery_provider_descriptor, vendor) == 32);
static_assert (sizeof (clap_preset_discovery_provider) == 48 && offsetof (clap_preset_discovery_provider, provider_data) == 8
               && offsetof (clap_preset_discovery_provider, init) == 16 && offsetof (clap_preset_discovery_provider, get_metadata) == 32
               && offsetof (clap_preset_discovery_provider, get_extension) == 40);
static_assert (sizeof (clap_preset_discovery_indexer) == 88 && offsetof (clap_preset_discovery_indexer, name) == 16
               && offsetof (clap_preset_discovery_indexer, version) == 40 && offsetof (clap_preset_discovery_indexer, indexer_data) == 48
               && offsetof (clap_preset_discovery_indexer, declare_filetype) == 56
               && offsetof (clap_preset_discovery_indexer, declare_soundpack) == 72
               && offsetof (clap_preset_discovery_indexer, get_extension) == 80);
static_assert (sizeof (clap_preset_discovery_factory) == 24 && offsetof (clap_preset_discovery_factory, get_descriptor) == 8
               && offsetof (clap_preset_discovery_factory, create) == 16);

// string_view comparison checks characters, not pointers, so each macro must spell the documented
// id exactly. The versioned factory and preset-load ids are paired with their older compat
// spellings.
TEST (ClapAbi, IdsAreTheDocumentedStrings)
{
    const std::pair<std::string_view, std::string_view> ids[] {
        { CLAP_PLUGIN_FACTORY_ID, "clap.plugin-factory" },
        { CLAP_PRESET_DISCOVERY_FACTORY_ID, "clap.preset-discovery-factory/2" },
        { CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT, "clap.preset-discovery-factory/draft-2" },
        { CLAP_EXT_AUDIO_PORTS, "clap.audio-ports" },
        { CLAP_EXT_NOTE_PORTS, "clap.note-ports" },
        { CLAP_EXT_PARAMS, "clap.params" },
        { CLAP_EXT_STATE, "clap.state" },
        { CLAP_EXT_NOTE_NAME, "clap.note-name" },
        { CLAP_EXT_LATENCY, "clap.latency" },
        { CLAP_EXT_TAIL, "clap.tail" },
        { CLAP_EXT_PRESET_LOAD, "clap.preset-load/2" },
        { CLAP_EXT_PRESET_LOAD_COMPAT, "clap.preset-load.draft/2" },
        { CLAP_EXT_THREAD_CHECK, "clap.thread-check" },
        { CLAP_EXT_LOG, "clap.log" },
        { CLAP_EXT_GUI, "clap.gui" },
        { CLAP_EXT_POSIX_FD_SUPPORT, "clap.posix-fd-support" },
        { CLAP_WINDOW_API_X11, "x11" },
        { CLAP_WINDOW_API_WAYLAND, "wayland" },
        { CLAP_WINDOW_API_WIN32, "win32" },
        { CLAP_WINDOW_API_COCOA, "cocoa" },
        { CLAP_PORT_STEREO, "stereo" },
        { CLAP_PORT_MONO, "mono" },
        { CLAP_PLUGIN_FEATURE_INSTRUMENT, "instrument" },
        { CLAP_PLUGIN_FEATURE_DRUM_MACHINE, "drum-machine" },
        { CLAP_PLUGIN_FEATURE_SYNTHESIZER, "synthesizer" },
        { CLAP_PLUGIN_FEATURE_STEREO, "stereo" },
    };
    // EXPECT_EQ prints both strings, so a failure names the id that differs.
    for (const auto& [ours, documented] : ids)
        EXPECT_EQ (ours, documented);
}

TEST (ClapAbi, ValuesAreTheDocumentedOnes)
{
    // Each flag group is its own bit set of powers of two, so values such as 1 recur across
    // groups, and the enumerations count up from 0. Both time factors are 2^31.
    const std::pair<std::uint64_t, std::uint64_t> values[] {
        // events
        { CLAP_EVENT_NOTE_ON, 0 },
        { CLAP_EVENT_NOTE_OFF, 1 },
        { CLAP_EVENT_NOTE_CHOKE, 2 },
        { CLAP_EVENT_NOTE_END, 3 },
        { CLAP_EVENT_NOTE_EXPRESSION, 4 },
        { CLAP_EVENT_PARAM_VALUE, 5 },
        { CLAP_EVENT_PARAM_MOD, 6 },
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, 7 },
        { CLAP_EVENT_PARAM_GESTURE_END, 8 },
        { CLAP_EVENT_TRANSPORT, 9 },
        { CLAP_EVENT_MIDI, 10 },
        { CLAP_EVENT_MIDI_SYSEX, 11 },
        { CLAP_EVENT_MIDI2, 12 },
        { CLAP_CORE_EVENT_SPACE_ID, 0 },
        { CLAP_EVENT_IS_LIVE, 1 },
        { CLAP_EVENT_DONT_RECORD, 2 },
        // transport
        { CLAP_TRANSPORT_HAS_TEMPO, 1 },
        { CLAP_TRANSPORT_HAS_BEATS_TIMELINE, 2 },
        { CLAP_TRANSPORT_HAS_SECONDS_TIMELINE, 4 },
        { CLAP_TRANSPORT_HAS_TIME_SIGNATURE, 8 },
        { CLAP_TRANSPORT_IS_PLAYING, 16 },
        { CLAP_TRANSPORT_IS_RECORDING, 32 },
        { CLAP_TRANSPORT_IS_LOOP_ACTIVE, 64 },
        { CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL, 128 },
        { (std::uint64_t) CLAP_BEATTIME_FACTOR, 2147483648u },
        { (std::uint64_t) CLAP_SECTIME_FACTOR, 2147483648u },
        // process status
        { CLAP_PROCESS_ERROR, 0 },
        { CLAP_PROCESS_CONTINUE, 1 },
        { CLAP_PROCESS_CONTINUE_IF_NOT_QUIET, 2 },
        { CLAP_PROCESS_TAIL, 3 },
        { CLAP_PROCESS_SLEEP, 4 },
        // ports
        { CLAP_AUDIO_PORT_IS_MAIN, 1 },
        { CLAP_AUDIO_PORT_SUPPORTS_64BITS, 2 },
        { CLAP_AUDIO_PORT_PREFERS_64BITS, 4 },
        { CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE, 8 },
        { CLAP_NOTE_DIALECT_CLAP, 1 },
        { CLAP_NOTE_DIALECT_MIDI, 2 },
        { CLAP_NOTE_DIALECT_MIDI_MPE, 4 },
        { CLAP_NOTE_DIALECT_MIDI2, 8 },
        // parameters
        { CLAP_PARAM_IS_STEPPED, 1 },
        { CLAP_PARAM_IS_PERIODIC, 2 },
        { CLAP_PARAM_IS_HIDDEN, 4 },
        { CLAP_PARAM_IS_READONLY, 8 },
        { CLAP_PARAM_IS_BYPASS, 16 },
        { CLAP_PARAM_IS_AUTOMATABLE, 32 },
        { CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID, 64 },
        { CLAP_PARAM_IS_AUTOMATABLE_PER_KEY, 128 },
        { CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL, 256 },
        { CLAP_PARAM_IS_AUTOMATABLE_PER_PORT, 512 },
        { CLAP_PARAM_IS_MODULATABLE, 1024 },
        { CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID, 2048 },
        { CLAP_PARAM_IS_MODULATABLE_PER_KEY, 4096 },
        { CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL, 8192 },
        { CLAP_PARAM_IS_MODULATABLE_PER_PORT, 16384 },
        { CLAP_PARAM_REQUIRES_PROCESS, 32768 },
        { CLAP_PARAM_IS_ENUM, 65536 },
        { CLAP_PARAM_RESCAN_VALUES, 1 },
        { CLAP_PARAM_RESCAN_TEXT, 2 },
        { CLAP_PARAM_RESCAN_INFO, 4 },
        { CLAP_PARAM_RESCAN_ALL, 8 },
        { CLAP_PARAM_CLEAR_ALL, 1 },
        { CLAP_PARAM_CLEAR_AUTOMATIONS, 2 },
        { CLAP_PARAM_CLEAR_MODULATIONS, 4 },
        // presets, log, sizes, ids
        { CLAP_PRESET_DISCOVERY_LOCATION_FILE, 0 },
        { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, 1 },
        { CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, 1 },
        { CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, 2 },
        { CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT, 4 },
        { CLAP_PRESET_DISCOVERY_IS_FAVORITE, 8 },
        { CLAP_TIMESTAMP_UNKNOWN, 0 },
        { CLAP_LOG_DEBUG, 0 },
        { CLAP_LOG_INFO, 1 },
        { CLAP_LOG_WARNING, 2 },
        { CLAP_LOG_ERROR, 3 },
        { CLAP_LOG_FATAL, 4 },
        { CLAP_LOG_HOST_MISBEHAVING, 5 },
        { CLAP_LOG_PLUGIN_MISBEHAVING, 6 },
        { CLAP_POSIX_FD_READ, 1 },
        { CLAP_POSIX_FD_WRITE, 2 },
        { CLAP_POSIX_FD_ERROR, 4 },
        { CLAP_NAME_SIZE, 256 },
        { CLAP_PATH_SIZE, 1024 },
        { CLAP_INVALID_ID, 0xffffffffu },
    };
    // The pairs carry no names, so the entry index locates a failing macro in the list.
    for (std::size_t i = 0; i < std::size (values); ++i)
        EXPECT_EQ (values[i].first, values[i].second) << "entry " << i;

    // Only major and minor are checked; the revision may vary within the 1.2 ABI.
    EXPECT_EQ (CLAP_VERSION.major, 1u);
    EXPECT_EQ (CLAP_VERSION.minor, 2u);
}
} // namespace
