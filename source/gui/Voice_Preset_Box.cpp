/*
 * Runs the preset strip. The constructor wires the icons to open_list, close_panels,
 * toggle_save_dialog and step, and subscribes to edit-voice changes, preset-state changes and
 * editor mouse presses. The shown name follows the voice cached by point_at_voice, while step and
 * menu rows load into the current edit voice. The shared menu and dialog are shown and hidden from
 * here, and close_button stands in for menu_button while the list is open.
 */
#include "Voice_Preset_Box.h"

#include "Context.h"
#include "Voice_Preset_Menu.h"
#include "Voice_Preset_Save_Dialog.h"
#include "Voice_Tables.h"

#include <presets/VoicePresets.h>
#include <processor/Quenz.h>

#include <algorithm>
#include <iterator>

namespace quenz::gui
{
Voice_Preset_Box::Voice_Preset_Box (Context& contextToUse, Voice_Preset_Menu& menuToUse, Voice_Preset_Save_Dialog& dialogToUse)
    : context (contextToUse),
      voice_presets (contextToUse.processor.voicePresets),
      menu_button (contextToUse, "Quenz_Icon_Burger.svg"),
      close_button (contextToUse, "Quenz_Icon_Close.svg"),
      save_button (contextToUse, "Quenz_Icon_Save.svg"),
      previous_button (contextToUse, "Icon_Left.svg"),
      next_button (contextToUse, "Icon_Right.svg"),
      menu (menuToUse),
      dialog (dialogToUse)
{
    menu_button.help_id = menu_help_id;
    save_button.help_id = save_help_id;
    menu_button.onClick = [this] { open_list(); };
    close_button.onClick = [this] { close_panels(); };
    save_button.onClick = [this] { toggle_save_dialog(); };
    previous_button.onClick = [this] { step (Direction::previous); };
    next_button.onClick = [this] { step (Direction::next); };
    for (auto* button : { &menu_button, &save_button, &previous_button, &next_button })
        addAndMakeVisible (button);
    // close_button starts hidden and shares menu_button's bounds, so the two swap places.
    addChildComponent (close_button);

    // A new edit voice relists the preset files from that voice's folder.
    context.connections += context.edit_voice.changeBroadcaster.connect ([this] { menu.list_voice_preset_files(); });
    context.connections += context.processor.getState().nonParams.voice_preset_states.changeBroadcaster.connect ([this] { refresh_name(); });
    context.connections += context.mouse_down.connect ([this] (const juce::MouseEvent& event) { close_on_outside_click (event); });

    menu.list_voice_preset_files();
    // Until point_at_voice runs, the name shown is the one for the default voice.
    refresh_name();
}

Voice_Preset_Box::~Voice_Preset_Box() = default;

void Voice_Preset_Box::resized()
{
    menu_button.setBounds (11, 17, 17, 17);
    close_button.setBounds (11, 17, 17, 17);
    save_button.setBounds (41, 17, 17, 17);
    previous_button.setBounds (322, 17, 17, 17);
    next_button.setBounds (352, 17, 17, 17);
}

void Voice_Preset_Box::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour { text_colour });
    g.setFont (context.ui_font.withHeight (text_height));
    g.drawText (name_text, name_area, juce::Justification::centred, true);
}

void Voice_Preset_Box::point_at_voice()
{
    // The voice is cached: refresh_name reads this field, not the edit voice.
    voice = context.edit_voice.get();
    close_panels();
    refresh_name();
}

void Voice_Preset_Box::refresh_name()
{
    const auto names = quenz::presets::copyVoicePresetNames (context.processor.getState().nonParams);
    const auto& name = names[toIndex (voice)];
    // With no preset loaded, the voice's table name is shown as written, while preset names are
    // lowercased.
    if (name.empty())
    {
        const auto short_name = voice_names[toIndex (voice)];
        name_text = juce::String::fromUTF8 (short_name.data(), (int) short_name.size());
    }
    else
    {
        name_text = juce::String::fromUTF8 (name.data(), (int) name.size()).toLowerCase();
    }
    repaint();
}

void Voice_Preset_Box::open_list()
{
    dialog.setVisible (false);
    menu_button.setVisible (false);
    close_button.setVisible (true);
    menu.list_voice_preset_files();
    menu.setVisible (true);
    menu.toFront (false);
}

void Voice_Preset_Box::close_panels()
{
    dialog.setVisible (false);
    menu.setVisible (false);
    menu_button.setVisible (true);
    close_button.setVisible (false);
}

void Voice_Preset_Box::toggle_save_dialog()
{
    // Read before close_panels hides the dialog, so a second press closes it rather than reopening
    // it. A press while the list is open swaps the list for the dialog.
    const auto was_open = dialog.isVisible();
    close_panels();
    if (! was_open)
        dialog.open();
}

void Voice_Preset_Box::step (Direction direction)
{
    // These are the files from the menu's last listing, not a fresh scan.
    const auto& files = menu.files;
    if (files.empty())
        return;

    const auto edit_voice = context.edit_voice.get();
    const auto names = quenz::presets::copyVoicePresetNames (context.processor.getState().nonParams);
    const auto& current_name = names[toIndex (edit_voice)];
    const auto current = juce::String::fromUTF8 (current_name.data(), (int) current_name.size());

    // Matched case-insensitively by name without extension. The first match wins when two
    // subfolders hold the same name.
    const auto found = std::find_if (files.begin(), files.end(), [&current] (const juce::File& file) {
        return file.getFileNameWithoutExtension().equalsIgnoreCase (current);
    });

    // Example with [init, a, b]: current "a" and next loads b, current "b" and next does nothing,
    // previous from init does nothing. An empty or unlisted name loads init in either direction.
    auto target = files.begin();
    if (found != files.end() && ! current.isEmpty())
    {
        if (direction == Direction::next)
        {
            if (std::next (found) == files.end())
                return;
            target = std::next (found);
        }
        else
        {
            if (found == files.begin())
                return;
            target = std::prev (found);
        }
    }
    voice_presets.loadVoicePreset (edit_voice, *target);
}

void Voice_Preset_Box::close_on_outside_click (const juce::MouseEvent& event)
{
    // Presses only matter while a panel is open.
    if (! menu.isVisible() && ! dialog.isVisible())
        return;
    auto* component = event.eventComponent;
    // Presses inside the list or dialog, or on the menu or save icons (which handle their own
    // toggling), leave the panels as they are.
    if (component == &menu || menu.isParentOf (component) || dialog.isParentOf (component)
        || component == &menu_button || component == &save_button)
        return;
    close_panels();
}
} // namespace quenz::gui
