#include "DrumVoicesParams.h"

namespace quenz
{
juce::StringArray DrumVoicesParams::velocityModeNames()
{
    return { "On", "Off" };
}

DrumVoicesParams::DrumVoicesParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, "", "")
{
    // Kick a is the one group that adjusts values stored by older versions.
    kickA.versionStreamingCallback = [this] (const qlib::core::Version& version) {
        if (legacyStateFixups)
            legacyStateFixups (kickA, version);
    };

    // Every host index after a group depends on the groups before it: this order is the host's.
    add (kickA,
         kickB,
         snareA,
         snareB,
         clap,
         hatA,
         hatB,
         hatOpen,
         ride,
         crash,
         tomLow,
         tomHigh,
         congaLow,
         congaHigh,
         rim,
         block,
         cowbell,
         tonal,
         velocity_mode,
         velocity_low_trigger);
}
} // namespace quenz
