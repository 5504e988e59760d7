// The edit section: what every voice's faders are bound to and called, how the pages follow the
// edit voice (no display needed); then calibrate and randomise buttons, the duck menu, solo and
// the drag-out button through a real window (Xvfb in CI; skipped without a display).
#include <gtest/gtest.h>

#include <gui/Edit_Section.h>
#include <gui/Help_Tips.h>
#include <gui/Tooltip.h>
#include <gui/Mix_Edit_Section.h>
#include <gui/Voice_Tables.h>
#include <parameters/blocks/VoiceMixerParams.h>

#include "support/GesturePairCounter.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "support/gui/EditorOnDesktop.h"
#include "support/gui/EditorSupport.h"
#include "support/gui/GuiDriver.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

using quenz::Voice;
using quenz::gui::Edit_Section;
using quenz::test::EditorRig;
using quenz::test::GuiDriver;
using quenz::test::num_voices;
using quenz::test::ScopedLogCapture;

namespace
{
Edit_Section& edit_of (const EditorRig& rig)
{
    // Row 7 of the editor is the edit section; a dynamic_cast to a reference throws std::bad_cast
    // if it is not.
    return dynamic_cast<Edit_Section&> (*rig.inner().row_child (7));
}

std::vector<std::string> labels (const quenz::gui::Voice_Edit_Page& page)
{
    // Collects the page's fader names in order, for comparison with the expected labels.
    std::vector<std::string> result;
    for (auto& fader : page.faders)
        result.emplace_back (fader.name);
    return result;
}

juce::AudioProcessorParameter& duck_flag (EditorRig& rig, Voice voice, Voice source)
{
    // Looks up the flag in voice's duck sources, indexed by source.
    return *rig.plugin.drumVoices[voice].mixerParams->duck.sources[source].get();
}

juce::AudioProcessorParameter& solo_of (EditorRig& rig, Voice voice)
{
    return *rig.plugin.drumVoices[voice].mixerParams->solo;
}
} // namespace

TEST (EditSection, EveryVoicesFadersCarryTheirLabels)
{
    using Labels = std::vector<std::string>;
    const Labels kick_fx { "sub", "exciter", "tilt", "satur", "reverb" };
    const Labels snare_fx { "disper", "exciter", "satur", "comp", "reverb" };
    const Labels tom_fx { "exciter", "drive", "satur", "comp", "reverb" };
    const Labels hat_fx { "ring", "exciter", "tilt", "satur", "reverb" };
    const Labels metal_fx { "ring", "tilt", "shape", "satur", "reverb" };
    const Labels toms { "freq", "sustain", "length", "rumble", "pulse" };
    const Labels congas { "tone", "pitch", "decay", "slap", "pulse" };
    // One pair per voice in Voice order, the synthesis page's labels and then the effects page's;
    // voices whose pages match share one list.
    const std::pair<Labels, Labels> expected[] {
        { { "freq", "length", "shape", "click", "tame" }, kick_fx },
        { { "freq", "length", "body", "click", "drive" }, kick_fx },
        { { "size", "repitch", "ring", "sizzle", "spark" }, snare_fx },
        { { "freq", "repitch", "body", "sizzle", "spark" }, snare_fx },
        { { "bright", "repitch", "decay", "tone", "cutoff" }, hat_fx },
        { { "bright", "repitch", "decay", "depth", "cutoff" }, hat_fx },
        { { "bright", "repitch", "decay", "attack", "cutoff" }, hat_fx },
        { toms, tom_fx },
        { toms, tom_fx },
        { { "pitch", "hands", "spread", "early", "late" }, snare_fx },
        { { "pitch 1", "pitch 2", "decay", "snappy", "cutoff" }, snare_fx },
        { congas, tom_fx },
        { congas, tom_fx },
        { { "repitch", "length", "bell", "noise", "cutoff" }, metal_fx },
        { { "freq", "decay", "harm", "pulse", "force" }, tom_fx },
        { { "pitch", "osc 1", "osc 2", "snappy", "cutoff" }, metal_fx },
        { { "freq", "reso", "decay", "tone", "cutoff" }, snare_fx },
        { { "freq", "length", "pitch", "reso", "warp" }, metal_fx },
    };
    // Keeps the table the same length as the voice list at compile time.
    static_assert (std::size (expected) == quenz::numVoices);

    EditorRig rig;
    rig.open();
    auto& context = rig.context();
    auto& edit = edit_of (rig);
    std::set<std::string> bipolar, inverted;
    for (int v = 0; v < num_voices; ++v)
    {
        // Each switch of the edit voice relabels and rebinds both pages, so labels and bindings
        // are read after it.
        context.edit_voice.set ((Voice) v);
        EXPECT_EQ (labels (*edit.synth), expected[v].first) << v;
        EXPECT_EQ (labels (*edit.effects), expected[v].second) << v;
        for (const auto* page : { (quenz::gui::Voice_Edit_Page*) edit.synth, (quenz::gui::Voice_Edit_Page*) edit.effects })
            for (auto& fader : page->faders)
            {
                ASSERT_NE (fader.parameter(), nullptr) << v;
                const auto id = fader.parameter()->paramID.toStdString();
                // Ids are gathered across all voices into sets, so a parameter met more than once
                // counts once.
                if (fader.bipolar)
                    bipolar.insert (id);
                if (fader.inverted)
                    inverted.insert (id);
            }
    }
    // The synthesis page's centred faders, then the tilts on the effects page.
    std::set<std::string> expected_bipolar { "cowbell_pitch", "hat_a_pitch", "tonal_tonality" };
    int repitch = 0, tilts = 0;
    // Ids outside the named three are sorted into repitch and tilt counts; the size check then
    // proves nothing else is bipolar: 3 named, 3 repitch and 8 tilts, 14 in all.
    for (const auto& id : bipolar)
        if (! expected_bipolar.contains (id))
        {
            repitch += id.find ("repitch") != std::string::npos ? 1 : 0;
            tilts += id.ends_with ("_tilt") ? 1 : 0;
        }
    for (const auto& id : expected_bipolar)
        EXPECT_TRUE (bipolar.contains (id)) << id;
    EXPECT_EQ (repitch, 3);
    EXPECT_EQ (bipolar.size(), expected_bipolar.size() + 3 + (std::size_t) tilts);
    EXPECT_EQ (tilts, 2 + 3 + 3) << "kicks, hats, and ride, cowbell and crash";
    EXPECT_EQ (inverted, (std::set<std::string> { "snare_a_snare_size", "snare_a_snare_decay01" }));

    // With kick a's pitch bit set its first fader reads "pitch".
    context.edit_voice.set (Voice::Kick_A);
    auto& pitch = rig.plugin.getState().nonParams.voice_pitch_states;
    // Setting bit 0 of the pitch states changes only kick a's first synthesis label, while its
    // effects labels stay as they were.
    pitch.set (pitch.get() | 1u);
    EXPECT_EQ (labels (*edit.synth)[0], "pitch");
    EXPECT_EQ (labels (*edit.effects), kick_fx);
}

TEST (EditSection, AnEditVoiceChangeRecoloursAndRebindsEveryControl)
{
    EditorRig rig;
    rig.open();
    auto& context = rig.context();
    auto& edit = edit_of (rig);
    auto& mix = *edit.mix;
    // The faders' and knobs' images arrive from the worker.
    for (const int index : { 2, 9, 10 })
        ASSERT_TRUE (quenz::test::pumpMessagesUntil ([&] { return context.get_image (index)->isValid(); })) << index;
    // The two voices' colours as ARGB values that every control is expected to take.
    const juce::Colour kick_a { 0xffffc180 }, snare_b { 0xffffd452 };

    // Fifteen colours in all: five synthesis faders, five effects faders, three knobs, solo and
    // mute.
    const auto colours = [&] {
        std::vector<juce::Colour> result;
        for (const auto* page : { (quenz::gui::Voice_Edit_Page*) edit.synth, (quenz::gui::Voice_Edit_Page*) edit.effects })
            for (auto& fader : page->faders)
                result.push_back (fader.colour);
        for (auto* knob : { mix.pan_knob, mix.level_knob, mix.duck_knob })
            result.push_back (knob->colour);
        result.push_back (mix.solo_button->colour);
        result.push_back (mix.mute_button->colour);
        return result;
    };
    /** Pixels of the knobs' icons near a colour. */
    const auto icon_pixels_near = [&] (juce::Colour colour) {
        int count = 0;
        for (auto* knob : { mix.pan_knob, mix.level_knob, mix.duck_knob })
        {
            const auto image = knob->createComponentSnapshot (knob->getLocalBounds());
            // Scans a 28 by 28 square, x and y from 43 to 70, of each knob's snapshot, counting
            // pixels whose summed RGB difference from the colour is under 12.
            for (int y = 43; y < 71; ++y)
                for (int x = 43; x < 71; ++x)
                {
                    const auto p = image.getPixelAt (x, y);
                    count += std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen()) + std::abs (p.getBlue() - colour.getBlue()) < 12 ? 1 : 0;
                }
        }
        return count;
    };

    EXPECT_EQ (colours(), std::vector<juce::Colour> (15, kick_a));
    EXPECT_GT (icon_pixels_near (kick_a), 60);
    context.edit_voice.set (Voice::Snare_B);
    EXPECT_EQ (colours(), std::vector<juce::Colour> (15, snare_b));
    EXPECT_GT (icon_pixels_near (snare_b), 60);
    // No kick a pixels left shows the icons were redrawn in the new colour.
    EXPECT_EQ (icon_pixels_near (kick_a), 0);

    auto& snare = rig.plugin.drumVoices[Voice::Snare_B];
    EXPECT_EQ (edit.synth->faders[0].parameter(), snare.getMainParameters()[0]);
    EXPECT_EQ (mix.level_knob->parameter(), snare.mixerParams->gain.get());
    EXPECT_EQ (&mix.solo_button->attachment->getParameter(), snare.mixerParams->solo.get());

    // The old voice's parameters reach nothing on the pages any more.
    const auto before = edit.createComponentSnapshot (edit.getLocalBounds());
    auto& kick = rig.plugin.drumVoices[Voice::Kick_A];
    for (auto* parameter : kick.getMainParameters())
        parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 0.95f : 0.05f);
    kick.mixerParams->gain->setValueNotifyingHost (0.1f);
    kick.mixerParams->solo->setValueNotifyingHost (1.0f);
    quenz::test::pumpMessagesFor (100); // five of the listeners' ticks, had a change been left to them
    const auto after = edit.createComponentSnapshot (edit.getLocalBounds());
    int changed = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (changed, 0);
}

TEST (EditSection, TheDuckRowsListTheOtherVoicesAndTheSummaryFollowsTheHost)
{
    EditorRig rig;
    rig.open();
    auto& context = rig.context();
    auto& menu = *edit_of (rig).mix->duck_menu;

    std::vector<std::string_view> expected;
    // The rows list every voice but the edit voice, kick a at index 0, in voice order, followed by
    // a clear row.
    for (int v = 1; v < num_voices; ++v)
        expected.push_back (quenz::gui::voice_names[(std::size_t) v]);
    expected.push_back ("clear");
    EXPECT_EQ (std::vector<std::string_view> (menu.row_names.begin(), menu.row_names.end()), expected);
    EXPECT_EQ (menu.summary, "none");
    EXPECT_EQ (menu.row_voices[0], Voice::Kick_B);

    struct Case
    {
        Voice source;
        float value;
        std::string_view summary;
    };
    // Cases run in turn on kick a's flags, so each summary counts all the earlier ones: crash
    // alone, then snare a shown first plus one, then cowbell added, then snare a removed, which
    // leaves cowbell plus crash.
    const Case cases[] {
        { Voice::Crash, 1.0f, "crash" },
        { Voice::Snare_A, 1.0f, "snare a, +1" },
        { Voice::Cowbell, 1.0f, "snare a, +2" },
        { Voice::Snare_A, 0.0f, "cowbell, +1" },
    };
    for (const auto& c : cases)
    {
        duck_flag (rig, Voice::Kick_A, c.source).setValueNotifyingHost (c.value);
        // The summary follows the parameter through the message loop, so it is polled rather than
        // checked at once.
        EXPECT_TRUE (quenz::test::pumpMessagesUntil ([&] { return menu.summary == c.summary; })) << c.summary << " / " << menu.summary;
    }

    // Another voice's rows, the edit voice left out.
    context.edit_voice.set (Voice::Crash);
    // With crash as edit voice its rows are rebuilt, and the summary shows none because this test
    // never set any of crash's flags.
    EXPECT_EQ (menu.row_names[16], "block");
    EXPECT_EQ (menu.summary, "none");
}

TEST (EditSection, AMixModeChangeRelaysOutAtTheSameBounds)
{
    EditorRig rig;
    rig.open();
    auto& edit = edit_of (rig);
    // Synthesis, effects and mix pages sit side by side with 2-pixel gaps: 10+412+2=424,
    // 424+412+2=838, and 838+414=1252, the section's width.
    const juce::Rectangle<int> expected[] { { 10, 0, 412, 366 }, { 424, 0, 412, 366 }, { 838, 0, 414, 366 } };
    // Both mix modes must give the same layout and leave the section visible.
    for (const bool mix : { true, false })
    {
        rig.context().mix_mode.set (mix);
        EXPECT_EQ (edit.getBounds(), juce::Rectangle<int> (0, 722, 1252, 376));
        EXPECT_EQ (edit.synth->getBounds(), expected[0]);
        EXPECT_EQ (edit.effects->getBounds(), expected[1]);
        EXPECT_EQ (edit.mix->getBounds(), expected[2]);
        EXPECT_TRUE (edit.isVisible());
    }
}

namespace
{
// Fixture built on EditorOnDesktopAfter with ScopedTestDataFolders; it supplies rig and driver and
// adds helpers that turn section components and duck rows into click points in the editor's
// coordinates.
class EditClicks : public quenz::test::EditorOnDesktopAfter<quenz::test::ScopedTestDataFolders>
{
protected:
    Edit_Section& edit() { return edit_of (rig); }
    quenz::gui::Duck_Menu& menu() { return *edit().mix->duck_menu; }

    /** The centre of a component of the edit section, in the editor's design coordinates. */
    juce::Point<float> centre_of (juce::Component& component)
    {
        // Maps the bounds from the parent's space into the editor's, since a button may sit inside
        // a page rather than in the editor itself.
        return rig.inner().getLocalArea (component.getParentComponent(), component.getBounds().toFloat()).getCentre();
    }
    /** The middle of a duck row, in the editor's coordinates. */
    juce::Point<float> row (int r)
    {
        // Row bounds are relative to the menu, so the menu's position is added.
        return menu().getPosition().toFloat() + menu().row_bounds[(std::size_t) r].getCentre();
    }
    void click (juce::Point<float> at, int keys = 0)
    {
        // The left button is always held, and flags such as alt or ctrl are ORed in.
        driver->click (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | keys));
    }
};
} // namespace

TEST_F (EditClicks, TheCalibrateButtonsOpenCloseAndSwitchTheirPages)
{
    auto& context = rig.context();
    auto& synth = *edit().synth->calibrate_button;
    auto& effects = *edit().effects->calibrate_button;
    EXPECT_EQ (synth.help_id, 4);
    EXPECT_EQ (effects.help_id, 5);
    const ScopedLogCapture log;

    struct Step
    {
        juce::Component* button;
        int page;
        bool synth_on, effects_on;
        int closing_lines;
    };
    // The steps run in order. Synth opens page 1, then closes it and opens it again. Effects then
    // switches to page 2, closing the synth page, and a second effects click closes to page 0.
    // closing_lines is the running count of closing log lines.
    const Step steps[] {
        { &synth, 1, true, false, 0 },
        { &synth, 0, false, false, 1 },
        { &synth, 1, true, false, 1 },
        { &effects, 2, false, true, 1 },
        { &effects, 0, false, false, 2 },
    };
    for (const auto& s : steps)
    {
        // The mask is set before each click, so none() afterwards shows that every click clears
        // it.
        context.master_calibration_mask.set (1);
        click (centre_of (*s.button));
        EXPECT_EQ (context.calibration_page, s.page);
        EXPECT_TRUE (context.master_calibration_mask.none());
        EXPECT_EQ (synth.getToggleState(), s.synth_on) << s.page;
        EXPECT_EQ (effects.getToggleState(), s.effects_on) << s.page;
        EXPECT_EQ (log.count ("Closing calibration page: "), s.closing_lines) << s.page;
    }
    EXPECT_EQ (log.count ("Closing calibration page: kick a synthesis calibration"), 1);
    EXPECT_EQ (log.count ("Closing calibration page: kick a effects calibration"), 1);
}

TEST_F (EditClicks, TheRandomButtonsRandomiseTheirSetWiderWithAlt)
{
    auto& kick = rig.plugin.drumVoices[Voice::Kick_A];
    struct Case
    {
        quenz::gui::Voice_Edit_Page* page;
        bool alt;
        const char* message;
        juce::AudioProcessorParameter* moves;
        juce::AudioProcessorParameter* stays;
    };
    auto* main = kick.getMainParameters()[0];
    auto* send = kick.mixerParams->send.level.get();
    // The effects click holds alt, and its log line reports calibration parameters true; it must
    // move the send level and leave the first main parameter alone. The plain synth click swaps
    // those two roles.
    const Case cases[] {
        { edit().effects, true, "Randomizing parameter set: kick a effect params (Calibration parameters: true)", send, main },
        { edit().synth, false, "Randomizing parameter set: kick a synth params (Calibration parameters: false)", main, send },
    };
    for (const auto& c : cases)
    {
        const ScopedLogCapture log;
        const auto moves = c.moves->getValue(), stays = c.stays->getValue();
        EXPECT_EQ (c.page->random_button->help_id, 10);
        click (centre_of (*c.page->random_button), c.alt ? juce::ModifierKeys::altModifier : 0);
        EXPECT_EQ (log.count (c.message), 1) << c.message;
        EXPECT_NE (c.moves->getValue(), moves) << c.message;
        EXPECT_EQ (c.stays->getValue(), stays) << c.message;
    }
}

TEST_F (EditClicks, DuckRowsFlipTheirFlagsClearTurnsThemOffAndTheMenuOpensAndCloses)
{
    auto& context = rig.context();
    auto& button = *edit().mix->duck_menu_button;
    EXPECT_EQ (button.getName(), "Duck Menu");
    EXPECT_FALSE (menu().isVisible());
    click (centre_of (button));
    ASSERT_TRUE (menu().isVisible());
    EXPECT_EQ (menu().getBounds(), juce::Rectangle<int> (953, 596, 182, 456));

    // Snare a (row 1) and clap (row 8).
    const quenz::test::GesturePairCounter gestures { rig.plugin };
    click (row (1));
    click (row (8));
    EXPECT_EQ (menu().summary, "snare a, +1");
    EXPECT_EQ (duck_flag (rig, Voice::Kick_A, Voice::Clap).getValue(), 1.0f);
    EXPECT_EQ (gestures.parameters_touched(), 2);

    // The top margin holds no row: nothing changes and the menu stays.
    click (menu().getPosition().toFloat() + juce::Point<float> (90.0f, 4.0f));
    EXPECT_TRUE (menu().isVisible());
    EXPECT_EQ (menu().summary, "snare a, +1");

    // Row 16 adds crash, so clear then has three flags to turn off: snare a, clap and crash.
    click (row (16));
    const quenz::test::GesturePairCounter clearing { rig.plugin };
    click (row (17));
    EXPECT_EQ (menu().summary, "none");
    EXPECT_EQ (clearing.parameters_touched(), 3);
    for (const auto source : { Voice::Snare_A, Voice::Clap, Voice::Crash })
        EXPECT_EQ (clearing.pairs (duck_flag (rig, Voice::Kick_A, source).getParameterIndex()), 1);
    const quenz::test::GesturePairCounter idle { rig.plugin };
    // Clear with no flag set touches no parameter and leaves the menu open.
    click (row (17));
    EXPECT_EQ (idle.parameters_touched(), 0);
    EXPECT_TRUE (menu().isVisible());

    // An edit-voice change keeps it open and refills it.
    context.edit_voice.set (Voice::Snare_A);
    EXPECT_TRUE (menu().isVisible());
    // With snare a as edit voice, row 0 is kick a and row 2 snare b, because snare a itself is
    // left out.
    EXPECT_EQ (menu().row_names[2], "snare b");
    click (row (0));
    EXPECT_EQ (duck_flag (rig, Voice::Snare_A, Voice::Kick_A).getValue(), 1.0f);

    // Its button closes it, and a press elsewhere does too.
    click (centre_of (button));
    EXPECT_FALSE (menu().isVisible());
    click (centre_of (button));
    EXPECT_TRUE (menu().isVisible());
    // A point outside both the menu and its button.
    click ({ 1500.0f, 900.0f });
    EXPECT_FALSE (menu().isVisible());
}

TEST_F (EditClicks, ACtrlClickOnALitSoloEndsEverySolo)
{
    auto& solo = *edit().mix->solo_button;
    struct Case
    {
        bool ctrl;
        bool kick_b_after;
    };
    for (const auto c : { Case { false, true }, Case { true, false } })
    {
        // Both solos are set on each round; a plain click on the lit button ends only kick a's
        // solo, a ctrl click ends both.
        solo_of (rig, Voice::Kick_A).setValueNotifyingHost (1.0f);
        solo_of (rig, Voice::Kick_B).setValueNotifyingHost (1.0f);
        // Waits until the button shows the host's solo change before clicking it.
        ASSERT_TRUE (quenz::test::pumpMessagesUntil ([&] { return solo.getToggleState(); }));
        click (centre_of (solo), c.ctrl ? juce::ModifierKeys::ctrlModifier : 0);
        EXPECT_EQ (solo_of (rig, Voice::Kick_A).getValue(), 0.0f) << c.ctrl;
        EXPECT_EQ (solo_of (rig, Voice::Kick_B).getValue(), c.kick_b_after ? 1.0f : 0.0f) << c.ctrl;
    }
}

TEST_F (EditClicks, ADragExportsTheEditVoiceOncePerPress)
{
    auto& context = rig.context();
    std::vector<juce::String> dragged;
    // Replaces the external drag with a recorder that keeps the path and calls finished at once,
    // so each press ends normally.
    context.external_drag = [&] (const juce::String& path, juce::Component*, std::function<void()> finished) {
        dragged.push_back (path);
        finished();
        return true;
    };
    auto& button = *edit().mix->drag_button;
    EXPECT_EQ (button.help_id, 1);
    const auto at = centre_of (button);
    for (const std::size_t expected : { 1u, 2u })
    {
        driver->press (at);
        // Twenty moves of 3 right and 2 up each reach 60 right, 40 up; one press must export once
        // however many drag events follow.
        for (int i = 1; i <= 20; ++i)
            driver->drag (at + juce::Point<float> (3.0f * (float) i, -2.0f * (float) i));
        driver->release (at + juce::Point<float> (60.0f, -40.0f));
        // The count rises by one per press: 1 after the first, 2 after the second.
        EXPECT_EQ (dragged.size(), expected);
    }
}

TEST_F (EditClicks, HoveringTheDuckButtonOffersItsHelp)
{
    auto& context = rig.context();
    // Tooltips are switched on so the hover can show its help.
    context.show_tooltips.set (true);
    driver->move (centre_of (*edit().mix->duck_menu_button));
    EXPECT_EQ (context.hover_topic, quenz::gui::Duck_Menu_Button::help_id);
    EXPECT_TRUE (context.tooltip->isVisible());
    // Moving away from the button clears the hover topic.
    driver->move ({ 1500.0f, 900.0f });
    EXPECT_EQ (context.hover_topic, 0);
}
