#pragma once

#include "BlockNaming.h"
#include "DuckSwitches.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParameterRanges.h"

#include <params/BoolParameter.h>
#include <params/ChoiceParameter.h>
#include <params/ParamHolder.h>

#include <memory>

/**
 * One voice's mixer channel: the group every voice structure ends with.
 *
 * Constructor: VoiceMixerParams (voiceGroup, mixerIdPrefix, displayPrefix)
 * - voiceGroup: the voice's ParamHolder; the channel group draws on its arena;
 * - mixerIdPrefix: StringLiteral, the voice prefix joined with "mixer_" ("kick_a_mixer_",
 *   "cong_hi_mixer_", "hat_open_mixer_");
 * - displayPrefix: StringLiteral, the voice's name ("kick a", "conga high", "hat op").
 * Every channel gets the same values; there are no per-voice defaults.
 *
 * Groups and host order (25 parameters) once the constructor returns:
 *   "<name>"       gain, pan, bus, mute, solo, then the two nested groups:
 *   "<name> Send"  send.level ("sends_level_1", shown as "<name> reverb level")
 *   "<name> Duck"  duck.duckGain, then duck.sources: 18 switches in Voice order
 * The caller adds the channel group to the voice group, last.
 * Members: gain, pan, bus, mute, solo, send (VoiceSendParams), duck (VoiceDuckParams).
 */
namespace quenz::dsp
{
/** The channel's send group: one parameter, the reverb send level. */
struct VoiceSendParams : qlib::params::ParamHolder
{
    static constexpr float levelMinDb = -45.0f;

    template <std::size_t N, std::size_t M>
    VoiceSendParams (qlib::params::ParamHolder& channelGroup,
                     const qlib::core::StringLiteral<N>& mixerIdPrefix,
                     const qlib::core::StringLiteral<M>& displayPrefix)
        : qlib::params::ParamHolder (&channelGroup, (displayPrefix + " Send").view(), true),
          level (std::make_unique<GainParameter> (naming::makeID (mixerIdPrefix, "sends_level_1"),
                                                  naming::makeName (displayPrefix, " reverb level"),
                                                  createLinearRange (levelMinDb, 0.0f),
                                                  levelMinDb))
    {
        add (level);
    }

    qlib::core::OptionalPointer<GainParameter> level;
};

/** The channel's duck group: how deep the channel is pulled down, and by which voices. */
struct VoiceDuckParams : qlib::params::ParamHolder
{
    template <std::size_t N, std::size_t M>
    VoiceDuckParams (qlib::params::ParamHolder& channelGroup,
                     const qlib::core::StringLiteral<N>& mixerIdPrefix,
                     const qlib::core::StringLiteral<M>& displayPrefix);

    qlib::core::OptionalPointer<PercentParameter> duckGain;
    DuckSourceFlags sources;
};

struct VoiceMixerParams : qlib::params::ParamHolder
{
    static constexpr float gainMinDb = -36.0f; // shown as "-inf": the channel is silent
    static constexpr float gainMaxDb = 12.0f;
    static constexpr int numBuses = 17; // "main", then "bus 1" to "bus 16"

    template <std::size_t N, std::size_t M>
    VoiceMixerParams (qlib::params::ParamHolder& voiceGroup,
                      const qlib::core::StringLiteral<N>& mixerIdPrefix,
                      const qlib::core::StringLiteral<M>& displayPrefix)
        : qlib::params::ParamHolder (&voiceGroup, displayPrefix.view(), true),
          gain (std::make_unique<MixerGainParameter> (naming::makeID (mixerIdPrefix, "gain"),
                                                      naming::makeName (displayPrefix, " gain"),
                                                      createLinearRange (gainMinDb, gainMaxDb),
                                                      0.0f,
                                                      gainMinDb)),
          pan (std::make_unique<PercentParameter> (naming::makeID (mixerIdPrefix, "pan"),
                                                   naming::makeName (displayPrefix, " pan"),
                                                   0.0f,
                                                   true)),
          bus (std::make_unique<qlib::params::ChoiceParameter> (naming::makeID (mixerIdPrefix, "bus"),
                                                                naming::makeName (displayPrefix, " bus"),
                                                                makeBusChoices(),
                                                                0)),
          mute (std::make_unique<qlib::params::BoolParameter> (naming::makeID (mixerIdPrefix, "mute"),
                                                               naming::makeName (displayPrefix, " mute"),
                                                               false)),
          solo (std::make_unique<qlib::params::BoolParameter> (naming::makeID (mixerIdPrefix, "solo"),
                                                               naming::makeName (displayPrefix, " solo"),
                                                               false)),
          send (*this, mixerIdPrefix, displayPrefix),
          duck (*this, mixerIdPrefix, displayPrefix)
    {
        add (gain, pan, bus, mute, solo, send, duck);
    }

    /**
     * Makes the eighteen duck switches of a channel into duckGroup.sources (see DuckSwitches.h);
     * registers nothing and leaves the group's arena where it was.
     */
    template <std::size_t N, std::size_t M>
    static void createDuckFlags (const qlib::core::StringLiteral<N>& mixerIdPrefix,
                                 const qlib::core::StringLiteral<M>& displayPrefix,
                                 int versionHint,
                                 VoiceDuckParams& duckGroup)
    {
        makeDuckSwitches (mixerIdPrefix.view(), displayPrefix.view(), versionHint, duckGroup, duckGroup.sources);
    }

    /** "main", "bus 1" ... "bus 16": the output each index of the bus parameter selects. */
    [[nodiscard]] static juce::StringArray makeBusChoices();

    qlib::core::OptionalPointer<MixerGainParameter> gain;
    qlib::core::OptionalPointer<PercentParameter> pan;
    qlib::core::OptionalPointer<qlib::params::ChoiceParameter> bus;
    qlib::core::OptionalPointer<qlib::params::BoolParameter> mute;
    qlib::core::OptionalPointer<qlib::params::BoolParameter> solo;
    VoiceSendParams send;
    VoiceDuckParams duck;
};

template <std::size_t N, std::size_t M>
VoiceDuckParams::VoiceDuckParams (qlib::params::ParamHolder& channelGroup,
                                  const qlib::core::StringLiteral<N>& mixerIdPrefix,
                                  const qlib::core::StringLiteral<M>& displayPrefix)
    : qlib::params::ParamHolder (&channelGroup, (displayPrefix + " Duck").view(), true),
      duckGain (std::make_unique<PercentParameter> (naming::makeID (mixerIdPrefix, "duck_gain"),
                                                    naming::makeName (displayPrefix, " duck gain"),
                                                    0.0f,
                                                    false))
{
    sources.clear();
    VoiceMixerParams::createDuckFlags (mixerIdPrefix, displayPrefix, naming::versionHint, *this);
    add (duckGain, sources);
}
} // namespace quenz::dsp
