#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <span>

namespace quenz::gui
{
class Context;

/**
 * A live picture of the pattern being played: a central hexagon with rings that follow the
 * output meter, and a clock face of sixteen hexagons, one per sixteenth of the bar, outlined in
 * the colours of the voices last hit on that step, each fading with its voice.
 *
 * It only reads the audio thread's values (the output meter, the voices' peaks and the step
 * masks), all as relaxed atomic loads: a stale value changes one frame, never the audio.
 * The timer runs for the editor's whole life, hidden or not.
 */
class Visualizer : public juce::Component, public juce::Timer
{
public:
    static constexpr int timer_interval_ms = 20;
    static constexpr int num_steps = 16;
    static constexpr int max_rings = 4;

    /** The level the rings jump to at once and fall from by this share of the distance per tick. */
    static constexpr float fall_factor = 0.05f;

    inline static const juce::Colour outline_colour { 0xff66696d };
    inline static const juce::Colour ring_colour { 0x00e5e5e5 };

    explicit Visualizer (Context& context);
    ~Visualizer() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** A step's hexagon: half-width, half-height, its centre's distance from the middle and its sideways stretch. */
    struct Step_Shape
    {
        float half_width, half_height, radius, stretch;
    };
    static Step_Shape step_shape (int step) noexcept;
    /** The centre of a step's hexagon, the steps going clockwise from twelve o'clock. */
    static juce::Point<float> step_centre (int step) noexcept;
    /** The six corners of a step's hexagon, from the top left, clockwise. */
    static std::array<juce::Point<float>, 6> step_corners (int step) noexcept;

    /** A voice's colour at the alpha its peak gives it: the square root of its level above -60 dB. */
    static juce::Colour voice_colour_at (int voice, float peak) noexcept;

    /**
     * The colours at the two ends of each of a hexagon's six edges, for the colours of the voices
     * lit on its step (in voice order, at least one): colour j sits at j/6 around the hexagon
     * (beyond the sixth, at the end), and the first closes the loop at the end.
     */
    using Edge_Colours = std::array<std::pair<juce::Colour, juce::Colour>, 6>;
    static Edge_Colours edge_colours (std::span<const juce::Colour> colours) noexcept;

    Context& context;
    juce::Path centre_shape;
    int level_rings = 0;
    /** The smoothed output level, 0 for -60 dB and below to 60/72 for 0 dB and above. */
    float level = 0.0f;

private:
    void draw_step (juce::Graphics& g, int step, std::uint32_t mask) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Visualizer)
};
} // namespace quenz::gui
