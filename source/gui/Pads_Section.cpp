/*
 * Builds the pad grid. Pads_Section constructs one Pad per voice in a single arena block, places
 * them in a honeycomb, links each to its waveform picture, and follows edit-voice changes and the
 * processor's trigger counters. A Pad draws its hexagon, name and waveform at a brightness set by
 * whether it is lit (the edit voice or flashing) and whether mute or solo silence it. In MIDI mode
 * a cover shows the voice's trigger notes. A press queues a hit for the audio thread and selects
 * the voice, and a drag out of the hexagon exports a render once per press. The edit pad swaps its
 * edit button for one that randomises the edit voice.
 */
#include "Pads_Section.h"

#include "Context.h"
#include "Editor_Rows.h"
#include "Help_Tips.h"
#include "Switch_Parameter.h"
#include "Voice_Tables.h"
#include "randomiser/ParameterRandomiser.h"

#include <dsp/voices/DrumVoices.h>
#include <parameters/blocks/VoiceMixerParams.h>
#include <processor/Quenz.h>

#include <fmt/format.h>

#include <cmath>
#include <memory>

namespace quenz::gui
{
namespace
{
    constexpr juce::uint32 edit_name_colour = 0xffe5e5e5;
    constexpr juce::uint32 name_colour = 0xe6e5e5e5;
    constexpr juce::uint32 midi_cover_colour = 0xcc000000;
    constexpr float name_height = 25.0f;
    constexpr float midi_text_height = 40.0f;
    // The outline and waveform brightness used by brightness() when dark and when lit but
    // silenced; lit and audible is 1.0.
    constexpr float dark_brightness = 0.4f;
    constexpr float silenced_brightness = 0.55f;
    constexpr float echo_alpha = 0.45f;

    // Both pad buttons share this box; update_edit_voice shows only one of them at a time.
    const juce::Rectangle<int> button_bounds { 72, 27, 65, 35 };
    /** Where a pad button draws its icon, in the pad's coordinates. */
    const juce::Rectangle<int> icon_area { 94, 35, 21, 21 };
    const juce::Rectangle<int> name_area { 55, 123, 100, 25 };

    /** The waveform's unit box (x over [0, 1), y the sample) onto the pad: 100 wide, 20 up per unit. */
    const juce::AffineTransform waveform_placement { 100.0f, 0.0f, 57.5f, 0.0f, -20.0f, 90.0f };

    const dsp::VoiceMixerParams& mixer_of (const Quenz& processor, int voice)
    {
        return *processor.drumVoices[static_cast<Voice> (voice)].mixerParams;
    }

    juce::uint8 to_alpha (float a)
    {
        // Clamps to 0 to 255 and rounds: 0.45 * 0.4 = 0.18 gives 46.
        if (a <= 0.0f)
            return 0;
        if (a >= 1.0f)
            return 255;
        return (juce::uint8) std::lround (a * 255.0f);
    }

    /** The outline's path scaled by `scale` towards the centre of its bounds. */
    juce::Path scaled_about_centre (const juce::Path& path, float scale)
    {
        const auto centre = path.getBounds().getCentre();
        auto scaled = path;
        // Maps x to s * x + (1 - s) * cx, so the centre stays put. At s = 0.875 a point 80 right
        // of the centre lands 70 right of it.
        scaled.applyTransform (juce::AffineTransform (scale, 0.0f, (1.0f - scale) * centre.x, 0.0f, scale, (1.0f - scale) * centre.y));
        return scaled;
    }

    std::span<Pad, numVoices> build_pads (Context& context)
    {
        // Raw storage for all the pads in one block; the pads are built in place below.
        auto* block = context.component_arena.allocate<Pad> (numVoices);
        for (std::size_t i = 0; i < numVoices; ++i)
        {
            auto* pad = std::construct_at (block + i, context, static_cast<Voice> (i));
            // Registering each pad lets owned_components run its destructor, while the arena keeps
            // the memory.
            context.owned_components.add (pad);
        }
        return std::span<Pad, numVoices> { block, numVoices };
    }
} // namespace

//==============================================================================
Pad_Icon_Button::Pad_Icon_Button (Context& contextToUse, const std::string& asset_name)
    : Icon_Button (contextToUse, asset_name)
{
    // A press on a pad leaves the keyboard focus with the editor, which uses no keys: a
    // focused button would click on the return key.
    setWantsKeyboardFocus (false);
}

Pad_Icon_Button::~Pad_Icon_Button() = default;

bool Pad_Icon_Button::hitTest (int x, int y)
{
    return hit_shape.contains ((float) x, (float) y);
}

void Pad_Icon_Button::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    hit_shape.clear();
    // The arc is centred on the middle of the bottom edge with radii of half the width and the
    // full height. It runs from 9 to 3 o'clock over the top. Closing it along the bottom edge
    // gives the upper half-ellipse.
    hit_shape.addCentredArc (w * 0.5f, h, w * 0.5f, h, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    hit_shape.closeSubPath();
}

void Pad_Icon_Button::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    if (icon == nullptr)
        return;
    // icon_area is in pad coordinates. For a button at (72, 27) the icon lands at (22, 8) in the
    // button.
    const auto area = icon_area.translated (-getX(), -getY()).toFloat();
    icon->drawWithin (g, area, juce::RectanglePlacement::centred, highlighted ? 1.0f : idle_opacity);
}

//==============================================================================
Pad::Pad (Context& contextToUse, Voice voiceToShow)
    : context (contextToUse),
      voice (voiceToShow)
{
    flash = -1.0;
    // Starts from the current mode; after this, the midi_mode connection keeps it current.
    midi_mode = context.midi_mode.get();

    edit_button = context.allocate<Pad_Icon_Button> (context, "Quenz_Icon_Edit.svg");
    edit_button->onClick = [this] { context.edit_voice.set (voice); };

    random_button = context.allocate<Pad_Icon_Button> (context, "Quenz_Icon_Random.svg");
    random_button->help_id = random_help_id;
    random_button->onClick = [this] { randomise_edit_voice ((random_button->last_mods & juce::ModifierKeys::altModifier) != 0); };

    // Both start hidden; update_edit_voice shows the one that fits.
    for (auto* button : { edit_button, random_button })
        addChildComponent (button);

    context.connections += context.mix_mode.changeBroadcaster.connect ([this] { setVisible (! context.mix_mode.get()); });
    context.connections += context.midi_mode.changeBroadcaster.connect ([this] {
        midi_mode = context.midi_mode.get();
        repaint();
    });

    // setSize runs resized, which builds the hexagon and places both buttons, so the buttons must
    // exist by now.
    setSize (width, height);
}

Pad::~Pad() = default;

void Pad::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    shape.clear();
    // Hexagon corners are inset 2 percent. At 210 by 184 the left point is (4.2, 92) and the top
    // edge runs from x 54.6 to 155.4.
    shape.startNewSubPath (0.02f * w, 0.5f * h);
    shape.lineTo (0.26f * w, 0.02f * h);
    shape.lineTo (0.74f * w, 0.02f * h);
    shape.lineTo (0.98f * w, 0.5f * h);
    shape.lineTo (0.74f * w, 0.98f * h);
    shape.lineTo (0.26f * w, 0.98f * h);
    shape.closeSubPath();

    edit_button->setBounds (button_bounds);
    random_button->setBounds (button_bounds);
}

bool Pad::is_lit() const noexcept
{
    // A retrig tick forces the pad dark even while it is flashing or is the edit voice.
    return (is_edit_voice || flash >= 0.0) && ! retrig;
}

bool Pad::is_silenced() const
{
    const auto& processor = context.processor;
    const auto own = toIndex (voice);
    // A voice's own solo wins over its own mute.
    if (is_on (*mixer_of (processor, (int) own).solo))
        return false;
    if (is_on (*mixer_of (processor, (int) own).mute))
        return true;
    // Any other soloed voice silences an unsoloed one.
    for (std::size_t other = 0; other < numVoices; ++other)
        if (other != own && is_on (*mixer_of (processor, (int) other).solo))
            return true;
    return false;
}

float Pad::brightness() const
{
    if (! is_lit())
        return dark_brightness;
    return is_silenced() ? silenced_brightness : 1.0f;
}

int Pad::alpha() const
{
    const auto b = brightness();
    // Dark gives 102 and silenced gives 140 (0.55 * 255 rounded).
    return b >= 1.0f ? 255 : (int) std::lround (b * 255.0f);
}

void Pad::paint (juce::Graphics& g)
{
    const auto colour = voice_colour (voice);
    const auto outline_alpha = alpha();
    const juce::PathStrokeType outline_stroke { is_lit() ? 7.0f : 3.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt };

    if (is_edit_voice)
    {
        // Two fainter echoes of the outline inside it mark the voice being edited.
        const auto a = (float) outline_alpha / 255.0f;
        // At full alpha the echoes get 115 and then 52, each fainter and further in.
        g.setColour (colour.withAlpha (to_alpha (echo_alpha * a)));
        g.strokePath (scaled_about_centre (shape, 0.875f), outline_stroke);
        g.setColour (colour.withAlpha (to_alpha (echo_alpha * echo_alpha * a)));
        g.strokePath (scaled_about_centre (shape, 0.75f), outline_stroke);
    }

    g.setColour (juce::Colour (is_edit_voice ? edit_name_colour : name_colour));
    g.setFont (context.ui_font.withHeight (name_height));
    g.drawText (juce::String (std::string (voice_names[toIndex (voice)])), name_area, juce::Justification::centred, false);

    auto& waveform = context.voice_waveforms[toIndex (voice)];
    // Holds the waveform's lock while its path is stroked.
    const juce::ScopedLock lock { waveform.lock };
    g.setColour (colour.withAlpha ((juce::uint8) outline_alpha));
    g.strokePath (waveform.path, juce::PathStrokeType (2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt), waveform_placement);
}

void Pad::paintOverChildren (juce::Graphics& g)
{
    // Painted over the children, so the cover also hides the pad's button in MIDI mode.
    if (midi_mode)
    {
        g.setColour (juce::Colour (midi_cover_colour));
        g.fillPath (shape);
        g.setColour (juce::Colour (edit_name_colour));
        g.setFont (context.ui_font.withHeight (midi_text_height));
        g.drawText (note_names (voice), getLocalBounds(), juce::Justification::centred, false);
    }

    g.setColour (voice_colour (voice).withAlpha ((juce::uint8) alpha()));
    // The outline is also stroked over the children, so the button never hides it.
    g.strokePath (shape, juce::PathStrokeType (is_lit() ? 7.0f : 3.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
}

juce::String Pad::note_names (Voice voice)
{
    const auto index = (int) toIndex (voice);
    // Index 0 gives C3/C1, and index 17 gives notes 77 and 53, F4/F2, with middle C as octave 3.
    return juce::MidiMessage::getMidiNoteName (60 + index, true, true, 3) + "/" + juce::MidiMessage::getMidiNoteName (36 + index, true, true, 3);
}

bool Pad::hitTest (int x, int y)
{
    return shape.contains ((float) x, (float) y);
}

void Pad::mouseDown (const juce::MouseEvent&)
{
    // Each new press may export again.
    exported_this_press = false;
    // The audio thread takes the hit with an exchange of its own at its next block.
    context.processor.drumVoices[voice].getTrigger().pendingHit.exchange (hit_velocity);
    context.edit_voice.set (voice);
}

void Pad::mouseDrag (const juce::MouseEvent& event)
{
    // Exports only once the pointer has left the hexagon.
    if (shape.contains ((float) event.x, (float) event.y) || exported_this_press)
        return;
    // One render and one external drag per press: later drag events of the same press would
    // start the render again while the window system still carries the first file.
    exported_this_press = true;
    context.voice_drag_and_drop (voice, juce::Time::getCurrentTime(), this);
}

void Pad::mouseMove (const juce::MouseEvent&)
{
    help_tip_mouse_move (context, export_help_id);
}

void Pad::mouseExit (const juce::MouseEvent&)
{
    help_tip_mouse_exit (context);
}

void Pad::update_edit_voice (Voice edit_voice)
{
    is_edit_voice = voice == edit_voice;
    edit_button->setVisible (! is_edit_voice);
    // Only the edit pad offers the random button.
    random_button->setVisible (is_edit_voice);
    repaint();
}

double Pad::flash_seconds (double tempo) noexcept
{
    // The host's tempo is stored as it came: zero, negative or not a number would light a pad
    // for ever or not at all.
    const auto bpm = std::isfinite (tempo) && tempo > 0.0 ? tempo : fallback_tempo;
    return 0.5 * 60.0 / bpm;
}

void Pad::update_trigger (std::uint64_t count, double tempo)
{
    retrig = false;
    if (count > last_trigger_count)
    {
        // A pad already lit goes dark for this one tick, so that every hit shows.
        retrig = flash >= 0.0 ? true : is_edit_voice;
        flash = flash_seconds (tempo);
        repaint();
    }
    else if (flash >= 0.0)
    {
        // At 0.25 s, seven steps leave about 0.017 s and the eighth goes negative, so the pad goes
        // dark on the eighth tick after the trigger.
        flash -= flash_step_seconds;
        repaint();
    }
    // Stored on every tick, so a counter that went down becomes the new base without a flash.
    last_trigger_count = count;
}

void Pad::randomise_edit_voice (bool with_calibration)
{
    // The scratch list takes its room from the component arena.
    Scratch_Parameter_List scratch { context.component_arena, Parameter_List::voice_capacity };
    auto& list = scratch.list;

    auto& processor = context.processor;
    const auto& edited = processor.drumVoices[context.edit_voice.get()];
    collect_voice_parameters (list, edited, true, true, with_calibration);

    const auto message = fmt::format ("Randomizing parameter set: {} {} params (Calibration parameters: {})", edited.getName(), "all", with_calibration);
    const auto components_before = context.owned_components.size();
    randomize_parameters (processor.getState(), list.entries(), message);
    // The frame hands back everything taken after it: nothing may be built meanwhile.
    jassert (context.owned_components.size() == components_before);
    juce::ignoreUnused (components_before);
}

//==============================================================================
const std::array<juce::Point<int>, numVoices> Pads_Section::pad_positions {
    juce::Point<int> { 38, 51 },
    { 200, 146 },
    { 362, 51 },
    { 524, 146 },
    { 686, 51 },
    { 848, 146 },
    { 1011, 51 },
    { 38, 240 },
    { 200, 335 },
    { 362, 240 },
    { 524, 335 },
    { 686, 240 },
    { 848, 335 },
    { 1011, 240 },
    { 38, 429 },
    { 362, 429 },
    { 686, 429 },
    { 1011, 429 },
};

Pads_Section::Pads_Section (Context& contextToUse)
    : context (contextToUse),
      pads (build_pads (contextToUse))
{
    auto& processor = context.processor;
    for (std::size_t i = 0; i < numVoices; ++i)
    {
        auto& pad = pads[i];
        // Pads start visible; the mix_mode connection hides them while the mixer shows.
        pad.setTopLeftPosition (pad_positions[i]);
        pad.setVisible (true);
        addChildComponent (pad);
        context.voice_waveforms[i].show_on (&pad);
        // Seeding the count keeps triggers from before the section opened from flashing.
        pad.last_trigger_count = processor.triggerCounters.counters[i];
    }
    for (auto& waveform : context.voice_waveforms)
        waveform.dirty.store (true);

    context.connections += context.edit_voice.changeBroadcaster.connect ([this] { update_edit_voice(); });
    context.connections += processor.triggerCounters.changed.connect ([this] { update_triggers(); });
    // Sets the initial button visibility and edit outline, since no change has fired yet.
    update_edit_voice();
}

Pads_Section::~Pads_Section() = default;

void Pads_Section::update_edit_voice()
{
    const auto edit_voice = context.edit_voice.get();
    for (auto& pad : pads)
        pad.update_edit_voice (edit_voice);
}

void Pads_Section::update_triggers()
{
    const auto& processor = context.processor;
    // A relaxed load is enough for a flash length.
    const auto tempo = processor.hostTempo.load (std::memory_order_relaxed);
    for (std::size_t i = 0; i < numVoices; ++i)
        pads[i].update_trigger (processor.triggerCounters.counters[i], tempo);
}

juce::Component* rows::pads_section (Context& context)
{
    return context.allocate<Pads_Section> (context);
}

bool rows::pads_shown (const Context& context)
{
    // The reverse of mix_mode_on: pads and mixer take turns in the same place.
    return ! context.mix_mode.get();
}
} // namespace quenz::gui
