// The strip across the top of the editor: its children and their places (no display needed),
// and what its buttons do when pressed with synthesised mouse events in a window (Xvfb in CI;
// skipped without a display): MIDI mode, the reset and its confirmation, exit solo and
// randomise all.
#include <gtest/gtest.h>

#include <gui/Help_Tips.h>
#include <gui/Top_Bar.h>
#include <gui/randomiser/ParameterRandomiser.h>
#include <parameters/blocks/VoiceMixerParams.h>

#include "support/GesturePairCounter.h"
#include "support/LogCapture.h"
#include "support/gui/EditorOnDesktop.h"
#include "support/gui/EditorSupport.h"
#include "support/gui/GuiDriver.h"

#include <optional>
#include <thread>
#include <type_traits>

using quenz::gui::Top_Bar;
using quenz::test::EditorRig;
using quenz::test::GuiDriver;
using quenz::test::pumpMessagesUntil;

namespace
{
// Takes the inner editor's row child at index 1 and casts it to a reference, so a different child
// type there throws std::bad_cast instead of giving a null bar.
Top_Bar& top_bar_of (EditorRig& rig)
{
    return dynamic_cast<Top_Bar&> (*rig.inner().row_child (1));
}

// Casts the plain index to quenz::Voice to pick a drum voice; the tests use indices 0 to 17, the
// 18 voices the exit-solo test loops over.
juce::AudioProcessorParameter& solo (EditorRig& rig, int voice)
{
    return *rig.plugin.drumVoices[(quenz::Voice) voice].mixerParams->solo;
}

// Places in design pixels.
const juce::Point<float> midi_button { 72.0f, 32.0f };
// Each point falls inside its button's bounds as checked in the first test: 1197, 33 lies in the
// randomise button's 1185 to 1209 by 21 to 45.
const juce::Point<float> randomise_button { 1197.0f, 33.0f };
// 1229, 33 lies in 1217 to 1241 by 21 to 45, which the hidden confirm button shares, so the same
// point reaches whichever of the two is showing.
const juce::Point<float> reset_button { 1229.0f, 33.0f };
// 1044, 32 lies in the exit solo button's 975 to 1114 by 10 to 54.
const juce::Point<float> exit_solo_button { 1044.0f, 32.0f };
// Well below the bar's 56 pixel height, so a press here lands outside the top bar.
const juce::Point<float> open_space { 300.0f, 900.0f };
/** The preset strip's name area. */
const juce::Point<float> top_bar_preset_strip { 600.0f, 30.0f };
} // namespace

// Child order is back to front: index 0 is drawn first, so a later child covers an earlier one
// where they overlap.
TEST (TopBar, ChildrenLieInTheirPlacesBackToFront)
{
    EditorRig rig;
    rig.open();
    auto& bar = top_bar_of (rig);
    // The bar sits at the editor's origin and is 1252 by 56 design pixels.
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 1252, 56));
    // Behind it, the settings menu: its constructor adds it to the editor before the bar is.
    EXPECT_EQ (rig.inner().getIndexOfChildComponent (&bar), rig.inner().getIndexOfChildComponent (&bar.settings_menu) + 1);

    struct Child
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
        bool visible;
    };
    // Confirm and reset have the same bounds, and only one of them is visible at a time; exit solo
    // starts hidden because no voice is soloed yet.
    const Child children[] {
        { &bar.settings_button, { 23, 19, 26, 26 }, true },
        { &bar.midi_button, { 59, 19, 26, 26 }, true },
        { &bar.randomise_button, { 1185, 21, 24, 24 }, true },
        { &bar.reset_button, { 1217, 21, 24, 24 }, true },
        { &bar.confirm_button, { 1217, 21, 24, 24 }, false },
        { &bar.presets_bar, { 284, 10, 692, 46 }, true },
        { &bar.exit_solo_button, { 975, 10, 139, 44 }, false },
    };
    // Asserted rather than expected, so a wrong count stops the test before the loop reads entries
    // that do not match.
    ASSERT_EQ (bar.getNumChildComponents(), (int) std::size (children));
    for (int i = 0; i < (int) std::size (children); ++i)
    {
        EXPECT_EQ (bar.getChildComponent (i), children[i].component) << i;
        EXPECT_EQ (children[i].component->getBounds(), children[i].bounds) << i;
        EXPECT_EQ (children[i].component->isVisible(), children[i].visible) << i;
    }
    // These help ids are the same topics the hover test expects; 0 is given to the settings and
    // confirm buttons.
    EXPECT_EQ (bar.reset_button.help_id, 3);
    EXPECT_EQ (bar.randomise_button.help_id, 9);
    EXPECT_EQ (bar.midi_button.help_id, 16);
    EXPECT_EQ (bar.settings_button.help_id, 0);
    EXPECT_EQ (bar.confirm_button.help_id, 0);
}

// The solo is set before the editor exists, so the bar must read the solo state when it is built,
// not only from a later change.
TEST (TopBar, AnEditorOpenedWithASoloShowsExitSolo)
{
    EditorRig rig;
    solo (rig, 17).setValueNotifyingHost (1.0f);
    rig.open();
    EXPECT_TRUE (top_bar_of (rig).exit_solo_button.isVisible());
}

namespace
{
// Shares one open editor window, its rig and its driver across each test's steps, so state left by
// one step carries into the next.
class TopBarClicks : public quenz::test::EditorOnDesktop
{
protected:
    Top_Bar& bar() { return top_bar_of (rig); }
    quenz::state::State& state() { return rig.plugin.getState(); }
};

enum class Midi_Step
{
    // A full press and release on the MIDI button.
    midi_click,
    // The press and release are split into two steps so the state between them can be checked.
    midi_press,
    midi_release,
    click_elsewhere,
};

// Each After holds the mix and MIDI modes expected right after its step runs.
struct Midi_Case
{
    const char* what;
    bool mixer_at_start;
    struct After
    {
        Midi_Step step;
        bool mix_mode, midi_mode;
    };
    std::vector<After> steps;
};
} // namespace

TEST_F (TopBarClicks, MidiModeShowsThePadsAndItsButtonBringsBackTheView)
{
    using enum Midi_Step;
    // Trace of "mixer, in and out by the button": the mixer starts shown, the first click gives
    // mix false and MIDI true, and the second click gives mix true and MIDI false, so the view
    // from before MIDI mode comes back; a press elsewhere instead always lands on the pads.
    const Midi_Case cases[] {
        { "pads, in and out by the button", false, { { midi_click, false, true }, { midi_click, false, false } } },
        { "mixer, in and out by the button", true, { { midi_click, false, true }, { midi_click, true, false } } },
        { "mixer, out by a press elsewhere", true, { { midi_click, false, true }, { click_elsewhere, false, false }, { midi_click, false, true }, { midi_click, false, false } } },
        { "pads, a press elsewhere outside MIDI mode", false, { { click_elsewhere, false, false }, { midi_click, false, true }, { click_elsewhere, false, false } } },
        { "mixer, the button's own press is no press elsewhere", true, { { midi_click, false, true }, { midi_press, false, true }, { midi_release, true, false } } },
        { "mixer, out by the button after switching to pads", true, { { midi_click, false, true }, { midi_click, true, false }, { midi_click, false, true }, { click_elsewhere, false, false } } },
    };

    for (const auto& c : cases)
    {
        auto& context = rig.context();
        // The cases share one editor, so both flags are set again at the start of each case.
        context.midi_mode.set (false);
        context.mix_mode.set (c.mixer_at_start);

        int index = 0;
        for (const auto& [step, mix_mode, midi_mode] : c.steps)
        {
            switch (step)
            {
                case Midi_Step::midi_click: driver->click (midi_button); break;
                case Midi_Step::midi_press: driver->press (midi_button); break;
                case Midi_Step::midi_release: driver->release (midi_button); break;
                case Midi_Step::click_elsewhere: driver->click (open_space); break;
            }
            EXPECT_EQ (context.mix_mode.get(), mix_mode) << c.what << ", step " << index;
            EXPECT_EQ (context.midi_mode.get(), midi_mode) << c.what << ", step " << index;
            // The button's toggle state must follow MIDI mode whether the mode was changed by the
            // button or by a press elsewhere.
            EXPECT_EQ (bar().midi_button.getToggleState(), midi_mode) << c.what << ", step " << index;
            ++index;
        }
    }
}

namespace
{
/** Every parameter at its default (floats exactly), master_gain at `master_gain`; the names of those that are not. */
std::vector<std::string> off_default (const quenz::state::State& state, float master_gain)
{
    std::vector<std::string> names;
    // Compared by address below, so the master gain is singled out whatever its type.
    const auto* master = state.params.mixer.masterGain.get();
    state.params.doForAllParameters ([&] (auto& parameter, std::size_t) {
        using P = std::remove_cvref_t<decltype (parameter)>;
        bool at_default;
        // The master gain is held to the given value, not to its default, because the reset must
        // keep it.
        if (static_cast<const juce::AudioProcessorParameter*> (&parameter) == master)
            at_default = master->get() == master_gain;
        else if constexpr (std::is_same_v<P, qlib::params::FloatParameter>)
            at_default = parameter.get() == parameter.getDefaultPlainValue();
        else
        {
            // Any other parameter type is compared through its normalised value and normalised
            // default.
            const auto& base = static_cast<const juce::AudioProcessorParameter&> (parameter);
            at_default = base.getValue() == base.getDefaultValue();
        }
        if (! at_default)
            names.push_back (parameter.paramID.toStdString());
    });
    return names;
}
} // namespace

TEST_F (TopBarClicks, ResetAsksFirstAndKeepsTheMasterLevelAndTheWindowSize)
{
    auto& s = state();
    auto& extra = s.nonParams;
    // Moves parameters, a solo, a bus, the non-parameter state and the window size away from their
    // defaults, so a reset has something to undo.
    const auto messUp = [&] {
        bar().randomise_all (true);
        s.params.mixer.masterGain->setValueNotifyingHost (0.3f);
        solo (rig, 2).setValueNotifyingHost (1.0f);
        rig.plugin.drumVoices[quenz::Voice::Clap].mixerParams->bus->setValueNotifyingHost (0.5f);
        extra.edit_voice.set (quenz::Voice::Ride);
        extra.voice_pitch_states.set (5);
        extra.preset_dirty_state.set (true);
        rig.window->setSize (911, 549);
    };
    messUp();
    // Read after the mess, because this is the level the reset must leave alone.
    const auto master_gain = s.params.mixer.masterGain->get();
    const auto editor_size = extra.editor_size.get();
    // The whole serialised state, compared byte for byte to show that a disarming press changed
    // nothing.
    const auto document = [&] {
        juce::MemoryBlock block;
        s.serialize (block);
        return block;
    };
    const auto before = document();
    // More than 300 parameters off their defaults shows the mess is large enough for the reset to
    // be seen.
    ASSERT_GT (off_default (s, master_gain).size(), 300u);
    ASSERT_NE (editor_size, extra.editor_size.defaultValue);

    // Armed by a press on reset: the same press does not disarm it.
    driver->click (reset_button);
    EXPECT_TRUE (bar().confirm_button.isVisible());
    EXPECT_FALSE (bar().reset_button.isVisible());

    // A press anywhere else disarms and changes nothing.
    for (const auto where : { top_bar_preset_strip, open_space, randomise_button })
    {
        // A previous pass disarmed the button, so it is armed again first.
        if (! bar().confirm_button.isVisible())
            driver->click (reset_button);
        ASSERT_TRUE (bar().confirm_button.isVisible());
        // Only the press is sent before checking, because the disarm must happen on the press
        // itself.
        driver->press (where);
        EXPECT_FALSE (bar().confirm_button.isVisible()) << where.toString();
        EXPECT_TRUE (bar().reset_button.isVisible()) << where.toString();
        driver->release (where);
        // A click on randomise also randomises, so the document no longer matches; messUp sets the
        // master level back to 0.3 so the later check on it still holds.
        if (where == randomise_button)
            messUp();
        else
            EXPECT_EQ (document(), before) << where.toString();
    }

    // Confirmed: everything back to its default but the master level and the window's size.
    ASSERT_EQ (s.params.mixer.masterGain->get(), master_gain);
    const quenz::test::GesturePairCounter gestures { rig.plugin };
    // The first click arms; the second lands on the confirm button in the same place and performs
    // the reset.
    driver->click (reset_button);
    driver->click (reset_button);
    const auto left = off_default (s, master_gain);
    // The streamed name is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE (left.empty()) << left.front();
    EXPECT_EQ (extra.editor_size.get(), editor_size);
    EXPECT_EQ (rig.window->getWidth(), 911);
    // The non-parameter state returns to its defaults too, while the window's size stays as it
    // was.
    EXPECT_EQ (extra.edit_voice.get(), quenz::Voice::Kick_A);
    EXPECT_EQ (extra.voice_pitch_states.get(), 0u);
    EXPECT_FALSE (extra.preset_dirty_state.get());
    EXPECT_FALSE (extra.loading);
    EXPECT_FALSE (bar().confirm_button.isVisible());
    EXPECT_TRUE (bar().reset_button.isVisible());
    EXPECT_EQ (gestures.parameters_touched(), 0);
}

TEST_F (TopBarClicks, ExitSoloFollowsEverySoloAndTurnsThemAllOff)
{
    auto& button = bar().exit_solo_button;
    EXPECT_FALSE (button.isVisible());

    // From the host's thread: with a poll of the listeners, which a busy machine may run late.
    std::thread host { [&] { solo (rig, 4).setValueNotifyingHost (1.0f); } };
    host.join();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return button.isVisible(); }));
    // Set on the message thread, this change is checked straight away with no pumping.
    solo (rig, 4).setValueNotifyingHost (0.0f);
    EXPECT_FALSE (button.isVisible());

    // The first, a middle and the last voice, so a single exit-solo click has to clear several
    // solos at once.
    for (const int voice : { 0, 9, 17 })
        solo (rig, voice).setValueNotifyingHost (1.0f);
    EXPECT_TRUE (button.isVisible());

    const quenz::test::GesturePairCounter gestures { rig.plugin };
    driver->click (exit_solo_button);
    for (int voice = 0; voice < 18; ++voice)
        EXPECT_EQ (solo (rig, voice).getValue(), 0.0f) << voice;
    EXPECT_FALSE (button.isVisible());
    EXPECT_EQ (gestures.parameters_touched(), 0);
}

TEST_F (TopBarClicks, RandomiseAllTakesTheMasterCalibrationWithAltButNeverHumanize)
{
    auto& params = state().params;
    auto& send = params.mixer.sendEffects;
    // Five named calibration parameters plus the reverb's float parameters; with the asserted
    // total of 14, the reverb supplies nine.
    std::vector<qlib::params::FloatParameter*> calibration { send.lowCut.get(), send.highCut.get(), params.humanizer.humanize_time_x.get(), params.humanizer.humanize_accent_x.get(), params.humanizer.humanize_params_x.get() };
    send.reverb.doForAllParameters ([&] (auto& parameter, std::size_t) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype (parameter)>, qlib::params::FloatParameter>)
            calibration.push_back (&parameter);
    });
    ASSERT_EQ (calibration.size(), 14u);
    qlib::params::FloatParameter& humanize = *params.humanizer.humanize;

    // The voices' own lists, counted independently of the bar.
    std::size_t voices_plain = 0, voices_alt = 0;
    for (int v = 0; v < 18; ++v)
    {
        // Each voice's lists are built in 64 reused entries, once without alt and once with it.
        std::vector<quenz::gui::Parameter_Entry> storage (64);
        for (const bool alt : { false, true })
        {
            quenz::gui::Parameter_List list { storage };
            quenz::gui::collect_voice_parameters (list, rig.plugin.drumVoices[(quenz::Voice) v], true, true, alt);
            (alt ? voices_alt : voices_plain) += list.size();
        }
    }

    struct Case
    {
        bool alt;
        std::size_t count;
        const char* flag;
    };
    // Without alt the count is the voices' own; with alt the 14 calibration parameters are added,
    // and humanize is counted in neither.
    for (const auto& [alt, count, flag] : { Case { false, voices_plain, "false" }, Case { true, voices_alt + 14, "true" } })
    {
        // Setting known values before the click lets a randomised calibration parameter show up as
        // changed.
        for (auto* parameter : calibration)
            *parameter = parameter->convertFrom0to1 (0.371f);
        humanize = 0.42f;
        const auto held = [&] {
            std::vector<float> values;
            for (auto* parameter : calibration)
                values.push_back (parameter->get());
            return values;
        }();

        const quenz::test::ScopedLogCapture log;
        const quenz::test::GesturePairCounter gestures { rig.plugin };
        // A left-button click, with alt added only in the alt case.
        const auto mods = juce::ModifierKeys::leftButtonModifier | (alt ? juce::ModifierKeys::altModifier : 0);
        driver->click (randomise_button, juce::ModifierKeys (mods));

        // The log line states the number of parameters randomised and whether calibration was
        // included.
        const auto expected = "Randomizing all " + std::to_string (count) + " parameters (Calibration parameters: " + flag + ")!";
        EXPECT_EQ (log.count (expected), 1) << expected;
        EXPECT_LE (count, quenz::gui::Parameter_List::all_voices_capacity);
        EXPECT_EQ (gestures.parameters_touched(), 0);
        for (std::size_t i = 0; i < calibration.size(); ++i)
            EXPECT_EQ (calibration[i]->get() != held[i], alt) << calibration[i]->paramID;
        // Humanize stays at 0.42 in both cases.
        EXPECT_EQ (humanize.get(), 0.42f);
    }
}

TEST_F (TopBarClicks, HoveringTheRandomiseAndMidiButtonsShowsTheirHelp)
{
    auto& context = rig.context();
    context.show_tooltips.set (true);
    // Starting from open space makes each move onto a button a fresh entry.
    driver->move (open_space);
    for (const auto& [where, help] : { std::pair { randomise_button, 9 }, std::pair { midi_button, 16 }, std::pair { reset_button, 3 } })
    {
        driver->move (where);
        EXPECT_EQ (context.hover_topic, help);
        driver->move (open_space);
        // Leaving the button clears the hover topic back to 0.
        EXPECT_EQ (context.hover_topic, 0);
    }
}
