#pragma once

#include "Icon_Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace quenz::gui
{
class Context;

/**
 * The edit voice's preset files as a scrolling list on the mix page: "init" first, then the
 * others by path. A click on a row loads it and leaves the list open; every row but the first
 * offers a delete icon while hovered, which asks for a confirmation before the file goes.
 * Message thread.
 */
class Voice_Preset_Menu : public juce::Viewport
{
public:
    static constexpr int row_height = 35;
    static constexpr juce::uint32 background_colour = 0xf71f1f1f;
    static constexpr juce::uint32 thumb_colour = 0xffe5e5e5;
    static constexpr juce::uint32 text_colour = 0xffffffff;
    static constexpr float text_height = 25.0f;
    /** Narrow enough that the scroll bar leaves the rows' delete icons clear. */
    static constexpr int scroll_bar_thickness = 8;

    /** The scrolled rows and their delete, confirm and cancel icons. */
    class Internal : public juce::Component
    {
    public:
        Internal (Context& context, Voice_Preset_Menu& menu);
        ~Internal() override;

        void mouseMove (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

        /** The row under a point of this component, or -1 outside every entry. */
        [[nodiscard]] int row_at (juce::Point<int> position) const;
        /** Where a row's delete icon (and, while asking, its cancel icon) sits. */
        [[nodiscard]] juce::Rectangle<int> delete_bounds (int row) const;
        void set_hovered_row (int row);
        /** Back to no hovered row, no pending delete and no icons. */
        void reset();

        void ask_delete();
        void confirm_delete();
        void cancel_delete();

        Context& context;
        Voice_Preset_Menu& menu;
        Icon_Button delete_button;
        Icon_Button confirm_button;
        Icon_Button cancel_button;
        int hovered_row = -1;
        int pending_delete_row = -1;

        JUCE_DECLARE_NON_COPYABLE (Internal)
    };

    explicit Voice_Preset_Menu (Context& context);
    ~Voice_Preset_Menu() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Reads the edit voice's folder again (sub-folders included) and clears any hover or pending delete. */
    void list_voice_preset_files();

    Context& context;
    std::vector<juce::File> files;
    Internal content;

    JUCE_DECLARE_NON_COPYABLE (Voice_Preset_Menu)
};
} // namespace quenz::gui
