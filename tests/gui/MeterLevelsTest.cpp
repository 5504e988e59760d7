// The mixer strips' meter: its target from a voice's peak and the channel gain, one tick's
// movement, when the bar repaints, and the bar it draws.
#include <gtest/gtest.h>

#include <gui/Meter_Levels.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace quenz::gui;

namespace
{
// Drives the three level functions the way one tick of a mixer strip does. meter is the smoothed
// level, shown is the value the bar last painted, and repaints counts how often the bar was
// redrawn.
struct Strip
{
    float meter = 0.0f;
    float shown = 0.0f;
    int repaints = 0;

    void tick (float peak, float gain_db, bool at_floor = false, bool sounding = true)
    {
        // The repaint check below compares the bar with the meter from before this tick, so a rise
        // reaches the screen one tick late.
        const auto previous = meter;
        meter = next_strip_meter (previous, strip_meter_target (peak, gain_db, at_floor, sounding));
        if (strip_bar_moves (shown, previous))
        {
            shown = meter;
            ++repaints;
        }
    }
};
} // namespace

TEST (MeterLevels, TheBarFollowsPeakAndGainBetweenEmptyAndFull)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        float peak, gain_db;
        bool at_floor;
        float bar_height; // after many ticks
    } cases[] {
        { "full scale at 0 dB", 1.0f, 0.0f, false, 206.0f * 60.0f / 66.0f },
        { "four times full scale", 4.0f, 0.0f, false, 206.0f },
        { "full scale at +12 dB", 1.0f, 12.0f, false, 206.0f },
        { "the fader at its floor", 1.0f, -36.0f, true, 0.0f },
        { "-60 dB", 0.001f, 0.0f, false, 0.0f },
        { "-40 dB pulled down 30 dB", 0.01f, -30.0f, false, 0.0f },
        { "silence", 0.0f, 0.0f, false, 0.0f },
        { "a peak that is no number", nan, 0.0f, false, 0.0f },
        { "an infinite peak", inf, 0.0f, false, 206.0f },
    };
    for (const auto& c : cases)
    {
        Strip strip;
        // Two hundred ticks, each closing three quarters of the gap, settle the meter on its
        // target well within the half-pixel tolerance.
        for (int t = 0; t < 200; ++t)
            strip.tick (c.peak, c.gain_db, c.at_floor);
        const auto bar = strip_level_bar (strip.shown);
        EXPECT_TRUE (std::isfinite (strip.meter)) << c.what;
        EXPECT_NEAR (bar.getHeight(), c.bar_height, 0.5f) << c.what;
        if (bar.getHeight() > 0.0f)
        {
            // Every bar that is drawn stands on the same bottom edge, 218, and grows upward from
            // it.
            EXPECT_NEAR (bar.getBottom(), 218.0f, 1.0e-3f) << c.what;
        }
    }
}

TEST (MeterLevels, AHitRisesByThreeQuartersAndASilencedVoiceFallsByATenth)
{
    Strip strip;
    strip.tick (1.0f, 0.0f);
    // From 0 the meter covers three quarters of the gap to full scale's target of 60/66: 0.75 ×
    // 0.909 ≈ 0.682.
    EXPECT_NEAR (strip.meter, 0.75f * 60.0f / 66.0f, 2.0e-4f);

    for (int t = 0; t < 100; ++t)
        strip.tick (1.0f, 0.0f);
    const auto full = strip.meter;
    strip.tick (1.0f, 0.0f, false, false);
    // Once the voice stops sounding, the meter loses a tenth per tick whatever the peak: 0.9 of
    // the settled level, then 0.81.
    EXPECT_NEAR (strip.meter, 0.9f * full, 1.0e-6f);
    strip.tick (1.0f, 0.0f, false, false);
    EXPECT_NEAR (strip.meter, 0.81f * full, 1.0e-6f);
}

TEST (MeterLevels, AMovingBarRepaintsOnEveryOtherTick)
{
    Strip strip;
    std::vector<bool> repainted;
    for (int t = 0; t < 12; ++t)
    {
        const auto before = strip.repaints;
        strip.tick (1.0f, 0.0f, false, t < 6); // rising, then falling
        // Records for each tick whether the bar was redrawn. Tick 0 is not, because shown and
        // previous are both 0. After each repaint, the next tick finds the bar already matching
        // the previous meter and skips a repaint.
        repainted.push_back (strip.repaints > before);
    }
    // The first tick starts from a bar that already shows the meter.
    for (std::size_t t = 0; t < repainted.size(); ++t)
        EXPECT_EQ (repainted[t], t % 2 == 1) << t;
}
