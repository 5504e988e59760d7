#pragma once

#include <cstdint>

/**
 * The CLAP-facing side of the processor: the records of the published CLAP ABI that the
 * processor's hooks exchange, and the two interfaces a CLAP wrapper asks the processor for.
 * No CLAP headers are available here, so these are our own declarations; the layouts follow
 * the CLAP ABI so that a wrapper can pass its records straight through.
 */
namespace qlib::clap
{
inline constexpr int nameSize = 256;

/** A note name record (the note-name extension). -1 in port or channel means "all". */
struct clap_note_name
{
    char name[nameSize];
    std::int16_t port;
    std::int16_t key;
    std::int16_t channel;
};

/** Preset discovery location kinds. */
enum : std::uint32_t
{
    presetLocationFile = 0,
    presetLocationPlugin = 1,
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
};
} // namespace qlib::clap
