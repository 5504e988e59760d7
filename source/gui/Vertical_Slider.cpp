/*
 * Draws and drives the editor's fader. The value mapping and paint both put the cap's centre 22 to
 * 214 pixels from the top. The free functions set up a fader for a synthesis parameter:
 * connect_parameter binds it and chooses the value text, then parameter_key_lookup sets the label.
 * Both read the edit voice's bit in the processor's voice_pitch_states to choose note names over
 * Hz, and the switch flips that bit.
 */
#include "Vertical_Slider.h"

#include "Slider_Labels.h"

#include <dsp/voices/DrumVoice.h>
#include <parameters/FloatParameterBase.h>
#include <plugin/Logger.h>
#include <processor/Quenz.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace quenz::gui
{
namespace
{
    auto& pitch_states (Context& context)
    {
        return context.processor.getState().nonParams.voice_pitch_states;
    }

    bool edit_voice_shows_notes (Context& context)
    {
        return (pitch_states (context).get() >> toIndex (context.edit_voice.get())) & 1u;
    }

    bool is_pitch_parameter (const juce::RangedAudioParameter& parameter)
    {
        const auto& ids = state::State::pitch_param_ids;
        return std::find (ids.begin(), ids.end(), parameter.paramID.toStdString()) != ids.end();
    }

    /** The fallback labels of names the table lacks, kept for the faders' views; each logged once. */
    std::string_view unknown_label (const std::string& display_name, std::string_view label)
    {
        // Both sets are function statics, so their contents live for the whole program. The first
        // makes each unknown name log once. The second owns the text that the returned string_view
        // points into, since std::set nodes never move, whereas the caller's display_name dies
        // when the caller returns.
        static std::set<std::string, std::less<>> logged;
        if (logged.insert (display_name).second)
            qlib::plugin::log ("No fader label for parameter name \"{}\"", display_name);
        static std::set<std::string, std::less<>> labels;
        return *labels.emplace (label).first;
    }
} // namespace

Vertical_Slider::Vertical_Slider (Context& contextToUse)
    : Slider_Base (contextToUse),
      switch_icon (contextToUse, "Quenz_Icon_Switch.svg")
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A track over the whole height, which the mapping below assumes.
    setLookAndFeel (&context.fader_look);
    switch_icon.help_id = 12;
    base_image = context.get_image (9);
    cap_image = context.get_image (2);
    switch_icon.onClick = [this] { toggle_pitch_display(); };
    addChildComponent (switch_icon);
}

Vertical_Slider::~Vertical_Slider()
{
    // Drops the parameter attachment first, while switch_icon and the rest of the fader still
    // exist.
    attachment.reset();
}

bool Vertical_Slider::hitTest (int x, int y)
{
    // This is the cap image's band (drawn 44 wide at x 18) down to y 236; in the label row below,
    // only the switch takes the mouse.
    if (x >= 18 && x < 62 && y >= 0 && y < 236)
        return true;
    return switch_icon.isVisible() && switch_icon.getBounds().contains (x, y);
}

void Vertical_Slider::resized()
{
    juce::Slider::resized();
    // Sits in the label row, whose text area starts at y 247.5; for pitch faders, text_area starts
    // the text 20 pixels in, clear of the switch.
    switch_icon.setBounds (6, 250, 12, 16);
}

double Vertical_Slider::proportionOfLengthToValue (double proportion)
{
    auto* bound = parameter();
    if (bound == nullptr)
        return 0.0;
    const auto height = (double) getHeight();
    // This is the inverse of valueToProportionOfLength. JUCE counts the proportion from the
    // bottom, so H(1 - p) is the depth from the top. With H = 275, p = 0.92 gives depth 22 and n =
    // 1, while p = 0.2218 gives depth 214 and n = 0.
    auto n = 1.0 - (height * (1.0 - proportion) - cap_centre) / travel;
    if (inverted)
        n = 1.0 - n;
    return bound->convertFrom0to1 ((float) n);
}

double Vertical_Slider::valueToProportionOfLength (double value)
{
    auto* bound = parameter();
    double n = bound != nullptr ? bound->convertTo0to1 ((float) value) : 0.0;
    if (inverted)
        n = 1.0 - n;
    // Places the cap centre (1 - n) * travel + cap_centre pixels below the top, where paint draws
    // it, so dragging and drawing agree.
    return 1.0 - ((1.0 - n) * travel + cap_centre) / (double) getHeight();
}

juce::Rectangle<float> Vertical_Slider::text_area() const
{
    const auto left = pitch_param ? 20.0f : 0.0f;
    return { left, 247.5f, (float) getWidth() - left, 24.0f };
}

juce::String Vertical_Slider::current_text() const
{
    if (hovered && textFromValueFunction)
        return textFromValueFunction (getValue());
    return juce::String::fromUTF8 (name.data(), (int) name.size());
}

void Vertical_Slider::paint (juce::Graphics& g)
{
    // e is the visual fill, flipped for inverted faders, and f is the cap's share of travel from
    // the top.
    const auto v = normalised_value();
    const auto e = inverted ? 1.0f - v : v;
    const auto f = 1.0f - e;

    g.drawImage (*base_image, { 22.0f, 1.0f, 30.0f, 228.0f }, juce::RectanglePlacement::stretchToFit);

    // The bar runs from the value to the bottom of the track (218), or to its centre (115)
    // when bipolar.
    const auto top = bipolar ? 206.0f * std::min (0.5f, f) + 12.0f : 206.0f * f + 12.0f;
    // In the bipolar case, e = 0.25 gives f = 0.75, top 115 and height 103 - 51.5 = 51.5, so the
    // bar runs from the centre down to 166.5, the value's place. With e = 0.75, the bar has the
    // same height from 63.5 up to the centre.
    auto height = std::max (218.0f - top, 0.0f);
    if (bipolar)
        height = std::max (height - 206.0f * std::min (0.5f, e), 0.0f);
    g.setColour (colour);
    g.fillRoundedRectangle ({ 32.0f, top, 10.0f, height }, 5.0f);

    g.drawImage (*cap_image, { 18.0f, travel * f, 44.0f, 44.0f }, juce::RectanglePlacement::stretchToFit);

    const auto area = text_area();
    const auto text = current_text();
    auto font = fit_font_to_width (context, area, text);
    if (hovered && textFromValueFunction)
        if (auto* bound = parameter())
            if (const auto id = bound->paramID; id == "kick_a_frequency" || id == "kick_b_frequency" || id == "block_freq" || id == "tonal_frequency")
                font = font.withHeight (frequency_text_height);
    const auto h = font.getHeight();
    g.setColour (juce::Colour { text_colour });
    g.setFont (font);
    // Moves the line down by half the space its height leaves in the 24-pixel row, centring it
    // vertically.
    g.drawText (text, area.withY (area.getY() + (24.0f - h) / 2.0f), juce::Justification (12), true);
}

void Vertical_Slider::connect_parameter (qlib::params::FloatParameter* bound)
{
    if (bound == nullptr)
    {
        unbind();
        return;
    }
    // When the same parameter is connected again, no rebind happens; only its entry in
    // context.component_parameters is written again.
    if (parameter() != bound)
        bind (*bound);
    else
        context.component_parameters.insert_or_assign (this, bound);

    pitch_param = is_pitch_parameter (*bound);
    switch_icon.setVisible (pitch_param);
    switch_icon.toFront (false);

    // The text function is chosen by the bit as it stands now and captures the parameter pointer,
    // so a change of the bit shows only after the next connect.
    if (pitch_param && edit_voice_shows_notes (context))
        textFromValueFunction = [bound] (double value) { return note_text (*bound, (float) value); };
    else
        textFromValueFunction = [bound] (double value) { return bound->getText (bound->convertTo0to1 ((float) value), 0); };
    repaint();
}

void Vertical_Slider::toggle_pitch_display()
{
    auto& states = pitch_states (context);
    states.set (states.get() ^ (1u << toIndex (context.edit_voice.get())));
}

juce::String note_text (float frequency)
{
    // The negated test also rejects NaN, and infinity is rejected too, so log2 gets a finite
    // positive ratio.
    if (! (frequency > 0.0f) || ! std::isfinite (frequency))
        return {};
    // Counts twelve semitones per doubling from A4 = 69. For example, 261.63 Hz gives 69 - 9 = 60,
    // which is named C4 because middle C is octave 4.
    const auto note = juce::roundToIntAccurate (12.0 * std::log2 ((double) frequency / 440.0) + 69.0);
    return juce::MidiMessage::getMidiNoteName (note, true, true, 4);
}

juce::String note_text (const qlib::params::FloatParameter& parameter, float value)
{
    const auto* with_mapping = dynamic_cast<const FloatParameterBase*> (&parameter);
    if (with_mapping == nullptr || ! with_mapping->toFrequency)
        return parameter.getText (parameter.convertTo0to1 (value), 0);
    return note_text (with_mapping->toFrequency (value));
}

void parameter_key_lookup (Vertical_Slider& fader, const juce::RangedAudioParameter* parameter, const dsp::DrumVoice& voice)
{
    if (parameter == nullptr)
    {
        fader.name = {};
        return;
    }
    const auto display_name = parameter->getName (1024).toStdString();
    // Skips the voice name and the blank after it: a voice name of 4 characters gives a prefix of
    // 5.
    const auto prefix = voice.getName().size() + 1;
    if (display_name.size() < prefix)
    {
        fader.name = unknown_label (display_name, {});
        return;
    }
    const auto suffix = std::string_view { display_name }.substr (prefix);
    if (const auto* label = slider_labels.find (suffix))
        fader.name = *label;
    else
        fader.name = unknown_label (display_name, suffix);

    // Compares the final label text, so this works whether "freq" came from the table or from the
    // fallback.
    if (fader.name == "freq" && edit_voice_shows_notes (fader.context))
        fader.name = "pitch";
}

void synth_slider_special_cases (Vertical_Slider& fader, qlib::params::FloatParameter* parameter, const dsp::DrumVoice& voice)
{
    if (parameter == nullptr)
        return;
    // Binding comes before labelling; the bipolar and inverted flags, which paint and the value
    // mapping read, are set last.
    fader.connect_parameter (parameter);
    parameter_key_lookup (fader, parameter, voice);
    const auto id = parameter->paramID;
    fader.bipolar = id == "cowbell_pitch" || id == "hat_a_pitch" || id == "tonal_tonality" || id.contains ("repitch");
    fader.inverted = id == "snare_a_snare_size" || id == "snare_a_snare_decay01";
}

juce::Font fit_font_to_width (const Context& context, juce::Rectangle<float> area, const juce::String& text)
{
    return fit_font_to_width (context.ui_font.withHeight (area.getHeight()), area.getWidth(), text);
}
} // namespace quenz::gui
