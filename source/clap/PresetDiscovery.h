#pragma once

#include <clap/PresetDiscoveryProvider.h>

#include <cstdint>

/**
 * Preset discovery for CLAP hosts: the host lists the kit presets of every pack folder and
 * their metadata without making a plug-in instance, then loads a chosen one through the
 * preset-load extension of an instance.
 *
 * It runs inside the host's indexer, on threads the host picks, several providers at once, over
 * files anyone can put into the folders. So it reads and never writes, keeps nothing between
 * calls, uses no processor, database, logger or message thread, and answers every bad file
 * without throwing, hanging or reading more than a preset file may hold.
 */
namespace quenz::presets::discovery
{
/** The provider's id: the plug-in's CLAP id followed by ".user-presets". */
inline constexpr char providerId[] = "com.veskaudio.quenz.user-presets";

/**
 * The preset-discovery factory for its id, or the draft's id, compared exactly; null for any
 * other id. The factory lives as long as the module.
 */
[[nodiscard]] const qlib::clap::clap_preset_discovery_factory* getFactory (const char* factoryId) noexcept;

/** The provider the factory makes for one crawl of a host's indexer. */
class PresetsProvider final : public qlib::clap::PresetDiscoveryProvider
{
public:
    explicit PresetsProvider (const qlib::clap::clap_preset_discovery_indexer& indexer) noexcept;

private:
    /**
     * Declares the preset file type, then one location per folder directly inside the presets
     * root, in the order the file system lists them: "User" as user content, every other
     * folder as factory content. True, also when there is no presets root.
     */
    bool init() override;

    /**
     * Reports the preset of one file: its full path as the name, the plug-in, the "vendor"
     * member as the creator and the file's time stamps. False for a location that names no
     * regular file; true for any file, also one that is unreadable, larger than a preset file
     * may be, or not a JSON object, of which nothing is reported.
     */
    bool getMetadata (std::uint32_t locationKind, const char* location, const qlib::clap::clap_preset_discovery_metadata_receiver& receiver) override;

    const qlib::clap::clap_preset_discovery_indexer& indexer;
};
} // namespace quenz::presets::discovery
