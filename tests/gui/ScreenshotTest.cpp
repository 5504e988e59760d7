// The outer editor painted without a display, for each named state at the design size and at
// the smallest size. The pictures go to screenshots/ beside the test executable, to be looked at.
#include <gtest/gtest.h>

#include <gui/Bypass_Overlay.h>
#include <gui/Calibration_Section.h>
#include <gui/Circle_Button.h>
#include <gui/Master_Section.h>
#include <gui/Editor_Assets.h>
#include <gui/Edit_Section.h>
#include <gui/Editor_Rows.h>
#include <gui/Help_Tips.h>
#include <gui/Icon_Button.h>
#include <gui/Link_Button.h>
#include <gui/Mix_Edit_Section.h>
#include <gui/Pads_Section.h>
#include <gui/Settings_Menu.h>
#include <gui/Mix_Section.h>
#include <gui/Tooltip.h>
#include <gui/Top_Bar.h>
#include <parameters/blocks/VoiceMixerParams.h>
#include <gui/Visualizer.h>
#include <gui/Voice_Preset_Box.h>
#include <gui/Voice_Preset_Menu.h>
#include <gui/Voice_Preset_Save_Dialog.h>
#include <gui/Voice_Tables.h>
#include <presets/VoicePresets.h>
#include <processor/Quenz.h>
#include <resources/EditorAssets.h>

#include "support/gui/BrowserFixture.h"
#include <gui/presets/PackList.h>
#include <gui/presets/PackSelector.h>
#include <presets/PackArchives.h>
#include <presets/PresetSaving.h>
#include "support/gui/EditorSupport.h"
#include "support/gui/Screenshots.h"

#include <cstdlib>
#include <deque>
#include <algorithm>
#include <functional>
#include <typeindex>

using quenz::test::Browser;
using quenz::test::EditorRig;
using quenz::test::regions_differ;

namespace
{
struct ScreenshotState
{
    const char* name;
    std::function<void (quenz::gui::Context&)> apply;
};

Browser open_browser (quenz::gui::Context& context)
{
    context.presets_ui_state->isShowingBrowser.set (true);
    return Browser { context };
}

quenz::gui::Top_Bar& top_bar (quenz::gui::Context& context)
{
    return dynamic_cast<quenz::gui::Top_Bar&> (*context.editor.row_child (1));
}

juce::AudioProcessorParameter& solo (quenz::gui::Context& context, int voice)
{
    return *context.processor.drumVoices[(quenz::Voice) voice].mixerParams->solo;
}

/** A lit step: the voices hit on it, each at its peak. */
struct Lit_Step
{
    int step;
    std::vector<std::pair<int, float>> voices;
};

/** The visualizer after one tick of its timer on a given output meter and step masks. */
std::function<void (quenz::gui::Context&)> visualizer_showing (float meter_db, std::vector<Lit_Step> steps = {})
{
    return [meter_db, steps] (quenz::gui::Context& context) {
        auto& processor = context.processor;
        processor.mixer.outputLevelDb.store (meter_db);
        for (const auto& [step, voices] : steps)
            for (const auto& [voice, peak] : voices)
            {
                processor.drumVoices.stepMasks[(std::size_t) step] |= 1 << voice;
                processor.drumVoices.voices[(std::size_t) voice]->peak.store (peak);
            }
        auto* visualizer = context.editor.row_child (quenz::gui::rows::visualizer_row);
        dynamic_cast<quenz::gui::Visualizer&> (*visualizer).timerCallback();
    };
}

/** Lets the worker draw every pad's picture first. */
void settle_pictures (quenz::gui::Context& context)
{
    quenz::test::pumpMessagesUntil ([&context] {
        for (auto& waveform : context.voice_waveforms)
            if (waveform.renders.load() == 0 || waveform.dirty.load())
                return false;
        return true;
    });
}

/** One tick of the trigger counters in which `voices` were hit. */
void hit_pads (quenz::gui::Context& context, std::initializer_list<quenz::Voice> voices)
{
    for (const auto voice : voices)
        ++context.processor.triggerCounters.counters[quenz::toIndex (voice)];
    context.processor.triggerCounters.changed();
}

quenz::gui::Edit_Section& edit_section (quenz::gui::Context& context)
{
    return dynamic_cast<quenz::gui::Edit_Section&> (*context.editor.row_child (7));
}

/** The edit section showing each voice in turn. */
std::vector<ScreenshotState> edit_section_states()
{
    std::vector<ScreenshotState> result;
    static std::vector<std::string> names;
    names.reserve (quenz::numVoices);
    for (std::size_t v = 0; v < quenz::numVoices; ++v)
    {
        auto name = "edit_section_" + juce::String (std::string (quenz::gui::voice_names[v])).replaceCharacter (' ', '_').toStdString();
        names.push_back (std::move (name));
        result.push_back ({ names.back().c_str(), [v] (quenz::gui::Context& context) { context.edit_voice.set ((quenz::Voice) v); } });
    }
    return result;
}

/** S and M on, in one phase of the blink. */
void solo_and_mute_lit (quenz::gui::Context& context, bool phase)
{
    auto& mixer = *context.processor.drumVoices[quenz::Voice::Kick_A].mixerParams;
    mixer.solo->setValueNotifyingHost (1.0f);
    mixer.mute->setValueNotifyingHost (1.0f);
    context.blink_on = phase;
    context.blink();
}


/** A voice sounding in the mixer: its peak, and its channel gain in dB (below -36: the floor). */
struct Strip_Level
{
    int voice;
    float peak;
    float gain_db;
};

/** The mixer shown with its meters settled on the given voices, then whatever else `then` sets. */
std::function<void (quenz::gui::Context&)> mixer_showing (std::vector<Strip_Level> levels, std::function<void (quenz::gui::Context&)> then = {})
{
    return [levels, then] (quenz::gui::Context& context) {
        context.mix_mode.set (true);
        for (const auto& [voice, peak, gain_db] : levels)
        {
            auto& drum = context.processor.drumVoices[(quenz::Voice) voice];
            drum.peak.store (peak);
            drum.sounding.store (true);
            auto& gain = *drum.mixerParams->gain;
            gain.setValueNotifyingHost (gain.convertTo0to1 (std::max (gain_db, quenz::dsp::VoiceMixerParams::gainMinDb)));
        }
        auto& mixer = dynamic_cast<quenz::gui::Mix_Section&> (*context.editor.row_child (6));
        for (int tick = 0; tick < 30; ++tick)
            mixer.timerCallback();
        if (then)
            then (context);
    };
}

const std::vector<Strip_Level> some_levels {
    { 0, 1.0f, 0.0f }, { 1, 0.5f, 0.0f }, { 2, 0.1f, 0.0f }, { 3, 1.0f, 6.0f }, { 4, 1.0f, -12.0f }, { 5, 0.01f, 0.0f },
    { 7, 0.7f, 3.0f }, { 9, 1.0f, -40.0f }, { 11, 0.25f, 0.0f }, { 13, 0.3f, -3.0f }, { 16, 0.05f, 0.0f }, { 17, 0.8f, 0.0f },
};

/** Mute on voices 1 and 5, solo on 3 and 12, in one phase of the blink. */
std::function<void (quenz::gui::Context&)> mutes_and_solos (bool blink_on)
{
    return [blink_on] (quenz::gui::Context& context) {
        for (const int voice : { 1, 5 })
            context.processor.drumVoices[(quenz::Voice) voice].mixerParams->mute->setValueNotifyingHost (1.0f);
        for (const int voice : { 3, 12 })
            solo (context, voice).setValueNotifyingHost (1.0f);
        context.blink_on = blink_on;
    };
}

/** Every state worth a picture; each section of the editor adds its own. */
/** Runs an edit action of a pack's cell (rename, image, export, delete); a chooser answers with `file`. */
void pack_action (quenz::gui::Context& context, std::string_view pack, int action, juce::File file = {})
{
    auto browser = open_browser (context);
    browser.ui.chooserLauncher = [file] (auto&, const auto&, const auto& answer) { answer (juce::Array<juce::File> { file }); };
    auto& list = *browser.window.packsMenu->list;
    for (std::size_t i = 0; i < list.numCells; ++i)
        if (list.cells[i]->pack->name == pack)
            dynamic_cast<juce::Button*> (list.cells[i]->editPanel.getChildComponent (action))->onClick();
}


/** A state name made at run time, kept for the whole run. */
const char* keep (std::string name)
{
    static std::deque<std::string> names;
    return names.emplace_back (std::move (name)).c_str();
}

/** The calibration pages: the four master pages, then each voice's synthesis and effects page. */
/** The kick's voice presets: copies of its "init" under the given names. */
void write_kick_presets (std::initializer_list<juce::String> names)
{
    const auto folder = quenz::presets::getVoicePresetFolder (quenz::Voice::Kick_A);
    const auto init = folder.getChildFile (quenz::presets::initVoicePresetFileName.data());
    for (const auto& name : names)
        init.copyFileTo (folder.getChildFile (name + quenz::presets::voicePresetExtension.data()));
}

quenz::gui::Voice_Preset_Box& preset_box (quenz::gui::Context& context)
{
    return *edit_section (context).mix->preset_box;
}

std::vector<ScreenshotState> voice_preset_states()
{
    return {
        { "voice_preset_long_name", [] (quenz::gui::Context& context) {
             auto names = context.processor.getState().nonParams.voice_preset_states.get();
             names[0] = "Deep Sub Kick With A Long Tail For Slow Tempos";
             context.processor.getState().nonParams.voice_preset_states.set (names);
         } },
        { "voice_preset_list", [] (quenz::gui::Context& context) {
             write_kick_presets ({ "b", "a" });
             preset_box (context).open_list();
         } },
        { "voice_preset_list_scrolled", [] (quenz::gui::Context& context) {
             for (int i = 1; i < 30; ++i)
                 write_kick_presets ({ "kick " + juce::String (i).paddedLeft ('0', 2) });
             preset_box (context).open_list();
             preset_box (context).menu.setViewPosition (0, 12 * quenz::gui::Voice_Preset_Menu::row_height);
         } },
        { "voice_preset_delete_asking", [] (quenz::gui::Context& context) {
             write_kick_presets ({ "b", "a" });
             auto& box = preset_box (context);
             box.open_list();
             box.menu.content.set_hovered_row (2);
             box.menu.content.ask_delete();
         } },
        { "voice_preset_dialog_empty", [] (quenz::gui::Context& context) { preset_box (context).toggle_save_dialog(); } },
        { "voice_preset_dialog_overwrite", [] (quenz::gui::Context& context) {
             write_kick_presets ({ "punchy kick for the second verse" });
             auto& box = preset_box (context);
             box.toggle_save_dialog();
             box.dialog.name_editor.setText ("punchy kick for the second verse");
             box.dialog.save();
         } },
        { "voice_preset_dialog_failed", [] (quenz::gui::Context& context) {
             quenz::presets::getVoicePresetFolder (quenz::Voice::Kick_A).getChildFile ("x.quenzvoicepreset").createDirectory();
             auto& box = preset_box (context);
             box.toggle_save_dialog();
             box.dialog.name_editor.setText ("x");
             box.dialog.save();
         } },
    };
}

std::vector<ScreenshotState> calibration_states()
{
    using quenz::gui::Calibration_Section;
    std::vector<ScreenshotState> result;
    for (int p = 0; p < 4; ++p)
        result.push_back ({ keep (("calibration_master_" + std::string (Calibration_Section::master_section_names[(std::size_t) p]))),
                            [p] (quenz::gui::Context& context) { context.calibration_section->open_page (Calibration_Section::master_page, p); } });
    for (int v = 0; v < (int) quenz::numVoices; ++v)
        for (const auto page : { Calibration_Section::synthesis_page, Calibration_Section::effects_page })
            result.push_back ({ keep ((std::string ("calibration_") + (page == 1 ? "synthesis_" : "effects_") + (v < 10 ? "0" : "") + std::to_string (v))),
                                [v, page] (quenz::gui::Context& context) {
                                    context.edit_voice.set ((quenz::Voice) v);
                                    context.calibration_section->open_page (page);
                                } });
    result.push_back ({ "calibration_effects_00_scrolled_to_end", [] (quenz::gui::Context& context) {
                           context.edit_voice.set (quenz::Voice::Kick_A);
                           context.calibration_section->open_page (Calibration_Section::effects_page);
                           auto& view = *context.calibration_section->params_view;
                           view.setViewPosition (0, view.params.getHeight() - view.getHeight());
                       } });
    result.push_back ({ "master_mix_on", [] (quenz::gui::Context& context) { context.mix_mode.set (true); } });
    return result;
}

/** Every state worth a picture; each section of the editor adds its own. */
const std::vector<ScreenshotState> states = [] {
    std::vector<ScreenshotState> all {
    { "default", [] (quenz::gui::Context&) {} },
    { "mix_mode", [] (quenz::gui::Context& context) { context.mix_mode.set (true); } },
    { "tooltip", [] (quenz::gui::Context& context) { context.show_help (1, "Randomise the sound of every voice"); } },
    { "help_tip_over_maker_logo", [] (quenz::gui::Context& context) { quenz::gui::help_tip_mouse_move (context, 9); } },
    { "bypassed", [] (quenz::gui::Context& context) { context.processor.getBypassParameter()->setValueNotifyingHost (1.0f); } },
    // The preset browser, open on the fixture's folders.
    { "browser_current_preset", [] (quenz::gui::Context& context) { open_browser (context).load ("Crunch Box"); } },
    { "browser_search_results", [] (quenz::gui::Context& context) { open_browser (context).type ("zeb"); } },
    { "browser_search_no_match", [] (quenz::gui::Context& context) { open_browser (context).type ("xylophone"); } },
    { "browser_filter_panel", [] (quenz::gui::Context& context) {
         auto browser = open_browser (context);
         const_cast<quenz::presets::PresetDatabase::PresetInfo&> (browser.preset ("Dusty Tape")).colourTag = quenz::presets::PresetColourTag::yellow;
         const_cast<quenz::presets::PresetDatabase::PresetInfo&> (browser.preset ("Deep Tom")).colourTag = quenz::presets::PresetColourTag::yellow;
         dynamic_cast<juce::Button&> (browser.barChild ("presetFilterByC")).onClick();
         browser.filterPanel().buttons[1].onClick();
     } },
    { "browser_tag_picker", [] (quenz::gui::Context& context) {
         auto browser = open_browser (context);
         browser.row ("Bright Hats")->colourTagButton.onClick();
     } },
    { "browser_prompt_delete", [] (quenz::gui::Context& context) {
         auto browser = open_browser (context);
         browser.load ("Alpha One");
         quenz::gui::presets::deleteCurrentPreset (browser.ui);
     } },
    { "browser_prompt_delete_failed", [] (quenz::gui::Context& context) {
         auto browser = open_browser (context);
         browser.load ("Alpha One");
         // A folder with content where the file was: no delete can remove it.
         const juce::File file (juce::String (std::string (browser.preset ("Alpha One").path)));
         file.deleteFile();
         file.getChildFile ("keep").create();
         quenz::gui::presets::deleteCurrentPreset (browser.ui);
         browser.panel.confirmButton.onClick();
     } },
    { "browser_help_bubble", [] (quenz::gui::Context& context) {
         auto browser = open_browser (context);
         auto& next = browser.barChild ("presetRighty");
         const auto area = browser.overlay.getLocalArea (&browser.bar, next.getBounds());
         const auto& help = quenz::gui::presets::browserHelpTable()[2];
         browser.overlay.tooltip->text = juce::String (help.text.data(), help.text.size());
         browser.overlay.tooltip->setBounds (juce::Rectangle<int> (help.width, 40).withPosition (help.place (area, help.width)));
         browser.overlay.tooltip->setVisible (true);
     } },
    { "browser_pinned_header", [] (quenz::gui::Context& context) {
         // Enough presets to scroll, then 20 pixels past the "Drums Alpha" header.
         for (int i = 0; i < 24; ++i)
             quenz::test::BrowserFixture::write (quenz::test::BrowserFixture::presetFile ("Drums Alpha", ("Extra " + juce::String (i).paddedLeft ('0', 2)).toRawUTF8()),
                                                 quenz::test::BrowserFixture::presetText (("Extra " + juce::String (i).paddedLeft ('0', 2)).toStdString(), 200 + i));
         auto browser = open_browser (context);
         browser.ui.database->rescan();
         browser.list.setViewPosition (0, 44 * 5 + 20);
     } },
    { "pads_idle", [] (quenz::gui::Context& context) { settle_pictures (context); } },
    { "pads_flashing", [] (quenz::gui::Context& context) {
         settle_pictures (context);
         // Hat a muted and lit: it flashes at the silenced brightness. Snare a is one tick in.
         context.processor.drumVoices[quenz::Voice::High_Hat_Closed_A].mixerParams->mute->setValueNotifyingHost (1.0f);
         hit_pads (context, { quenz::Voice::Snare_A });
         hit_pads (context, { quenz::Voice::Kick_B, quenz::Voice::High_Hat_Closed_A, quenz::Voice::Clap, quenz::Voice::Ride, quenz::Voice::Cowbell });
     } },
    { "pads_crash_edit_voice", [] (quenz::gui::Context& context) {
         context.edit_voice.set (quenz::Voice::Crash);
         settle_pictures (context);
     } },
    { "pads_midi_mode", [] (quenz::gui::Context& context) {
         settle_pictures (context);
         context.midi_mode.set (true);
     } },
    // The packs column, its prompts, and the save questions.
    { "browser_packs_column", [] (quenz::gui::Context& context) {
         for (const auto* pack : { "Kits 2024", "Long Pack Name That Goes On And On" })
             quenz::test::BrowserFixture::packFolder (pack).createDirectory();
         auto browser = open_browser (context);
         browser.ui.state->nonParams.preset_packs_state.set ({ { "Empty Pack", { { "is_active", false } } } });
         browser.ui.database->rescan();
         auto& list = *browser.window.packsMenu->list;
         list.setViewPosition (0, 150);
         auto& hovered = *list.cells[1];
         hovered.eye.setVisible (true);
         hovered.eye.setState (juce::Button::buttonOver);
         list.cells[2]->openEditPanel();
     } },
    { "browser_pack_rename", [] (quenz::gui::Context& context) { pack_action (context, "Drums Alpha", 0); } },
    { "browser_pack_image", [] (quenz::gui::Context& context) { pack_action (context, "Drums Alpha", 1, quenz::test::BrowserFixture::thumbnails().getChildFile ("Drums Alpha.png")); } },
    { "browser_pack_image_too_big", [] (quenz::gui::Context& context) {
         const auto big = quenz::test::BrowserFixture::thumbnails().getChildFile ("huge.png");
         big.create();
         big.appendData (std::string (10'000'001, 'x').data(), 10'000'001);
         pack_action (context, "Drums Alpha", 1, big);
     } },
    { "browser_pack_export", [] (quenz::gui::Context& context) {
         auto browser = open_browser (context);
         // The chooser stays open: nothing answers it.
         browser.ui.chooserLauncher = [] (auto&, const auto&, const auto&) {};
         quenz::presets::export_pack (*browser.window.packsMenu->list->cells[1]->pack, browser.ui);
     } },
    { "browser_pack_delete", [] (quenz::gui::Context& context) { pack_action (context, "Drums Alpha", 3); } },
    { "browser_pack_delete_factory", [] (quenz::gui::Context& context) { pack_action (context, "Factory", 3); } },
    { "browser_pack_create", [] (quenz::gui::Context& context) { open_browser (context).window.packsMenu->createButton->onClick(); } },
    { "browser_pack_refused", [] (quenz::gui::Context& context) {
         auto browser = open_browser (context);
         quenz::presets::create_pack (browser.ui);
         browser.panel.textEditor.setText ("..");
         browser.panel.confirmButton.onClick();
     } },
    { "browser_save_one_pack", [] (quenz::gui::Context& context) {
         for (const auto* pack : { "Empty Pack", "Zed Kits" })
             quenz::test::BrowserFixture::packFolder (pack).deleteRecursively();
         auto browser = open_browser (context);
         browser.ui.database->rescan();
         browser.ui.savePreset ("Night Kit");
     } },
    { "browser_save_five_packs", [] (quenz::gui::Context& context) {
         for (const auto* pack : { "Kits 2024", "Vinyl Sketches" })
             quenz::test::BrowserFixture::packFolder (pack).createDirectory();
         auto browser = open_browser (context);
         browser.ui.database->rescan();
         browser.ui.savePreset ("Night Kit");
         // As a click on the third cell switches it on.
         browser.window.packSelection->selector.cells[2]->setToggleState (true, juce::sendNotification);
     } },
    { "browser_save_overwrite", [] (quenz::gui::Context& context) {
         auto browser = open_browser (context);
         browser.ui.savePreset ("Alpha One");
         browser.panel.confirmButton.onClick();
     } },
    { "browser_save_failed", [] (quenz::gui::Context& context) {
         quenz::test::BrowserFixture::presetFile ("Drums Alpha", "Blocked").getChildFile ("keep").create();
         auto browser = open_browser (context);
         browser.ui.savePreset ("Blocked");
         browser.panel.confirmButton.onClick();
     } },
    { "browser_save_no_pack", [] (quenz::gui::Context& context) {
         for (const auto* pack : { "Drums Alpha", "Empty Pack", "Zed Kits" })
             quenz::test::BrowserFixture::packFolder (pack).deleteRecursively();
         auto browser = open_browser (context);
         browser.ui.database->rescan();
         browser.ui.savePreset ("Night Kit");
     } },
    { "top_bar_reset_armed", [] (quenz::gui::Context& context) { top_bar (context).reset_button.onClick(); } },
    { "top_bar_exit_solo", [] (quenz::gui::Context& context) { solo (context, 3).setValueNotifyingHost (1.0f); } },
    { "top_bar_midi_mode", [] (quenz::gui::Context& context) { top_bar (context).midi_button.onClick(); } },
    { "top_bar_hover_randomise", [] (quenz::gui::Context& context) {
         auto& button = top_bar (context).randomise_button;
         button.setState (juce::Button::buttonOver);
         quenz::gui::help_tip_mouse_move (context, button.help_id);
     } },
    { "visualizer_silent", visualizer_showing (-100.0f) },
    { "visualizer_1_ring", visualizer_showing (-20.0f) },
    { "visualizer_2_rings", visualizer_showing (-12.0f) },
    { "visualizer_3_rings", visualizer_showing (-6.0f) },
    { "visualizer_4_rings", visualizer_showing (0.0f) },
    // Steps lit by one voice (0, 9), three (3, 12) and seven (6), at full and fading levels.
    { "visualizer_steps_by_1_3_and_7_voices",
      visualizer_showing (-8.0f,
                          { { 0, { { 0, 1.0f } } },
                            { 3, { { 2, 1.0f }, { 4, 0.3f }, { 9, 0.8f } } },
                            { 6, { { 1, 1.0f }, { 5, 1.0f }, { 7, 0.5f }, { 10, 1.0f }, { 13, 0.7f }, { 15, 1.0f }, { 17, 1.0f } } },
                            { 9, { { 14, 0.05f } } },
                            { 12, { { 3, 0.6f }, { 8, 1.0f }, { 11, 0.2f } } } }) },
    // The preset strip and the settings menu with its panels.
    { "presets_bar_long_dirty_name", [] (quenz::gui::Context& context) {
         Browser { context }.load ("Big Room Kick Kit");
         context.processor.getState().nonParams.preset_dirty_state.set (true);
     } },
    { "settings_menu", [] (quenz::gui::Context& context) {
         top_bar (context).settings_button.onClick();
         context.processor.getState().params.swing.swing_amount->setValueNotifyingHost (0.35f);
     } },
    { "settings_swing_menu", [] (quenz::gui::Context& context) {
         top_bar (context).settings_button.onClick();
         context.processor.getState().params.swing.swing_amount->setValueNotifyingHost (0.35f);
         top_bar (context).settings_menu.swing_button.onClick();
         top_bar (context).settings_menu.swing_menu.amount_slider.hover_area = 1;
     } },
    { "settings_swing_menu_disabled_slider", [] (quenz::gui::Context& context) {
         top_bar (context).settings_button.onClick();
         top_bar (context).settings_menu.swing_button.onClick();
         top_bar (context).settings_menu.swing_menu.rhythm_slider.setEnabled (false);
     } },
    { "settings_routing_selector_snare_a", [] (quenz::gui::Context& context) {
         auto& menu = top_bar (context).settings_menu;
         context.processor.drumVoices[quenz::Voice::Clap].mixerParams->bus->setValueNotifyingHost (5.0f / 16.0f);
         top_bar (context).settings_button.onClick();
         menu.routing_button.onClick();
         // The selector open on "snare a", as its box opens it; the fourth choice hovered.
         auto& selector = menu.routing_menu.selector;
         selector.current = &menu.routing_menu.attachment (2);
         selector.toFront (false);
         selector.setVisible (true);
         selector.hover_row = 3;
     } },
    { "mix_meters", mixer_showing (some_levels, [] (quenz::gui::Context& context) { context.edit_voice.set (quenz::Voice::Tom_Low); }) },
    { "mix_mute_solo_lit", mixer_showing (some_levels, mutes_and_solos (true)) },
    { "mix_mute_solo_dark_phase", mixer_showing (some_levels, mutes_and_solos (false)) },
    { "mix_hovered_fader", mixer_showing ({ { 4, 0.6f, -7.5f } }, [] (quenz::gui::Context& context) {
          auto& mixer = dynamic_cast<quenz::gui::Mix_Section&> (*context.editor.row_child (6));
          mixer.strips[4]->level_slider.hovered = true;
      }) },
    // The edit section.
    { "edit_kick_a_pitch_display_fader_hovered", [] (quenz::gui::Context& context) {
         auto& pitch = context.processor.getState().nonParams.voice_pitch_states;
         pitch.set (pitch.get() | 1u);
         auto& fader = edit_section (context).synth->faders[0];
         fader.hovered = true;
         fader.repaint();
     } },
    { "edit_mix_duck_menu_open_knob_hovered", [] (quenz::gui::Context& context) {
         auto& mix = *edit_section (context).mix;
         auto& flags = context.processor.drumVoices[quenz::Voice::Kick_A].mixerParams->duck.sources;
         for (const auto source : { quenz::Voice::Snare_A, quenz::Voice::Clap, quenz::Voice::Crash })
             flags[source]->setValueNotifyingHost (1.0f);
         mix.duck_menu_button->onClick();
         mix.level_knob->hovered = true;
     } },
    { "edit_solo_mute_blink_lit", [] (quenz::gui::Context& context) { solo_and_mute_lit (context, true); } },
    { "edit_solo_mute_blink_dark", [] (quenz::gui::Context& context) { solo_and_mute_lit (context, false); } },
};
    for (auto& state : calibration_states())
        all.push_back (std::move (state));
    for (auto& state : edit_section_states())
        all.push_back (std::move (state));
    for (auto& state : voice_preset_states())
        all.push_back (std::move (state));
    return all;
}();

using quenz::gui::Bypass_Button;
using quenz::gui::Bypass_Overlay;
using quenz::gui::Icon_Button;
using quenz::gui::Tooltip;

/** Sibling kinds that may overlap (a panel over another on purpose). */
const std::vector<quenz::test::AllowedOverlap> allowed_overlaps {
    // The help box shares its strip with the maker logo and the click area over it.
    { typeid (Tooltip), typeid (Bypass_Button) },
    // The bypass screen lies over everything but the browser and the product logo.
    { typeid (Bypass_Overlay), typeid (Bypass_Button) },
    // An open calibration page covers the bypass click area; the bypass screen and the browser
    // cover the master strip. The two cutoff knobs share the track, and the pre-delay switch sits
    // beside its slider's label.
    { typeid (quenz::gui::Calibration_Section), typeid (Bypass_Button) },
    { typeid (Bypass_Overlay), typeid (quenz::gui::Master_Section) },
    { typeid (quenz::gui::presets::PresetsEditorOverlay), typeid (quenz::gui::Master_Section) },
    { typeid (quenz::gui::LPF_HPF_Slider::Cutoff_Slider), typeid (quenz::gui::LPF_HPF_Slider::Cutoff_Slider) },
    { typeid (Icon_Button), typeid (quenz::gui::Calibration_Slider) },
    { typeid (Bypass_Overlay), typeid (Tooltip) },
    { typeid (Bypass_Overlay), typeid (Icon_Button) },
    // The prompt lies over the preset list; the help bubble over the window.
    { typeid (quenz::gui::presets::ConfirmCancelPanel), typeid (quenz::gui::presets::PresetListMenu) },
    { typeid (quenz::gui::presets::CustomPresetTooltip), typeid (quenz::gui::presets::PresetBrowserWindow) },
    // The colour filter and its close button share a slot; the open filter panel covers the
    // search box's end and the arrows.
    { typeid (quenz::gui::presets::ColourButton), typeid (quenz::gui::presets::SolidSVGButton) },
    { typeid (quenz::gui::presets::ColourPanel), typeid (quenz::gui::presets::SolidSVGButton) },
    { typeid (quenz::gui::presets::ColourPanel), typeid (quenz::gui::presets::PresetSearchComponent) },
    { typeid (Bypass_Overlay), typeid (quenz::gui::Top_Bar) },
    // The open browser covers the sections below the top bar (the bypass click area among them);
    // the product logo stays above it and its top strip.
    { typeid (quenz::gui::presets::PresetsEditorOverlay), typeid (Bypass_Button) },
    { typeid (quenz::gui::presets::PresetsEditorOverlay), typeid (quenz::gui::Visualizer) },
    { typeid (quenz::gui::presets::PresetsEditorOverlay), typeid (Icon_Button) },
    { typeid (quenz::gui::presets::PresetsEditorOverlayExtra), typeid (Icon_Button) },
    // The preset strip's last pixel column lies under "exit solo" (its separator's left half).
    { typeid (quenz::gui::Presets_Bar), typeid (quenz::gui::Exit_Solo_Button) },
    // The settings menu and its side panels float over the sections below the top bar.
    { typeid (quenz::gui::Settings_Menu), typeid (Bypass_Button) },
    { typeid (quenz::gui::Settings_Menu), typeid (Icon_Button) },
    { typeid (quenz::gui::Swing_Menu), typeid (Icon_Button) },
    { typeid (quenz::gui::Routing_Menu), typeid (Icon_Button) },
    { typeid (quenz::gui::Routing_Selector), typeid (Icon_Button) },
    { typeid (quenz::gui::Settings_Menu), typeid (quenz::gui::Pads_Section) },
    { typeid (quenz::gui::Swing_Menu), typeid (quenz::gui::Pads_Section) },
    { typeid (quenz::gui::Routing_Menu), typeid (quenz::gui::Pads_Section) },
    { typeid (quenz::gui::Routing_Selector), typeid (quenz::gui::Pads_Section) },
    // The pack grid lies over the preset list, the prompt over the grid; grid cells overlap by
    // their margins.
    { typeid (quenz::gui::presets::PackSelectionView), typeid (quenz::gui::presets::PresetListMenu) },
    { typeid (quenz::gui::presets::ConfirmCancelPanel), typeid (quenz::gui::presets::PackSelectionView) },
    { typeid (quenz::gui::presets::PackCellComponent), typeid (quenz::gui::presets::PackCellComponent) },
    // A pinned pack header lies over the row below it.
    { typeid (quenz::gui::presets::PresetCellComponent), typeid (quenz::gui::presets::PresetCellComponent) },
    { typeid (Bypass_Overlay), typeid (quenz::gui::Visualizer) },
    // The pads' boxes interlock in the honeycomb (their hexagons do not); the pads' holder
    // starts on the top bar's last row and lies under the bypass screen and the browser.
    { typeid (quenz::gui::Pad), typeid (quenz::gui::Pad) },
    { typeid (quenz::gui::Top_Bar), typeid (quenz::gui::Pads_Section) },
    { typeid (Bypass_Overlay), typeid (quenz::gui::Pads_Section) },
    { typeid (quenz::gui::presets::PresetsEditorOverlay), typeid (quenz::gui::Pads_Section) },
    { typeid (quenz::gui::Pads_Section), typeid (quenz::gui::Mix_Section) },
    // Neighbouring mixer strips share two pixels; a strip's fader box reaches over its buttons,
    // which its hit test leaves to them; the top bar's last pixel row lies over the mixer.
    { typeid (quenz::gui::Voice_Mix_Section), typeid (quenz::gui::Voice_Mix_Section) },
    { typeid (quenz::gui::Level_Slider), typeid (Icon_Button) },
    { typeid (quenz::gui::Level_Slider), typeid (quenz::gui::Letter_Button) },
    { typeid (quenz::gui::Top_Bar), typeid (quenz::gui::Mix_Section) },
    { typeid (Bypass_Overlay), typeid (quenz::gui::Mix_Section) },
    // The edit section lies under the bypass screen and the browser; the open duck menu stands
    // on its button, over the edit section and the pads' holder.
    { typeid (Bypass_Overlay), typeid (quenz::gui::Edit_Section) },
    { typeid (quenz::gui::presets::PresetsEditorOverlay), typeid (quenz::gui::Edit_Section) },
    { typeid (quenz::gui::Duck_Menu), typeid (quenz::gui::Edit_Section) },
    { typeid (quenz::gui::Duck_Menu), typeid (quenz::gui::Pads_Section) },
    // The voice preset strip runs under the drag button, which lies above it (the strip draws
    // nothing there); its open list or save dialog covers the mix page's controls.
    { typeid (quenz::gui::Voice_Preset_Box), typeid (quenz::gui::Mix_Edit_Section::Drag_Drop_Button) },
    { typeid (quenz::gui::Voice_Preset_Menu), typeid (quenz::gui::Rotary_Slider) },
    { typeid (quenz::gui::Voice_Preset_Menu), typeid (quenz::gui::Letter_Button) },
    { typeid (quenz::gui::Voice_Preset_Menu), typeid (quenz::gui::Duck_Menu_Button) },
    { typeid (quenz::gui::Voice_Preset_Save_Dialog), typeid (quenz::gui::Rotary_Slider) },
    { typeid (quenz::gui::Voice_Preset_Save_Dialog), typeid (quenz::gui::Letter_Button) },
    { typeid (quenz::gui::Voice_Preset_Save_Dialog), typeid (quenz::gui::Duck_Menu_Button) },
};

/** The mixer strips reach 2 pixels above their section, 4 below it and 3 past its right edge. */
const std::vector<quenz::test::AllowedOverhang> overhangs {
    { typeid (quenz::gui::Voice_Mix_Section), juce::BorderSize<int> { 2, 0, 4, 3 } },
};

/** Kinds that paint nothing or one plain colour by design: a click area, a backdrop. */
const std::vector<std::type_index> flat_components {
    typeid (Bypass_Button),
    typeid (quenz::gui::presets::PresetsEditorOverlayExtra),
    // The pads' holder paints nothing; with the mixer shown its pads are hidden.
    typeid (quenz::gui::Pads_Section),
};

struct Size
{
    int width, height;
};
constexpr Size sizes[] { { 1822, 1098 }, { 364, 219 } };

} // namespace

TEST (Screenshots, EveryStateAtBothSizesPassesTheChecks)
{
    // QUENZ_SCREENSHOTS=<prefix> takes only the states whose names start with it (while working on one section).
    const juce::String only = std::getenv ("QUENZ_SCREENSHOTS") != nullptr ? std::getenv ("QUENZ_SCREENSHOTS") : "";
    for (const auto& state : states)
        for (const auto [width, height] : sizes)
        {
            if (! juce::String (state.name).startsWith (only))
                continue;
            quenz::test::BrowserFixture fixture;
            EditorRig rig;
            rig.open().setSize (width, height);
            // The controls' images arrive from the worker through the message loop.
            const auto& slots = rig.context().image_cache->slots;
            EXPECT_TRUE (quenz::test::pumpMessagesUntil ([&] {
                return std::all_of (slots.begin(), slots.end(), [] (const auto& slot) { return slot.image == nullptr || slot.image->isValid(); });
            }));
            state.apply (rig.context());
            // A state may ask for more images: those too are in their slots before the picture.
            EXPECT_TRUE (quenz::test::pumpMessagesUntil ([&] {
                return std::all_of (slots.begin(), slots.end(), [] (const auto& slot) { return slot.image == nullptr || slot.image->isValid(); });
            }));

            const auto picture = quenz::test::paint_window (*rig.window);
            ASSERT_EQ (picture.getWidth(), width);
            ASSERT_EQ (picture.getHeight(), height);
            EXPECT_FALSE (quenz::test::is_one_colour (picture));
            const auto file = quenz::test::save_screenshot (picture, juce::String (state.name) + "_" + juce::String (width) + "x" + juce::String (height));
            EXPECT_TRUE (file.existsAsFile());

            auto allowed = allowed_overlaps;
            // The tag picker lies over the list's rows, inside the list itself.
            auto& list = Browser { rig.context() }.list;
            allowed.push_back ({ typeid (quenz::gui::presets::ColourPanel), typeid (*list.getViewedComponent()->getParentComponent()) });
            // The calibration view's thin bar lies over its scrolled content.
            auto& calibration_view = *rig.context().calibration_section->params_view;
            allowed.push_back ({ typeid (*calibration_view.params.getParentComponent()), typeid (quenz::gui::Calibration_Params_View::Scroll_Bar) });
            for (const auto& problem : quenz::test::check_editor (rig.inner(), allowed, flat_components, overhangs))
                ADD_FAILURE() << state.name << " at " << width << ": " << problem;
        }
}

TEST (Screenshots, TheLayersFollowMixModeTheTooltipAndTheCalibrationPage)
{
    // At the design size one window pixel is one design pixel.
    const auto paint = [] (const std::function<void (quenz::gui::Context&)>& apply) {
        EditorRig rig;
        rig.open().setSize (1822, 1098);
        apply (rig.context());
        return quenz::test::paint_window (*rig.window);
    };
    const auto plain = paint ([] (quenz::gui::Context&) {});
    const auto mix = paint ([] (quenz::gui::Context& c) { c.mix_mode.set (true); });
    const auto help = paint ([] (quenz::gui::Context& c) { c.show_help (1, "Help"); });
    const auto calibrating = paint ([] (quenz::gui::Context& c) { c.calibration_page = 3; });

    const juce::Rectangle<int> mix_area { 10, 56, 1240, 1032 };
    const juce::Rectangle<int> maker_logo { 1474, 658, 118, 13 };
    const juce::Rectangle<int> tooltip { 1272, 635, 520, 60 };
    const juce::Rectangle<int> grip { 1812, 1088, 5, 5 };

    EXPECT_TRUE (regions_differ (plain, mix, mix_area));
    EXPECT_FALSE (regions_differ (plain, mix, { 1252, 0, 570, 1098 }));
    EXPECT_TRUE (regions_differ (plain, help, tooltip));
    EXPECT_FALSE (regions_differ (plain, help, mix_area));
    EXPECT_TRUE (regions_differ (plain, calibrating, maker_logo));
    for (int y = grip.getY(); y < grip.getBottom(); ++y)
        EXPECT_EQ (plain.getPixelAt (1816, y), juce::Colours::white) << y;
}

TEST (Screenshots, TheBypassTextsLieInsideTheirBoxes)
{
    EditorRig rig;
    rig.open();
    for (const auto& caption : Bypass_Overlay::captions)
    {
        const auto text = Bypass_Overlay::caption_text (caption);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (rig.context().ui_font.withHeight (caption.font_height), text, 0.0f, 0.0f);
        const auto width = glyphs.getBoundingBox (0, -1, true).getWidth();
        EXPECT_GT (width, 0.0f) << text;
        EXPECT_LE (width, (float) caption.box.getWidth()) << text;
        EXPECT_LE (caption.font_height, (float) caption.box.getHeight()) << text;
    }
    EXPECT_EQ (Bypass_Overlay::caption_text (Bypass_Overlay::captions[2]), "V1.0");
}

namespace
{
/** Every icon of the editor set idle and hovered at three sizes, the circle rows, a link row and the logos. */
struct Button_Gallery : juce::Component
{
    explicit Button_Gallery (quenz::gui::Context& context)
    {
        setSize (width, height);
        std::vector<std::string> icons;
        for (const auto name : quenz::resources::editor_rc::get_filesystem())
        {
            const std::string file { name };
            if (file.ends_with (".svg") && file.find ("Logo") == std::string::npos && file.find ("Pointer") == std::string::npos)
                icons.push_back (file);
        }

        int y = 16;
        for (const int size : { 17, 22, 26 })
        {
            for (const bool hovered : { false, true })
            {
                int x = 16;
                for (const auto& icon : icons)
                {
                    auto* button = context.allocate<Icon_Button> (context, icon);
                    add (*button, { x, y, size, size }, hovered);
                    x += 38;
                }
                y += size + 10;
            }
            y += 10;
        }

        y += 10;
        int x = 16;
        for (const int look : { 0, 1, 2 })
        {
            auto* row = context.allocate<quenz::gui::Circle_Button> (context, "Tooltips");
            row->setToggleState (look == 2, juce::dontSendNotification);
            add (*row, { x, y, 220, 25 }, look == 1);
            x += 250;
        }
        y += 45;
        x = 16;
        for (const bool hovered : { false, true })
        {
            auto* link = context.allocate<quenz::gui::Link_Button> (context, hovered ? "Get Manual" : "Get Latest Version");
            add (*link, { x, y, 220, 25 }, hovered);
            x += 250;
        }

        auto* logo = quenz::gui::make_icon_button (context, "Quenz_Logo.svg");
        logo->dims_when_idle = false;
        add (*logo, { 780, y - 55, 215, 85 }, false);
        maker_logo_bounds = { 1030.0f, (float) y - 20.0f, 118.0f, 13.0f };
        maker_logo = quenz::gui::load_svg ("Quenz_VA_Logo.svg");
    }

    void add (juce::Button& button, juce::Rectangle<int> bounds, bool hovered)
    {
        button.setBounds (bounds);
        addAndMakeVisible (button);
        // After it is shown: showing a button sets its state from the (absent) mouse.
        button.setState (hovered ? juce::Button::buttonOver : juce::Button::buttonNormal);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1c1d21));
        maker_logo->drawWithin (g, maker_logo_bounds, juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    static constexpr int width = 1180, height = 330;
    std::unique_ptr<juce::Drawable> maker_logo;
    juce::Rectangle<float> maker_logo_bounds;
};
} // namespace

TEST (Screenshots, AGalleryOfTheButtonsAtBothSizes)
{
    EditorRig rig;
    rig.open();
    Button_Gallery gallery { rig.context() };
    for (const auto [width, height] : sizes)
    {
        const auto scale = (float) width / 1822.0f;
        const auto picture = gallery.createComponentSnapshot (gallery.getLocalBounds(), true, scale);
        EXPECT_FALSE (quenz::test::is_one_colour (picture));
        EXPECT_TRUE (quenz::test::save_screenshot (picture, "button_gallery_" + juce::String (width) + "x" + juce::String (height)).existsAsFile());
    }
}
