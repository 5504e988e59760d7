#pragma once

#include "Icon_Button.h"
#include "Presets_Bar.h"
#include "Settings_Menu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

namespace quenz
{
class Quenz;
} // namespace quenz

namespace quenz::gui
{
class Context;

/**
 * Switches the editor into and out of MIDI mode (the pads show their notes). Lit while MIDI
 * mode is on: its owner mirrors `midi_mode` into the toggle state; a click never toggles it.
 */
class Midi_Button : public juce::Button
{
public:
    static constexpr int midi_help_id = 16;

    explicit Midi_Button (Context& context);
    ~Midi_Button() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    Context& context;
    std::unique_ptr<juce::Drawable> on_icon;
    std::unique_ptr<juce::Drawable> off_icon;
    /** The raw juce::ModifierKeys flags of the last press on the button. */
    int last_mods = 0;
    int help_id = midi_help_id;

    JUCE_DECLARE_NON_COPYABLE (Midi_Button)
};

/** The words "exit solo" with a separator on the right; shown while any voice is soloed. */
class Exit_Solo_Button : public juce::Button
{
public:
    static constexpr juce::uint32 text_colour = 0xffe5e5e5;
    static constexpr juce::uint32 separator_colour = 0x40909399;
    static constexpr float text_height = 25.0f;

    explicit Exit_Solo_Button (Context& context);
    ~Exit_Solo_Button() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    Context& context;

    JUCE_DECLARE_NON_COPYABLE (Exit_Solo_Button)
};

/** Turns every voice's solo off, notifying the host of each one that was on; no gesture. */
void exit_solo (Quenz& processor);

/** Whether any voice is soloed (its solo at 0.5 or more). */
[[nodiscard]] bool any_solo (const Quenz& processor);

/**
 * The strip across the top of the editor, left to right: settings, MIDI, (the preset strip),
 * exit solo, randomise all, and reset all with its confirmation in the same place. It paints
 * nothing itself: the background's top panel shows through.
 *
 * MIDI mode: entering always shows the pads, remembering whether the mixer was shown; leaving
 * through the MIDI button brings that view back, leaving by a press anywhere else keeps the
 * pads. Reset: a click arms the confirmation; a click on the confirmation resets, a press
 * anywhere else disarms it. Message thread.
 */
class Top_Bar : public juce::Component
{
public:
    static constexpr int alt_flag = juce::ModifierKeys::altModifier;

    explicit Top_Bar (Context& context);
    ~Top_Bar() override;

    void resized() override;

    /**
     * Gives every voice's parameters new values (their calibration parameters too, with the
     * reverb's, the send cuts and the humanize scales, when `with_calibration`), after logging
     * "Randomizing all N parameters (Calibration parameters: true|false)!". The list lives in
     * the component arena for the call only. Returns the number of parameters listed.
     */
    std::size_t randomise_all (bool with_calibration);

    /**
     * Every parameter but `master_gain` back to its default, and every stored value but
     * "editor_size" (the open window keeps its size, and so does the next one); disarms.
     */
    void reset_all();

    Context& context;
    Icon_Button settings_button;
    Settings_Menu settings_menu;
    Midi_Button midi_button;
    Icon_Button reset_button;
    Icon_Button confirm_button;
    Icon_Button randomise_button;
    Exit_Solo_Button exit_solo_button;
    Presets_Bar presets_bar;

private:
    void click_midi_button();
    void click_settings_button();
    void any_mouse_down (const juce::MouseEvent& event);
    void update_exit_solo_button();

    /** The view (mixer or pads) to return to when MIDI mode is left through its button. */
    bool saved_mix_mode = false;

    JUCE_DECLARE_NON_COPYABLE (Top_Bar)
};
} // namespace quenz::gui
