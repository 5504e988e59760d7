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
      // tomLow, tomHigh, congaLow, congaHigh, rim (not built yet)
      block (*this),
      // cowbell (not built yet)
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

    // The groups that are not built yet must be added at their places in this list: every
    // host index after a missing group depends on it.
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
         // tomLow, tomHigh, congaLow, congaHigh, rim (not built yet)
         block,
         // cowbell (not built yet)
         tonal,
         velocity_mode,
         velocity_low_trigger);
}
} // namespace quenz
