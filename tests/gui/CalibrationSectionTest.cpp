// The calibration pages, opened through the Context's page state as the openers do: what each
// page binds over the real voices, chains and master parameters, the titles and log lines, the
// switches, reset and randomise, the velocity floor, scrolling and the rebuild on a new edit voice.
#include <gtest/gtest.h>

#include <gui/Calibration_Section.h>
#include <gui/Vertical_Slider.h>
#include <gui/Voice_Tables.h>
#include <gui/randomiser/ParameterRandomiser.h>
#include <processor/Quenz.h>
#include <state/ParameterValues.h>

#include "support/GesturePairCounter.h"
#include "support/LogCapture.h"
#include "support/gui/EditorSupport.h"
#include "support/gui/GuiDriver.h"

#include <set>
#include <string>
#include <vector>

using quenz::gui::Calibration_Section;
using quenz::gui::Calibration_Slider;
using quenz::test::EditorRig;
using quenz::test::pumpMessagesUntil;
using quenz::test::set_plain;

namespace
{
Calibration_Section& section_of (EditorRig& rig)
{
    // Dereferences the context's calibration_section, so the editor must already be open.
    return *rig.context().calibration_section;
}

void open_voice_page (EditorRig& rig, quenz::Voice voice, int page)
{
    // The edit voice is set first, so the page opens for that voice.
    rig.context().edit_voice.set (voice);
    section_of (rig).open_page (page);
}

/** The sliders of the open page that are shown, section by section. */
std::vector<Calibration_Slider*> shown_sliders (Calibration_Section& section)
{
    std::vector<Calibration_Slider*> result;
    // Only the first num_sections sections belong to the open page, and only visible sliders are
    // kept.
    const auto& params = section.params_view->params;
    for (std::size_t i = 0; i < params.num_sections; ++i)
        for (auto* slider : params.sections[i]->sliders)
            if (slider->isVisible())
                result.push_back (slider);
    return result;
}

/** Every slider of the sixty that holds an attachment. */
int bound_sliders (Calibration_Section& section)
{
    int bound = 0;
    // Walks every section and slider, the unused ones too, so an attachment left on a slider from
    // an earlier page is counted; the rebuild test relies on that.
    for (auto* params_section : section.params_view->params.sections)
        for (auto* slider : params_section->sliders)
            bound += slider->attachment ? 1 : 0;
    return bound;
}

float plain (const juce::RangedAudioParameter& parameter)
{
    // The normalised value is turned into the parameter's plain units by its own range.
    return parameter.convertFrom0to1 (parameter.getValue());
}

} // namespace

TEST (CalibrationPages, EveryPageBindsRealParametersWithLabelsAndTheListedSizes)
{
    EditorRig rig;
    rig.open();
    auto& section = section_of (rig);
    const auto& all = rig.plugin.getParameters();
    // Pointers to all 1041 parameters, so each page binding can be checked to be a parameter the
    // plugin really owns.
    const std::set<const juce::AudioProcessorParameter*> tree (all.begin(), all.end());
    ASSERT_EQ (tree.size(), 1041u);

    // One size per voice, indexed in the order of quenz::Voice, for the synthesis and the effects
    // page.
    const int synthesis_sizes[] { 5, 6, 12, 11, 2, 8, 11, 9, 9, 8, 12, 5, 5, 5, 4, 3, 1, 4 };
    const int effects_sizes[] { 18, 18, 14, 14, 15, 15, 15, 12, 12, 14, 14, 12, 12, 16, 12, 16, 14, 16 };
    std::set<std::string> labels;

    // For each page: the parameter count, every parameter and bound slider in the plugin's tree,
    // and every shown label non-empty with no leading or trailing space; labels gather across all
    // voice pages for the spot checks below.
    const auto check_page = [&] (const std::string& what, std::size_t expected_size) {
        EXPECT_EQ (section.num_page_params, expected_size) << what;
        for (auto* parameter : section.parameters())
            EXPECT_TRUE (tree.contains (parameter)) << what;
        for (auto* slider : shown_sliders (section))
        {
            EXPECT_TRUE (tree.contains (slider->parameter())) << what;
            EXPECT_FALSE (slider->name.empty()) << what << " " << slider->parameter()->paramID;
            EXPECT_EQ (slider->name.front() == ' ' || slider->name.back() == ' ', false) << what;
            labels.emplace (slider->name);
        }
    };

    for (int v = 0; v < (int) quenz::numVoices; ++v)
    {
        open_voice_page (rig, (quenz::Voice) v, Calibration_Section::synthesis_page);
        check_page (section.get_title(), (std::size_t) synthesis_sizes[v]);
        open_voice_page (rig, (quenz::Voice) v, Calibration_Section::effects_page);
        check_page (section.get_title(), (std::size_t) effects_sizes[v]);
    }
    // "drive  1" keeps its inner double space: trimming works only at the ends.
    for (const auto& example : { "drive  1", "osc 1", "lo-cut", "env", "comb reso" })
        EXPECT_TRUE (labels.contains (example)) << example;

    const std::size_t master_sizes[] { 11, 4, 3, 4 };
    const std::vector<std::vector<std::string>> master_labels {
        { "pre", "decay", "size", "mod", "damp", "low cut", "high cut", "crossover", "width", "level" },
        { "limit rel", "limit drive", "limit knee", "limit hpf" },
        { "params", "time", "accent" },
        { "velo low", "clip ceil", "filter q", "duck rel" },
    };
    // The master page has four sub-pages chosen by the second argument of open_page; labels are
    // cleared per sub-page and compared in order. Sub-page 0 counts 11 parameters but lists 10
    // labels.
    for (int p = 0; p < 4; ++p)
    {
        labels.clear();
        section.open_page (Calibration_Section::master_page, p);
        check_page (section.get_title() + " " + std::to_string (p), master_sizes[p]);
        std::vector<std::string> shown;
        for (auto* slider : shown_sliders (section))
            shown.emplace_back (slider->name);
        EXPECT_EQ (shown, master_labels[(std::size_t) p]);
    }
}

TEST (CalibrationPages, CutLabelsAreTrimmedAndNeverRunPastTheName)
{
    struct Case
    {
        const char* name;
        std::size_t cut;
        const char* label;
    };
    // cut is the prefix length to drop, then spaces are trimmed: "clap Compressor  env" cut 16
    // leaves " env", giving "env"; "kick a" cut 7 and "kick a x" cut 8 reach or pass the end and
    // give ""; "reverb send   " cut 12 leaves only spaces, giving "".
    const Case cases[] {
        { "kick a drive  1", 7, "drive  1" },
        { "tom l Compressor compression env", 17, "compression env" },
        { "snare a Compressor compression ratio", 19, "compression ratio" },
        { "clap Compressor  env", 16, "env" },
        { "kick a", 7, "" },
        { "kick a x", 8, "" },
        { "reverb send   ", 12, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Calibration_Section::cut_label (c.name, c.cut), c.label) << c.name;
}

TEST (CalibrationPages, TitlesAndLogLinesFollowTheOpenPage)
{
    EditorRig rig;
    rig.open();
    auto& section = section_of (rig);
    struct Case
    {
        quenz::Voice voice;
        int page;
        int bit;
        const char* title;
    };
    // A voice title is the voice's short name and the page kind; a master title ignores both the
    // voice and the sub-page.
    const Case cases[] {
        { quenz::Voice::Kick_A, Calibration_Section::synthesis_page, 0, "kick a synthesis calibration" },
        { quenz::Voice::Tom_Low, Calibration_Section::effects_page, 0, "tom l effects calibration" },
        { quenz::Voice::Rimshot, Calibration_Section::effects_page, 0, "rimshot effects calibration" },
        { quenz::Voice::Kick_A, Calibration_Section::master_page, 2, "master calibration" },
    };
    for (const auto& c : cases)
    {
        // A fresh capture per case, so each check sees only that case's log lines.
        const quenz::test::ScopedLogCapture log;
        rig.context().edit_voice.set (c.voice);
        section.open_page (c.page, c.bit);
        EXPECT_TRUE (section.isVisible());
        EXPECT_EQ (section.get_title(), c.title);
        EXPECT_TRUE (log.contains (std::string ("Opening calibration page: ") + c.title));
        section.close_button.onClick();
        EXPECT_FALSE (section.isVisible());
        // Closing resets the context's page state to 0.
        EXPECT_EQ (rig.context().calibration_page, 0);
        EXPECT_TRUE (log.contains (std::string ("Closing calibration page: ") + c.title));
    }
}

TEST (CalibrationPages, ThePreDelaySwitchRebindsAndResetRestoresItsParameters)
{
    EditorRig rig;
    rig.open();
    auto& section = section_of (rig);
    auto& reverb = rig.plugin.getState().params.mixer.sendEffects.reverb;
    section.open_page (Calibration_Section::master_page, 0);
    auto& reverb_section = *section.params_view->params.sections[0];
    // The first slider of the reverb section starts bound to preDelay.
    auto& pre = *reverb_section.sliders[0];
    EXPECT_TRUE (section.random_button.isVisible());
    EXPECT_EQ (pre.parameter(), reverb.preDelay.get());
    EXPECT_FALSE (reverb_section.switch_button.getBounds().isEmpty());

    // The switch rebinds the slider later, on the message loop, so the test pumps until the
    // slider's parameter becomes preDelayRhythm, and the sync flag turns on.
    reverb_section.switch_button.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pre.parameter() == reverb.preDelayRhythm.get(); }));
    EXPECT_TRUE (reverb.preDelaySync->get());

    // Values moved off their defaults, so the reset is seen on both pre-delay parameters and on
    // another page parameter.
    set_plain (*reverb.preDelay, 200.0f);
    set_plain (*reverb.preDelayRhythm, 0.0f);
    set_plain (*reverb.decay, 4000.0f);
    // Built after the setup, so only what reset does is counted; reset must set values without any
    // change gesture.
    const quenz::test::GesturePairCounter gestures { rig.plugin };
    section.reset_button.onClick();
    EXPECT_FLOAT_EQ (reverb.preDelay->get(), reverb.preDelay->getDefaultPlainValue());
    EXPECT_FLOAT_EQ (reverb.preDelayRhythm->get(), reverb.preDelayRhythm->getDefaultPlainValue());
    EXPECT_FLOAT_EQ (reverb.decay->get(), reverb.decay->getDefaultPlainValue());
    // Reset also turns the sync switch off, which binds the slider back to preDelay.
    EXPECT_FALSE (reverb.preDelaySync->get());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pre.parameter() == reverb.preDelay.get(); }));
    EXPECT_EQ (gestures.parameters_touched(), 0);
}

TEST (CalibrationPages, RandomiseIsHiddenOnLimitAndOtherAndTouchesOnlyThePage)
{
    EditorRig rig;
    rig.open();
    auto& section = section_of (rig);
    // Randomise is shown only on sub-pages 0 and 2 of the master page.
    const bool randomise_shown[] { true, false, true, false };
    for (int p = 0; p < 4; ++p)
    {
        section.open_page (Calibration_Section::master_page, p);
        EXPECT_EQ (section.random_button.isVisible(), randomise_shown[p]) << p;
    }

    open_voice_page (rig, quenz::Voice::Kick_A, Calibration_Section::effects_page);
    const auto page = section.parameters();
    const std::set<juce::AudioProcessorParameter*> on_page (page.begin(), page.end());
    // Every parameter's normalised value is kept, so any change outside the page shows up
    // afterwards.
    std::vector<float> before;
    for (auto* parameter : rig.plugin.getParameters())
        before.push_back (parameter->getValue());

    const quenz::test::GesturePairCounter gestures { rig.plugin };
    int changed_on_page = 0;
    for (int round = 0; round < 4; ++round)
    {
        // Four seeded rounds keep the run reproducible while making it very likely that something
        // on the page moves.
        quenz::gui::seed_randomiser (round + 1);
        section.random_button.onClick();
    }
    const auto& all = rig.plugin.getParameters();
    for (int i = 0; i < all.size(); ++i)
    {
        const auto changed = all[i]->getValue() != before[(std::size_t) i];
        if (on_page.contains (all[i]))
            changed_on_page += changed ? 1 : 0;
        else
            EXPECT_FALSE (changed) << all[i]->getName (100);
    }
    EXPECT_GT (changed_on_page, 0);
    // Randomising, like reset, must set values without change gestures.
    EXPECT_EQ (gestures.parameters_touched(), 0);
}

TEST (CalibrationPages, VelocityModeOffDisablesVeloLowLive)
{
    EditorRig rig;
    rig.open();
    auto& section = section_of (rig);
    auto& mode = *rig.plugin.getState().params.drumVoices.velocity_mode;
    // Choice index 1 of velocity_mode disables the velo low slider on master sub-page 3, both when
    // the page opens and whenever the mode changes while it is open.
    qlib::state::setChoiceIndex (mode, 1);
    section.open_page (Calibration_Section::master_page, 3);
    ASSERT_NE (section.velo_low_slider, nullptr);
    EXPECT_FALSE (section.velo_low_slider->isEnabled());

    qlib::state::setChoiceIndex (mode, 0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return section.velo_low_slider->isEnabled(); }));
    qlib::state::setChoiceIndex (mode, 1);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! section.velo_low_slider->isEnabled(); }));

    section.open_page (Calibration_Section::master_page, 1);
    // velo_low_slider is null while a sub-page without that slider is open.
    EXPECT_EQ (section.velo_low_slider, nullptr);
}

TEST (CalibrationPages, TheCowbellPitchSwitchFlipsNotesAndHz)
{
    EditorRig rig;
    rig.open();
    auto& section = section_of (rig);
    auto& states = rig.plugin.getState().nonParams.voice_pitch_states;
    open_voice_page (rig, quenz::Voice::Cowbell, Calibration_Section::synthesis_page);

    auto& params = section.params_view->params;
    quenz::gui::Calibration_Params_Section* pitch = nullptr;
    for (std::size_t i = 0; i < params.num_sections; ++i)
        if (params.sections[i]->name == "pitch")
            pitch = params.sections[i];
    ASSERT_NE (pitch, nullptr);
    EXPECT_TRUE (pitch->has_title_button);
    ASSERT_GE (pitch->num_sliders, 2u);
    auto& osc1 = *pitch->sliders[0];
    auto& osc2 = *pitch->sliders[1];
    // Both oscillators are set to known Hz values, and their Hz text is kept for comparison after
    // switching back.
    set_plain (*osc1.parameter(), 800.0f);
    set_plain (*osc2.parameter(), 540.0f);
    const auto text = [] (Calibration_Slider& slider) { return slider.textFromValueFunction (slider.getValue()); };
    const auto hz1 = text (osc1);
    const auto hz2 = text (osc2);

    const quenz::test::ScopedLogCapture log;
    // The switch reopens the page, seen in its log line, and sets bit 15 of voice_pitch_states;
    // the same values then read as note names.
    pitch->switch_button.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return log.contains ("Opening calibration page: cowbell synthesis calibration"); }));
    EXPECT_EQ ((states.get() >> 15) & 1u, 1u);
    EXPECT_EQ (text (osc1), "G5");
    EXPECT_EQ (text (osc2), "C#5");

    // A second click clears the bit and brings back the exact Hz texts.
    pitch->switch_button.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return log.count ("Opening calibration page: cowbell") == 2; }));
    EXPECT_EQ ((states.get() >> 15) & 1u, 0u);
    EXPECT_EQ (text (osc1), hz1);
    EXPECT_EQ (text (osc2), hz2);
}

TEST (CalibrationPages, AnEditVoiceChangeRebuildsWithoutDoubleBindings)
{
    EditorRig rig;
    rig.open();
    auto& section = section_of (rig);
    open_voice_page (rig, quenz::Voice::Kick_A, Calibration_Section::effects_page);
    // 18 bindings for the Kick A effects page.
    EXPECT_EQ (bound_sliders (section), 18);

    const quenz::test::ScopedLogCapture log;
    // Changing the edit voice rebuilds the open page at once: 14 bindings and 14 shown sliders for
    // clap, so no slider keeps an attachment from the earlier page.
    rig.context().edit_voice.set (quenz::Voice::Clap);
    EXPECT_EQ (section.get_title(), "clap effects calibration");
    EXPECT_TRUE (log.contains ("Opening calibration page: clap effects calibration"));
    EXPECT_EQ (bound_sliders (section), 14);
    EXPECT_EQ ((int) shown_sliders (section).size(), 14);

    // The header line takes the new voice's colour.
    const auto picture = section.createComponentSnapshot ({ 0, 50, 560, 6 }, false);
    EXPECT_EQ (picture.getPixelAt (280, 3), quenz::gui::voice_colour (quenz::Voice::Clap));

    // A master page does not follow the edit voice.
    section.open_page (Calibration_Section::master_page, 1);
    rig.context().edit_voice.set (quenz::Voice::Crash);
    // On a master page the title and its four bindings stay as they were.
    EXPECT_EQ (section.get_title(), "master calibration");
    EXPECT_EQ (bound_sliders (section), 4);
}

TEST (CalibrationPages, KickAEffectsScrollsWithTheWheelAndTheBarFollows)
{
    EditorRig rig;
    rig.open();
    auto& section = section_of (rig);
    open_voice_page (rig, quenz::Voice::Kick_A, Calibration_Section::effects_page);
    auto& view = *section.params_view;
    // Content 1532 tall in a 489-tall view: the view scrolls by at most 1532 − 489 = 1043.
    EXPECT_EQ (view.params.getHeight(), 1532);
    EXPECT_EQ (view.getHeight(), 489);

    // Sections stack without gaps or overlap, and sliders lie inside their section.
    int y = 0;
    // Each section must start where the one above ends, and every slider must lie within its
    // section's bounds.
    for (std::size_t i = 0; i < view.params.num_sections; ++i)
    {
        const auto* s = view.params.sections[i];
        EXPECT_EQ (s->getY(), y);
        y = s->getBottom();
        for (std::size_t j = 0; j < s->num_sliders; ++j)
            EXPECT_TRUE (s->getLocalBounds().contains (s->sliders[j]->getBounds())) << i << " " << j;
    }

    // A wheel turn over a slider scrolls the view and leaves the slider's value.
    auto& slider = *view.params.sections[0]->sliders[1];
    const auto value = slider.parameter()->getValue();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -1.0f;
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    // A wheel event aimed at the slider itself, so the test checks that the slider hands the wheel
    // to the view and keeps its value.
    const juce::MouseEvent event (mouse, { 50.0f, 50.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider, juce::Time::getCurrentTime(), { 50.0f, 50.0f }, juce::Time::getCurrentTime(), 1, false);
    slider.mouseWheelMove (event, wheel);
    EXPECT_GT (view.getViewPositionY(), 0);
    EXPECT_EQ (slider.parameter()->getValue(), value);
    // The scroll bar's range start follows the view position after a wheel move.
    EXPECT_DOUBLE_EQ (view.scroll_bar.getCurrentRangeStart(), (double) view.getViewPositionY());

    // The bar moves the view.
    view.scroll_bar.setCurrentRangeStart (1532.0 - 489.0);
    // The view follows the bar on the message loop, so the test pumps until it reaches 1043.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return view.getViewPositionY() == 1532 - 489; }));
}

TEST (CalibrationPages, ASliderDragIsOneGesture)
{
    if (! quenz::test::GuiDriver::display_available())
        GTEST_SKIP() << "no X display (scripts/test.sh runs these under Xvfb)";
    EditorRig rig;
    rig.open();
    quenz::test::GuiDriver driver (*rig.window, rig.inner());
    auto& section = section_of (rig);
    section.open_page (Calibration_Section::master_page, 2);
    auto& slider = *section.params_view->params.sections[0]->sliders[0];
    // The point (54, 54) in the slider's coordinates is turned into the inner editor's
    // coordinates, where the driver clicks.
    const auto centre = rig.inner().getLocalPoint (&slider, juce::Point<float> { 54.0f, 54.0f });
    const auto before = plain (*slider.parameter());

    const quenz::test::GesturePairCounter gestures { rig.plugin };
    driver.press (centre);
    // Five moves of 8 pixels up, then a release 40 pixels above the start: a single drag that
    // should raise the value.
    for (int step = 1; step <= 5; ++step)
        driver.drag (centre.translated (0.0f, -8.0f * (float) step));
    driver.release (centre.translated (0.0f, -40.0f));
    EXPECT_GT (plain (*slider.parameter()), before);
    // Exactly one parameter is touched, with one begin/end pair, and every begin is matched by an
    // end.
    EXPECT_EQ (gestures.parameters_touched(), 1);
    EXPECT_EQ (gestures.pairs (slider.parameter()->getParameterIndex()), 1);
    EXPECT_TRUE (gestures.balanced());
}
