#pragma once

#include "DuckSwitches.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamGroup.h"
#include "parameters/ParameterRanges.h"

#include <params/BoolParameter.h>
#include <params/ChoiceParameter.h>
#include <params/ParamHolder.h>

#include <string_view>

/**
 * One voice's mixer channel: the group every voice structure ends with.
 *
 * Constructor: VoiceMixerParams (voiceGroup, voice) with the voice's parameter factory, or
 * VoiceMixerParams (voiceGroup, mixerIdPrefix, displayPrefix)
 * - voiceGroup: the voice's ParamHolder; the channel group draws on its arena;
 * - mixerIdPrefix: the voice prefix joined with "mixer_" ("kick_a_mixer_", "cong_hi_mixer_",
 *   "hat_open_mixer_"); from a voice's factory, its prefix and "mixer_";
 * - displayPrefix: the voice's name ("kick a", "conga high", "hat op").
 * Every channel gets the same values; there are no per-voice defaults.
 *
 * Groups and host order (25 parameters) once the constructor returns:
 *   "<name>"       gain, pan, bus, mute, solo, then the two nested groups:
 *   "<name> Send"  send.level ("sends_level_1", shown as "<name> reverb level")
 *   "<name> Duck"  duck.duckGain, then duck.sources: 18 switches in Voice order
 * The caller adds the channel group to the voice group, last.
 */
namespace quenz::dsp
{
/** The channel's send group: one parameter, the reverb send level. Joins the channel at once. */
struct VoiceSendParams : ParamGroup
{
    static constexpr float levelMinDb = -45.0f;

    explicit VoiceSendParams (ParamGroup& channel);

    Param<GainParameter> level = make.gain ("sends_level_1", " reverb level", createLinearRange (levelMinDb, 0.0f), levelMinDb);
};

/** The channel's duck group: how deep the channel is pulled down, and by which voices. Joins the channel at once. */
struct VoiceDuckParams : ParamGroup
{
    explicit VoiceDuckParams (ParamGroup& channel);

    Param<PercentParameter> duckGain = make.percent ("duck_gain", " duck gain", 0.0f);
    DuckSourceFlags sources;
};

struct VoiceMixerParams : ParamGroup
{
    static constexpr float gainMinDb = -36.0f; // shown as "-inf": the channel is silent
    static constexpr float gainMaxDb = 12.0f;
    static constexpr int numBuses = 17; // "main", then "bus 1" to "bus 16"

    VoiceMixerParams (qlib::params::ParamHolder& voiceGroup, std::string_view mixerIdPrefix, std::string_view displayPrefix);
    VoiceMixerParams (qlib::params::ParamHolder& voiceGroup, const ParamFactory& voice);

    /**
     * Makes the eighteen duck switches of a channel into duckGroup.sources (see DuckSwitches.h);
     * registers nothing and leaves the group's arena where it was.
     */
    static void createDuckFlags (std::string_view mixerIdPrefix, std::string_view displayPrefix, int versionHint, VoiceDuckParams& duckGroup);

    /** "main", "bus 1" ... "bus 16": the output each index of the bus parameter selects. */
    [[nodiscard]] static juce::StringArray makeBusChoices();

    Param<MixerGainParameter> gain = make.mixerGain ("gain", " gain", createLinearRange (gainMinDb, gainMaxDb), 0.0f, gainMinDb);
    Param<PercentParameter> pan = make.bipolarPercent ("pan", " pan", 0.0f);
    Param<qlib::params::ChoiceParameter> bus = make.choice ("bus", " bus", makeBusChoices(), 0);
    Param<qlib::params::BoolParameter> mute = make.toggle ("mute", " mute", false);
    Param<qlib::params::BoolParameter> solo = make.toggle ("solo", " solo", false);
    VoiceSendParams send { *this };
    VoiceDuckParams duck { *this };
};
} // namespace quenz::dsp
