// The pattern picture: its rings against the output meter, its steps' geometry and colours,
// what a paint shows for lit and unlit steps, a bar of hits played through the processor, and
// the audio thread left alone while the picture follows it.
#include <gtest/gtest.h>

#include <gui/Editor_Rows.h>
#include <gui/Visualizer.h>
#include <gui/Voice_Tables.h>
#include <processor/Quenz.h>

#include "processor/AudioPathRig.h"
#include "support/gui/AudioWhileEditing.h"
#include "support/gui/EditorSupport.h"
#include "support/gui/Screenshots.h"

#include <cmath>
#include <limits>
#include <vector>

using quenz::gui::Visualizer;
using quenz::test::EditorRig;

namespace
{
/** A voice's colour, by index. */
juce::Colour colour_of (int voice)
{
    return juce::Colour { quenz::gui::voice_colours[(std::size_t) voice] };
}

constexpr float not_a_number = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

struct VisualizerRig
{
    VisualizerRig() { rig.open().setSize (1822, 1098); }

    Visualizer& visualizer() const { return dynamic_cast<Visualizer&> (*rig.inner().row_child (quenz::gui::rows::visualizer_row)); }
    quenz::Quenz& plugin() { return rig.plugin; }

    void set_meter (float db) { plugin().mixer.outputLevelDb.store (db); }
    void set_peak (int voice, float peak) { plugin().drumVoices.voices[(std::size_t) voice]->peak.store (peak); }
    void set_step (int step, std::uint32_t mask) { plugin().drumVoices.stepMasks[(std::size_t) step] = (std::int32_t) mask; }

    juce::Image paint() const { return visualizer().createComponentSnapshot (visualizer().getLocalBounds(), true, 1.0f); }

    EditorRig rig;
};

/** The middle of edge e (from corner e to corner e + 1) of a step's hexagon. */
juce::Point<int> edge_middle (int step, int edge)
{
    const auto corners = Visualizer::step_corners (step);
    return ((corners[(std::size_t) edge] + corners[(std::size_t) (edge + 1) % 6]) * 0.5f).roundToInt();
}

void expect_colour_near (juce::Colour actual, juce::Colour expected, int tolerance, const std::string& what)
{
    if (expected.getAlpha() == 0)
    {
        EXPECT_EQ (actual.getAlpha(), 0) << what;
        return;
    }
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance) << what;
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what;
}
} // namespace

TEST (Visualizer, SitsInItsRowTicksEvery20MsAndHidesWhileACalibrationPageIsOpen)
{
    VisualizerRig rig;
    auto& visualizer = rig.visualizer();
    EXPECT_EQ (visualizer.getBounds(), juce::Rectangle<int> (1252, 149, 560, 480));
    EXPECT_TRUE (visualizer.isVisible());
    EXPECT_TRUE (visualizer.isTimerRunning());
    EXPECT_EQ (visualizer.getTimerInterval(), 20);

    auto& context = rig.rig.context();
    for (const auto& [page, shown] : { std::pair { 2, false }, { 0, true }, { 4, false }, { 0, true } })
    {
        context.calibration_page = page;
        context.calibration_changed();
        EXPECT_EQ (visualizer.isVisible(), shown) << page;
        EXPECT_TRUE (visualizer.isTimerRunning()) << page;
    }
}

TEST (Visualizer, RingsJumpUpWithTheMeterAndFallSlowly)
{
    struct Case
    {
        const char* what;
        std::vector<float> meter_per_tick;
        int rings;
    };
    const std::vector<Case> cases {
        { "silence", { -60.0f }, 0 },
        { "the unprepared meter", { -100.0f }, 0 },
        { "a meter that is no number", { not_a_number }, 0 },
        { "-20 dB", { -20.0f }, 1 },
        { "-10 dB", { -10.0f }, 2 },
        { "-6 dB", { -6.0f }, 3 },
        { "full scale", { 0.0f }, 4 },
        { "above full scale", { 3.0f }, 4 },
        { "a hit, then one tick of silence", { 0.0f, -60.0f }, 3 },
        { "a hit, then nine ticks of silence", { 0.0f, -60.0f, -60.0f, -60.0f, -60.0f, -60.0f, -60.0f, -60.0f, -60.0f, -60.0f }, 1 },
        { "a hit, then ten ticks of silence", { 0.0f, -60.0f, -60.0f, -60.0f, -60.0f, -60.0f, -60.0f, -60.0f, -60.0f, -60.0f, -60.0f }, 0 },
        { "a quieter level after a loud one falls, not jumps", { 0.0f, -20.0f }, 4 },
    };

    VisualizerRig rig;
    auto& visualizer = rig.visualizer();
    for (const auto& c : cases)
    {
        visualizer.level = 0.0f;
        visualizer.level_rings = 0;
        for (const auto db : c.meter_per_tick)
        {
            rig.set_meter (db);
            visualizer.timerCallback();
        }
        EXPECT_EQ (visualizer.level_rings, c.rings) << c.what;
        EXPECT_TRUE (std::isfinite (visualizer.level)) << c.what;
    }

    // Above full scale is the picture of full scale.
    const auto level_after = [&] (float db) {
        visualizer.level = 0.0f;
        rig.set_meter (db);
        visualizer.timerCallback();
        return visualizer.level;
    };
    EXPECT_EQ (level_after (3.0f), level_after (0.0f));
    EXPECT_FLOAT_EQ (level_after (0.0f), 60.0f / 72.0f);
}

TEST (Visualizer, StepsGoClockwiseFromTwelveOClock)
{
    // Worked by hand: (280 + f r sin(N pi/8), 240 - r cos(N pi/8)).
    const struct
    {
        int step;
        juce::Point<float> centre;
        float half_width, half_height;
    } cases[] {
        { 0, { 280.0f, 95.0f }, 83.0f, 73.5f },
        { 1, { 335.0605f, 118.0479f }, 57.5f, 50.0f },
        { 2, { 387.6570f, 137.4695f }, 83.0f, 73.5f },
        { 3, { 415.3668f, 189.4858f }, 57.5f, 50.0f },
    };
    for (const auto& c : cases)
    {
        const auto centre = Visualizer::step_centre (c.step);
        EXPECT_NEAR (centre.x, c.centre.x, 1.0e-3f) << c.step;
        EXPECT_NEAR (centre.y, c.centre.y, 1.0e-3f) << c.step;

        const auto corners = Visualizer::step_corners (c.step);
        EXPECT_EQ (corners[0], centre + juce::Point (-c.half_width / 2, -c.half_height)) << c.step;
        EXPECT_EQ (corners[2], centre + juce::Point (c.half_width, 0.0f)) << c.step;
        EXPECT_EQ (corners[5], centre + juce::Point (-c.half_width, 0.0f)) << c.step;
    }
    // The stretch tells the small hexagons near twelve and six o'clock from those near three and nine.
    EXPECT_FLOAT_EQ (Visualizer::step_shape (15).stretch, 1.09f);
    EXPECT_FLOAT_EQ (Visualizer::step_shape (13).stretch, 1.11f);
    EXPECT_FLOAT_EQ (Visualizer::step_shape (12).stretch, 1.15f);
    EXPECT_FLOAT_EQ (Visualizer::step_shape (6).stretch, 1.05f);
}

TEST (Visualizer, AVoiceShowsAtTheSquareRootOfItsLevelAboveMinus60Db)
{
    const struct
    {
        const char* what;
        float peak;
        int alpha;
    } cases[] {
        { "full scale", 1.0f, 255 },
        { "above full scale", 4.0f, 255 },
        { "-20 dB", 0.1f, 208 }, // sqrt(40/60)
        { "-40 dB", 0.01f, 147 }, // sqrt(20/60)
        { "-60 dB", 0.001f, 0 },
        { "below -60 dB", 1.0e-5f, 0 },
        { "silence", 0.0f, 0 },
        { "no number", not_a_number, 0 },
        { "infinite", infinite, 255 },
    };
    for (const auto& c : cases)
    {
        const auto colour = Visualizer::voice_colour_at (12, c.peak);
        EXPECT_NEAR (colour.getAlpha(), c.alpha, 1) << c.what;
        EXPECT_EQ (colour.withAlpha ((juce::uint8) 255), colour_of (12)) << c.what;
    }
}

TEST (Visualizer, EdgesBlendTheVoicesAroundTheHexagonAndBackToTheFirst)
{
    const auto dim_kick = colour_of (0).withAlpha (0.5f);
    const juce::Colour some[] { colour_of (0), colour_of (4), colour_of (9), colour_of (13), colour_of (15), colour_of (16), colour_of (17), colour_of (2) };

    // One voice: its colour all round, translucent channels untouched by any blending.
    for (const auto& [from, to] : Visualizer::edge_colours ({ &dim_kick, 1 }))
    {
        EXPECT_EQ (from, dim_kick);
        EXPECT_EQ (to, dim_kick);
    }

    // Up to six: voice j starts edge j, each edge runs into the next, the last back into the first.
    const auto six = Visualizer::edge_colours ({ some, 6 });
    for (std::size_t e = 0; e < 6; ++e)
    {
        EXPECT_EQ (six[e].first, some[e]) << e;
        EXPECT_EQ (six[e].second, some[(e + 1) % 6]) << e;
    }

    // Two: the second colour fades back into the first over the five edges after the first.
    const auto two = Visualizer::edge_colours ({ some, 2 });
    EXPECT_EQ (two[0].first, some[0]);
    EXPECT_EQ (two[0].second, some[1]);
    EXPECT_EQ (two[1].first, some[1]);
    EXPECT_EQ (two[5].second, some[0]);
    EXPECT_EQ (two[3].second, some[1].interpolatedWith (some[0], 0.6f));

    // Seven or eight: every colour beyond the sixth sits at the end, under the first, and never shows.
    for (const std::size_t count : { 7u, 8u })
    {
        const auto edges = Visualizer::edge_colours ({ some, count });
        for (std::size_t e = 0; e < 5; ++e)
            EXPECT_EQ (edges[e].second, some[e + 1]) << count << " " << e;
        EXPECT_EQ (edges[5].first, some[5]) << count;
        EXPECT_EQ (edges[5].second, some[0]) << count;
        for (const auto& [from, to] : edges)
            for (std::size_t hidden = 6; hidden < count; ++hidden)
                EXPECT_TRUE (from != some[hidden] && to != some[hidden]) << count;
    }
}

TEST (Visualizer, APaintOutlinesTheEvenStepsAndColoursOnlyTheLitOnes)
{
    // The outermost edges: no other hexagon crosses their middles.
    const auto top = [] (int step) { return edge_middle (step, 0); };
    const auto bottom = [] (int step) { return edge_middle (step, 3); };
    const auto clear = juce::Colours::transparentBlack;
    const auto grey = Visualizer::outline_colour;

    const struct
    {
        const char* what;
        int step;
        int voice; // -1: none
        float peak;
        juce::Point<int> where;
        juce::Colour seen;
    } cases[] {
        { "an even step with no voice", 0, -1, 0.0f, top (0), grey },
        { "an odd step with no voice", 1, -1, 0.0f, top (1), clear },
        { "an odd step with no voice, below", 9, -1, 0.0f, bottom (9), clear },
        { "a full-scale voice on an even step", 0, 3, 1.0f, top (0), colour_of (3) },
        { "a full-scale voice on an odd step", 1, 9, 1.0f, top (1), colour_of (9) },
        { "a voice at -20 dB on an odd step", 9, 14, 0.1f, bottom (9), colour_of (14).withAlpha ((juce::uint8) 208) },
        { "a voice at -60 dB on an odd step", 1, 5, 0.001f, top (1), clear },
        { "a voice at -60 dB on an even step", 8, 5, 0.001f, bottom (8), grey },
    };

    for (const auto& c : cases)
    {
        VisualizerRig rig;
        if (c.voice >= 0)
        {
            rig.set_peak (c.voice, c.peak);
            rig.set_step (c.step, 1u << c.voice);
        }
        const auto picture = rig.paint();
        expect_colour_near (picture.getPixelAt (c.where.x, c.where.y), c.seen, 3, c.what);
    }
}

namespace
{
/** One bar of a beat: the voices hit on each sixteenth. */
const std::array<std::vector<int>, 16> pattern {
    std::vector<int> { 0, 4, 17 },
    {},
    { 4 },
    { 15 },
    { 2, 4, 9 },
    {},
    { 4, 7 },
    { 16 },
    { 0, 1, 6 },
    { 11 },
    { 4, 12 },
    { 0 },
    { 3, 4, 9, 10 },
    { 14 },
    { 4, 8, 13 },
    { 5, 7, 8, 11, 12, 13, 16 },
};

/**
 * Plays the bar through the processor as a playing host would, pressing the pads of each step
 * at its start, and ticks the visualizer every 20 ms of audio as its timer would.
 */
void play_bar (VisualizerRig& rig, double bpm)
{
    auto& plugin = rig.plugin();
    constexpr int block = 480; // 10 ms at 48 kHz
    quenz::test::TestPlayHead playHead;
    plugin.setPlayHead (&playHead);
    plugin.prepareToPlay (48000.0, block);
    juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), block);
    juce::MidiBuffer midi;

    const auto beats_per_block = block / 48000.0 * bpm / 60.0;
    int last_step = -1;
    for (int b = 0; (b + 1) * beats_per_block < 4.0; ++b)
    {
        const auto ppq = b * beats_per_block;
        const auto step = (int) ((ppq + beats_per_block) * 4.0) % 16;
        if (step != last_step)
            for (const auto voice : pattern[(std::size_t) step])
                plugin.drumVoices.voices[(std::size_t) voice]->getTrigger().pendingHit.exchange (64);
        last_step = step;

        playHead.set (bpm, ppq, true);
        midi.clear();
        plugin.processBlock (buffer, midi);
        if (b % 2 == 1)
            rig.visualizer().timerCallback();
    }
    plugin.setPlayHead (nullptr);
}
} // namespace

TEST (Visualizer, ABarPlayedThroughTheProcessorLightsItsStepsInTheirVoicesColours)
{
    VisualizerRig rig;
    const auto silent = rig.paint();
    play_bar (rig, 174.0);

    // The voices still sounding at the bar's end keep the steps they were hit on, and only those.
    for (std::size_t s = 0; s < 16; ++s)
    {
        const auto mask = (std::uint32_t) rig.plugin().drumVoices.stepMasks[s];
        for (int voice = 0; voice < 18; ++voice)
        {
            const auto bit = ((mask >> voice) & 1u) != 0;
            const auto in_pattern = std::find (pattern[s].begin(), pattern[s].end(), voice) != pattern[s].end();
            EXPECT_TRUE (! bit || in_pattern) << s << " " << voice;
        }
    }
    // At least the last two sixteenths' voices still sound.
    EXPECT_NE (rig.plugin().drumVoices.stepMasks[14], 0);
    EXPECT_NE (rig.plugin().drumVoices.stepMasks[15], 0);
    EXPECT_GT (rig.visualizer().level_rings, 0);

    const auto picture = rig.paint();
    EXPECT_FALSE (quenz::test::is_one_colour (picture));
    const auto last_step = edge_middle (15, 0);
    EXPECT_NE (picture.getPixelAt (last_step.x, last_step.y), silent.getPixelAt (last_step.x, last_step.y));

    const auto window = quenz::test::paint_window (*rig.rig.window);
    quenz::test::save_screenshot (window, "visualizer_after_a_bar_1822x1098");
    quenz::test::save_screenshot (window.getClippedImage (rig.visualizer().getBounds()), "visualizer_after_a_bar_crop");
    rig.rig.window->setSize (364, 219);
    quenz::test::save_screenshot (quenz::test::paint_window (*rig.rig.window), "visualizer_after_a_bar_364x219");
}

TEST (Visualizer, TheAudioThreadPlaysOnWhileThePictureFollowsIt)
{
    VisualizerRig rig;
    auto& plugin = rig.plugin();
    constexpr int block = 256;
    plugin.prepareToPlay (48000.0, block);

    quenz::test::TestPlayHead playHead;
    playHead.set (128.0, 0.0, true);
    plugin.setPlayHead (&playHead);

    // The message thread runs every timer meanwhile: the visualizer's and the trigger counters'.
    const auto allocations = quenz::test::play_while_the_editor_runs (plugin, block, 400, [&] (int b) {
        playHead.set (128.0, b * block / 48000.0 * 128.0 / 60.0, true);
        if (b % 7 == 0)
            plugin.drumVoices.voices[(std::size_t) (b % 18)]->getTrigger().pendingHit.exchange (64);
    });
    plugin.setPlayHead (nullptr);

    EXPECT_EQ (allocations, 0u);
    // The trigger counters count on their own 33 ms timer, which a busy machine may run late
    // (or not at all while the blocks ran): the hits are waited for, not a fixed time.
    const auto hits = [&] {
        std::uint64_t sum = 0;
        for (const auto count : plugin.triggerCounters.counters)
            sum += count;
        return sum;
    };
    EXPECT_TRUE (quenz::test::pumpMessagesUntil ([&] { return hits() > 0; })) << hits();
    EXPECT_TRUE (std::isfinite (rig.visualizer().level));
}
