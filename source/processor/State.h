#pragma once

#include "ExtraState.h"
#include "GlobalState.h"
#include "ParamsState.h"

#include <state/PluginState.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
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


    /** Identifiers of the parameters whose display follows a voice's pitch-snap bit. */
    static constexpr std::array<std::string_view, 9> pitch_param_ids {
        "kick_a_frequency", "kick_b_frequency", "snare_b_snare_freq", "block_freq", "tonal_frequency",
        "tom_low_pitch", "tom_high_pitch", "cowbell_pitch_osc1", "cowbell_pitch_osc2",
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
