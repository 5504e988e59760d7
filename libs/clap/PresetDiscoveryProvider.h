#pragma once

#include "AbiPresetDiscovery.h"

#include <cstdint>

namespace qlib::clap
{
/**
 * The C++ side of a preset-discovery provider: owns the clap_preset_discovery_provider record
 * a factory hands the host, and forwards its callbacks to the virtual functions below.
 *
 * The host's calls come in a fixed order: init once, then get_metadata and get_extension any
 * number of times, then destroy. A call out of that order (anything before a successful init,
 * a second init) is refused with false or null and never reaches the subclass; so is a null
 * receiver. No exception leaves a callback: one that escapes a virtual function answers false
 * or null. destroy deletes the object, which must therefore have been made with new.
 */
class PresetDiscoveryProvider
{
public:
    explicit PresetDiscoveryProvider (const clap_preset_discovery_provider_descriptor& descriptor) noexcept
    {
        record.desc = &descriptor;
        record.provider_data = this;
        record.init = [] (const clap_preset_discovery_provider* provider) noexcept {
            auto* self = from (provider);
            if (self == nullptr || self->initialised)
                return false;
            try
            {
                self->initialised = self->init();
            }
            catch (...)
            {
                self->initialised = false;
            }
            return self->initialised;
        };
        record.destroy = [] (const clap_preset_discovery_provider* provider) noexcept { delete from (provider); };
        record.get_metadata = [] (const clap_preset_discovery_provider* provider,
                                  std::uint32_t locationKind,
                                  const char* location,
                                  const clap_preset_discovery_metadata_receiver* receiver) noexcept {
            auto* self = from (provider);
            if (self == nullptr || ! self->initialised || receiver == nullptr)
                return false;
            try
            {
                return self->getMetadata (locationKind, location, *receiver);
            }
            catch (...)
            {
                return false;
            }
        };
        record.get_extension = [] (const clap_preset_discovery_provider* provider, const char* id) noexcept -> const void* {
            auto* self = from (provider);
            if (self == nullptr || ! self->initialised || id == nullptr)
                return nullptr;
            try
            {
                return self->extension (id);
            }
            catch (...)
            {
                return nullptr;
            }
        };
    }

    virtual ~PresetDiscoveryProvider() = default;

    PresetDiscoveryProvider (const PresetDiscoveryProvider&) = delete;
    PresetDiscoveryProvider& operator= (const PresetDiscoveryProvider&) = delete;

    /** The record to hand the host; it lives until the host calls its destroy. */
    [[nodiscard]] const clap_preset_discovery_provider* provider() const noexcept { return &record; }

protected:
    /** Declares the file types and locations on the indexer. */
    virtual bool init() = 0;
    /** Reports the presets of one location to the receiver. */
    virtual bool getMetadata (std::uint32_t locationKind, const char* location, const clap_preset_discovery_metadata_receiver& receiver) = 0;
    /** The provider's extension of an id, or null. */
    virtual const void* extension (const char* /*id*/) { return nullptr; }

private:
    static PresetDiscoveryProvider* from (const clap_preset_discovery_provider* provider) noexcept
    {
        return provider != nullptr ? static_cast<PresetDiscoveryProvider*> (provider->provider_data) : nullptr;
    }

    clap_preset_discovery_provider record {};
    bool initialised = false;
};
} // namespace qlib::clap
