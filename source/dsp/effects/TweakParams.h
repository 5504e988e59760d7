#pragma once

#include "Array.h"

#include <parameters/FloatParameterBase.h>

#include <string_view>

namespace quenz
{
/**
 * One named group of calibration parameters: a section of the editor's calibration pages.
 * Sections can hold any float parameter, the capacitor values of the circuits included.
 */
struct TweakParams
{
    std::string_view name;
    Array<qlib::params::FloatParameter*, 10> params;
};

/** The intensity control of each effect of a chain; no chain has more than four. */
using AmountParameters = Array<FloatParameterBase*, 5>;
} // namespace quenz
