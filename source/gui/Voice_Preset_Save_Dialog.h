#pragma once

#include "Icon_Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenz::presets
{
class VoicePresets;
} // namespace quenz::presets

namespace quenz::gui
{
class Context;

/**
 * Saves the edit voice's settings under a typed name in the voice's folder, asking first when a
 * file of that name exists. A name that could not be a plain file name in that folder is refused
 * without a word; a save that fails keeps the dialog open and says so. Message thread.
 */
class Voice_Preset_Save_Dialog : public juce::Component
{
public:
    static constexpr juce::uint32 background_colour = 0xf71f1f1f;
    static constexpr juce::uint32 text_colour = 0xffe5e5e5;
    static constexpr juce::uint32 field_colour = 0xcc000000;
    static constexpr juce::uint32 highlight_colour = 0x80909399;
    static constexpr juce::uint32 caret_colour = 0xff909399;
    static constexpr juce::uint32 placeholder_colour = 0x99e5e5e5;
    static constexpr float text_height = 28.0f;
    static constexpr const char* placeholder = "type here...";
    static constexpr const char* name_heading = "Please name your preset";
    static constexpr const char* failure_heading = "could not save this preset";

    /** Names are lower case, as the list shows them; nothing else is filtered. */
    class Name_Input_Filter : public juce::TextEditor::InputFilter
    {
    public:
        juce::String filterNewText (juce::TextEditor& editor, const juce::String& new_input) override;
    };

    explicit Voice_Preset_Save_Dialog (Context& context);
    ~Voice_Preset_Save_Dialog() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Opens the dialog empty, with the name field focused. */
    void open();
    /** Saves under the typed name, or asks first when that file exists (the confirm icon and Return). */
    void save();

    /**
     * Whether a typed name may become a file in the voice's folder: not empty, nothing
     * juce::File::createLegalFileName would change (path separators, reserved characters, more
     * than 128 characters), and no leading dot ("." and ".." would name folders, and dot files
     * are hidden).
     */
    [[nodiscard]] static bool is_acceptable_name (const juce::String& name);
    /** The file a name saves to: the name followed by the extension, in the edit voice's folder. */
    [[nodiscard]] juce::File target_for (const juce::String& name) const;
    [[nodiscard]] bool asking_to_overwrite() const { return pending_overwrite.isNotEmpty(); }

    Context& context;
    quenz::presets::VoicePresets& voice_presets;
    Icon_Button confirm_button;
    Icon_Button cancel_button;
    juce::TextEditor name_editor;
    Name_Input_Filter name_filter;
    juce::String pending_overwrite;
    /** The last save with the name now typed failed; cleared when the name changes. */
    bool save_failed = false;

    JUCE_DECLARE_NON_COPYABLE (Voice_Preset_Save_Dialog)
};
} // namespace quenz::gui
