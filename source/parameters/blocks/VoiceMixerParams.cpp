/*
 * Builds a voice's mixer channel and its nested Send and Duck groups, each named by the channel's
 * display prefix plus a word. The factory-based constructor forms the identifier prefix by
 * appending "mixer_" to the voice's. The duck group fills its source switches through
 * createDuckFlags, then registers them.
 */
#include "VoiceMixerParams.h"

#include <string>

namespace quenz::dsp
{
namespace
{
    std::string nestedGroupName (const ParamGroup& channel, const char* word)
    {
        // With display prefix "kick a" and " Send", this gives "kick a Send".
        return (channel.make.getDisplayPrefix() + word).toStdString();
    }
} // namespace

VoiceSendParams::VoiceSendParams (ParamGroup& channel)
    : ParamGroup (channel, nestedGroupName (channel, " Send"))
{
}

VoiceDuckParams::VoiceDuckParams (ParamGroup& channel)
    : ParamGroup (channel, nestedGroupName (channel, " Duck"))
{
    VoiceMixerParams::createDuckFlags (make.getIdPrefix().toStdString(), make.getDisplayPrefix().toStdString(), parameterVersionHint, *this);
    // Added here, after duckGain, so duckGain stays first in host order.
    add (sources);
}

VoiceMixerParams::VoiceMixerParams (qlib::params::ParamHolder& voiceGroup, std::string_view mixerIdPrefix, std::string_view displayPrefix)
    : ParamGroup (voiceGroup, mixerIdPrefix, displayPrefix, displayPrefix)
{
}

VoiceMixerParams::VoiceMixerParams (qlib::params::ParamHolder& voiceGroup, const ParamFactory& voice)
    : VoiceMixerParams (voiceGroup, (voice.getIdPrefix() + "mixer_").toStdString(), voice.getDisplayPrefix().toStdString())
{
}

void VoiceMixerParams::createDuckFlags (std::string_view mixerIdPrefix, std::string_view displayPrefix, int versionHint, VoiceDuckParams& duckGroup)
{
    makeDuckSwitches (mixerIdPrefix, displayPrefix, versionHint, duckGroup, duckGroup.sources);
}

juce::StringArray VoiceMixerParams::makeBusChoices()
{
    juce::StringArray choices { "main" };
    // Starts at 1 because index 0 is "main"; 17 buses give "bus 1" to "bus 16".
    for (int bus = 1; bus < numBuses; ++bus)
        choices.add ("bus " + juce::String (bus));
    return choices;
}
} // namespace quenz::dsp
