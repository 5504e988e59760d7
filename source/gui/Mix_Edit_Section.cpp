/*
 * Builds the edit voice's mixer controls and the duck menu that chooses which other voices duck
 * it. update() rebinds the knobs, solo and mute to the edit voice's VoiceMixerParams and
 * re-attaches the Duck_Menu rows, one BoolParameter attachment per other voice. A flag change,
 * from a click or reported by an attachment, rebuilds the summary text that Duck_Menu_Button draws
 * and repaints the editor. The menu is a child of the editor rather than of this section, so it
 * can stand over its button and reach past the section's bounds; it opens from the button and
 * closes on any mouse-down elsewhere, reported through context.mouse_down. The drag button renders
 * and drags out the edit voice at most once per press.
 */
#include "Mix_Edit_Section.h"

#include "Context.h"
#include "Help_Tips.h"
#include "Quenz_Editor.h"
#include "Slider_Base.h"
#include "Top_Bar.h"
#include "Voice_Preset_Box.h"
#include "Voice_Preset_Menu.h"
#include "Voice_Preset_Save_Dialog.h"
#include "Voice_Tables.h"

#include <dsp/voices/DrumVoice.h>
#include <parameters/blocks/VoiceMixerParams.h>
#include <processor/Quenz.h>

#include <fmt/format.h>

#include <algorithm>

namespace quenz::gui
{
namespace
{
    constexpr float corner = 5.0f;
    constexpr float summary_height = 22.0f;

    // Voice indexes drumVoices directly; the result is that voice's mixer block.
    dsp::VoiceMixerParams& mixer_of (Context& context, Voice voice)
    {
        return *context.processor.drumVoices[voice].mixerParams;
    }

    template <typename Parameter>
    void bind_knob (Rotary_Slider& knob, Parameter& parameter)
    {
        knob.bind (parameter);
        auto* bound = &parameter;
        // The value text comes from the parameter's own formatting of the normalised value; each
        // rebind replaces this function and its captured pointer.
        knob.textFromValueFunction = [bound] (double value) { return bound->getText (bound->convertTo0to1 ((float) value), 0); };
    }
} // namespace

//==============================================================================
Duck_Menu_Button::Duck_Menu_Button (Context& contextToUse, Duck_Menu& menuToOpen)
    : juce::Button ("Duck Menu"),
      context (contextToUse),
      menu (menuToOpen)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
}

Duck_Menu_Button::~Duck_Menu_Button() = default;

void Duck_Menu_Button::mouseMove (const juce::MouseEvent&)
{
    help_tip_mouse_move (context, help_id);
}

void Duck_Menu_Button::mouseExit (const juce::MouseEvent& event)
{
    juce::Button::mouseExit (event);
    help_tip_mouse_exit (context);
}

void Duck_Menu_Button::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (juce::Colour { 0xe6000000 });
    // The outline is inset by 1 pixel at the sides and 2 at top and bottom, and held to no
    // negative size on a tiny button.
    g.drawRoundedRectangle (1.0f, 2.0f, std::max (w - 2.0f, 0.0f), std::max (h - 4.0f, 0.0f), corner, 1.5f);

    juce::Path chevron;
    // An upward chevron beside the text; while the menu is open it is turned half a turn about its
    // own centre to point down.
    chevron.startNewSubPath (157.5f, 19.5f);
    chevron.lineTo (164.0f, 12.0f);
    chevron.lineTo (170.5f, 19.5f);
    if (menu.isVisible())
    {
        const auto centre = chevron.getBounds().getCentre();
        chevron.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi, centre.x, centre.y));
    }
    g.setColour (juce::Colour { Duck_Menu::text_colour });
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setFont (context.ui_font.withHeight (summary_height));
    // The summary fills the part of the button left of the chevron.
    g.drawText (juce::String (menu.summary.data(), menu.summary.size()), juce::Rectangle<float> { 8.0f, 5.0f, 148.0f, 22.0f }, juce::Justification::centred, true);
}

//==============================================================================
Duck_Menu::Duck_Menu (Context& contextToUse)
    : context (contextToUse),
      on_flag_change ([this] (bool) {
          // Repainting the menu's parent, the editor, redraws the menu's dots along with the
          // button that shows the new summary.
          duck_summary_text();
          if (auto* parent = getParentComponent())
              parent->repaint();
      })
{
    // The callback captures only this; the check keeps that capture within the 8 bytes
    // Row_Callback can hold.
    static_assert (sizeof (this) <= 8);
    // The row after the flag rows is the clear action: it has a name but no flag or voice.
    row_names[num_flags] = "clear";
}

Duck_Menu::~Duck_Menu()
{
    // Members are destroyed in reverse order, which would drop on_flag_change (declared later)
    // before the rows whose callbacks call it, so the rows are reset here first.
    for (auto& row : rows)
        row.reset();
}

void Duck_Menu::attach (Voice voice)
{
    auto& flags = mixer_of (context, voice).duck.sources;
    std::size_t i = 0;
    for (std::size_t j = 0; j < numVoices; ++j)
    {
        // The edit voice never ducks itself: its flag is skipped, so row i is voice i below the
        // edit voice and voice i + 1 from it on. With voice 2 edited, rows 0, 1 and 2 show voices
        // 0, 1 and 3.
        if (j == toIndex (voice))
            continue;
        row_voices[i] = static_cast<Voice> (j);
        row_names[i] = voice_names[j];
        // Drops the previous voice's attachment before tying the row to this voice's flag; flags
        // are indexed by voice j, rows by i.
        rows[i].reset();
        rows[i].emplace (*flags[j].get(), plugin_state (context), [this] (bool on) { on_flag_change (on); });
        ++i;
    }
    // The summary and the dots follow the new voice at once, before any flag changes.
    duck_summary_text();
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void Duck_Menu::duck_summary_text()
{
    // Walks the rows in order: the first row that is on is named, and the rest are only counted.
    int first = -1;
    int others = 0;
    for (int r = 0; r < num_flags; ++r)
        if (is_on (r))
        {
            if (first < 0)
                first = r;
            else
                ++others;
        }

    // With no row on the summary is "none"; with one on, its name; with rows 1 and 3 on, row 1's
    // name followed by ", +1".
    if (first < 0)
        summary = "none";
    else if (others == 0)
        summary = row_names[(std::size_t) first];
    else
    {
        // format_to_n writes at most 16 characters but reports the full length, so the view is cut
        // to what was written; summary then points into summary_buffer, which lives as long as the
        // menu.
        const auto written = fmt::format_to_n (summary_buffer.data(), summary_buffer.size(), "{}, +{}", row_names[(std::size_t) first], others);
        summary = std::string_view (summary_buffer.data(), std::min (written.size, summary_buffer.size()));
    }
    // The button draws the summary, so it is repainted once it is linked.
    if (button != nullptr)
        button->repaint();
}

void Duck_Menu::resized()
{
    // Leaves 8 pixels of margin at top and bottom and splits the rest evenly, with the last row
    // taking whatever is left so rounding leaves no gap. At the menu's 456-pixel height, 440
    // pixels are shared among num_rows rows.
    const auto rh = (float) std::max (getHeight() - 16, 0) / (float) num_rows;
    auto area = juce::Rectangle<float> (0.0f, 8.0f, (float) getWidth(), (float) getHeight() - 16.0f);
    for (int r = 0; r < num_rows; ++r)
        row_bounds[(std::size_t) r] = r < num_rows - 1 ? area.removeFromTop (rh) : area;
}

int Duck_Menu::row_at (juce::Point<float> position) const
{
    for (int r = 0; r < num_rows; ++r)
        if (row_bounds[(std::size_t) r].contains (position))
            return r;
    return -1;
}

void Duck_Menu::mouseDown (const juce::MouseEvent& event)
{
    const auto r = row_at (event.position);
    if (r < 0)
        return;
    // A flag row flips its own flag as one gesture. The last row switches off each flag that is
    // on, one gesture per flag, and leaves the others untouched.
    if (r < num_flags)
    {
        auto& row = *rows[(std::size_t) r];
        row.setValueAsCompleteGesture (! row.getValue());
    }
    else
    {
        for (auto& row : rows)
            if (row.has_value() && row->getValue())
                row->setValueAsCompleteGesture (false);
    }
    // An attachment tells of the host's changes only, not of the ones made through it.
    on_flag_change (true);
}

void Duck_Menu::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // A tab standing on its button: the bottom corners curve outwards.
    const auto half_pi = juce::MathConstants<float>::halfPi;
    juce::Path outline;
    outline.startNewSubPath (0.0f, 0.0f);
    outline.lineTo (w, 0.0f);
    outline.lineTo (w, h);
    outline.addCentredArc (w - corner, h, corner, corner, 0.0f, half_pi, 0.0f);
    outline.lineTo (corner, h - corner);
    outline.addCentredArc (corner, h, corner, corner, 0.0f, 0.0f, -half_pi);
    outline.closeSubPath();
    // The outline clips everything that follows; saveState and restoreState confine that clip to
    // this paint.
    g.saveState();
    g.reduceClipRegion (outline);

    juce::Path fill;
    // Only the top corners are rounded; the bottom corners come from the outline's outward curves.
    fill.addRoundedRectangle (0.0f, 0.0f, w, h, corner, corner, true, true, false, false);
    g.setColour (juce::Colour { background_colour });
    g.fillPath (fill);

    const auto rh = row_bounds[0].getHeight();
    g.setFont (context.ui_font.withHeight (0.9f * rh));
    for (int r = 0; r < num_rows; ++r)
    {
        const auto& bounds = row_bounds[(std::size_t) r];
        if (r < num_flags)
        {
            // The dot sits 7 pixels in from the row's top and bottom, so its diameter is the row
            // height less 14, and 0 for rows under 14 pixels. The last row, clear, has text only.
            const auto size = std::max (rh - 14.0f, 0.0f);
            g.setColour (is_on (r) ? voice_colour (row_voices[(std::size_t) r]) : juce::Colour { off_dot_colour });
            g.fillEllipse (32.0f, bounds.getY() + 7.0f, size, size);
        }
        g.setColour (juce::Colour { text_colour });
        const auto& name = row_names[(std::size_t) r];
        g.drawText (juce::String (name.data(), name.size()), juce::Rectangle<float> { 65.0f, bounds.getY(), bounds.getWidth(), rh }, juce::Justification::centredLeft, true);
    }
    g.restoreState();
}

//==============================================================================
Mix_Edit_Section::Drag_Drop_Button::Drag_Drop_Button (Context& contextToUse)
    : Icon_Button (contextToUse, "Quenz_Icon_DandD.svg")
{
    help_id = export_help_id;
}

Mix_Edit_Section::Drag_Drop_Button::~Drag_Drop_Button() = default;

void Mix_Edit_Section::Drag_Drop_Button::mouseDown (const juce::MouseEvent& event)
{
    // Each new press may start one drag.
    dragged_this_press = false;
    Icon_Button::mouseDown (event);
}

void Mix_Edit_Section::Drag_Drop_Button::mouseDrag (const juce::MouseEvent& event)
{
    Icon_Button::mouseDrag (event);
    // One render and one external drag per press: every later drag event of the same press
    // would render again on the message thread while the first file is still being carried.
    if (dragged_this_press || ! on_drag)
        return;
    // Marked before on_drag runs, so every later drag event of this press is refused.
    dragged_this_press = true;
    on_drag();
}

//==============================================================================
Mix_Edit_Section::Mix_Edit_Section (Context& contextToUse)
    : context (contextToUse)
{
    // Pan is bipolar. The knobs get their parameters and colour later, in update().
    pan_knob = context.allocate<Rotary_Slider> (context, "Quenz_Icon_Pan.svg");
    pan_knob->name = "pan";
    pan_knob->bipolar = true;
    level_knob = context.allocate<Rotary_Slider> (context, "Quenz_Icon_Level.svg");
    level_knob->name = "level";
    duck_knob = context.allocate<Rotary_Slider> (context, "Quenz_Icon_Duck.svg");
    duck_knob->name = "duck";
    for (auto* knob : { pan_knob, level_knob, duck_knob })
        addAndMakeVisible (knob);

    solo_button = context.allocate<Letter_Button> (context, "S");
    // Solo alone has extra click handling, for the ctrl-click case.
    solo_button->onClick = [this] { solo_click(); };
    mute_button = context.allocate<Letter_Button> (context, "M");
    for (auto* letter : { solo_button, mute_button })
        addAndMakeVisible (letter);

    duck_menu = context.allocate<Duck_Menu> (context);
    duck_menu->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // addChildComponent leaves the menu hidden until its button opens it.
    context.editor.addChildComponent (duck_menu);
    context.connections += context.mouse_down.connect ([this] (const juce::MouseEvent& event) {
        // Any mouse-down outside the menu closes it. Clicks on the button are left to its onClick;
        // otherwise a click on the open menu's button would close the menu here and reopen it
        // there.
        if (event.eventComponent != duck_menu && event.eventComponent != duck_menu_button && duck_menu->isVisible())
        {
            duck_menu->setVisible (false);
            duck_menu_button->repaint();
        }
    });

    duck_menu_button = context.allocate<Duck_Menu_Button> (context, *duck_menu);
    duck_menu_button->onClick = [this] {
        // Brought to the front when shown, so it draws above the editor's other children.
        duck_menu->setVisible (! duck_menu->isVisible());
        if (duck_menu->isVisible())
            duck_menu->toFront (false);
        duck_menu_button->repaint();
    };
    // Lets the menu repaint its button when the summary changes.
    duck_menu->button = duck_menu_button;
    addAndMakeVisible (duck_menu_button);

    // The list and the dialog share one area below the box; both start closed.
    preset_menu = context.allocate<Voice_Preset_Menu> (context);
    addChildComponent (preset_menu);
    save_dialog = context.allocate<Voice_Preset_Save_Dialog> (context);
    addChildComponent (save_dialog);
    preset_box = context.allocate<Voice_Preset_Box> (context, *preset_menu, *save_dialog);
    addAndMakeVisible (preset_box);

    drag_button = context.allocate<Drag_Drop_Button> (context);
    // A drag on the button renders whichever voice is being edited at that moment.
    drag_button->on_drag = [this] { start_voice_drag(); };
    addAndMakeVisible (drag_button);
}

Mix_Edit_Section::~Mix_Edit_Section() = default;

void Mix_Edit_Section::resized()
{
    pan_knob->setBounds (34, 79, 112, 112);
    level_knob->setBounds (266, 79, 112, 112);
    duck_knob->setBounds (150, 178, 112, 112);
    solo_button->setBounds (190, 87, 32, 32);
    mute_button->setBounds (190, 126, 32, 32);
    duck_menu_button->setBounds (115, 323, 182, 32);
    drag_button->setBounds (382, 15, 22, 22);
    preset_box->setBounds (0, 1, 395, 50);
    // The preset list and the save dialog take the same rectangle below the preset box.
    preset_menu->setBounds (0, 58, 411, 308);
    save_dialog->setBounds (0, 58, 411, 308);
    // The menu is the editor's child: it stands on its button, reaching 7 pixels into it.
    duck_menu->setBounds (953, 596, 182, 456);
}

void Mix_Edit_Section::paint (juce::Graphics& g)
{
    // The top line takes the edit voice's colour; update() repaints so the line follows a voice
    // change.
    g.setColour (voice_colour (context.edit_voice.get()));
    g.drawLine (0.0f, voice_line_y, (float) getWidth() - 2.0f, voice_line_y, voice_line_thickness);
    g.setColour (juce::Colour { divider_colour });
    // A short divider at x 206, the centre of the duck menu button (115 + 182 / 2), ending 8
    // pixels above it.
    g.drawLine (206.0f, 297.0f, 206.0f, 315.0f, 2.0f);
}

void Mix_Edit_Section::update()
{
    // Everything tied to a voice is rebound here: the knobs, solo and mute, the duck rows and the
    // preset box.
    const auto voice = context.edit_voice.get();
    const auto colour = voice_colour (voice);
    auto& mixer = mixer_of (context, voice);

    for (auto* knob : { pan_knob, level_knob, duck_knob })
        knob->set_colour (colour);
    // Rebinding also replaces each knob's text function with one for the new parameter.
    bind_knob (*pan_knob, *mixer.pan.get());
    bind_knob (*level_knob, *mixer.gain.get());
    bind_knob (*duck_knob, *mixer.duck.duckGain.get());

    solo_button->colour = colour;
    mute_button->colour = colour;
    solo_button->connect_parameter (mixer.solo.get());
    mute_button->connect_parameter (mixer.mute.get());
    solo_button->repaint();
    mute_button->repaint();

    // Re-attaching the menu rebuilds the summary and repaints the editor.
    duck_menu->attach (voice);
    preset_box->point_at_voice();
    repaint();
}

void Mix_Edit_Section::solo_click()
{
    // Uses the modifiers saved from the click. A plain click, or a ctrl-click that turned solo on,
    // gets nothing beyond the toggle itself.
    const auto ctrl = (solo_button->last_mods & juce::ModifierKeys::ctrlModifier) != 0;
    if (ctrl && ! solo_button->getToggleState())
        exit_solo (context.processor);
}

void Mix_Edit_Section::start_voice_drag()
{
    // Hands the edit voice, the current time and the button as the drag's source to
    // context.voice_drag_and_drop.
    context.voice_drag_and_drop (context.edit_voice.get(), juce::Time::getCurrentTime(), drag_button);
}
} // namespace quenz::gui
