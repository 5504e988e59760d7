#pragma once

#include "Icon_Button.h"

#include <parameters/blocks/VoiceIndex.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenz::presets
{
class VoicePresets;
} // namespace quenz::presets

namespace quenz::gui
{
class Context;
class Voice_Preset_Menu;
class Voice_Preset_Save_Dialog;

/**
 * The strip at the top of the mix page with the edit voice's current voice preset (or the
 * voice's name when none is loaded) and icons to open or close the preset list, open the save
 * dialog, and load the previous or next file of the list. The list and the dialog share one
 * area of the page and are open one at a time; a press anywhere else in the editor closes them.
 * Message thread.
 */
class Voice_Preset_Box : public juce::Component
{
public:
    static constexpr int menu_help_id = 13;
    static constexpr int save_help_id = 14;
    static constexpr juce::uint32 text_colour = 0xffffffff;
    static constexpr float text_height = 24.0f;
    /** Between the save icon and the previous arrow, centred on the gap: a long name's ellipsis ends clear of the arrow. */
    static inline const juce::Rectangle<int> name_area { 68, 14, 244, 24 };

    enum class Direction
    {
        previous,
        next,
    };

    Voice_Preset_Box (Context& context, Voice_Preset_Menu& menu, Voice_Preset_Save_Dialog& dialog);
    ~Voice_Preset_Box() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Follows a new edit voice: closes the panels and shows that voice's preset name. */
    void point_at_voice();
    void refresh_name();
    void open_list();
    void close_panels();
    void toggle_save_dialog();
    /** Loads the list's entry after or before the voice's current preset; entry 0 when it is not listed. */
    void step (Direction direction);
    void close_on_outside_click (const juce::MouseEvent& event);

    Context& context;
    quenz::presets::VoicePresets& voice_presets;
    juce::String name_text;
    Icon_Button menu_button;
    Icon_Button close_button;
    Icon_Button save_button;
    Icon_Button previous_button;
    Icon_Button next_button;
    Voice_Preset_Menu& menu;
    Voice_Preset_Save_Dialog& dialog;
    Voice voice {};

    JUCE_DECLARE_NON_COPYABLE (Voice_Preset_Box)
};
} // namespace quenz::gui
