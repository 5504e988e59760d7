/*
 * Builds the mixer view. Mix_Section allocates one Voice_Mix_Section per voice from the Context's
 * arena, lays them out in two rows, and sets its visibility from mix_mode each time that changes.
 * Each strip binds its fader, mute and solo buttons to its voice's mixer parameters, and makes
 * that voice the edit voice on a press or on the edit button. The section's timer calls
 * update_meter on every strip each tick. That call reads the voice's peak and sounding flag and
 * hands the smoothed level to the fader's bar only when the bar should move.
 */
#include "Mix_Section.h"

#include "Context.h"
#include "Editor_Rows.h"
#include "Meter_Levels.h"
#include "Top_Bar.h"

#include <parameters/blocks/VoiceMixerParams.h>
#include <processor/Quenz.h>

#include <atomic>

namespace quenz::gui
{
namespace
{
    // Turns the int strip index into a Voice to index the processor's voices, so voice must lie in
    // 0 to numVoices - 1.
    dsp::DrumVoice& drum_voice (Context& context, int voice)
    {
        return context.processor.drumVoices[static_cast<Voice> (voice)];
    }

    dsp::VoiceMixerParams& channel (Context& context, int voice)
    {
        // Dereferences mixerParams directly, so the voice's mixer block must exist before any
        // strip is built.
        return *drum_voice (context, voice).mixerParams;
    }
} // namespace

//==============================================================================
Level_Slider::Level_Slider (Context& contextToUse)
    : Vertical_Slider (contextToUse)
{
}

Level_Slider::~Level_Slider() = default;

void Level_Slider::paint (juce::Graphics& g)
{
    const auto v = normalised_value();
    // The track is stretched into a fixed box, so it does not follow the slider's size.
    g.drawImage (*base_image, { 22.0f, 1.0f, 30.0f, 228.0f }, juce::RectanglePlacement::stretchToFit);

    g.setColour (colour);
    // The bar takes meter_display, which the strip's update_meter sets from the voice's level, not
    // the slider's value.
    g.fillRoundedRectangle (strip_level_bar (meter_display), 5.0f);

    // The cap image carries its own alpha: an opaque colour draws it as it is.
    g.setColour (juce::Colours::black);
    // The cap's top runs from travel at value 0 to 0 at value 1; at v = 0.25 it sits at 0.75 *
    // travel.
    g.drawImage (*cap_image, { 18.0f, (1.0f - v) * travel, 44.0f, 44.0f }, juce::RectanglePlacement::stretchToFit);
}

//==============================================================================
Voice_Mix_Section::Voice_Mix_Section (Context& contextToUse, int voiceIndex)
    : context (contextToUse),
      level_slider (*contextToUse.allocate<Level_Slider> (contextToUse)),
      edit_button (*contextToUse.allocate<Icon_Button> (contextToUse, "Quenz_Icon_Edit.svg")),
      mute_button (*contextToUse.allocate<Letter_Button> (contextToUse, "M")),
      solo_button (*contextToUse.allocate<Letter_Button> (contextToUse, "S")),
      voice (voiceIndex)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    const juce::Colour colour { voice_colours[(std::size_t) voice] };
    auto& mixer = channel (context, voice);

    level_slider.colour = colour;
    // The fader edits the voice's gain parameter; the same parameter scales the meter in
    // update_meter.
    level_slider.connect_parameter (mixer.gain.get());
    // The name gives way to the value while the fader is hovered, and follows a drag at once.
    level_slider.onValueChange = [this] { repaint(); };
    // Listening to the fader lets the strip see its enter and exit, to swap name and value. It
    // also routes the fader's presses through mouseDown.
    level_slider.addMouseListener (this, false);

    edit_button.onClick = [this] { select_voice(); };

    mute_button.connect_parameter (mixer.mute.get());
    mute_button.colour = colour;
    mute_button.outline = false;

    solo_button.connect_parameter (mixer.solo.get());
    solo_button.colour = colour;
    solo_button.outline = false;
    // Ctrl and a click that turns this solo off turns every other one off too.
    solo_button.onClick = [this] {
        // getToggleState is already false here when this click turned the solo off.
        if ((solo_button.last_mods & juce::ModifierKeys::ctrlModifier) != 0 && ! solo_button.getToggleState())
            exit_solo (context.processor);
    };

    for (auto* child : std::initializer_list<juce::Component*> { &level_slider, &edit_button, &mute_button, &solo_button })
        addAndMakeVisible (child);
}

// The children live in the Context's arena and go before their strip: nothing to undo here.
Voice_Mix_Section::~Voice_Mix_Section() = default;

void Voice_Mix_Section::mouseEnter (const juce::MouseEvent&)
{
    // Repaints so current_text can switch between the name and the gain text.
    repaint();
}

void Voice_Mix_Section::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void Voice_Mix_Section::mouseDown (const juce::MouseEvent& event)
{
    // The fader's presses arrive here too (the strip listens to it for hovering): only a
    // press on the strip itself selects.
    if (event.eventComponent == this)
        select_voice();
}

void Voice_Mix_Section::select_voice()
{
    // The pads follow this through edit_voice's changeBroadcaster. So does this strip's underline
    // once it repaints.
    context.edit_voice.set (static_cast<Voice> (voice));
}

void Voice_Mix_Section::resized()
{
    // Places the children inside the 140 by 336 strip that strip_bounds gives.
    level_slider.setBounds (33, 45, 75, 275);
    edit_button.setBounds (17, 302, 21, 21);
    mute_button.setBounds (54, 296, 32, 32);
    solo_button.setBounds (96, 296, 32, 32);
}

juce::String Voice_Mix_Section::current_text() const
{
    // The value text needs the fader's textFromValueFunction; without one the name stays.
    if (level_slider.hovered && level_slider.textFromValueFunction)
        return level_slider.textFromValueFunction (level_slider.getValue());
    const auto name = voice_names[(std::size_t) voice];
    // The name is read with its explicit size, so it need not end in a null.
    return juce::String::fromUTF8 (name.data(), (int) name.size());
}

void Voice_Mix_Section::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour { text_colour });
    g.setFont (context.ui_font.withHeight (25.0f));
    g.drawText (current_text(), juce::Rectangle<float> { 2.0f, 15.0f, 136.0f, 25.0f }, juce::Justification::centred, true);

    // Draws a line under the fader only on the edit voice's strip.
    if (toIndex (context.edit_voice.get()) == (std::size_t) voice)
    {
        g.setColour (juce::Colour { voice_colours[(std::size_t) voice] });
        g.drawLine (1.0f, 289.0f, 137.0f, 289.0f, 4.0f);
    }
}

void Voice_Mix_Section::update_meter()
{
    auto& drum = drum_voice (context, voice);
    const auto& gain = *drum.mixerParams->gain;
    const auto gain_db = gain.get();
    // Relaxed loads are enough because these values only feed the display.
    const auto peak = drum.peak.load (std::memory_order_relaxed);
    const auto sounding = drum.sounding.load (std::memory_order_relaxed);

    const auto previous = meter;
    // The third argument is true when the gain is at or below minusInfinityDb, the fader's off
    // position. next_strip_meter then eases from the previous level towards the target.
    meter = next_strip_meter (previous, strip_meter_target (peak, gain_db, ! (gain_db > gain.minusInfinityDb), sounding));
    // The strip repaints the fader only when strip_bar_moves says so, which keeps the hidden and
    // idle strips from repainting every tick.
    if (strip_bar_moves (level_slider.meter_display, previous))
    {
        level_slider.meter_display = meter;
        level_slider.repaint();
    }
}

//==============================================================================
Mix_Section::Mix_Section (Context& contextToUse)
    : context (contextToUse)
{
    for (int voice = 0; voice < (int) strips.size(); ++voice)
    {
        // Strip i shows voice i; the arena owns it, and strips keeps a plain pointer.
        auto* strip = context.allocate<Voice_Mix_Section> (context, voice);
        strips[(std::size_t) voice] = strip;
        addAndMakeVisible (strip);
    }
    // The connection lives in context.connections, so it ends with the Context, not with this
    // section.
    context.connections += context.mix_mode.changeBroadcaster.connect ([this] { setVisible (context.mix_mode.get()); });
    // The timer runs while the section is hidden too, so the meters are current when it comes
    // back.
    startTimer (timer_interval_ms);
}

Mix_Section::~Mix_Section()
{
    // Stops the timer first, so no tick reaches the strips while the section goes.
    stopTimer();
}

juce::Rectangle<int> Mix_Section::strip_bounds (int voice) noexcept
{
    // Voice 3 gives column 3 and y -2, so {423, -2, 140, 336}. Voice 10 gives column 1 in the
    // lower row, so {147, 335, 140, 336}. The strips overlap by 2 pixels.
    const auto column = voice % num_columns;
    const auto y = voice < num_columns ? -2 : 335;
    return { 9 + 138 * column, y, 140, 336 };
}

void Mix_Section::resized()
{
    for (int voice = 0; voice < (int) strips.size(); ++voice)
        strips[(std::size_t) voice]->setBounds (strip_bounds (voice));
}

void Mix_Section::timerCallback()
{
    // Every strip updates, shown or not.
    for (auto* strip : strips)
        strip->update_meter();
}

juce::Component* rows::mix_section (Context& context)
{
    return context.allocate<Mix_Section> (context);
}

bool rows::mix_mode_on (const Context& context)
{
    // The mixer row shows exactly when pads_shown is false.
    return context.mix_mode.get();
}
} // namespace quenz::gui
