/*
 * Builds the editor's scaled content. Each entry of editor_rows makes a child through the Context,
 * which is placed and shown unless its maker already parented it, and can be moved behind another
 * row's child. The constructor then loads the logo and two background images and subscribes to
 * edit-voice, calibration and mix-mode changes. It raises the processor's editor-open flag and
 * installs the mouse relay, reporting each stage to Build_Checkpoints. paint draws the backgrounds
 * through device-sized copies, then the resize grip and the logo.
 */
#include "Quenz_Editor.h"

#include "Build_Checkpoints.h"
#include "Editor_Assets.h"
#include "Editor_Rows.h"

#include <parameters/blocks/VoiceTable.h>
#include <plugin/Logger.h>
#include <processor/Quenz.h>

namespace quenz::gui
{
namespace
{
    std::string_view voice_enum_name (Voice voice)
    {
        const auto index = toIndex (voice);
        // An index outside the voice table gives an empty name, so the log line never reads past
        // the table.
        return index < numVoices ? voiceTable[index].enumeratorName : std::string_view {};
    }
} // namespace

Quenz_Editor::Open_Flag::Open_Flag (std::atomic<bool>& flagToRaise)
    : flag (flagToRaise)
{
    // Raised here and lowered in the destructor, so the flag is true exactly while this object
    // lives; the old value that exchange returns is ignored.
    flag.exchange (true);
}

Quenz_Editor::Open_Flag::~Open_Flag()
{
    flag.exchange (false);
}

Quenz_Editor::Mouse_Down_Relay::Mouse_Down_Relay (Quenz_Editor& editorToWatch)
    : editor (editorToWatch)
{
    // Passing true also registers for events on every nested child, which is how one listener sees
    // every press in the editor.
    editor.addMouseListener (this, true);
}

Quenz_Editor::Mouse_Down_Relay::~Mouse_Down_Relay()
{
    editor.removeMouseListener (this);
}

void Quenz_Editor::Mouse_Down_Relay::mouseDown (const juce::MouseEvent& event)
{
    // JUCE 7 calls a component's own mouseDown and then its listeners, so the editor's
    // mouseDown would run twice for a press on its background; a separate listener runs once
    // for a press anywhere.
    editor.context.mouse_down (event);
}

Quenz_Editor::Quenz_Editor (Quenz& pluginToEdit, juce::AudioProcessorEditor& wrapper)
    : context (pluginToEdit, wrapper, *this)
{
    setSize (designWidth, designHeight);

    for (const auto& row : editor_rows)
    {
        auto* child = row.make (context);
        row_children.push_back (child);
        // A child that its maker already parented to the editor keeps its own bounds and
        // visibility.
        if (child->getParentComponent() != this)
        {
            child->setBounds (row.bounds);
            child->setVisible (row.visible_at_start (context));
            addChildComponent (child);
        }
        // row_child searches only the children made so far, so the row named in behind_row must
        // come earlier in editor_rows; a child is never moved behind itself.
        if (auto* front = row_child (row.behind_row); front != nullptr && front != child)
            child->toBehind (front);
    }

    maker_logo = load_svg ("Quenz_VA_Logo.svg");
    setWantsKeyboardFocus (true);

    background_image = context.get_image (0);
    mix_background_image = context.get_image (1);
    Build_Checkpoints::reach ("images");

    context.connections += context.edit_voice.changeBroadcaster.connect ([this] { on_edit_voice_changed(); });
    context.connections += context.calibration_changed.connect ([this] { on_calibration_page_changed(); });
    context.connections += context.mix_mode.changeBroadcaster.connect ([this] { on_mix_mode_changed(); });
    Build_Checkpoints::reach ("listeners");

    // The flag goes up only after the children, images and listeners exist.
    open_flag = std::make_unique<Open_Flag> (pluginToEdit.getState().nonParams.editor_open);
    Build_Checkpoints::reach ("editor open");

    // Made last, so no press is relayed to mouse_down before the rest of the editor is built.
    mouse_down_relay = std::make_unique<Mouse_Down_Relay> (*this);
    Build_Checkpoints::reach ("mouse relay");
}

// Members go in reverse: the relay, the editor-open flag, the maker logo, then the Context.
Quenz_Editor::~Quenz_Editor() = default;

juce::Component* Quenz_Editor::row_child (int row) const
{
    // Index i of row_children matches editor_rows[i], because the constructor pushes one child per
    // row in order; a row number that no entry has gives null.
    for (std::size_t i = 0; i < row_children.size(); ++i)
        if (editor_rows[i].row == row)
            return row_children[i];
    return nullptr;
}

void Quenz_Editor::on_edit_voice_changed()
{
    qlib::plugin::log ("New edit voice: {}", voice_enum_name (context.edit_voice.get()));
    repaint();
}

void Quenz_Editor::on_calibration_page_changed()
{
    // The visualizer is visible only on calibration page 0.
    if (auto* visualizer = row_child (rows::visualizer_row))
        visualizer->setVisible (context.calibration_page == 0);
    repaint();
}

void Quenz_Editor::on_mix_mode_changed()
{
    repaint();
}

void Quenz_Editor::paint (juce::Graphics& g)
{
    // The background covers the whole design area; its Prescaled_Image keeps a copy at device
    // size, so a repaint does not resample it.
    background_copy.draw (g, *background_image, getLocalBounds().toFloat());

    if (context.mix_mode.get())
        mix_background_copy.draw (g, *mix_background_image, mix_background_bounds.toFloat());

    juce::Path grip;
    // The grip sits in design coordinates 5 pixels inside the 1822 x 1098 corner; the wrapper's
    // resize corner paints nothing itself.
    grip.addTriangle ({ 1808.0f, 1093.0f }, { 1817.0f, 1084.0f }, { 1817.0f, 1093.0f });
    g.setColour (juce::Colour (0xffffffff));
    g.fillPath (grip);

    // The logo is drawn only on calibration page 0, and only if its SVG loaded.
    if (context.calibration_page == 0 && maker_logo != nullptr)
        maker_logo->drawWithin (g, maker_logo_bounds, juce::RectanglePlacement::stretchToFit, 1.0f);
}
} // namespace quenz::gui
