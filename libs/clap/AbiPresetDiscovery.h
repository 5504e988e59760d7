#pragma once

#include "Abi.h"

#include <cstdint>

/**
 * The preset-discovery factory of CLAP 1.2, declared from its documentation (see Abi.h): a host
 * asks the module's entry for this factory, makes a provider from one of its descriptors and
 * hands it an indexer. The provider's init declares file types and locations on the indexer;
 * the host then crawls the locations and asks get_metadata for each file it finds, passing a
 * metadata receiver that takes one record per preset.
 *
 * Everything here may be called on any thread the host picks; a provider, an indexer and a
 * receiver are each used by one thread at a time.
 */
namespace qlib::clap
{
inline constexpr char CLAP_PRESET_DISCOVERY_FACTORY_ID[] = "clap.preset-discovery-factory/2";
/** The last draft's id: the same records, still asked for by hosts of that time. */
inline constexpr char CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT[] = "clap.preset-discovery-factory/draft-2";

/** Seconds since 1970-01-01 UTC. */
using clap_timestamp = std::uint64_t;
inline constexpr clap_timestamp CLAP_TIMESTAMP_UNKNOWN = 0;

/** A plug-in named across formats: abi in lower case ("clap", "vst3" ...), id as that format spells it. */
struct clap_universal_plugin_id
{
    const char* abi;
    const char* id;
};

/** Where a location's presets live. */
enum : std::uint32_t
{
    CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0, // a path of the file system, a folder or one file
    CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1, // inside the module itself; the location is null
};

/** What a location's (or a preset's) content is. */
enum : std::uint32_t
{
    CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1u << 0,
    CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 1u << 1,
    CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 1u << 2,
    CLAP_PRESET_DISCOVERY_IS_FAVORITE = 1u << 3,
};

/**
 * The host's side of one get_metadata call. begin_preset opens each preset of the file and
 * comes before anything else about it; when it returns false the provider calls nothing more.
 */
struct clap_preset_discovery_metadata_receiver
{
    void* receiver_data;
    void (*on_error) (const clap_preset_discovery_metadata_receiver* receiver, std::int32_t os_error, const char* error_message);
    bool (*begin_preset) (const clap_preset_discovery_metadata_receiver* receiver, const char* name, const char* load_key);
    void (*add_plugin_id) (const clap_preset_discovery_metadata_receiver* receiver, const clap_universal_plugin_id* plugin_id);
    void (*set_soundpack_id) (const clap_preset_discovery_metadata_receiver* receiver, const char* soundpack_id);
    void (*set_flags) (const clap_preset_discovery_metadata_receiver* receiver, std::uint32_t flags);
    void (*add_creator) (const clap_preset_discovery_metadata_receiver* receiver, const char* creator);
    void (*set_description) (const clap_preset_discovery_metadata_receiver* receiver, const char* description);
    void (*set_timestamps) (const clap_preset_discovery_metadata_receiver* receiver, clap_timestamp creation_time, clap_timestamp modification_time);
    void (*add_feature) (const clap_preset_discovery_metadata_receiver* receiver, const char* feature);
    void (*add_extra_info) (const clap_preset_discovery_metadata_receiver* receiver, const char* key, const char* value);
};

struct clap_preset_discovery_filetype
{
    const char* name;
    const char* description; // may be null
    const char* file_extension; // without the dot; null or empty: every file
};

struct clap_preset_discovery_location
{
    std::uint32_t flags;
    const char* name;
    std::uint32_t kind;
    const char* location; // a UTF-8 path for the file kind, null for the plug-in kind
};

struct clap_preset_discovery_soundpack
{
    std::uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    clap_timestamp release_timestamp;
};

struct clap_preset_discovery_provider_descriptor
{
    qlib::clap::clap_version clap_version;
    const char* id;
    const char* name;
    const char* vendor; // may be null
};

/** Made by the factory's create, ended by destroy. init comes first, once. */
struct clap_preset_discovery_provider
{
    const clap_preset_discovery_provider_descriptor* desc;
    void* provider_data;
    bool (*init) (const clap_preset_discovery_provider* provider);
    void (*destroy) (const clap_preset_discovery_provider* provider);
    bool (*get_metadata) (const clap_preset_discovery_provider* provider,
                          std::uint32_t location_kind,
                          const char* location,
                          const clap_preset_discovery_metadata_receiver* metadata_receiver);
    const void* (*get_extension) (const clap_preset_discovery_provider* provider, const char* extension_id);
};

/** The host's side of a provider. Its declare functions answer false for a declaration they refuse. */
struct clap_preset_discovery_indexer
{
    qlib::clap::clap_version clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    bool (*declare_filetype) (const clap_preset_discovery_indexer* indexer, const clap_preset_discovery_filetype* filetype);
    bool (*declare_location) (const clap_preset_discovery_indexer* indexer, const clap_preset_discovery_location* location);
    bool (*declare_soundpack) (const clap_preset_discovery_indexer* indexer, const clap_preset_discovery_soundpack* soundpack);
    const void* (*get_extension) (const clap_preset_discovery_indexer* indexer, const char* extension_id);
};

/** Every function may be called from several threads at once. */
struct clap_preset_discovery_factory
{
    std::uint32_t (*count) (const clap_preset_discovery_factory* factory);
    const clap_preset_discovery_provider_descriptor* (*get_descriptor) (const clap_preset_discovery_factory* factory, std::uint32_t index);
    const clap_preset_discovery_provider* (*create) (const clap_preset_discovery_factory* factory,
                                                     const clap_preset_discovery_indexer* indexer,
                                                     const char* provider_id);
};
} // namespace qlib::clap
