#include "GlobalParams.h"

#include "ParamTextConversions.h"
#include "ParameterFactories.h"
#include "ParameterRanges.h"

namespace quenz
{
namespace
{
    constexpr int versionHint = 10000;
} // namespace

HumanizerParams::HumanizerParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent, "Humanizer")
{
    humanize = std::make_unique<PercentParameter> (juce::ParameterID { "humanize", versionHint }, "- master humanize", 0.0f);
    humanize_time_x = std::make_unique<PercentParameter> (juce::ParameterID { "humanize_time_x", versionHint }, "humanize time scale", 0.25f);
    const float accentDefault = 0.4f;
    createFloatParameter (humanize_accent_x,
                          juce::ParameterID { "humanize_accent_x", versionHint },
                          "humanize accent scale",
                          createLinearRange (0.0f, 1.2f),
                          accentDefault,
                          &percentToText,
                          &parsePercent);
    humanize_params_x = std::make_unique<PercentParameter> (juce::ParameterID { "humanize_params_x", versionHint }, "humanize parameters scale", 0.3f);

    add (humanize, humanize_time_x, humanize_accent_x, humanize_params_x);
}

juce::StringArray SwingParams::rhythmNames()
{
    return { "1/8", "1/16" };
}

SwingParams::SwingParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent, "Swing")
{
    swing_amount = std::make_unique<PercentParameter> (juce::ParameterID { "swing_amount", versionHint }, "swing amount", 0.0f);
    // The display name is the identifier, underscore included: hosts have always shown it so.
    swing_rhythm = std::make_unique<qlib::params::EnumChoiceParameter<SwingRhythm>> (juce::ParameterID { "swing_rhythm", versionHint },
                                                                                    "swing_rhythm",
                                                                                    SwingRhythm::Sixteenth,
                                                                                    rhythmNames());

    add (swing_amount, swing_rhythm);
}
} // namespace quenz
