#pragma once

#include "AbiExtensions.h"

#include <cstdint>

/**
 * The CLAP-facing side of the processor: the interfaces a CLAP wrapper asks the processor for.
 * The records they exchange are the ABI's own (AbiExtensions.h), so that the wrapper passes the
 * host's records straight through.
 */
namespace qlib::clap
{
/** Preset discovery location kinds. */
enum : std::uint32_t
{
    presetLocationFile = CLAP_PRESET_DISCOVERY_LOCATION_FILE,
    presetLocationPlugin = CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
};

/** Properties the CLAP wrapper reads from the processor. */
class clap_properties
{
public:
    virtual ~clap_properties() = default;
};

/** Carries the CLAP properties of a processor. */
class CLAPInfoExtensions : public clap_properties
{
public:
    ~CLAPInfoExtensions() override = default;
};

/** Hooks a CLAP wrapper calls on the processor; the defaults offer nothing. */
class clap_juce_audio_processor_capabilities
{
public:
    virtual ~clap_juce_audio_processor_capabilities() = default;

    virtual bool supportsNoteName() const noexcept { return false; }
    virtual int noteNameCount() noexcept { return 0; }
    virtual bool noteNameGet (int /*index*/, clap_note_name* /*noteName*/) noexcept { return false; }

    virtual bool supportsPresetLoad() const noexcept { return false; }
    virtual bool presetLoadFromLocation (std::uint32_t /*locationKind*/, const char* /*location*/, const char* /*loadKey*/) noexcept
    {
        return false;
    }

    /**
     * Whether the state last given to setStateInformation was taken, rather than refused (a
     * processor that refuses a document resets itself to its defaults). Asked on the message
     * thread right after setStateInformation was called there; the default knows of no refusal.
     */
    virtual bool wasLastStateAccepted() const noexcept { return true; }
};
} // namespace qlib::clap
