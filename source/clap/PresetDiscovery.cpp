#include "PresetDiscovery.h"

#include "ClapFactories.h"

#include <plugin/Paths.h>
#include <presets/FolderListing.h>
#include <state/ExtraState.h>
#include <state/FileAccess.h>
#include <state/SettingsFolder.h>
#include <state/JsonParsing.h>
#include <state/TextCodec.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace quenz::presets::discovery
{
namespace
{
    namespace abi = qlib::clap;

    const abi::clap_preset_discovery_provider_descriptor descriptor {
        abi::CLAP_VERSION,
        providerId,
        "Quenz Presets",
        "VESK Audio",
    };

    const abi::clap_preset_discovery_filetype presetFileType {
        "Quenz Preset",
        "Preset filetype for VESK Audio Quenz",
        "vesk",
    };

    const abi::clap_universal_plugin_id pluginId { "clap", clapPluginId };

    constexpr std::string_view locationNamePrefix = "Quenz Presets: ";
    constexpr std::string_view userPackName = "User";

    const abi::clap_preset_discovery_factory factory {
        [] (const abi::clap_preset_discovery_factory*) noexcept { return 1u; },
        [] (const abi::clap_preset_discovery_factory*, std::uint32_t index) noexcept {
            return index == 0 ? &descriptor : nullptr;
        },
        [] (const abi::clap_preset_discovery_factory*, const abi::clap_preset_discovery_indexer* indexer, const char* id) noexcept
        -> const abi::clap_preset_discovery_provider* {
            // A provider without an indexer could declare nothing.
            if (indexer == nullptr || id == nullptr || std::strcmp (id, providerId) != 0)
                return nullptr;
            try
            {
                return (new PresetsProvider (*indexer))->provider();
            }
            catch (...)
            {
                return nullptr;
            }
        },
    };

    /**
     * Walks a document without building it, keeping only the top-level "vendor" member (the
     * last one, as the parser that loads presets keeps it). Only a JSON object is a preset;
     * nesting deeper than the loader takes ends the walk, so a file the loader refuses is never
     * reported.
     */
    class VendorReader final : public nlohmann::json::json_sax_t
    {
    public:
        enum class Vendor
        {
            missing,
            text,
            notText,
        };

        Vendor vendor = Vendor::missing;
        std::string vendorText;
        bool isObject = false;

        bool null() override { return value (nullptr); }
        bool boolean (bool) override { return value (nullptr); }
        bool number_integer (number_integer_t) override { return value (nullptr); }
        bool number_unsigned (number_unsigned_t) override { return value (nullptr); }
        bool number_float (number_float_t, const string_t&) override { return value (nullptr); }
        bool string (string_t& text) override { return value (&text); }
        bool binary (binary_t&) override { return value (nullptr); }

        bool start_object (std::size_t) override
        {
            if (depth == 0)
                isObject = true;
            return open();
        }
        bool end_object() override { return close(); }
        bool start_array (std::size_t) override { return open(); }
        bool end_array() override { return close(); }

        bool key (string_t& name) override
        {
            atVendor = depth == 1 && name == "vendor";
            return true;
        }

        bool parse_error (std::size_t, const std::string&, const nlohmann::json::exception&) override { return false; }

    private:
        bool value (const string_t* text)
        {
            if (atVendor)
            {
                vendor = text != nullptr ? Vendor::text : Vendor::notText;
                vendorText = text != nullptr ? *text : std::string {};
                atVendor = false;
            }
            return true;
        }

        bool open()
        {
            if (atVendor)
                value (nullptr);
            if (depth >= qlib::state::maxJsonNestingDepth)
                return false;
            ++depth;
            return true;
        }

        bool close()
        {
            --depth;
            return true;
        }

        int depth = 0;
        bool atVendor = false;
    };

    struct PresetFacts
    {
        VendorReader::Vendor vendor;
        std::string vendorText;
    };

    /** What a preset file's text says, or nothing when the text is no JSON object. */
    std::optional<PresetFacts> readPreset (const std::string& text)
    {
        VendorReader reader;
        if (! nlohmann::json::sax_parse (text, &reader, nlohmann::json::input_format_t::json, true) || ! reader.isObject)
            return std::nullopt;
        return PresetFacts { reader.vendor, std::move (reader.vendorText) };
    }

    /** A host's receiver may leave out the functions it has no use for. */
    template <typename Function, typename... Args>
    void send (const abi::clap_preset_discovery_metadata_receiver& receiver, Function function, Args... args)
    {
        if (function != nullptr)
            function (&receiver, args...);
    }
} // namespace

const abi::clap_preset_discovery_factory* getFactory (const char* factoryId) noexcept
{
    if (factoryId == nullptr)
        return nullptr;
    if (std::strcmp (factoryId, abi::CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0 || std::strcmp (factoryId, abi::CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
        return &factory;
    return nullptr;
}

PresetsProvider::PresetsProvider (const abi::clap_preset_discovery_indexer& indexerToUse) noexcept
    : PresetDiscoveryProvider (descriptor),
      indexer (indexerToUse)
{
}

bool PresetsProvider::init()
{
    if (indexer.declare_filetype != nullptr)
        indexer.declare_filetype (&indexer, &presetFileType);
    if (indexer.declare_location == nullptr)
        return true;

    // The indexer's answers change nothing: each location stands on its own.
    const auto root = getPresetsRoot();
    const auto rootPath = juce::File::addTrailingSeparator (root.getFullPathName()).toStdString();
    for (const auto& entry : listFolder (root))
    {
        // A name that is not UTF-8 cannot be handed to the host.
        if (! entry.isFolder || ! entry.validName)
            continue;
        const auto name = std::string (locationNamePrefix) + entry.name;
        const auto path = rootPath + entry.name;
        const abi::clap_preset_discovery_location location {
            entry.name == userPackName ? abi::CLAP_PRESET_DISCOVERY_IS_USER_CONTENT : abi::CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT,
            name.c_str(),
            abi::CLAP_PRESET_DISCOVERY_LOCATION_FILE,
            path.c_str(),
        };
        indexer.declare_location (&indexer, &location);
    }
    return true;
}

bool PresetsProvider::getMetadata (std::uint32_t locationKind, const char* location, const abi::clap_preset_discovery_metadata_receiver& receiver)
{
    if (locationKind != abi::CLAP_PRESET_DISCOVERY_LOCATION_FILE || location == nullptr)
        return false;

    // Only a full path in UTF-8 names a file; a relative one would depend on the host's
    // working folder.
    const std::string_view text { location };
    if (text.empty() || ! isValidUtf8Text (text))
        return false;
    const auto path = juce::String::fromUTF8 (text.data(), (int) text.size());
    if (! juce::File::isAbsolutePath (path) || path.startsWithChar ('~'))
        return false;
    const juce::File file { path };

    // Not only folders: reading a pipe or a device could block the host for good.
    const auto status = qlib::plugin::paths::getFileStatus (file);
    if (! status.exists || ! status.isRegularFile)
        return false;

    try
    {
        if (status.size > state::maxPresetFileBytes)
            return true;
        const auto bytes = readFileBounded (file, state::maxPresetFileBytes);
        const auto preset = readPreset (qlib::state::text::decodeToUtf8 (bytes.data(), bytes.size()));
        if (! preset.has_value())
            return true;

        const auto name = file.getFullPathName().toStdString();
        if (receiver.begin_preset == nullptr || ! receiver.begin_preset (&receiver, name.c_str(), ""))
            return true;
        send (receiver, receiver.add_plugin_id, &pluginId);
        // A vendor that is not text ends the report, as a preset read whole would fail there.
        if (preset->vendor == VendorReader::Vendor::notText)
            return true;
        send (receiver, receiver.add_creator, preset->vendorText.c_str());
        send (receiver, receiver.set_timestamps, status.creationTime, status.modificationTime);
    }
    catch (...)
    {
        // Unreadable or malformed: nothing more to report, which is no failure of the provider.
    }
    return true;
}
} // namespace quenz::presets::discovery
