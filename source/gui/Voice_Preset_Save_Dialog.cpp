/*
 * Asks for a preset name and saves the edit voice's settings to that name plus the preset
 * extension in the voice's folder. The name is lower-cased as typed. Save can be reached from the
 * confirm icon or from Return. When the target file already exists, the first save only records
 * its path in pending_overwrite, hides the field and shows a question in paint. A second save then
 * writes over the file. A failed save sets save_failed, and the heading shows it until the name is
 * edited or the dialog is reopened.
 */
#include "Voice_Preset_Save_Dialog.h"

#include "Context.h"

#include <presets/VoicePresets.h>
#include <processor/Quenz.h>

#include <fmt/format.h>

namespace quenz::gui
{
juce::String Voice_Preset_Save_Dialog::Name_Input_Filter::filterNewText (juce::TextEditor&, const juce::String& new_input)
{
    return new_input.toLowerCase();
}

Voice_Preset_Save_Dialog::Voice_Preset_Save_Dialog (Context& contextToUse)
    : context (contextToUse),
      voice_presets (contextToUse.processor.voicePresets),
      confirm_button (contextToUse, "Quenz_Icon_Check.svg"),
      cancel_button (contextToUse, "Quenz_Icon_Close.svg")
{
    confirm_button.onClick = [this] { save(); };
    cancel_button.onClick = [this] { setVisible (false); };
    addAndMakeVisible (confirm_button);
    addAndMakeVisible (cancel_button);

    // false: the editor does not own the filter. The destructor detaches it because name_filter is
    // destroyed before name_editor.
    name_editor.setInputFilter (&name_filter, false);
    name_editor.onReturnKey = [this] { save(); };
    // Escape leaves as the cancel icon does.
    name_editor.onEscapeKey = [this] { setVisible (false); };
    // Once the user changes a name whose save failed, the heading goes back to asking for a name.
    name_editor.onTextChange = [this] {
        if (save_failed)
        {
            save_failed = false;
            repaint();
        }
    };
    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId })
        name_editor.setColour (id, juce::Colour { field_colour });
    for (const auto id : { juce::TextEditor::textColourId, juce::TextEditor::highlightedTextColourId })
        name_editor.setColour (id, juce::Colour { text_colour });
    name_editor.setColour (juce::TextEditor::highlightColourId, juce::Colour { highlight_colour });
    name_editor.setColour (juce::CaretComponent::caretColourId, juce::Colour { caret_colour });
    name_editor.setJustification (juce::Justification::centred);
    name_editor.setTextToShowWhenEmpty (placeholder, juce::Colour { placeholder_colour });
    addAndMakeVisible (name_editor);
}

Voice_Preset_Save_Dialog::~Voice_Preset_Save_Dialog()
{
    name_editor.setInputFilter (nullptr, false);
}

void Voice_Preset_Save_Dialog::resized()
{
    name_editor.setBounds (30, 60, 345, 35);
    confirm_button.setBounds (322, 106, 21, 21);
    cancel_button.setBounds (352, 109, 17, 17);
    name_editor.setFont (context.ui_font.withHeight (text_height));
    name_editor.applyFontToAllText (context.ui_font.withHeight (text_height));
}

void Voice_Preset_Save_Dialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour { background_colour });
    g.setColour (juce::Colour { text_colour });
    g.setFont (context.ui_font.withHeight (text_height));
    if (pending_overwrite.isEmpty())
    {
        g.drawText (save_failed ? failure_heading : name_heading, juce::Rectangle<int> { 0, 20, 411, 28 }, juce::Justification::centred, true);
        return;
    }
    // The field is hidden while asking, but it still holds the name, so the question quotes the
    // name being overwritten.
    const auto question = fmt::format ("are you sure you want to overwrite\n\"{}\"?", name_editor.getText().toStdString());
    g.drawFittedText (juce::String::fromUTF8 (question.data(), (int) question.size()), { 0, 20, 411, 56 }, juce::Justification::centred, 2);
}

void Voice_Preset_Save_Dialog::open()
{
    pending_overwrite.clear();
    save_failed = false;
    name_editor.setVisible (true);
    // Opening also drops any pending overwrite or failure left from the last time, so each opening
    // starts at the name prompt.
    name_editor.setText ({}, true);
    setVisible (true);
    toFront (false);
    // Focus can only go to a component on screen, so it is asked for only once the dialog is
    // showing.
    if (isShowing())
        name_editor.grabKeyboardFocus();
    repaint();
}

bool Voice_Preset_Save_Dialog::is_acceptable_name (const juce::String& name)
{
    // For example, "kick 2" passes, while "a/b" (changed by createLegalFileName), ".hidden" and ""
    // are refused.
    return name.isNotEmpty() && juce::File::createLegalFileName (name) == name && ! name.startsWithChar ('.');
}

juce::File Voice_Preset_Save_Dialog::target_for (const juce::String& name) const
{
    // Appended rather than swapped in with withFileExtension: "v1.2" must not become "v1".
    const auto extension = quenz::presets::voicePresetExtension;
    return quenz::presets::getVoicePresetFolder (context.edit_voice.get())
        .getChildFile (name + juce::String { extension.data(), extension.size() });
}

void Voice_Preset_Save_Dialog::save()
{
    const auto name = name_editor.getText();
    if (! is_acceptable_name (name))
        return;

    const auto file = target_for (name);
    // Two steps for an existing file. For example, "kick" with kick plus the extension already on
    // disk: the first call stores the path and returns. The next call finds pending_overwrite set
    // and saves over the file.
    if (file.existsAsFile() && pending_overwrite.isEmpty())
    {
        pending_overwrite = file.getFullPathName();
        name_editor.setVisible (false);
        repaint();
        return;
    }

    const auto saved = voice_presets.saveVoicePreset (context.edit_voice.get(), file);
    // The question is cleared whether the save worked or not, so a failure shows the failure
    // heading instead of the question.
    pending_overwrite.clear();
    if (saved)
    {
        setVisible (false);
        return;
    }
    // The reason is in the log; the dialog keeps the name so the user can change it.
    save_failed = true;
    name_editor.setVisible (true);
    repaint();
}
} // namespace quenz::gui
