#pragma once

#include "Icon_Button.h"
#include "Letter_Button.h"
#include "Rotary_Slider.h"

#include <parameters/blocks/VoiceIndex.h>
#include <state/Attachments.h>

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace quenz::gui
{
class Context;
class Duck_Menu;
class Voice_Preset_Box;
class Voice_Preset_Menu;
class Voice_Preset_Save_Dialog;

/** The line in the edit voice's colour across the top of the mix and the edit sections: its height and thickness. */
inline constexpr float voice_line_y = 54.0f;
inline constexpr float voice_line_thickness = 6.0f;

/** Opens and closes the duck menu; shows which voices duck the edit voice. */
class Duck_Menu_Button : public juce::Button
{
public:
    static constexpr int help_id = 6;

    Duck_Menu_Button (Context& context, Duck_Menu& menu);
    ~Duck_Menu_Button() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    Context& context;
    Duck_Menu& menu;

    JUCE_DECLARE_NON_COPYABLE (Duck_Menu_Button)
};

/**
 * The list of voices that may duck the edit voice: one row per other voice, with a dot lit in
 * that voice's colour while its flag is on, and "clear" at the bottom. A click on a row flips
 * its flag as one undoable step. It floats over the editor, standing on its button.
 */
class Duck_Menu : public juce::Component
{
public:
    static constexpr int num_rows = (int) numVoices;
    static constexpr int num_flags = num_rows - 1;
    static constexpr juce::uint32 background_colour = 0xf71f1f1f;
    static constexpr juce::uint32 text_colour = 0xffe5e5e5;
    static constexpr juce::uint32 off_dot_colour = 0x4ce5e5e5;

    /** A row's callback: it captures the menu and nothing else. */
    using Row_Callback = juce::dsp::FixedSizeFunction<8, void (bool)>;
    using Row = qlib::state::ParameterAttachment<qlib::params::BoolParameter>;

    explicit Duck_Menu (Context& context);
    /** The rows stop listening before the menu goes. */
    ~Duck_Menu() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Lists the voices other than `voice` in voice order and ties each row to its flag. */
    void attach (Voice voice);
    /** Rebuilds the summary from the flags. */
    void duck_summary_text();

    [[nodiscard]] bool is_on (int row) const { return rows[(std::size_t) row].has_value() && rows[(std::size_t) row]->getValue(); }
    /** The row under a point, or -1 between and outside the rows. */
    [[nodiscard]] int row_at (juce::Point<float> position) const;

    Context& context;
    Duck_Menu_Button* button = nullptr;
    std::array<juce::Rectangle<float>, num_rows> row_bounds;
    std::array<std::string_view, num_rows> row_names;
    std::array<Voice, num_flags> row_voices {};
    std::array<std::optional<Row>, num_flags> rows;
    std::string_view summary = "none";

private:
    Row_Callback on_flag_change;
    std::array<char, 16> summary_buffer {};

    JUCE_DECLARE_NON_COPYABLE (Duck_Menu)
};

/**
 * The edit voice's channel strip on the right of the edit section: pan, level and duck-amount
 * knobs, solo and mute, the duck menu's button, and the button that drags a render of the
 * voice out of the editor. The voice preset box sits at its top left.
 */
class Mix_Edit_Section : public juce::Component
{
public:
    static constexpr juce::uint32 divider_colour = 0x99e5e5e5;

    /** Renders the edit voice and drags the file out: once per press, on its first drag event. */
    class Drag_Drop_Button : public Icon_Button
    {
    public:
        static constexpr int export_help_id = 1;

        explicit Drag_Drop_Button (Context& context);
        ~Drag_Drop_Button() override;

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;

        std::function<void()> on_drag;

    private:
        bool dragged_this_press = false;
    };

    explicit Mix_Edit_Section (Context& context);
    ~Mix_Edit_Section() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Rebinds everything to the edit voice and recolours it. */
    void update();

    /** After a click on "S": a ctrl-click that switched it off ends every solo. */
    void solo_click();
    void start_voice_drag();

    Context& context;
    Rotary_Slider* pan_knob = nullptr;
    Rotary_Slider* level_knob = nullptr;
    Rotary_Slider* duck_knob = nullptr;
    Letter_Button* solo_button = nullptr;
    Letter_Button* mute_button = nullptr;
    Duck_Menu* duck_menu = nullptr;
    Duck_Menu_Button* duck_menu_button = nullptr;
    Voice_Preset_Menu* preset_menu = nullptr;
    Voice_Preset_Save_Dialog* save_dialog = nullptr;
    Voice_Preset_Box* preset_box = nullptr;
    Drag_Drop_Button* drag_button = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Mix_Edit_Section)
};
} // namespace quenz::gui
