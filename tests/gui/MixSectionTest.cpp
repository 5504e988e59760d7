// The mixer view: its place and its strips' layout and bindings, the strips' meters against the
// voices' peaks, gains and sounding flags (set by hand and played through the processor), the
// audio thread left alone while the meters follow it, and what presses, hovering and drags do
// with synthesised mouse events in a window (Xvfb in CI; skipped without a display).
#include <gtest/gtest.h>

#include <gui/Editor_Rows.h>
#include <gui/Meter_Levels.h>
#include <gui/Mix_Section.h>
#include <gui/Voice_Tables.h>
#include <parameters/blocks/VoiceMixerParams.h>
#include <processor/Quenz.h>

#include "support/GesturePairCounter.h"
#include "support/gui/AudioWhileEditing.h"
#include "support/gui/EditorSupport.h"
#include "support/gui/FakeHostContext.h"
#include "support/gui/GuiDriver.h"
#include "support/gui/Screenshots.h"

#include <cmath>
#include <limits>
#include <optional>

using quenz::gui::Mix_Section;
using quenz::gui::Voice_Mix_Section;
using quenz::test::EditorRig;
using quenz::test::GuiDriver;

namespace
{
// The mixer's index among the editor's rows, as row_child counts them.
constexpr int mix_row = 6;
constexpr float not_a_number = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

// The dynamic_cast throws std::bad_cast if row six holds another kind of component, so the test
// fails instead of reading the wrong object.
Mix_Section& mix_section (EditorRig& rig)
{
    return dynamic_cast<Mix_Section&> (*rig.inner().row_child (mix_row));
}

quenz::dsp::DrumVoice& drum (EditorRig& rig, int voice)
{
    // Casts the strip number to a Voice, so strip n reads voice n of the plugin.
    return rig.plugin.drumVoices[(quenz::Voice) voice];
}

quenz::dsp::VoiceMixerParams& channel (EditorRig& rig, int voice)
{
    return *drum (rig, voice).mixerParams;
}

void set_gain_db (EditorRig& rig, int voice, float db)
{
    // Converts decibels to the parameter's normalised 0 to 1 range before setting it.
    auto& gain = *channel (rig, voice).gain;
    gain.setValueNotifyingHost (gain.convertTo0to1 (db));
}

/** A point of a strip, in the editor's design pixels. */
juce::Point<float> in_strip (int voice, juce::Point<float> local)
{
    // Turns a point given inside a strip into editor coordinates. It adds the strip's place in the
    // mixer and the mixer's 55-pixel offset from the editor's top, as the mixer bounds (0, 55, …)
    // below show.
    return local + Mix_Section::strip_bounds (voice).getPosition().toFloat() + juce::Point { 0.0f, 55.0f };
}

// Places inside a strip.
const juce::Point<float> strip_background { 12.0f, 150.0f };
// The buttons' centres, derived from their bounds. Edit at (17, 302, 21, 21) gives about (27,
// 312). Mute and solo are 32-pixel squares from x 54 and x 96 at y 296, giving (70, 312) and (112,
// 312).
const juce::Point<float> edit_button { 27.0f, 312.0f };
const juce::Point<float> mute_button { 70.0f, 312.0f };
const juce::Point<float> solo_button { 112.0f, 312.0f };
/** The fader's track, off its cap for any value above the floor. */
const juce::Point<float> fader_track { 73.0f, 272.0f };
} // namespace

TEST (MixSection, SitsInRowSixAndShowsWithMixModeWithItsTimerAlwaysRunning)
{
    EditorRig rig;
    rig.open();
    auto& mixer = mix_section (rig);
    // The mixer covers the same area below the header as the pads and starts hidden. Its timer
    // already runs and keeps running while mix mode toggles, so the meters advance whether or not
    // the mixer is shown.
    EXPECT_EQ (mixer.getBounds(), juce::Rectangle<int> (0, 55, 1250, 667));
    EXPECT_FALSE (mixer.isVisible());
    EXPECT_TRUE (mixer.isTimerRunning());
    // 24 ms between ticks, the interval that the processor test matches with 1152-sample blocks at
    // 48 kHz.
    EXPECT_EQ (mixer.getTimerInterval(), 24);

    for (const bool on : { true, false, true })
    {
        rig.context().mix_mode.set (on);
        EXPECT_EQ (mixer.isVisible(), on);
        EXPECT_TRUE (mixer.isTimerRunning());
    }
}

TEST (MixSection, EighteenStripsInTwoRowsOverlapByTwoPixelsEachBoundToItsVoice)
{
    EditorRig rig;
    rig.open();
    auto& mixer = mix_section (rig);
    auto& context = rig.context();
    // One child per voice, eighteen in all, in voice order.
    ASSERT_EQ (mixer.getNumChildComponents(), 18);

    // Strips are 140 pixels wide and placed every 138 pixels from x 9, so neighbours overlap by
    // two, and voice 8 lands at 9 + 8 × 138 = 1113. Row one spans y -2 to -2 + 336 = 334, and row
    // two starts at 335, so the rows never touch.
    const struct
    {
        int voice;
        juce::Rectangle<int> bounds;
    } places[] {
        { 0, { 9, -2, 140, 336 } },
        { 1, { 147, -2, 140, 336 } },
        { 8, { 1113, -2, 140, 336 } },
        { 9, { 9, 335, 140, 336 } },
        { 17, { 1113, 335, 140, 336 } },
    };
    for (const auto& [voice, bounds] : places)
        EXPECT_EQ (mixer.strips[(std::size_t) voice]->getBounds(), bounds) << voice;

    for (int voice = 0; voice < 18; ++voice)
    {
        auto& strip = *mixer.strips[(std::size_t) voice];
        EXPECT_EQ (mixer.getChildComponent (voice), &strip) << voice;
        EXPECT_EQ (strip.voice, voice);
        // A fresh strip holds a meter of -1, below an empty bar, and its fader has no meter to
        // show yet.
        EXPECT_EQ (strip.meter, -1.0f);
        EXPECT_EQ (strip.level_slider.meter_display, 0.0f);

        // Neighbours in a row share exactly two pixels; the rows do not touch.
        if (voice % 9 != 8)
        {
            // The condition voice % 9 != 8 skips the last strip of each row, which has no
            // right-hand neighbour in its row.
            EXPECT_EQ (strip.getBounds().getIntersection (mixer.strips[(std::size_t) voice + 1]->getBounds()).getWidth(), 2) << voice;
        }
        if (voice < 9)
        {
            EXPECT_FALSE (strip.getBounds().intersects (mixer.strips[(std::size_t) voice + 9]->getBounds())) << voice;
        }

        // Children back to front, at their places, bound to the voice's channel.
        const juce::Component* children[] { &strip.level_slider, &strip.edit_button, &strip.mute_button, &strip.solo_button };
        // Each child's bounds inside its strip, listed in the same order as the children array.
        const juce::Rectangle<int> child_bounds[] { { 33, 45, 75, 275 }, { 17, 302, 21, 21 }, { 54, 296, 32, 32 }, { 96, 296, 32, 32 } };
        ASSERT_EQ (strip.getNumChildComponents(), 4);
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ (strip.getChildComponent (c), children[c]) << voice << " " << c;
            EXPECT_EQ (children[c]->getBounds(), child_bounds[c]) << voice << " " << c;
            EXPECT_TRUE (children[c]->isVisible()) << voice << " " << c;
        }
        const auto& mixer_params = channel (rig, voice);
        // component_parameters maps each control to the parameter it edits. Its at() throws if a
        // control was never bound.
        EXPECT_EQ (context.component_parameters.at (&strip.level_slider), mixer_params.gain.get()) << voice;
        EXPECT_EQ (context.component_parameters.at (&strip.mute_button), mixer_params.mute.get()) << voice;
        EXPECT_EQ (context.component_parameters.at (&strip.solo_button), mixer_params.solo.get()) << voice;

        const juce::Colour colour { quenz::gui::voice_colours[(std::size_t) voice] };
        EXPECT_EQ (strip.level_slider.colour, colour) << voice;
        EXPECT_EQ (strip.mute_button.colour, colour) << voice;
        EXPECT_FALSE (strip.solo_button.outline) << voice;
        // At rest, the strip's text is its voice's name.
        EXPECT_EQ (strip.current_text(), juce::String (std::string (quenz::gui::voice_names[(std::size_t) voice]))) << voice;
    }
}

TEST (MixSection, AStripsMeterFollowsItsVoicesPeakGainAndSoundingFlag)
{
    struct Input
    {
        float peak, gain_db;
        bool sounding;
    };
    // A NaN expected meter marks the cases that check only the bar. The fader's floor and a -70 dB
    // signal need an empty bar, whatever the meter.
    constexpr auto unchecked = not_a_number;
    const struct
    {
        const char* what;
        Input input;
        int ticks;
        float meter, bar_height; // after the ticks, from a strip at rest on an empty bar
    } cases[] {
        // The bar shows the first tick's rise only on the tick after.
        { "full scale at 0 dB, one tick", { 1.0f, 0.0f, true }, 1, 0.75f * 60.0f / 66.0f, 0.0f },
        { "full scale at 0 dB, two ticks", { 1.0f, 0.0f, true }, 2, 0.9375f * 60.0f / 66.0f, 206.0f * 0.9375f * 60.0f / 66.0f },
        { "full scale at 0 dB, settled", { 1.0f, 0.0f, true }, 60, 60.0f / 66.0f, 206.0f * 60.0f / 66.0f },
        { "four times full scale", { 4.0f, 0.0f, true }, 60, 1.0f, 206.0f },
        { "full scale pushed up 12 dB", { 1.0f, 12.0f, true }, 60, 1.0f, 206.0f },
        { "the fader at its floor", { 1.0f, quenz::dsp::VoiceMixerParams::gainMinDb, true }, 60, unchecked, 0.0f },
        { "-60 dB", { 0.001f, 0.0f, true }, 60, 0.0f, 0.0f },
        { "-40 dB pulled down 30 dB", { 0.01f, -30.0f, true }, 60, unchecked, 0.0f },
        { "a loud voice no longer sounding", { 1.0f, 0.0f, false }, 60, 0.0f, 0.0f },
        { "a peak that is no number", { not_a_number, 0.0f, true }, 60, 0.0f, 0.0f },
        { "an infinite peak", { infinite, 0.0f, true }, 60, 1.0f, 206.0f },
    };

    EditorRig rig;
    rig.open();
    auto& mixer = mix_section (rig);
    auto& strip = *mixer.strips[13];
    // Height of the bar drawn from the value the fader was last given. While the meter moves, this
    // value trails it by a tick.
    const auto bar_height = [&] { return quenz::gui::strip_level_bar (strip.level_slider.meter_display).getHeight(); };
    for (const auto& c : cases)
    {
        // Each case starts at rest on an empty bar, so no case inherits the previous case's level.
        strip.meter = 0.0f;
        strip.level_slider.meter_display = 0.0f;
        // The peak and sounding flags are atomics on the voice. The strip's timer tick reads them
        // together with the channel gain.
        drum (rig, 13).peak.store (c.input.peak);
        drum (rig, 13).sounding.store (c.input.sounding);
        set_gain_db (rig, 13, c.input.gain_db);
        for (int t = 0; t < c.ticks; ++t)
            mixer.timerCallback();
        if (! std::isnan (c.meter))
        {
            EXPECT_NEAR (strip.meter, c.meter, 1.0e-3f) << c.what;
        }
        // Even a NaN or infinite peak must leave the meter a finite number.
        EXPECT_TRUE (std::isfinite (strip.meter)) << c.what;
        EXPECT_NEAR (bar_height(), c.bar_height, 0.5f) << c.what;
    }

    // Once the voice stops, a tenth of the way down per tick; the bar follows every other tick.
    drum (rig, 13).peak.store (1.0f);
    drum (rig, 13).sounding.store (true);
    set_gain_db (rig, 13, 0.0f);
    // Sixty ticks settle the meter at full scale's 60/66 before the voice is stopped.
    for (int t = 0; t < 60; ++t)
        mixer.timerCallback();
    drum (rig, 13).sounding.store (false);
    std::vector<float> bars;
    for (int t = 0; t < 4; ++t)
    {
        const auto before = strip.meter;
        mixer.timerCallback();
        // Each silent tick multiplies the meter by 0.9, so from 0.909 it goes to 0.818, then
        // 0.736.
        EXPECT_NEAR (strip.meter, 0.9f * before, 1.0e-6f) << t;
        bars.push_back (bar_height());
    }
    // The first silent tick moves only the meter, so the bar still shows the settled height. The
    // bar then repaints on the second and fourth ticks and holds on the third.
    EXPECT_NEAR (bars[0], 206.0f * 60.0f / 66.0f, 0.5f);
    EXPECT_LT (bars[1], bars[0]);
    EXPECT_EQ (bars[2], bars[1]);
    EXPECT_LT (bars[3], bars[2]);

    // Each strip reads its own voice: the silent neighbours rose from below an empty bar to it.
    for (const auto neighbour : { 12u, 14u })
    {
        EXPECT_NEAR (mixer.strips[neighbour]->meter, 0.0f, 1.0e-6f) << neighbour;
        EXPECT_LE (mixer.strips[neighbour]->meter, 0.0f) << neighbour;
    }
}

TEST (MixSection, APadHitPlayedThroughTheProcessorLightsItsStripUntilTheVoiceFallsSilent)
{
    EditorRig rig;
    rig.open();
    auto& plugin = rig.plugin;
    auto& mixer = mix_section (rig);
    // 1152 / 48000 = 0.024 s, so each block is matched by exactly one meter tick.
    constexpr int block = 1152; // 24 ms at 48 kHz: one meter tick per block
    plugin.prepareToPlay (48000.0, block);
    juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), block);
    juce::MidiBuffer midi;

    // Queues a hit with the value 64 on kick a's trigger for the next processBlock to play.
    drum (rig, 0).getTrigger().pendingHit.exchange (64);
    // Three blocks with a tick after each, so the meter has seen the voice's peak for three ticks.
    for (int b = 0; b < 3; ++b)
    {
        plugin.processBlock (buffer, midi);
        mixer.timerCallback();
    }
    EXPECT_TRUE (drum (rig, 0).sounding.load());
    EXPECT_GT (mixer.strips[0]->meter, 0.3f);
    EXPECT_GT (quenz::gui::strip_level_bar (mixer.strips[0]->level_slider.meter_display).getHeight(), 60.0f);
    // Kick b got no hit, so it stays at or below an empty bar.
    EXPECT_LE (mixer.strips[1]->meter, 0.0f);

    // Ten seconds at most: the kick decays, stops sounding, and its bar empties.
    int blocks = 0;
    // 420 blocks × 24 ms is about ten seconds. After that the loop gives up, and the test fails on
    // the sounding check below.
    while (drum (rig, 0).sounding.load() && blocks < 420)
    {
        // Each block starts from an empty buffer.
        buffer.clear();
        plugin.processBlock (buffer, midi);
        mixer.timerCallback();
        ++blocks;
    }
    EXPECT_FALSE (drum (rig, 0).sounding.load());
    // After the voice stops, 120 ticks of falling by a tenth leave 0.9^120 ≈ 3 × 10⁻⁶ of the
    // level, well under the 1e-4 tolerance.
    for (int t = 0; t < 120; ++t)
        mixer.timerCallback();
    EXPECT_NEAR (mixer.strips[0]->meter, 0.0f, 1.0e-4f);
    EXPECT_NEAR (quenz::gui::strip_level_bar (mixer.strips[0]->level_slider.meter_display).getHeight(), 0.0f, 0.05f);
}

TEST (MixSection, TheAudioThreadPlaysOnWhileTheMetersFollowIt)
{
    EditorRig rig;
    rig.open();
    auto& plugin = rig.plugin;
    auto& mixer = mix_section (rig);
    // Mix mode is on, so the mixer is shown while the audio plays.
    rig.context().mix_mode.set (true);
    constexpr int block = 256;
    plugin.prepareToPlay (48000.0, block);

    // Every timer of the editor runs meanwhile: the meters', the pattern picture's, the blink.
    float loudest = 0.0f;
    // Keeps the highest meter that any strip has reached, across all reads.
    const auto read_meters = [&] {
        for (const auto* strip : mixer.strips)
            loudest = std::max (loudest, strip->meter);
    };
    // On every fifth block index, queues a hit on voice b % 18, so the hits move across the voices
    // over the run. The count the helper returns must be zero.
    const auto allocations = quenz::test::play_while_the_editor_runs (
        plugin, block, 600, [&] (int b) {
            if (b % 5 == 0)
                drum (rig, b % 18).getTrigger().pendingHit.exchange (64);
        },
        read_meters);

    EXPECT_EQ (allocations, 0u);
    // The meters move on their own 24 ms timer, which a busy machine may run late, even after
    // the last block: the last blocks' peaks stay for it to read, so they are waited for.
    EXPECT_TRUE (quenz::test::pumpMessagesUntil ([&] {
        read_meters();
        return loudest > 0.0f;
    })) << loudest;
    // No strip may end with a NaN or infinite meter.
    for (const auto* strip : mixer.strips)
        EXPECT_TRUE (std::isfinite (strip->meter));
}

namespace
{
// Mixer tests that use synthesised mouse events in a real window; every test starts in mix mode.
class MixSectionClicks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here comes before rig.open(), so no window exists, which TearDown checks for.
        if (! GuiDriver::display_available())
            GTEST_SKIP() << "no X display (scripts/test.sh runs these under Xvfb)";
        rig.open();
        rig.context().mix_mode.set (true);
        // The driver needs the open window, so it is built here and held in an optional.
        driver.emplace (*rig.window, rig.inner());
    }
    void TearDown() override
    {
        // The driver goes first. Then the window's host context is cleared, because a
        // FakeHostContext set by a test is a local of that test and is already gone by now.
        driver.reset();
        if (rig.window != nullptr)
            rig.window->setHostContext (nullptr);
    }

    Voice_Mix_Section& strip (int voice) { return *mix_section (rig).strips[(std::size_t) voice]; }
    juce::AudioProcessorParameter& solo (int voice) { return *channel (rig, voice).solo; }
    juce::AudioProcessorParameter& mute (int voice) { return *channel (rig, voice).mute; }

    EditorRig rig;
    std::optional<GuiDriver> driver;
};
} // namespace

TEST_F (MixSectionClicks, CtrlClickOnALitSoloClearsEverySoloAndAPlainClickOnlyItsOwn)
{
    const juce::ModifierKeys ctrl_click { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
    const struct
    {
        const char* what;
        int clicked;
        juce::ModifierKeys mods;
        std::vector<int> soloed_after; // from solos on 2, 10 and 17
    } cases[] {
        { "a plain click on a lit solo", 10, juce::ModifierKeys::leftButtonModifier, { 2, 17 } },
        { "a plain click on a dark solo", 5, juce::ModifierKeys::leftButtonModifier, { 2, 5, 10, 17 } },
        { "ctrl and a click on a lit solo", 10, ctrl_click, {} },
        { "ctrl and a click on a dark solo", 5, ctrl_click, { 2, 5, 10, 17 } },
    };
    for (const auto& c : cases)
    {
        // Every case starts with solos on voices 2, 10 and 17 and on no others.
        for (int voice = 0; voice < 18; ++voice)
            solo (voice).setValueNotifyingHost (voice == 2 || voice == 10 || voice == 17 ? 1.0f : 0.0f);
        // Made after the solos are set, so the setup above is not counted.
        const quenz::test::GesturePairCounter gestures { rig.plugin };
        driver->click (in_strip (c.clicked, solo_button), c.mods);
        for (int voice = 0; voice < 18; ++voice)
        {
            const auto expected = std::find (c.soloed_after.begin(), c.soloed_after.end(), voice) != c.soloed_after.end();
            // The parameter, read as on at 0.5 and above, and the button's toggle state must both
            // match the expected set.
            EXPECT_EQ (solo (voice).getValue() >= 0.5f, expected) << c.what << ": voice " << voice;
            EXPECT_EQ (strip (voice).solo_button.getToggleState(), expected) << c.what << ": voice " << voice;
        }
        // Whatever the click does to the other solos, it records exactly one gesture pair on the
        // clicked voice's solo.
        EXPECT_EQ (gestures.pairs (solo (c.clicked).getParameterIndex()), 1) << c.what;
    }

    // A plain click on a dark mute sets it fully on.
    driver->click (in_strip (4, mute_button));
    EXPECT_EQ (mute (4).getValue(), 1.0f);
    EXPECT_TRUE (strip (4).mute_button.getToggleState());
}

TEST_F (MixSectionClicks, APressOnAStripOrItsEditButtonSelectsTheVoiceAndOnlyAChangeSignals)
{
    auto& context = rig.context();
    // Starts from kick a, voice 0, so choosing tom l is a change.
    context.edit_voice.set (quenz::Voice::Kick_A);
    int signals = 0;
    context.connections += context.edit_voice.changeBroadcaster.connect ([&] { ++signals; });

    // The cases run in order, and each starts where the last one left off. Once rimshot is chosen,
    // a click on another strip's fader or mute leaves it selected and sends no signal.
    const struct
    {
        const char* what;
        int voice;
        juce::Point<float> where;
        int selected, signals;
    } cases[] {
        { "the background of tom l", 7, strip_background, 7, 1 },
        { "tom l again", 7, strip_background, 7, 0 },
        { "the edit button of crash", 17, edit_button, 17, 1 },
        { "just above the fader of rimshot", 10, { 70.0f, 42.0f }, 10, 1 },
        { "the fader of kick b", 1, fader_track, 10, 0 },
        { "the mute of clap", 9, mute_button, 10, 0 },
    };
    for (const auto& c : cases)
    {
        // Reset for each case, so the count is this click's alone.
        signals = 0;
        driver->click (in_strip (c.voice, c.where));
        EXPECT_EQ ((int) quenz::toIndex (context.edit_voice.get()), c.selected) << c.what;
        EXPECT_EQ (signals, c.signals) << c.what;
    }

    // The edit voice's strip, and only it, draws the line under its fader.
    const auto line_at = [&] (int voice) {
        auto& s = strip (voice);
        return s.createComponentSnapshot (s.getLocalBounds(), true, 1.0f).getPixelAt (8, 289);
    };
    EXPECT_EQ (line_at (10), juce::Colour { quenz::gui::voice_colours[10] });
    EXPECT_NE (line_at (7), juce::Colour { quenz::gui::voice_colours[7] });
}

TEST_F (MixSectionClicks, HoveringTheFaderShowsTheGainAndADragUpdatesItAtOnce)
{
    set_gain_db (rig, 6, -6.0f);
    auto& s = strip (6);
    const auto& gain = *channel (rig, 6).gain;
    const auto gain_text = [&] { return gain.getText (gain.getValue(), 0); };

    // Over the strip's background, the text is the voice's name: hat op for voice 6.
    driver->move (in_strip (6, strip_background));
    EXPECT_EQ (s.current_text(), "hat op");
    driver->move (in_strip (6, fader_track));
    EXPECT_TRUE (s.level_slider.hovered);
    EXPECT_EQ (s.current_text(), gain_text());
    const auto before = s.current_text();

    // The cap's centre, then 60 pixels up.
    const auto cap = juce::Point { 73.0f, 45.0f + 22.0f + 192.0f * (1.0f - gain.getValue()) };
    driver->press (in_strip (6, cap));
    // Two drag steps of 30 pixels each move the cap up and raise the gain above -6 dB. The text
    // must follow during the drag, before the release.
    driver->drag (in_strip (6, cap - juce::Point { 0.0f, 30.0f }));
    driver->drag (in_strip (6, cap - juce::Point { 0.0f, 60.0f }));
    EXPECT_GT (gain.get(), -6.0f);
    EXPECT_EQ (s.current_text(), gain_text());
    EXPECT_NE (s.current_text(), before);
    driver->release (in_strip (6, cap - juce::Point { 0.0f, 60.0f }));

    // Moving off the fader ends its hover, and the voice name comes back.
    driver->move (in_strip (6, strip_background));
    EXPECT_FALSE (s.level_slider.hovered);
    EXPECT_EQ (s.current_text(), "hat op");
}

TEST_F (MixSectionClicks, ARightClickOnMuteSoloOrTheFaderAsksTheHostAndChangesNothing)
{
    quenz::test::FakeHostContext host;
    // Installs a fake host context that records what the right clicks ask of the host.
    rig.window->setHostContext (&host);
    const quenz::test::GesturePairCounter gestures { rig.plugin };
    const auto right = juce::ModifierKeys::rightButtonModifier;
    const auto& mixer_params = channel (rig, 15);
    const auto gain_before = mixer_params.gain->getValue();

    driver->click (in_strip (15, mute_button), right);
    driver->click (in_strip (15, solo_button), right);
    // The track point is off the cap, so this right click lands on the fader's body rather than
    // grabbing the cap.
    driver->click (in_strip (15, fader_track), right);

    ASSERT_EQ (host.requests.size(), 3u);
    EXPECT_EQ (host.requests[0].parameter, mixer_params.mute.get());
    EXPECT_EQ (host.requests[1].parameter, mixer_params.solo.get());
    EXPECT_EQ (host.requests[2].parameter, mixer_params.gain.get());
    EXPECT_FALSE (mixer_params.mute->get());
    EXPECT_FALSE (mixer_params.solo->get());
    EXPECT_EQ (mixer_params.gain->getValue(), gain_before);
    // None of the three right clicks starts a gesture on any parameter.
    EXPECT_EQ (gestures.parameters_touched(), 0);
}
