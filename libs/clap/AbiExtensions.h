#pragma once

#include "Abi.h"
#include "AbiPresetDiscovery.h"

/**
 * The CLAP 1.2 extensions we offer or ask the host for, declared from their documentation
 * (see Abi.h): audio ports, note ports, parameters, state, note names, latency, tail, preset
 * loading, the editor (gui) and descriptor callbacks (posix-fd-support) on the plug-in's side;
 * thread checks, logging, the editor's requests and descriptor registration on the host's. A plug-in extension
 * is a record of functions the host gets from clap_plugin::get_extension by its id; a host
 * extension the same from clap_host::get_extension.
 */
namespace qlib::clap
{
//==============================================================================================
// Audio ports

inline constexpr char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
inline constexpr char CLAP_PORT_MONO[] = "mono";
inline constexpr char CLAP_PORT_STEREO[] = "stereo";

enum : std::uint32_t
{
    CLAP_AUDIO_PORT_IS_MAIN = 1u << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1u << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1u << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3,
};

struct clap_audio_port_info
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    std::uint32_t flags;
    std::uint32_t channel_count;
    const char* port_type;
    clap_id in_place_pair;
};

struct clap_plugin_audio_ports
{
    std::uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, std::uint32_t index, bool is_input, clap_audio_port_info* info);
};

//==============================================================================================
// Note ports

inline constexpr char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";

enum : std::uint32_t
{
    CLAP_NOTE_DIALECT_CLAP = 1u << 0,
    CLAP_NOTE_DIALECT_MIDI = 1u << 1,
    CLAP_NOTE_DIALECT_MIDI_MPE = 1u << 2,
    CLAP_NOTE_DIALECT_MIDI2 = 1u << 3,
};

struct clap_note_port_info
{
    clap_id id;
    std::uint32_t supported_dialects;
    std::uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
};

struct clap_plugin_note_ports
{
    std::uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, std::uint32_t index, bool is_input, clap_note_port_info* info);
};

//==============================================================================================
// Parameters

inline constexpr char CLAP_EXT_PARAMS[] = "clap.params";

enum : std::uint32_t
{
    CLAP_PARAM_IS_STEPPED = 1u << 0,
    CLAP_PARAM_IS_PERIODIC = 1u << 1,
    CLAP_PARAM_IS_HIDDEN = 1u << 2,
    CLAP_PARAM_IS_READONLY = 1u << 3,
    CLAP_PARAM_IS_BYPASS = 1u << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1u << 5,
    CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1u << 6,
    CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1u << 7,
    CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1u << 8,
    CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1u << 9,
    CLAP_PARAM_IS_MODULATABLE = 1u << 10,
    CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1u << 11,
    CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1u << 12,
    CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1u << 13,
    CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1u << 14,
    CLAP_PARAM_REQUIRES_PROCESS = 1u << 15,
    CLAP_PARAM_IS_ENUM = 1u << 16,
};

struct clap_param_info
{
    clap_id id;
    std::uint32_t flags;
    void* cookie; // handed back in the host's events for this parameter
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE]; // "/"-separated group path
    double min_value;
    double max_value;
    double default_value;
};

struct clap_plugin_params
{
    std::uint32_t (*count) (const clap_plugin* plugin);
    bool (*get_info) (const clap_plugin* plugin, std::uint32_t param_index, clap_param_info* param_info);
    bool (*get_value) (const clap_plugin* plugin, clap_id param_id, double* out_value);
    bool (*value_to_text) (const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer, std::uint32_t out_buffer_capacity);
    bool (*text_to_value) (const clap_plugin* plugin, clap_id param_id, const char* param_value_text, double* out_value);
    void (*flush) (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

enum : std::uint32_t
{
    CLAP_PARAM_RESCAN_VALUES = 1u << 0,
    CLAP_PARAM_RESCAN_TEXT = 1u << 1,
    CLAP_PARAM_RESCAN_INFO = 1u << 2,
    CLAP_PARAM_RESCAN_ALL = 1u << 3,
};

enum : std::uint32_t
{
    CLAP_PARAM_CLEAR_ALL = 1u << 0,
    CLAP_PARAM_CLEAR_AUTOMATIONS = 1u << 1,
    CLAP_PARAM_CLEAR_MODULATIONS = 1u << 2,
};

struct clap_host_params
{
    void (*rescan) (const clap_host* host, std::uint32_t flags);
    void (*clear) (const clap_host* host, clap_id param_id, std::uint32_t flags);
    void (*request_flush) (const clap_host* host);
};

//==============================================================================================
// State

inline constexpr char CLAP_EXT_STATE[] = "clap.state";

struct clap_plugin_state
{
    bool (*save) (const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load) (const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_host_state
{
    void (*mark_dirty) (const clap_host* host);
};

//==============================================================================================
// Note names

inline constexpr char CLAP_EXT_NOTE_NAME[] = "clap.note-name";

/** A note's name. -1 in port, key or channel means every one. */
struct clap_note_name
{
    char name[CLAP_NAME_SIZE];
    std::int16_t port;
    std::int16_t key;
    std::int16_t channel;
};

struct clap_plugin_note_name
{
    std::uint32_t (*count) (const clap_plugin* plugin);
    bool (*get) (const clap_plugin* plugin, std::uint32_t index, clap_note_name* note_name);
};

//==============================================================================================
// Latency and tail

inline constexpr char CLAP_EXT_LATENCY[] = "clap.latency";

struct clap_plugin_latency
{
    std::uint32_t (*get) (const clap_plugin* plugin); // frames
};

inline constexpr char CLAP_EXT_TAIL[] = "clap.tail";

struct clap_plugin_tail
{
    std::uint32_t (*get) (const clap_plugin* plugin); // frames; INT32_MAX or more means endless
};

//==============================================================================================
// Preset loading (a location found by the host's preset discovery)

inline constexpr char CLAP_EXT_PRESET_LOAD[] = "clap.preset-load/2";
/** The earlier draft's id, which hosts of that time still ask for; the same records. */
inline constexpr char CLAP_EXT_PRESET_LOAD_COMPAT[] = "clap.preset-load.draft/2";

// The location kinds are preset discovery's (AbiPresetDiscovery.h).

struct clap_plugin_preset_load
{
    bool (*from_location) (const clap_plugin* plugin, std::uint32_t location_kind, const char* location, const char* load_key);
};

struct clap_host_preset_load
{
    void (*on_error) (const clap_host* host, std::uint32_t location_kind, const char* location, const char* load_key, std::int32_t os_error, const char* msg);
    void (*loaded) (const clap_host* host, std::uint32_t location_kind, const char* location, const char* load_key);
};

//==============================================================================================
// Host: thread checks and log

inline constexpr char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

struct clap_host_thread_check
{
    bool (*is_main_thread) (const clap_host* host);
    bool (*is_audio_thread) (const clap_host* host);
};

inline constexpr char CLAP_EXT_LOG[] = "clap.log";

using clap_log_severity = std::int32_t;
enum : clap_log_severity
{
    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,
    CLAP_LOG_FATAL = 4,
    CLAP_LOG_HOST_MISBEHAVING = 5,
    CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};

struct clap_host_log
{
    void (*log) (const clap_host* host, clap_log_severity severity, const char* msg);
};

//==============================================================================================
// Editor (gui): the plug-in's window, embedded in a window of the host's or floating

inline constexpr char CLAP_EXT_GUI[] = "clap.gui";

inline constexpr char CLAP_WINDOW_API_WIN32[] = "win32";
inline constexpr char CLAP_WINDOW_API_COCOA[] = "cocoa";
inline constexpr char CLAP_WINDOW_API_X11[] = "x11";
inline constexpr char CLAP_WINDOW_API_WAYLAND[] = "wayland";

using clap_hwnd = void*;
using clap_nsview = void*;
using clap_xwnd = unsigned long; // an X11 Window id

/** A window of the host's: which window system, and its handle there. */
struct clap_window
{
    const char* api;
    union
    {
        clap_nsview cocoa;
        clap_xwnd x11;
        clap_hwnd win32;
        void* ptr;
    };
};

/** How the host may resize the editor. */
struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio; // only when both directions can be resized
    std::uint32_t aspect_ratio_width;
    std::uint32_t aspect_ratio_height;
};

/** All calls on the main thread. Sizes are in pixels of the window system. */
struct clap_plugin_gui
{
    bool (*is_api_supported) (const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api) (const clap_plugin* plugin, const char** api, bool* is_floating);
    bool (*create) (const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin* plugin);
    bool (*set_scale) (const clap_plugin* plugin, double scale);
    bool (*get_size) (const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*can_resize) (const clap_plugin* plugin);
    bool (*get_resize_hints) (const clap_plugin* plugin, clap_gui_resize_hints* hints);
    /** Turns a size the host proposes into the nearest one the editor takes. */
    bool (*adjust_size) (const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*set_size) (const clap_plugin* plugin, std::uint32_t width, std::uint32_t height);
    bool (*set_parent) (const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient) (const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title) (const clap_plugin* plugin, const char* title);
    bool (*show) (const clap_plugin* plugin);
    bool (*hide) (const clap_plugin* plugin);
};

struct clap_host_gui
{
    void (*resize_hints_changed) (const clap_host* host);
    /** Any thread. True when the host takes the size; it need not call set_size then. */
    bool (*request_resize) (const clap_host* host, std::uint32_t width, std::uint32_t height);
    bool (*request_show) (const clap_host* host);
    bool (*request_hide) (const clap_host* host);
    /** A floating window was closed by the user (was_destroyed: its resources are gone). */
    void (*closed) (const clap_host* host, bool was_destroyed);
};

//==============================================================================================
// Descriptors the host's main thread watches for the plug-in (its poll loop)

inline constexpr char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

using clap_posix_fd_flags = std::uint32_t;
enum : clap_posix_fd_flags
{
    CLAP_POSIX_FD_READ = 1u << 0,
    CLAP_POSIX_FD_WRITE = 1u << 1,
    CLAP_POSIX_FD_ERROR = 1u << 2,
};

struct clap_plugin_posix_fd_support
{
    /** Main thread; level-triggered: called again while the descriptor stays ready. */
    void (*on_fd) (const clap_plugin* plugin, int fd, clap_posix_fd_flags flags);
};

struct clap_host_posix_fd_support
{
    bool (*register_fd) (const clap_host* host, int fd, clap_posix_fd_flags flags);
    bool (*modify_fd) (const clap_host* host, int fd, clap_posix_fd_flags flags);
    bool (*unregister_fd) (const clap_host* host, int fd);
};
} // namespace qlib::clap
