#pragma once

#include "FloatParameterKinds.h"
#include "ParamGroup.h"
#include "ParamTextConversions.h"
#include "ParameterRanges.h"

#include <core/OptionalPointer.h>
#include <params/EnumChoiceParameter.h>
#include <params/ParamHolder.h>

namespace quenz
{
/**
 * The "Humanizer" group: how much each hit of a voice is pushed off the grid, off its level
 * and off its parameter values. `humanize` scales all three spreads; the three "_x"
 * parameters scale one spread each. The voices' triggers read them when they queue a hit.
 */
struct HumanizerParams : ParamGroup
{
    /** Creates the four parameters and registers them in this group; the caller adds the group to parent. */
    explicit HumanizerParams (qlib::params::ParamHolder& parent);

    Param<PercentParameter> humanize = make.percent ("humanize", "- master humanize", 0.0f);
    Param<PercentParameter> humanize_time_x = make.percent ("humanize_time_x", "humanize time scale", 0.25f);
    /** 0 to 1.2: the level spread can go above 100 %. */
    Param<FloatParameterBase> humanize_accent_x = make.plain ("humanize_accent_x", "humanize accent scale", createLinearRange (0.0f, 1.2f), 0.4f, &percentToText, &parsePercent);
    Param<PercentParameter> humanize_params_x = make.percent ("humanize_params_x", "humanize parameters scale", 0.3f);
};

/** The grid that swing re-times incoming notes on. */
enum class SwingRhythm
{
    Eighth,
    Sixteenth,
};

/** The "Swing" group, read by the audio callback every block. */
struct SwingParams : ParamGroup
{
    /** The choice texts of SwingRhythm, in value order. */
    static juce::StringArray rhythmNames();

    /** Creates the two parameters and registers them in this group; the caller adds the group to parent. */
    explicit SwingParams (qlib::params::ParamHolder& parent);

    Param<PercentParameter> swing_amount = make.percent ("swing_amount", "swing amount", 0.0f);
    // The display name is the identifier, underscore included: hosts have always shown it so.
    Param<qlib::params::EnumChoiceParameter<SwingRhythm>> swing_rhythm = make.enumChoice ("swing_rhythm", "swing_rhythm", SwingRhythm::Sixteenth, rhythmNames());
};
} // namespace quenz
