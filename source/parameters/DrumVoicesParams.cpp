#include "DrumVoicesParams.h"

#include "ParamTextConversions.h"
#include "ParameterFactories.h"
#include "ParameterRanges.h"

#include <memory>

namespace quenz
{
namespace
{
    constexpr int versionHint = 10000;
} // namespace

juce::StringArray DrumVoicesParams::velocityModeNames()
{
    return { "On", "Off" };
}

DrumVoicesParams::DrumVoicesParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      kickA (*this),
      kickB (*this),
      snareA (*this),
      snareB (*this),
      clap (*this),
      hatA (*this),
      hatB (*this),
      hatOpen (*this),
      ride (*this),
      crash (*this),
      tomLow (*this),
      tomHigh (*this),
      congaLow (*this),
      congaHigh (*this),
      rim (*this),
      block (*this),
      cowbell (*this),
      tonal (*this)
{
    // Kick a is the one group that adjusts values stored by older versions.
    kickA.versionStreamingCallback = [this] (const qlib::core::Version& version)
    {
        if (legacyStateFixups)
            legacyStateFixups (kickA, version);
    };

    velocity_mode = std::make_unique<qlib::params::EnumChoiceParameter<Velocity_Mode>> (juce::ParameterID { "velocity_mode", versionHint },
                                                                                        "velocity mode",
                                                                                        Velocity_Mode::On,
                                                                                        velocityModeNames());
    const float lowTriggerDefault = 0.25f;
    createFloatParameter (velocity_low_trigger,
                          juce::ParameterID { "velocity_low_trigger", versionHint },
                          "velocity low trigger",
                          createLinearRange (0.1f, 0.5f),
                          lowTriggerDefault,
                          &formatTwoDecimals,
                          &parseNumber);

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
