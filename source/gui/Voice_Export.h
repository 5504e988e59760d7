#pragma once

#include <core/ArenaAllocator.h>
#include <dsp/BufferView.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <string_view>

namespace quenz::dsp
{
class DrumVoice;
class SendEffectsRack;
class VoiceSend;
class VoiceEffect;
} // namespace quenz::dsp

namespace quenz::gui
{
/** The voice export: one hit of a voice rendered offline into a WAV file. */
namespace voice_export
{
    inline constexpr double sample_rate = 48000.0;
    inline constexpr int block_size = 480;
    inline constexpr int max_length = 480000; // 10 s
    inline constexpr int min_length_dry = 4800; // 0.1 s
    inline constexpr int min_length_fx = 16800; // 0.35 s: room for the reverb's first reflections
    inline constexpr float silence = 0.005f; // a block peak below this ends the render
    /** WAV files carry the render as 32-bit floats: JUCE 7's writer takes no "highest depth" (0). */
    inline constexpr int bit_depth = 32;

    /** "VESK Audio/renders/Quenz" in the machine-wide application-data folder. */
    juce::File renders_folder();

    /**
     * "Quenz_{voice}_{preset}{date}_{time}.wav", with every character that is illegal in a file
     * name taken out (the time's colons among them, and any slash a preset name could hold).
     */
    juce::String file_name (std::string_view voice_name, std::string_view preset_name, juce::Time time);

    /** Samples faded at the end of a render: a quarter of a short one, else 2048. */
    [[nodiscard]] constexpr int fade_length (int length) noexcept { return length < 8192 ? length / 4 : 2048; }

    /** Multiplies the last fade_length samples of every channel by sqrt (1 - k / N). */
    void fade_out (const qlib::dsp::BufferView<float>& rendered);

    /** The effects a render with "export_with_fx" runs after the voice's own chain. */
    struct Effects
    {
        dsp::VoiceSend& send;
        dsp::SendEffectsRack& rack;
        dsp::VoiceEffect& master;
        double tempo;
    };

    /**
     * Renders one hit of `voice` in 480-sample blocks into `output` (1 channel dry, 2 with
     * effects, room for max_length): from the note until a block peaks below `silence` once the
     * minimum length is reached, at most max_length samples. A block with a non-finite sample or
     * one of magnitude 100 or more is written as silence and the effects are reset. Returns the
     * length. Takes every block's memory from scratch (which must hold the voice's block, 7680
     * bytes and the master chain's need) and allocates nothing.
     */
    int render_hit (dsp::DrumVoice& voice,
                    const juce::MidiBuffer& note,
                    const Effects* effects,
                    qlib::core::ArenaAllocator& scratch,
                    const qlib::dsp::BufferView<float>& output);
} // namespace voice_export

/**
 * Writes the samples to `file` in the format its extension selects, at 48 kHz, as 32-bit floats
 * where the format has them, replacing whatever the file held. Logs and returns false when no
 * format fits or the file cannot be written.
 */
bool write_audio_file (juce::AudioFormatManager& formats, const juce::File& file, const qlib::dsp::BufferView<const float>& buffer);
} // namespace quenz::gui
