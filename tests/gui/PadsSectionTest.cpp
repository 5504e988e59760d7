// The pads: their places and hexagons, the flash driven by the trigger counters, the dimmed
// look of silenced voices and the note overlay (no display needed); then presses, buttons and
// drags through a real window (Xvfb in CI; skipped without a display), down to the audio the
// processor renders for a pad hit.
#include <gtest/gtest.h>

#include <gui/Help_Tips.h>
#include <gui/Pads_Section.h>
#include <gui/Tooltip.h>
#include <parameters/blocks/VoiceMixerParams.h>

#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "support/gui/EditorOnDesktop.h"
#include "support/gui/EditorSupport.h"
#include "support/gui/GuiDriver.h"

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>

using quenz::Voice;
using quenz::gui::Pad;
using quenz::gui::Pads_Section;
using quenz::test::EditorRig;
using quenz::test::GuiDriver;
using quenz::test::num_voices;
using quenz::test::ScopedLogCapture;

namespace
{
// The pads are row five of the editor's rows. The cast throws if that row holds another component.
Pads_Section& pads_of (const EditorRig& rig)
{
    return dynamic_cast<Pads_Section&> (*rig.inner().row_child (5));
}

juce::AudioProcessorParameter& mixer_switch (EditorRig& rig, Voice voice, bool solo)
{
    auto& mixer = *rig.plugin.drumVoices[voice].mixerParams;
    // The static_cast gives both branches of the conditional one common type, the base parameter
    // class.
    return solo ? static_cast<juce::AudioProcessorParameter&> (*mixer.solo) : *mixer.mute;
}

/** One tick of the trigger counters, with `hits` new triggers counted for `voice`. */
void tick (EditorRig& rig, Voice voice, int hits)
{
    // Adds the hits to the voice's running total and fires changed, the signal the pads tick on. A
    // call with 0 hits is a tick with no new trigger.
    rig.plugin.triggerCounters.counters[quenz::toIndex (voice)] += (std::uint64_t) hits;
    rig.plugin.triggerCounters.changed();
}

/** A point of a pad, in the editor's design coordinates. */
juce::Point<float> in_editor (const Pads_Section& section, Voice voice, juce::Point<float> local)
{
    // The section's offset, plus the pad's offset in the section, plus the point inside the pad.
    return (section.getPosition() + section.pad (voice).getPosition()).toFloat() + local;
}

// Inside the hexagon, near the middle of the 210 × 184 box.
const juce::Point<float> pad_centre { 105.0f, 100.0f };
// Inside the box but outside the hexagon.
const juce::Point<float> box_corner { 3.0f, 3.0f };
/** The middle of a pad's button, inside its half-ellipse. */
const juce::Point<float> pad_button { 104.5f, 50.0f };
} // namespace

TEST (Pads, SitInTheirHoneycombWithNoPointInTwoHexagons)
{
    EditorRig rig;
    rig.open();
    auto& section = pads_of (rig);
    // The pads share the mixer's area below the header and are shown by default.
    EXPECT_EQ (section.getBounds(), juce::Rectangle<int> (0, 55, 1250, 667));
    EXPECT_TRUE (section.isVisible());

    // Seven columns about 162 pixels apart and five rows about 95 pixels apart. In the first two
    // bands the pads alternate between the upper and lower row, and the last band uses only the
    // even columns.
    const int x[] { 38, 200, 362, 524, 686, 848, 1011 };
    const int y[] { 51, 146, 240, 335, 429 };
    const juce::Point<int> expected[] {
        { x[0], y[0] },
        { x[1], y[1] },
        { x[2], y[0] },
        { x[3], y[1] },
        { x[4], y[0] },
        { x[5], y[1] },
        { x[6], y[0] },
        { x[0], y[2] },
        { x[1], y[3] },
        { x[2], y[2] },
        { x[3], y[3] },
        { x[4], y[2] },
        { x[5], y[3] },
        { x[6], y[2] },
        { x[0], y[4] },
        { x[2], y[4] },
        { x[4], y[4] },
        { x[6], y[4] },
    };
    ASSERT_EQ (section.getNumChildComponents(), num_voices);
    for (int v = 0; v < num_voices; ++v)
    {
        auto& pad = section.pad ((Voice) v);
        EXPECT_EQ (section.getChildComponent (v), &pad);
        EXPECT_EQ (pad.getBounds(), juce::Rectangle<int> (expected[v].x, expected[v].y, 210, 184)) << v;
        EXPECT_TRUE (pad.isVisible()) << v;
        // Every pad's edit button sits at the same place in its box.
        EXPECT_EQ (pad.edit_button->getBounds(), juce::Rectangle<int> (72, 27, 65, 35));
        EXPECT_EQ (pad.random_button->help_id, 10);
        // Only the edit voice's pad (kick a, the default) offers the randomiser.
        EXPECT_EQ (pad.random_button->isVisible(), v == 0) << v;
        EXPECT_EQ (pad.edit_button->isVisible(), v != 0) << v;
    }

    // Samples every second pixel of the section in both directions and counts the pads that own
    // each point, both by box and by hitTest.
    int inside = 0;
    for (int py = 0; py < section.getHeight(); py += 2)
        for (int px = 0; px < section.getWidth(); px += 2)
        {
            int owners = 0;
            for (auto& pad : section.pads)
            {
                const auto local = juce::Point<int> (px, py) - pad.getPosition();
                owners += pad.getLocalBounds().contains (local) && pad.hitTest (local.x, local.y) ? 1 : 0;
            }
            EXPECT_LE (owners, 1) << px << ", " << py;
            // Sampling one pixel in four makes the lower bound a quarter of the eighteen boxes'
            // area, times 0.6: 18 × 210 × 184 / 4 = 173880, and 60% of that is 104328.
            inside += owners;
        }
    // The eighteen hexagons cover about two thirds of their boxes.
    EXPECT_GT (inside, 18 * 210 * 184 / 4 * 6 / 10);
}

TEST (Pads, FlashForHalfABeatWithADarkTickForEveryRepeatedHit)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        double tempo;
        bool edit_voice;
        std::vector<int> hit_ticks;
        const char* lit; // one letter per tick: L lit, - dark
    };
    // Each letter is one tick of the counters. At 240 bpm the pad stays lit for half as many ticks
    // as at 120. A second hit darkens its own tick and restarts the flash, which then stays lit
    // for the seven ticks after it.
    const Case cases[] {
        { "120 bpm: eight ticks", 120.0, false, { 0 }, "LLLLLLLL--" },
        { "240 bpm: four ticks", 240.0, false, { 0 }, "LLLL--" },
        { "a second hit within the flash", 120.0, false, { 0, 3 }, "LLL-LLLLLLL--" },
        { "a hit on the edit voice", 120.0, true, { 2 }, "LL-LLLLLLL" },
        { "tempo 0 counts as 120", 0.0, false, { 0 }, "LLLLLLLL--" },
        { "tempo -5 counts as 120", -5.0, false, { 0 }, "LLLLLLLL--" },
        { "tempo NaN counts as 120", nan, false, { 0 }, "LLLLLLLL--" },
        { "tempo infinity counts as 120", inf, false, { 0 }, "LLLLLLLL--" },
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.open();
        const auto voice = Voice::Clap;
        // Making clap the edit voice lights its pad before any hit, so its hit shows only as one
        // dark tick.
        if (c.edit_voice)
            rig.context().edit_voice.set (voice);
        // Zero, negative, NaN and infinite tempos must all give the 120 bpm timing.
        rig.plugin.hostTempo.store (c.tempo);
        auto& pad = pads_of (rig).pad (voice);

        std::string lit;
        for (int t = 0; t < (int) std::strlen (c.lit); ++t)
        {
            // A tick with no hit adds 0 to the counter but still advances the flash.
            tick (rig, voice, std::count (c.hit_ticks.begin(), c.hit_ticks.end(), t) > 0 ? 1 : 0);
            lit += pad.is_lit() ? 'L' : '-';
        }
        EXPECT_EQ (lit, c.lit) << c.what;
        // A pad that was never hit stays dark throughout.
        EXPECT_FALSE (pads_of (rig).pad (Voice::Crash).is_lit()) << c.what;
    }
}

TEST (Pads, SilencedVoicesLightAtAFractionAndASoloedOneNever)
{
    struct Case
    {
        const char* what;
        bool muted, soloed, other_soloed, lit;
        float brightness;
        int alpha;
    };
    // A mute, or a solo on another voice, dims a lit pad to 0.55 with alpha 140 (0.55 × 255 =
    // 140.25). A solo of its own keeps the pad at full whatever the mute or other solos. An unlit
    // pad shows 0.4 with alpha 102 (0.4 × 255).
    const Case cases[] {
        { "plain", false, false, false, true, 1.0f, 255 },
        { "muted", true, false, false, true, 0.55f, 140 },
        { "another voice soloed", false, false, true, true, 0.55f, 140 },
        { "soloed", false, true, false, true, 1.0f, 255 },
        { "soloed and muted", true, true, false, true, 1.0f, 255 },
        { "soloed with another", false, true, true, true, 1.0f, 255 },
        { "dark", true, false, false, false, 0.4f, 102 },
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.open();
        const auto voice = Voice::Tom_Low;
        // Each case sets all three switches on a fresh rig: tom low's mute and solo, and the
        // ride's solo.
        mixer_switch (rig, voice, false).setValueNotifyingHost (c.muted ? 1.0f : 0.0f);
        mixer_switch (rig, voice, true).setValueNotifyingHost (c.soloed ? 1.0f : 0.0f);
        mixer_switch (rig, Voice::Ride, true).setValueNotifyingHost (c.other_soloed ? 1.0f : 0.0f);
        auto& pad = pads_of (rig).pad (voice);
        // One counted hit lights the pad; without it the pad stays dark.
        if (c.lit)
            tick (rig, voice, 1);
        EXPECT_EQ (pad.brightness(), c.brightness) << c.what;
        EXPECT_EQ (pad.alpha(), c.alpha) << c.what;
    }
}

TEST (Pads, MidiModeShowsTheNotesAndTheMixerHidesEveryPad)
{
    // Each pad names two notes, separated by a slash.
    EXPECT_EQ (Pad::note_names (Voice::Kick_A), "C3/C1");
    EXPECT_EQ (Pad::note_names (Voice::Crash), "F4/F2");

    EditorRig rig;
    rig.open();
    auto& context = rig.context();
    auto& section = pads_of (rig);
    const auto crash_area = section.pad (Voice::Crash).getBoundsInParent();
    // A snapshot from before MIDI mode, to compare one pixel inside the crash pad against.
    const auto before = section.createComponentSnapshot (crash_area);
    context.midi_mode.set (true);
    EXPECT_TRUE (section.pad (Voice::Crash).midi_mode);
    EXPECT_NE (section.createComponentSnapshot (crash_area).getPixelAt (105, 92), before.getPixelAt (105, 92));

    // Mix mode hides every pad but leaves the section itself visible.
    context.mix_mode.set (true);
    EXPECT_TRUE (section.isVisible());
    for (auto& pad : section.pads)
        EXPECT_FALSE (pad.isVisible());
    context.mix_mode.set (false);
    for (auto& pad : section.pads)
        EXPECT_TRUE (pad.isVisible());
}

namespace
{
// Pad tests in a real window; at() maps a pad and a point inside it to editor coordinates.
class PadClicks : public quenz::test::EditorOnDesktopAfter<quenz::test::ScopedTestDataFolders>
{
protected:
    Pads_Section& section() { return pads_of (rig); }
    std::atomic<std::int32_t>& pending (Voice voice) { return rig.plugin.drumVoices[voice].getTrigger().pendingHit; }
    juce::Point<float> at (Voice voice, juce::Point<float> local) { return in_editor (section(), voice, local); }
};
} // namespace

TEST_F (PadClicks, APressInsideTheHexagonPlaysAndSelectsTheVoiceAndOutsideDoesNothing)
{
    auto& context = rig.context();
    int edit_changes = 0;
    // The scoped connection drops the counter when the test ends.
    const qlib::signals::scoped_connection counting = context.edit_voice.changeBroadcaster.connect ([&] { ++edit_changes; });

    struct Case
    {
        const char* what;
        Voice pad;
        juce::Point<float> local;
        Voice played; // the voice whose pending hit holds 64 afterwards, if any
        bool plays;
        Voice edit_voice_after;
        int changes;
    };
    // A box's corners lie outside its hexagon, so a press there neither plays nor selects. A
    // second press on snare b once it is the edit voice plays again but signals no change. Crash's
    // button selects crash without playing.
    const Case cases[] {
        { "the top-left corner of kick a's box", Voice::Kick_A, box_corner, Voice::Kick_A, false, Voice::Kick_A, 0 },
        { "the bottom-right corner of crash's box", Voice::Crash, { 207.0f, 181.0f }, Voice::Crash, false, Voice::Kick_A, 0 },
        { "inside snare b", Voice::Snare_B, pad_centre, Voice::Snare_B, true, Voice::Snare_B, 1 },
        { "snare b again, the edit voice", Voice::Snare_B, pad_centre, Voice::Snare_B, true, Voice::Snare_B, 0 },
        { "crash's edit button", Voice::Crash, pad_button, Voice::Crash, false, Voice::Crash, 1 },
    };
    for (const auto& c : cases)
    {
        // Sets -1 in every pending hit before each click, so a 64 afterwards can come only from
        // this click.
        for (int v = 0; v < num_voices; ++v)
            pending ((Voice) v).store (-1);
        edit_changes = 0;
        driver->click (at (c.pad, c.local));
        for (int v = 0; v < num_voices; ++v)
            EXPECT_EQ (pending ((Voice) v).load(), c.plays && (Voice) v == c.played ? 64 : -1) << c.what << ", voice " << v;
        EXPECT_EQ (context.edit_voice.get(), c.edit_voice_after) << c.what;
        EXPECT_EQ (edit_changes, c.changes) << c.what;
        // The pads take no keys: the editor keeps the focus.
        EXPECT_TRUE (rig.inner().hasKeyboardFocus (false)) << c.what;
    }
    // After the last case crash is the edit voice, so its pad now offers the randomiser and snare
    // b's pad shows its edit button again.
    EXPECT_TRUE (section().pad (Voice::Crash).random_button->isVisible());
    EXPECT_FALSE (section().pad (Voice::Snare_B).random_button->isVisible());
    EXPECT_TRUE (section().pad (Voice::Snare_B).edit_button->isVisible());
}

TEST_F (PadClicks, APadHitReachesTheAudioThreadAndThePadFlashes)
{
    constexpr int block = 512;
    rig.plugin.prepareToPlay (48000.0, block);
    juce::AudioBuffer<float> buffer { 2, block };
    juce::MidiBuffer midi;
    // Renders eight blocks with empty MIDI and returns the loudest sample magnitude seen on
    // channel 0.
    const auto render = [&] {
        float loudest = 0.0f;
        for (int i = 0; i < 8; ++i)
        {
            midi.clear();
            rig.plugin.processBlock (buffer, midi);
            loudest = std::max (loudest, buffer.getMagnitude (0, block));
        }
        return loudest;
    };
    // No pad has been hit yet, so the voices render exact silence.
    EXPECT_EQ (render(), 0.0f);

    const auto voice = Voice::Conga_High;
    // The next tick of the trigger counters counts the hit; the edit voice's pad blinks dark once.
    // The pad is looked at in that very tick: a busy machine may run many ticks in one turn of
    // the message loop, and by the time the wait below sees the count the flash may be over.
    auto& pad = section().pad (voice);
    auto& triggers = rig.plugin.triggerCounters;
    std::optional<bool> flashed_at_count;
    // Runs on every tick of the counters and records the pad's state the first time the count
    // reads 1. Either retrig or a positive flash counts as flashed.
    const qlib::signals::scoped_connection watching = triggers.changed.connect ([&] {
        if (! flashed_at_count.has_value() && triggers.counters[quenz::toIndex (voice)] == 1)
            flashed_at_count = pad.retrig || pad.flash > 0.0;
    });
    driver->click (at (voice, pad_centre));
    // The click only queued the hit. Rendering plays it and returns pendingHit to -1.
    EXPECT_GT (render(), 0.01f);
    EXPECT_EQ (rig.plugin.drumVoices[voice].getTrigger().pendingHit.load(), -1);

    // Pumps the message loop until the counters' timer has counted the hit.
    ASSERT_TRUE (quenz::test::pumpMessagesUntil ([&] { return triggers.counters[quenz::toIndex (voice)] == 1; }));
    ASSERT_TRUE (flashed_at_count.has_value());
    EXPECT_TRUE (*flashed_at_count);
    // Releases the audio resources prepared at the start of this test.
    rig.plugin.releaseResources();
}

TEST_F (PadClicks, TheRandomButtonRandomisesTheEditVoiceWiderWithAlt)
{
    auto& kick = rig.plugin.drumVoices[Voice::Kick_A];
    // The first of the voice's main parameters, read to show that the randomiser changed
    // something.
    auto* main = kick.getMainParameters()[0];
    for (const bool alt : { false, true })
    {
        // A fresh log capture for each pass, so each count sees only that click's message.
        const ScopedLogCapture log;
        const auto before = main->getValue();
        // Alt with the left button asks for the wider randomisation, which the log reports as
        // calibration parameters true.
        driver->click (at (Voice::Kick_A, pad_button), alt ? juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier : juce::ModifierKeys::leftButtonModifier);
        EXPECT_EQ (log.count (std::string ("Randomizing parameter set: kick a all params (Calibration parameters: ") + (alt ? "true)" : "false)")), 1);
        EXPECT_NE (main->getValue(), before) << alt;
        EXPECT_EQ (kick.getTrigger().pendingHit.load(), -1) << "the button plays nothing";
    }
}

TEST_F (PadClicks, ADragExportsOnceWhenItLeavesTheHexagon)
{
    auto& context = rig.context();
    std::vector<juce::String> dragged;
    // Replaces the desktop drag with one that records the path, finishes at once and reports
    // success.
    context.external_drag = [&] (const juce::String& path, juce::Component*, std::function<void()> finished) {
        dragged.push_back (path);
        finished();
        return true;
    };
    const ScopedLogCapture log;
    const auto voice = Voice::Rimshot;

    // A press and a drag that stay inside the hexagon must render and export nothing.
    driver->press (at (voice, pad_centre));
    driver->drag (at (voice, pad_centre + juce::Point<float> (30.0f, 20.0f)));
    EXPECT_TRUE (dragged.empty()) << "inside the hexagon";
    EXPECT_EQ (log.count ("Rendering voice file "), 0);

    // The first drag point outside the hexagon renders the voice to a file and starts a single
    // export.
    driver->drag (at (voice, { 1.0f, 2.0f }));
    EXPECT_EQ (dragged.size(), 1u);
    driver->drag (at (voice, { -40.0f, 10.0f }));
    driver->drag (at (voice, { -80.0f, 10.0f }));
    driver->release (at (voice, { -80.0f, 10.0f }));
    EXPECT_EQ (dragged.size(), 1u) << "one export per press";
    EXPECT_EQ (log.count ("Rendering voice file "), 1);

    // A new press exports again.
    driver->press (at (voice, pad_centre));
    // A fresh press allows one more export.
    driver->drag (at (voice, { 1.0f, 2.0f }));
    driver->release (at (voice, { 1.0f, 2.0f }));
    EXPECT_EQ (dragged.size(), 2u);
}

TEST_F (PadClicks, HoveringAPadOffersTheExportHelp)
{
    auto& context = rig.context();
    // With tooltips on, hovering shows the tooltip as well as setting the topic.
    context.show_tooltips.set (true);
    driver->move (at (Voice::Block, pad_centre));
    EXPECT_EQ (context.hover_topic, Pad::export_help_id);
    EXPECT_EQ (context.tooltip->text, quenz::gui::help_texts[1]);
    EXPECT_TRUE (context.tooltip->isVisible());
    // x 1300 is past the 1250-pixel width of the editor area and off every pad, so the topic
    // clears to 0 and the tooltip hides.
    driver->move ({ 1300.0f, 100.0f });
    EXPECT_EQ (context.hover_topic, 0);
    EXPECT_FALSE (context.tooltip->isVisible());
}

TEST_F (PadClicks, TheAudioThreadPlaysPadHitsWithoutAllocatingWhileThePadsTick)
{
    // Under the sanitizers this is the race check between the pads and the audio block.
    constexpr int block = 256;
    // Prepared on the test thread before the audio thread starts.
    rig.plugin.prepareToPlay (48000.0, block);
    std::atomic<bool> done { false };
    std::atomic<std::size_t> allocations { 0 };
    std::atomic<float> loudest { 0.0f };
    // Plays blocks back to back with a 1 ms pause between them until done is set.
    std::thread audio { [&] {
        juce::AudioBuffer<float> buffer { 2, block };
        juce::MidiBuffer midi;
        // Reserves MIDI space before the loop, outside every allocation guard.
        midi.ensureSize (256);
        while (! done.load())
        {
            midi.clear();
            // Counts the allocations made during this one processBlock only.
            const quenz::test::AllocationGuard guard { false };
            rig.plugin.processBlock (buffer, midi);
            allocations += guard.getNumAllocations();
            // Only this thread writes loudest; the test thread only reads it.
            loudest = std::max (loudest.load(), buffer.getMagnitude (0, block));
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    } };
    // Sum of every voice's trigger count, nonzero once any hit has been counted.
    const auto counted = [&] {
        std::uint64_t sum = 0;
        for (const auto count : rig.plugin.triggerCounters.counters)
            sum += count;
        return sum;
    };
    // Twelve clicks cycling through the voices, with 40 ms of message handling after each, so the
    // pads keep ticking while blocks run.
    for (int i = 0; i < 12; ++i)
    {
        driver->click (at ((Voice) (i % num_voices), pad_centre));
        quenz::test::pumpMessagesFor (40);
    }
    // A hit sounds in a later block and is counted on the trigger counters' 33 ms timer, both of
    // which a busy machine may run late: they are waited for while the blocks go on.
    EXPECT_TRUE (quenz::test::pumpMessagesUntil ([&] { return loudest.load() > 0.0f && counted() > 0; }));
    // Stops the audio thread and joins it before its totals are read.
    done = true;
    audio.join();
    EXPECT_EQ (allocations.load(), 0u);
    EXPECT_GT (loudest.load(), 0.0f);
    EXPECT_GT (counted(), 0u);
    rig.plugin.releaseResources();
}
