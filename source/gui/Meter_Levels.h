#pragma once

#include <dsp/common/FastMath.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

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

/**
 * Where a mixer strip's meter heads: 0 at -60 dB and 1 at +6 dB after the channel gain, and
 * not held below, so a level under -60 dB (or any level with the fader at its floor) aims
 * below an empty bar. A voice that is not sounding aims at 0.
 */
[[nodiscard]] inline float strip_meter_target (float peak, float gain_db, bool gain_at_floor, bool sounding) noexcept
{
    if (! sounding)
        return 0.0f;
    const auto level_db = meter_decibels (peak) + (gain_at_floor ? -1000.0f : gain_db);
    return (std::min (level_db, meter_ceiling_db) - meter_floor_db) / (meter_ceiling_db - meter_floor_db);
}

/** One meter tick: three quarters of the way up at once, a tenth of the way down. */
[[nodiscard]] inline float next_strip_meter (float previous, float target) noexcept
{
    return std::lerp (previous, target, target > previous ? 0.75f : 0.1f);
}

/**
 * Whether the bar should show a new meter value: only when what it shows is more than 0.0001
 * away from the meter before this tick. A bar just updated skips the next tick, so a steady
 * movement repaints every other tick.
 */
[[nodiscard]] inline bool strip_bar_moves (float shown, float previous) noexcept
{
    return std::abs (shown - previous) > 0.0001f;
}

/** The level bar of a fader (75 x 275) for the meter it shows: 12 to 218 when full, empty at 0 and below. */
[[nodiscard]] inline juce::Rectangle<float> strip_level_bar (float shown) noexcept
{
    const auto top = (1.0f - shown) * 206.0f + 12.0f;
    return { 32.0f, top, 10.0f, std::max (218.0f - top, 0.0f) };
}
} // namespace quenz::gui
