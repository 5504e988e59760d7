/*
 * Builds the editor's top bar and carries out its actions: settings, MIDI mode, randomise, a
 * two-step reset and exit solo. Clicks call the bar's methods. A mouse-down broadcast from the
 * Context lets a press elsewhere leave MIDI mode or disarm the reset confirmation. Listeners on
 * every voice's solo parameter show the exit-solo button only while some voice is soloed.
 * Confirming a reset returns every non-parameter value except editor_size, and every parameter
 * except the master gain, to its default.
 */
#include "Top_Bar.h"

#include "Context.h"
#include "Editor_Assets.h"
#include "Editor_Rows.h"
#include "Help_Tips.h"
#include "Switch_Parameter.h"
#include "randomiser/ParameterRandomiser.h"

#include <parameters/blocks/VoiceMixerParams.h>
#include <processor/Quenz.h>
#include <state/ParameterValues.h>

#include <fmt/format.h>

#include <memory>
#include <type_traits>

namespace quenz::gui
{
namespace
{
    constexpr int reset_help_id = 3;
    constexpr int randomise_help_id = 9;

    // The caller keeps voice between 0 and numVoices - 1; the index is cast straight to Voice.
    qlib::params::BoolParameter& solo_of (const Quenz& processor, int voice)
    {
        return *processor.drumVoices[static_cast<Voice> (voice)].mixerParams->solo;
    }

    /** Back to its default, notifying the host only when that changes it; floats land exactly on theirs. */
    template <typename Parameter>
    void reset_to_default (Parameter& parameter)
    {
        using P = std::remove_cvref_t<Parameter>;
        // The default is private in the JUCE parameter classes and public in their base.
        const auto normalised_default = static_cast<const juce::AudioProcessorParameter&> (parameter).getDefaultValue();
        // Float parameters are set to their plain default, so they land on it exactly rather than
        // through a normalised round trip. Choices round the converted normalised default to the
        // nearest index. Any other parameter is taken as a bool, on from 0.5 up.
        if constexpr (std::is_same_v<P, qlib::params::FloatParameter>)
            qlib::state::setPlainValue (parameter, parameter.getDefaultPlainValue());
        else if constexpr (std::is_same_v<P, qlib::params::ChoiceParameter>)
            qlib::state::setChoiceIndex (parameter, juce::roundToInt (parameter.convertFrom0to1 (normalised_default)));
        else
            qlib::state::setBoolValue (parameter, normalised_default >= 0.5f);
    }
} // namespace

//==============================================================================
Midi_Button::Midi_Button (Context& contextToUse)
    : juce::Button ({}),
      context (contextToUse),
      on_icon (load_svg ("Quenz_Icon_Midi_On.svg")),
      off_icon (load_svg ("Quenz_Icon_Midi_Off.svg"))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Midi_Button::~Midi_Button() = default;

void Midi_Button::mouseMove (const juce::MouseEvent& event)
{
    juce::Button::mouseMove (event);
    // Each move reports the button's help_id to the help tips, and leaving clears them.
    help_tip_mouse_move (context, help_id);
}

void Midi_Button::mouseExit (const juce::MouseEvent& event)
{
    juce::Button::mouseExit (event);
    help_tip_mouse_exit (context);
}

void Midi_Button::mouseDown (const juce::MouseEvent& event)
{
    // The press's raw modifier flags are kept for code that runs on the later click, which comes
    // on release.
    last_mods = event.mods.getRawFlags();
    juce::Button::mouseDown (event);
}

void Midi_Button::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    // The icon follows the toggle state. A missing SVG leaves the button blank, and an off button
    // not under the mouse is dimmed to idle_opacity.
    const auto on = getToggleState();
    auto* icon = on ? on_icon.get() : off_icon.get();
    if (icon == nullptr)
        return;
    const auto opacity = on || highlighted ? 1.0f : Icon_Button::idle_opacity;
    icon->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, opacity);
}

//==============================================================================
Exit_Solo_Button::Exit_Solo_Button (Context& contextToUse)
    : juce::Button ({}),
      context (contextToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Exit_Solo_Button::~Exit_Solo_Button() = default;

void Exit_Solo_Button::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colour (text_colour));
    g.setFont (context.ui_font.withHeight (text_height));
    g.drawText ("exit solo", getLocalBounds(), juce::Justification::centred, false);

    // A separator on the right edge; half of its width falls outside the button.
    const auto width = (float) getWidth();
    g.setColour (juce::Colour (separator_colour));
    g.drawLine (width, 0.0f, width, (float) getHeight(), 4.0f);
}

//==============================================================================
void exit_solo (Quenz& processor)
{
    // Only solos that are on are set to 0, so voices already off send the host nothing.
    for (int voice = 0; voice < (int) numVoices; ++voice)
        if (auto& solo = solo_of (processor, voice); is_on (solo))
            solo.setValueNotifyingHost (0.0f);
}

bool any_solo (const Quenz& processor)
{
    // Returns at the first soloed voice; false when no voice is soloed.
    for (int voice = 0; voice < (int) numVoices; ++voice)
        if (is_on (solo_of (processor, voice)))
            return true;
    return false;
}

//==============================================================================
Top_Bar::Top_Bar (Context& contextToUse)
    : context (contextToUse),
      settings_button (contextToUse, "Quenz_Icon_Settings.svg"),
      settings_menu (contextToUse),
      midi_button (contextToUse),
      reset_button (contextToUse, "Quenz_Icon_Reset.svg"),
      confirm_button (contextToUse, "Quenz_Icon_Check.svg"),
      randomise_button (contextToUse, "Quenz_Icon_Random.svg"),
      exit_solo_button (contextToUse),
      presets_bar (contextToUse),
      saved_mix_mode (contextToUse.mix_mode.get())
{
    reset_button.help_id = reset_help_id;
    randomise_button.help_id = randomise_help_id;

    // With owner_button set, the settings menu ignores presses on this button, so its click alone
    // decides whether the menu opens or closes.
    settings_menu.owner_button = &settings_button;

    // Back to front.
    for (auto* child : std::initializer_list<juce::Component*> {
             &settings_button, &midi_button, &randomise_button, &reset_button, &confirm_button, &presets_bar, &exit_solo_button })
        addAndMakeVisible (child);
    confirm_button.setVisible (false);
    exit_solo_button.setVisible (any_solo (context.processor));

    settings_button.onClick = [this] { click_settings_button(); };
    midi_button.onClick = [this] { click_midi_button(); };
    // A press with alt_flag among its modifiers also randomises the calibration parameters.
    randomise_button.onClick = [this] { randomise_all ((randomise_button.last_mods & alt_flag) != 0); };
    // The first click only arms the reset: the confirm button takes the reset button's place, and
    // any_mouse_down disarms it on a press elsewhere.
    reset_button.onClick = [this] {
        reset_button.setVisible (false);
        confirm_button.setVisible (true);
    };
    confirm_button.onClick = [this] { reset_all(); };
    exit_solo_button.onClick = [this] { exit_solo (context.processor); };

    // The MIDI button mirrors midi_mode whoever changes it, without firing its own click.
    context.connections += context.midi_mode.changeBroadcaster.connect ([this] {
        midi_button.setToggleState (context.midi_mode.get(), juce::dontSendNotification);
    });
    context.connections += context.mouse_down.connect ([this] (const juce::MouseEvent& event) { any_mouse_down (event); });

    // A solo changed by the host reaches the button within one poll of the state's listeners.
    auto& state = context.processor.getState();
    for (int voice = 0; voice < (int) numVoices; ++voice)
        context.connections += state.addParameterListener (solo_of (context.processor, voice),
                                                           qlib::state::ParameterListenerThread::MessageThread,
                                                           [this] { update_exit_solo_button(); })
                                   .release();
}

Top_Bar::~Top_Bar() = default;

void Top_Bar::resized()
{
    settings_button.setBounds (23, 19, 26, 26);
    settings_menu.setBounds (11, 56, 249, 445);
    presets_bar.setBounds (284, 10, 692, 46);
    midi_button.setBounds (59, 19, 26, 26);
    exit_solo_button.setBounds (975, 10, 139, 44);
    randomise_button.setBounds (1185, 21, 24, 24);
    reset_button.setBounds (1217, 21, 24, 24);
    // The confirm button takes exactly the reset button's bounds, so the swap happens in place.
    confirm_button.setBounds (1217, 21, 24, 24);
}

void Top_Bar::click_settings_button()
{
    // Closing the menu closes whatever side panel it had open.
    const auto open = settings_menu.isVisible();
    // When open, the side panels are hidden before the menu; when closed, the menu is raised above
    // the editor's other children before it shows.
    if (open)
        settings_menu.hide_side_panels();
    else
        settings_menu.toFront (false);
    settings_menu.setVisible (! open);
}

void Top_Bar::click_midi_button()
{
    // Entering MIDI mode saves mix_mode and turns it off, and leaving restores it. With mix_mode
    // on, a first click saves true and sets mix off and midi on. A second click sets mix back to
    // true and midi off.
    const auto entering = ! context.midi_mode.get();
    if (entering)
        saved_mix_mode = context.mix_mode.get();
    // Entering always shows the pads, which then show their notes.
    context.mix_mode.set (entering ? false : saved_mix_mode);
    context.midi_mode.set (entering);
}

void Top_Bar::any_mouse_down (const juce::MouseEvent& event)
{
    // The MIDI button's own press is left to its click, which may restore the mixer view.
    if (event.eventComponent != &midi_button && context.midi_mode.get())
        context.midi_mode.set (false);

    // The press that arms the confirmation lands on the reset button before the confirmation
    // shows (the click comes on release), so it never disarms it.
    if (confirm_button.isVisible() && event.eventComponent != &confirm_button)
    {
        // Any other press disarms: the reset button returns and the confirm button hides.
        reset_button.setVisible (true);
        confirm_button.setVisible (false);
    }
}

void Top_Bar::update_exit_solo_button()
{
    exit_solo_button.setVisible (any_solo (context.processor));
}

std::size_t Top_Bar::randomise_all (bool with_calibration)
{
    // A scratch list taken from the component arena, with room for every voice's parameters.
    Scratch_Parameter_List scratch { context.component_arena, Parameter_List::all_voices_capacity };
    auto& list = scratch.list;

    auto& processor = context.processor;
    // Each voice adds its parameters; with_calibration is passed on and decides whether the
    // calibration ones join.
    for (int voice = 0; voice < (int) numVoices; ++voice)
        collect_voice_parameters (list, processor.drumVoices[static_cast<Voice> (voice)], true, true, with_calibration);

    if (with_calibration)
    {
        auto& params = processor.getState().params;
        auto& send = params.mixer.sendEffects;
        // Only the reverb's float parameters join, chosen at compile time; parameters of other
        // types are skipped.
        send.reverb.doForAllParameters ([&list] (auto& parameter, std::size_t) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype (parameter)>, qlib::params::FloatParameter>)
                list.append (&parameter, true);
        });
        auto& humanizer = params.humanizer;
        // The send filters and the three humanizer parameters join only on the calibration path.
        for (auto* parameter : std::initializer_list<qlib::params::FloatParameter*> {
                 send.lowCut.get(), send.highCut.get(), humanizer.humanize_time_x.get(), humanizer.humanize_accent_x.get(), humanizer.humanize_params_x.get() })
            list.append (parameter, true);
    }

    // fmt writes the flag as true or false, for example "Randomizing all 120 parameters
    // (Calibration parameters: false)!".
    const auto message = fmt::format ("Randomizing all {} parameters (Calibration parameters: {})!", list.size(), with_calibration);
    const auto components_before = context.owned_components.size();
    randomize_parameters (processor.getState(), list.entries(), message);
    // The frame hands back everything taken after it: a listener that made a component while
    // the values changed would lose its memory.
    jassert (context.owned_components.size() == components_before);
    juce::ignoreUnused (components_before);
    return list.size();
}

void Top_Bar::reset_all()
{
    auto& state = context.processor.getState();
    // Kept only for the address comparison below.
    const auto* master_gain = state.params.mixer.masterGain.get();

    // The window keeps the size it has, and the next one opens at that size too.
    for (auto* value : state.getNonParameters().getValues())
        if (value->key != "editor_size")
            value->reset();

    {
        // master_gain is never touched, rather than reset and put back: no block in between
        // plays at another level.
        const state::ExtraState::ScopedLoading loading { state.nonParams };
        state.params.doForAllParameters ([master_gain] (auto& parameter, std::size_t) {
            // Compared by address through the common base type, since each call receives its own
            // concrete parameter type.
            if (static_cast<const juce::AudioProcessorParameter*> (&parameter) != master_gain)
                reset_to_default (parameter);
        });
    }

    reset_button.setVisible (true);
    confirm_button.setVisible (false);
}

juce::Component* rows::top_bar (Context& context)
{
    // Built through the Context's allocate; the caller gets the bar as a plain Component pointer.
    return context.allocate<Top_Bar> (context);
}
} // namespace quenz::gui
