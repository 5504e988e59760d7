/*
 * Lists the edit voice's preset files in a scrolling view and lets the user load or delete them.
 * Voice_Preset_Menu owns the sorted file list and the Internal content component. Internal maps
 * positions to rows of row_height, loads a row on press, and deletes in two steps: a hover icon,
 * then confirm and cancel icons. list_voice_preset_files rebuilds the list from disk, resets
 * Internal's hover and pending state, and resizes the content so the viewport can scroll it.
 */
#include "Voice_Preset_Menu.h"

#include "Context.h"
#include "Voice_Tables.h"

#include <plugin/Logger.h>
#include <plugin/Paths.h>
#include <presets/VoicePresets.h>
#include <processor/Quenz.h>

#include <algorithm>

namespace quenz::gui
{
namespace
{
    /** "init" first, then by full path, both ignoring case. */
    bool listed_before (const juce::File& a, const juce::File& b)
    {
        const auto a_init = a.getFileNameWithoutExtension().equalsIgnoreCase ("init");
        const auto b_init = b.getFileNameWithoutExtension().equalsIgnoreCase ("init");
        // Any file named init, in any subfolder, sorts ahead of the rest. Two of them are ordered
        // by path like any others.
        if (a_init != b_init)
            return a_init;
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    }
} // namespace

Voice_Preset_Menu::Internal::Internal (Context& contextToUse, Voice_Preset_Menu& menuToUse)
    : context (contextToUse),
      menu (menuToUse),
      delete_button (contextToUse, "Icon_Delete.svg"),
      confirm_button (contextToUse, "Quenz_Icon_Check.svg"),
      cancel_button (contextToUse, "Quenz_Icon_Close.svg")
{
    delete_button.onClick = [this] { ask_delete(); };
    confirm_button.onClick = [this] { confirm_delete(); };
    cancel_button.onClick = [this] { cancel_delete(); };
    for (auto* button : { &delete_button, &confirm_button, &cancel_button })
        addChildComponent (button);
}

Voice_Preset_Menu::Internal::~Internal() = default;

int Voice_Preset_Menu::Internal::row_at (juce::Point<int> position) const
{
    // The y coordinate is divided by row_height and rounded down. Positions left, right or above
    // the content, or below the last row, give -1.
    if (menu.files.empty() || position.x < 0 || position.x >= getWidth() || position.y < 0)
        return -1;
    const auto row = position.y / row_height;
    return row < (int) menu.files.size() ? row : -1;
}

juce::Rectangle<int> Voice_Preset_Menu::Internal::delete_bounds (int row) const
{
    const auto width = getWidth();
    const auto side = std::min (width, row_height);
    // A square of min (width, row_height) at the row's right end, 7 pixels down and 21 high,
    // shrunk by 14 pixels in width and clamped at 0 on narrow content.
    return { width - side, row_height * row + 7, std::max (side - 14, 0), 21 };
}

void Voice_Preset_Menu::Internal::mouseMove (const juce::MouseEvent& event)
{
    // While a delete waits for confirmation, the hover state is frozen.
    if (pending_delete_row >= 0)
        return;
    if (const auto row = row_at (event.getPosition()); row >= 0)
        set_hovered_row (row);
}

void Voice_Preset_Menu::Internal::set_hovered_row (int row)
{
    setMouseCursor (row >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // The first row never gets a delete icon. Bounds move only when the hovered row changes.
    if (row > 0 && row != hovered_row)
        delete_button.setBounds (delete_bounds (row));
    hovered_row = row;
    delete_button.setVisible (row > 0);
}

void Voice_Preset_Menu::Internal::mouseExit (const juce::MouseEvent& event)
{
    // Moving onto the delete icon leaves this component for its child: the row stays hovered.
    if (delete_button.getBounds().contains (event.getPosition()))
        return;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    hovered_row = -1;
    delete_button.setVisible (false);
}

void Voice_Preset_Menu::Internal::mouseDown (const juce::MouseEvent& event)
{
    const auto row = row_at (event.getPosition());
    if (row < 0)
        return;
    // A press loads into the current edit voice, whichever voice the list was built for.
    context.processor.voicePresets.loadVoicePreset (context.edit_voice.get(), menu.files[(std::size_t) row]);
}

void Voice_Preset_Menu::Internal::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour { text_colour });
    g.setFont (context.ui_font.withHeight (text_height));
    const auto width = std::max (getWidth() - 20, 0);
    const auto clip = g.getClipBounds();
    for (std::size_t row = 0; row < menu.files.size(); ++row)
    {
        const juce::Rectangle<int> area { 10, row_height * (int) row, width, row_height };
        // Rows grow downward, so the first row below the clip ends the loop and rows above it are
        // skipped.
        if (area.getY() >= clip.getBottom())
            break;
        if (area.getBottom() <= clip.getY())
            continue;
        g.drawText (menu.files[row].getFileNameWithoutExtension().toLowerCase(), area, juce::Justification::centredLeft, true);
    }
}

void Voice_Preset_Menu::Internal::reset()
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    hovered_row = -1;
    pending_delete_row = -1;
    for (auto* button : { &delete_button, &confirm_button, &cancel_button })
        button->setVisible (false);
}

void Voice_Preset_Menu::Internal::ask_delete()
{
    const auto row = hovered_row;
    // No hover or the first row means there is nothing to delete.
    if (row <= 0)
        return;
    if (row != pending_delete_row)
    {
        const auto cancel = delete_bounds (row);
        cancel_button.setBounds (cancel);
        // Cancel takes the delete icon's place, and a 27 by 20 confirm icon sits 28 pixels to its
        // left, centred on it vertically.
        confirm_button.setBounds (cancel.getX() - 28 + (cancel.getWidth() - 27) / 2,
                                  cancel.getY() + (cancel.getHeight() - 20) / 2,
                                  27,
                                  20);
    }
    pending_delete_row = row;
    confirm_button.setVisible (true);
    cancel_button.setVisible (true);
    setMouseCursor (juce::MouseCursor::NormalCursor);
    // Hover is cleared so the delete icon hides while the choice is pending.
    hovered_row = -1;
    delete_button.setVisible (false);
}

void Voice_Preset_Menu::Internal::confirm_delete()
{
    const auto row = pending_delete_row;
    // The pending row is checked against the current list, which may have been rebuilt since the
    // icon was pressed.
    if (row < 0 || row >= (int) menu.files.size())
        return;
    const auto& file = menu.files[(std::size_t) row];
    qlib::plugin::log ("Deleting voice preset file: \"{}\" for voice: {}",
                       file.getFullPathName().toStdString(),
                       voice_names[toIndex (context.edit_voice.get())]);
    // A failure shows in the list read right after: the file is still there.
    file.deleteFile();
    // Relisting calls reset, which clears the pending row and hides confirm and cancel.
    menu.list_voice_preset_files();
    repaint();
}

void Voice_Preset_Menu::Internal::cancel_delete()
{
    // The row being confirmed becomes hovered again, so its delete icon returns.
    set_hovered_row (pending_delete_row);
    pending_delete_row = -1;
    confirm_button.setVisible (false);
    cancel_button.setVisible (false);
}

//==============================================================================
Voice_Preset_Menu::Voice_Preset_Menu (Context& contextToUse)
    : context (contextToUse),
      content (contextToUse, *this)
{
    // The viewport does not own the content: it is a member, and the destructor detaches it before
    // it is destroyed.
    setViewedComponent (&content, false);
    setScrollBarsShown (true, false);
    setScrollBarThickness (scroll_bar_thickness);
    getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour { thumb_colour });
}

Voice_Preset_Menu::~Voice_Preset_Menu()
{
    setViewedComponent (nullptr, false);
}

void Voice_Preset_Menu::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour { background_colour });
}

void Voice_Preset_Menu::resized()
{
    // The content is at least as tall as the viewport, and taller when the rows need more room.
    const auto height = std::max (getHeight(), row_height * (int) files.size());
    content.setBounds (0, 0, getWidth(), height);
    // The viewport's own layout runs after the content is sized, so its scroll bar decision sees
    // the new height.
    juce::Viewport::resized();
    // With the scroll bar shown the rows end where it begins: no name or delete icon under it.
    if (getMaximumVisibleWidth() < content.getWidth())
        content.setSize (getMaximumVisibleWidth(), height);
}

void Voice_Preset_Menu::list_voice_preset_files()
{
    content.reset();
    files.clear();

    const auto folder = quenz::presets::getVoicePresetFolder (context.edit_voice.get());
    // Symbolic links to folders are followed once each: a link back up the tree cannot make the
    // listing endless.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles,
                                                   true,
                                                   juce::String { "*" } + juce::String { quenz::presets::voicePresetExtension.data(), quenz::presets::voicePresetExtension.size() },
                                                   juce::File::FollowSymlinks::noCycles))
        // Only regular files (a link is followed): a named pipe would hang the load that a click starts.
        if (qlib::plugin::paths::getFileStatus (file).isRegularFile)
            files.push_back (file);
    // A stable sort keeps the folder scan's order for entries that compare equal.
    std::stable_sort (files.begin(), files.end(), listed_before);

    // resized() brings the content height in line with the new file count.
    resized();
    content.repaint();
}
} // namespace quenz::gui
