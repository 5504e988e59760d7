#pragma once

#include <dsp/common/FastMath.h>

#include <algorithm>

namespace quenz::gui
{
inline constexpr float meter_floor_db = -60.0f;
inline constexpr float meter_ceiling_db = 6.0f;

/**
 * A voice's peak as the editor's meters show it: the mixer's fast decibel conversion, held to
 * [-60, +6] dB. A peak of 0 or less, or NaN, reads as the floor; an infinite one as the
 * ceiling, so a blown-up block never reaches a drawing as a non-finite number.
 */
[[nodiscard]] inline float meter_decibels (float peak) noexcept
{
    if (! (peak > 0.0f))
        return meter_floor_db;
    return std::clamp (fastGainToDecibels (peak), meter_floor_db, meter_ceiling_db);
}
} // namespace quenz::gui
