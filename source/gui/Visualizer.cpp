/*
 * Paints a live view of the pattern. A 20 ms timer smooths the processor's output level into up to
 * four inner rings and repaints. paint draws the centre hexagon and its rings, then grey outlines
 * for the even steps, then coloured edges on each of the sixteen steps for the voices set in that
 * step's mask. Each voice's colour fades with its current peak, and edge_colours spreads a step's
 * colours around its six edges as gradients. All geometry is in fixed pixels around (280, 240).
 */
#include "Visualizer.h"

#include "Context.h"
#include "Editor_Rows.h"
#include "Meter_Levels.h"
#include "Voice_Tables.h"

#include <processor/Quenz.h>

#include <atomic>
#include <cmath>
#include <numbers>

namespace quenz::gui
{
namespace
{
    constexpr juce::Point<float> middle { 280.0f, 240.0f };
    constexpr float line_thickness = 4.0f;
    /** How far an edge runs on past each corner (2/sqrt 3), so that neighbouring edges close the corner. */
    constexpr float edge_overshoot = 1.1547005f;
    constexpr float full_scale_level = 60.0f / 72.0f;

    /** The ring k (1 to 4) steps inwards and fades: 0.7^k of full alpha. */
    juce::Colour ring_colour_of (int k)
    {
        // k = 1 gives alpha 179 of 255, and k = 4 gives 61.
        return Visualizer::ring_colour.withAlpha ((juce::uint8) std::lround (255.0 * std::pow (0.7, k)));
    }

    void draw_edge (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to)
    {
        // Uses a unit direction, so the overshoot is in pixels at each end.
        const auto direction = (to - from) / from.getDistanceFrom (to);
        g.drawLine ({ from - direction * edge_overshoot, to + direction * edge_overshoot }, line_thickness);
    }

    std::uint32_t step_mask (Quenz& processor, int step) noexcept
    {
        // The audio block stores every mask through an atomic reference as well.
        return (std::uint32_t) std::atomic_ref<std::int32_t> (processor.drumVoices.stepMasks[(std::size_t) step]).load (std::memory_order_relaxed);
    }
} // namespace

Visualizer::Visualizer (Context& contextToUse)
    : context (contextToUse)
{
    startTimer (timer_interval_ms);
}

Visualizer::~Visualizer()
{
    stopTimer();
}

Visualizer::Step_Shape Visualizer::step_shape (int step) noexcept
{
    // Steps 0, 4, 8 and 12, and steps 2, 6, 10 and 14, are large hexagons at radius 145 with
    // different stretches; the odd steps are small ones at radius 132.
    switch (step % 4)
    {
        case 0:
            return { 83.0f, 73.5f, 145.0f, 1.15f };
        case 2:
            return { 83.0f, 73.5f, 145.0f, 1.05f };
        default:
            break;
    }
    // The small hexagons nearest twelve and six o'clock (1, 7, 9, 15) are stretched less.
    const auto near_vertical = step == 1 || step == 7 || step == 9 || step == 15;
    return { 57.5f, 50.0f, 132.0f, near_vertical ? 1.09f : 1.11f };
}

juce::Point<float> Visualizer::step_centre (int step) noexcept
{
    const auto shape = step_shape (step);
    // Each step is a sixteenth of a turn from twelve o'clock, and only x is stretched: step 4
    // lands at x = 280 + 1.15 * 145 = 446.75, y = 240.
    const auto angle = (float) step * std::numbers::pi_v<float> / 8.0f;
    return { middle.x + shape.stretch * shape.radius * std::sin (angle), middle.y - shape.radius * std::cos (angle) };
}

std::array<juce::Point<float>, 6> Visualizer::step_corners (int step) noexcept
{
    const auto [w, h, radius, stretch] = step_shape (step);
    const auto c = step_centre (step);
    // The side corners lie half_width out, the top and bottom edges are half_width long, and they
    // sit half_height above and below the centre.
    return { { { c.x - w / 2, c.y - h }, { c.x + w / 2, c.y - h }, { c.x + w, c.y }, { c.x + w / 2, c.y + h }, { c.x - w / 2, c.y + h }, { c.x - w, c.y } } };
}

juce::Colour Visualizer::voice_colour_at (int voice, float peak) noexcept
{
    // r is the peak's share of the way from the floor to 0 dB, with louder peaks capped at 1; a
    // peak halfway gives r = 0.5 and an alpha of about 0.71.
    const auto r = (std::min (meter_decibels (peak), 0.0f) - meter_floor_db) / -meter_floor_db;
    return juce::Colour { voice_colours[(std::size_t) voice] }.withAlpha (std::sqrt (r));
}

Visualizer::Edge_Colours Visualizer::edge_colours (std::span<const juce::Colour> colours) noexcept
{
    Edge_Colours edges;
    if (colours.size() == 1)
    {
        // Blending a colour with itself would round its translucent channels.
        edges.fill ({ colours[0], colours[0] });
        return edges;
    }

    // The stops: colour j at min(j/6, 1), then the first colour again at 1, after the others there.
    const auto num_stops = colours.size() + 1;
    const auto stop_position = [&] (std::size_t j) { return j + 1 == num_stops ? 1.0f : std::min ((float) j / 6.0f, 1.0f); };
    const auto stop_colour = [&] (std::size_t j) { return j + 1 == num_stops ? colours[0] : colours[j]; };

    // The last stop at or before the position, blended towards the next.
    const auto colour_at = [&] (float position) {
        // Scans down from the closing stop; stop 0 sits at position 0, so the scan ends there at
        // the latest.
        auto i = num_stops - 1;
        while (position < stop_position (i))
            --i;
        if (i + 1 == num_stops)
            return stop_colour (i);
        const auto from = stop_position (i), to = stop_position (i + 1);
        return stop_colour (i).interpolatedWith (stop_colour (i + 1), (position - from) / (to - from));
    };

    // With two colours, the stops are at 0, 1/6 and 1 (the first colour again). Edge 1 therefore
    // runs from colour 1 to colour 1 blended 0.2 of the way towards colour 0. Position 1 always
    // takes the closing stop.
    for (std::size_t e = 0; e < edges.size(); ++e)
        edges[e] = { colour_at ((float) e / 6.0f), colour_at ((float) (e + 1) / 6.0f) };
    return edges;
}

void Visualizer::resized()
{
    // Rebuilds a fixed path centred on (280, 240) on every resize, whatever the size.
    centre_shape.clear();
    centre_shape.startNewSubPath (238.5f, 168.5f);
    centre_shape.lineTo (321.5f, 168.5f);
    centre_shape.lineTo (363.0f, 240.0f);
    centre_shape.lineTo (321.5f, 311.5f);
    centre_shape.lineTo (238.5f, 311.5f);
    centre_shape.lineTo (197.0f, 240.0f);
    centre_shape.closeSubPath();
}

void Visualizer::timerCallback()
{
    const auto meter = context.processor.mixer.outputLevelDb.load (std::memory_order_relaxed);
    // Anything not above the floor (NaN included) is silence.
    const auto target = meter > 0.0f ? full_scale_level : ((meter > meter_floor_db ? meter : meter_floor_db) - meter_floor_db) / 72.0f;
    // The level rises at once and falls by 5% of the gap per 20 ms tick.
    level = std::lerp (level, target, target > level ? 1.0f : fall_factor);
    // Cubing makes rings show only near full level: 60/72 gives 4.63, so 4 rings, while 0.6 gives
    // 1.73, so 1 ring.
    level_rings = std::clamp ((int) (level * level * level * 8.0f), 0, max_rings);
    repaint();
}

void Visualizer::draw_step (juce::Graphics& g, int step, std::uint32_t mask) const
{
    std::array<juce::Colour, numVoices> colours;
    std::size_t count = 0;
    for (int voice = 0; voice < (int) numVoices; ++voice)
        if (((mask >> voice) & 1u) != 0)
            colours[count++] = voice_colour_at (voice, context.processor.drumVoices.voices[(std::size_t) voice]->peak.load (std::memory_order_relaxed));
    // An empty mask draws nothing, which also keeps edge_colours' rule of at least one colour.
    if (count == 0)
        return;

    const auto corners = step_corners (step);
    const auto edges = edge_colours ({ colours.data(), count });
    for (std::size_t e = 0; e < corners.size(); ++e)
    {
        const auto from = corners[e], to = corners[(e + 1) % corners.size()];
        // Each gradient runs along its edge, and edge e ends at the colour where edge e + 1
        // starts, so colours meet at shared corners.
        g.setGradientFill (juce::ColourGradient { edges[e].first, from, edges[e].second, to, false });
        draw_edge (g, from, to);
    }
}

void Visualizer::paint (juce::Graphics& g)
{
    const juce::PathStrokeType stroke { line_thickness, juce::PathStrokeType::beveled, juce::PathStrokeType::butt };
    g.setColour (outline_colour);
    g.strokePath (centre_shape, stroke);

    const auto centre = centre_shape.getBounds().getCentre();
    for (int k = 1; k <= level_rings; ++k)
    {
        // For k = 1 to 4, this shrinks the hexagon to scales from 0.835 down to 0.34 about its
        // centre.
        const auto scale = 1.0f - 0.165f * (float) k;
        g.setColour (ring_colour_of (k));
        g.strokePath (centre_shape, stroke, juce::AffineTransform::scale (scale, scale, centre.x, centre.y));
    }

    g.setColour (outline_colour);
    // Only even steps get the grey outline beneath the voice colours.
    for (int step = 0; step < num_steps; step += 2)
    {
        const auto corners = step_corners (step);
        for (std::size_t e = 0; e < corners.size(); ++e)
            draw_edge (g, corners[e], corners[(e + 1) % corners.size()]);
    }

    for (int step = 0; step < num_steps; ++step)
        draw_step (g, step, step_mask (context.processor, step));
}

juce::Component* rows::visualizer (Context& context)
{
    return context.allocate<Visualizer> (context);
}
} // namespace quenz::gui
