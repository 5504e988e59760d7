#pragma once

#include <core/ChainedArenaAllocator.h>
#include <parameters/blocks/VoiceIndex.h>
#include <params/ParamHolder.h>

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace quenz::dsp
{
class DrumVoice;
} // namespace quenz::dsp

namespace quenz::state
{
class ExtraState;
} // namespace quenz::state

namespace quenz::presets
{
/** What every voice preset file's name ends in. */
inline constexpr std::string_view voicePresetExtension = ".quenzvoicepreset";

/** The voice preset every voice's folder always holds, with the voice's default sound. */
inline constexpr std::string_view initVoicePresetFileName = "init.quenzvoicepreset";

/** Voice preset files larger than this are not read: a real one is a few kilobytes. */
inline constexpr std::size_t maxVoicePresetFileBytes = std::size_t { 16 } << 20;

/**
 * The voice's folder of voice presets: "Voice Presets" under the presets root, then the voice's
 * enumerator name ("Kick_A", "High_Hat_Open"...). Created with every missing parent when it is
 * not a folder yet; a folder that cannot be created is logged and its path returned all the
 * same. A value outside the eighteen voices gives the "Voice Presets" folder itself.
 */
juce::File getVoicePresetFolder (Voice voice);

/**
 * The sound of each voice saved and loaded on its own. One holder per voice lists the voice's
 * voice-preset set: its main parameters, its chain's amount parameters, its reverb send level,
 * then every parameter of its sections and of its chain's sections. Channel settings (gain, pan,
 * bus, mute, solo, ducking) and every choice or bool parameter stay out: they belong to the kit.
 *
 * The name of the voice preset last loaded or saved for each voice is kept in the state's
 * "voice_preset_states", which the editor shows.
 *
 * Message thread only. The holders refer to parameters the plug-in state owns, so the state and
 * the voices must outlive this object.
 */
class VoicePresets
{
public:
    /**
     * Builds each voice's set from the voice interfaces, logging its size, then writes the "init"
     * voice preset of every voice that has none, from the current (default) values. A folder or
     * file that cannot be written is logged and the next voice goes on.
     */
    VoicePresets (const std::array<dsp::DrumVoice*, numVoices>& voices, state::ExtraState& extraState);

    VoicePresets (const VoicePresets&) = delete;
    VoicePresets& operator= (const VoicePresets&) = delete;

    /**
     * Writes the voice's current values to `file` (compact JSON, one number per parameter of the
     * set, UTF-16 with a byte-order mark) and remembers the file's name for the voice.
     *
     * Only a file directly in the voice's folder whose name ends in ".quenzvoicepreset" (in any
     * letter case) after at least one character is written; anything else is refused. The file
     * is replaced whole or not at all: on any failure the reason is logged, the old file stays
     * and the name is not remembered. Returns whether the file was written.
     */
    bool saveVoicePreset (Voice voice, const juce::File& file);

    /**
     * Sets the voice's set from `file` and remembers the file's name for the voice. A parameter
     * the file does not mention goes back to its default; members that name no parameter of the
     * set are ignored. The file is checked before anything changes: it must hold a JSON object
     * (UTF-8, or UTF-16 after its byte-order mark) whose members for the set are numbers, in at
     * most 16 MiB. Otherwise "Error loading voice preset from file {}: {}" is logged and neither
     * the parameters nor the name change. Returns whether the file was applied.
     */
    bool loadVoicePreset (Voice voice, const juce::File& file);

    /** Sets the voice's entry of "voice_preset_states" to the file's name without its extension. */
    void rememberPresetName (Voice voice, const juce::File& file);

    /** The voice's voice-preset set; `voice` must be one of the eighteen. */
    [[nodiscard]] const qlib::params::ParamHolder& getParameterSet (Voice voice) const noexcept;

private:
    template <std::size_t... Index>
    static std::array<qlib::params::ParamHolder, numVoices> makeHolders (qlib::core::ChainedArenaAllocator& arena, std::index_sequence<Index...>)
    {
        return { { ((void) Index, qlib::params::ParamHolder { arena, {}, false })... } };
    }

    /** The holders' entry lists. */
    qlib::core::ChainedArenaAllocator arena { 8192 };
    /** One non-owning set per voice, in voice index order; destroyed last to first, before the arena. */
    std::array<qlib::params::ParamHolder, numVoices> holders = makeHolders (arena, std::make_index_sequence<numVoices> {});
    state::ExtraState* extraState;
};

/** A copy of the eighteen voice preset names, in voice index order. */
[[nodiscard]] std::array<std::string, numVoices> copyVoicePresetNames (const state::ExtraState& extraState);
} // namespace quenz::presets
