#pragma once

#include "FloatParameterKinds.h"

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
struct HumanizerParams : qlib::params::ParamHolder
{
    /** Creates the four parameters and registers them in this group; the caller adds the group to parent. */
    explicit HumanizerParams (qlib::params::ParamHolder& parent);

    qlib::core::OptionalPointer<PercentParameter> humanize;
    qlib::core::OptionalPointer<PercentParameter> humanize_time_x;
    /** 0 to 1.2: the level spread can go above 100 %. */
    qlib::core::OptionalPointer<FloatParameterBase> humanize_accent_x;
    qlib::core::OptionalPointer<PercentParameter> humanize_params_x;
};

/** The grid that swing re-times incoming notes on. */
enum class SwingRhythm
{
    Eighth,
    Sixteenth,
};

/** The "Swing" group, read by the audio callback every block. */
struct SwingParams : qlib::params::ParamHolder
{
    /** The choice texts of SwingRhythm, in value order. */
    static juce::StringArray rhythmNames();

    /** Creates the two parameters and registers them in this group; the caller adds the group to parent. */
    explicit SwingParams (qlib::params::ParamHolder& parent);

    qlib::core::OptionalPointer<PercentParameter> swing_amount;
    qlib::core::OptionalPointer<qlib::params::EnumChoiceParameter<SwingRhythm>> swing_rhythm;
};
} // namespace quenz
