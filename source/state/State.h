#pragma once

#include "ExtraState.h"
#include "GlobalState.h"
#include "ParamsState.h"

#include <state/PluginState.h>

#include <nlohmann/json.hpp>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace quenz::state
{
/**
 * The plug-in's whole persistent state: the parameter tree (registered with the processor at
 * construction, in the host's order), the non-parameter values, the parameter listeners and
 * deferred actions, and a share of the process-wide global settings.
 *
 * save and deserialize are the host's save and load (see qlib::state::PluginState for the
 * document). A load is applied with the version pass that migrates old values.
 */
class State : public qlib::state::PluginStateImpl<ParamsState, ExtraState>
{
public:
    explicit State (juce::AudioProcessor& processor);
    ~State() override;

    /**
     * Loads a kit preset file (UTF-8, or UTF-16 after its byte-order mark) and applies it with
     * applyPresetJson. A file that is missing, larger than maxPresetFileBytes
     * or not JSON is logged ("Unable to load
     * preset file " + path + ": " + reason) and changes nothing. Message thread.
     */
    bool loadPresetFromFile (const juce::File& file);

    /**
     * Makes a kit preset document the current preset: every parameter but the ones a preset
     * never changes (master level, duck release, velocity and swing settings, and each voice's
     * output bus and ducking) takes the document's value, or its default where the document has
     * none; the version pass runs with the document's version; the pitch-snap bits, the current
     * preset, the voice preset names and the dirty mark follow.
     *
     * The document is checked first: an object, "state" an object of acceptable values,
     * "version" (when present) a version text, "voice_pitch_state" (when present) a whole
     * number from 0 to 2^32 - 1, of which only the voices' bits are kept. A bad document is
     * logged ("Unable to load preset: " + reason), changes nothing and gives false.
     * Message thread.
     */
    bool applyPresetJson (const nlohmann::json& preset);

    /**
     * The preset dirty check of one parameter, run when a change of it is reported: unless a
     * load is in progress, a value that departs from the one the current preset stores (its
     * default where the preset has none) marks the preset as edited. A current preset without
     * a "state" object counts as departed from.
     */
    void checkPresetDeparture (const qlib::params::FloatParameter& parameter);
    void checkPresetDeparture (const qlib::params::ChoiceParameter& parameter);
    void checkPresetDeparture (const qlib::params::BoolParameter& parameter);
    /** The same for a parameter of any of the three kinds. */
    void checkPresetDeparture (const juce::RangedAudioParameter& parameter);

    /**
     * The current kit preset's name: the "name" of its document, which is what the presets bar
     * shows for it; empty when the current preset names none. Any thread.
     */
    [[nodiscard]] std::string currentPresetName() const;

    /** Identifiers of the parameters whose display follows a voice's pitch-snap bit. */
    static constexpr std::array<std::string_view, 9> pitch_param_ids {
        "kick_a_frequency",
        "kick_b_frequency",
        "snare_b_snare_freq",
        "block_freq",
        "tonal_frequency",
        "tom_low_pitch",
        "tom_high_pitch",
        "cowbell_pitch_osc1",
        "cowbell_pitch_osc2",
    };

    /** Shared with every live instance; loaded by the processor (load_global_state). */
    std::shared_ptr<Global_State> global_state;

protected:
    /**
     * Every host load is applied inside the loading bracket, on the message thread, whether it
     * arrived there or was queued from another thread: the listeners that mark the preset as
     * edited ignore it either way.
     */
    void applyHostDocument (const juce::MemoryBlock& data) override;
};
} // namespace quenz::state
