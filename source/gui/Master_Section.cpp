/*
 * Builds the master strip: a pair of cutoff knobs sharing one track, four single faders, and a
 * column of five image buttons that switch the mixer view and the master calibration pages. The
 * two Cutoff_Slider children cover the same bounds. Each maps mouse positions through its fixed
 * knob_range, while couple_lpf_range and couple_hpf_range narrow its JUCE range, so the slider's
 * own value limiting stops one knob at the other. Parameter listeners re-run the coupling whenever
 * the opposite cutoff changes. Listeners on context.mix_mode and context.calibration_changed set
 * the buttons' toggle states, with syncing raised so the click handlers ignore those updates;
 * clicks go back out through the context.
 */
#include "Master_Section.h"

#include "Calibration_Section.h"
#include "Context.h"
#include "Editor_Rows.h"
#include "Help_Tips.h"

#include <plugin/Logger.h>
#include <processor/Quenz.h>

#include <algorithm>
#include <cmath>

namespace quenz::gui
{
namespace
{
    /** The narrowest a cutoff range may become: a range of zero width has no mapping. */
    constexpr float min_range_width = 0.1f;
    // Help entry for the mixer-view button; the four page buttons are built with help id 0.
    constexpr int mix_help_id = 15;

    // Turns a parameter's float range into the slider's double range over [start, end], keeping
    // the parameter's step and skew so the narrowed slider snaps as the parameter does.
    juce::NormalisableRange<double> slider_range (float start, float end, const juce::NormalisableRange<float>& like)
    {
        return { (double) start, (double) end, (double) like.interval, (double) like.skew, false };
    }
} // namespace

//==============================================================================
LPF_HPF_Slider::Cutoff_Slider::Cutoff_Slider (Context& contextToUse)
    : Vertical_Slider (contextToUse)
{
}

LPF_HPF_Slider::Cutoff_Slider::~Cutoff_Slider() = default;

float LPF_HPF_Slider::Cutoff_Slider::position() const
{
    const auto* bound = parameter();
    // With no parameter bound yet, the knob sits at the bottom.
    if (bound == nullptr)
        return 0.0f;
    // The value is clamped to knob_range first, so a parameter outside 20 Hz to 20 kHz pins the
    // knob to an end instead of running off the track; a non-finite result also reads as the
    // bottom.
    const auto pos = knob_range.convertTo0to1 (juce::jlimit (knob_range.start, knob_range.end, bound->get()));
    return std::isfinite (pos) ? juce::jlimit (0.0f, 1.0f, pos) : 0.0f;
}

bool LPF_HPF_Slider::Cutoff_Slider::hitTest (int x, int y)
{
    // Only the 44-pixel cap square at its current height takes the mouse. Anywhere else the point
    // falls through to the other cutoff slider lying under it, so either knob can be grabbed even
    // though both cover the whole track.
    const auto top = knob_top();
    return x >= 18 && x <= 61 && (float) y >= top && (float) y < top + 44.0f;
}

// Maps a JUCE proportion (1 at the top) to a value: getHeight() * (1 - proportion) is the pixel y,
// and the span from cap_centre down to cap_centre + travel is spread over knob_range from 1 to 0,
// clamped at both ends. A y of cap_centre gives 20000 and a y of cap_centre + travel gives 20; the
// slider then holds the result inside its narrowed range.
double LPF_HPF_Slider::Cutoff_Slider::proportionOfLengthToValue (double proportion)
{
    // The knob follows knob_range, whatever the slider's narrowed range is.
    const auto n = 1.0 - ((double) getHeight() * (1.0 - proportion) - cap_centre) / travel;
    return knob_range.convertFrom0to1 ((float) juce::jlimit (0.0, 1.0, n));
}

// Inverse of proportionOfLengthToValue, so JUCE's drag arithmetic and the drawn cap agree: a value
// of 20 (n = 0) lands at pixel y travel + cap_centre.
double LPF_HPF_Slider::Cutoff_Slider::valueToProportionOfLength (double value)
{
    const auto n = (double) knob_range.convertTo0to1 (juce::jlimit (knob_range.start, knob_range.end, (float) value));
    return 1.0 - ((1.0 - n) * travel + cap_centre) / (double) getHeight();
}

void LPF_HPF_Slider::Cutoff_Slider::paint (juce::Graphics& g)
{
    // The cap is drawn from knob_top, the same square that hitTest accepts.
    g.drawImage (*cap_image, { 18.0f, knob_top(), 44.0f, 44.0f }, juce::RectanglePlacement::stretchToFit);
}

//==============================================================================
LPF_HPF_Slider::LPF_HPF_Slider (Context& contextToUse)
    : context (contextToUse),
      lpf (contextToUse),
      hpf (contextToUse)
{
    // hpf is added last and so lies on top; since hitTest covers only the caps, this order matters
    // only where the two caps overlap.
    addAndMakeVisible (lpf);
    addAndMakeVisible (hpf);

    auto& state = context.processor.getState();
    auto& filter = state.params.mixer.masterEffects.filter;
    lpf.connect_parameter (filter.lpfFreqHz.get());
    hpf.connect_parameter (filter.hpfFreqHz.get());
    // Narrow both ranges once here so the limits hold before either cutoff first moves.
    couple_lpf_range();
    couple_hpf_range();

    using qlib::state::ParameterListenerThread;
    // A high-pass change moves the low-pass floor and the pass band bar, and the low-pass listener
    // below does the same for the high-pass ceiling. Both run on the message thread because they
    // touch components.
    context.connections += state.addParameterListener (*filter.hpfFreqHz, ParameterListenerThread::MessageThread, [this] {
        couple_lpf_range();
        repaint();
    });
    context.connections += state.addParameterListener (*filter.lpfFreqHz, ParameterListenerThread::MessageThread, [this] {
        couple_hpf_range();
        repaint();
    });
}

LPF_HPF_Slider::~LPF_HPF_Slider() = default;

void LPF_HPF_Slider::couple_lpf_range()
{
    auto* low_pass = lpf.parameter();
    auto* high_pass = hpf.parameter();
    // Until both parameters are bound there is nothing to couple.
    if (low_pass == nullptr || high_pass == nullptr)
        return;
    const auto range = low_pass->getNormalisableRange();
    // lpf's lower end follows the high-pass value but stays at least min_range_width inside its
    // own range: for a 20 to 20000 range, hpf at 10 gives a start of 20.1 and hpf at 20000 is held
    // to 19999.9, so the range never collapses.
    auto start = std::max (range.start + min_range_width, high_pass->get());
    start = std::min (start, range.end - min_range_width);
    lpf.setNormalisableRange (slider_range (start, range.end, range));
}

void LPF_HPF_Slider::couple_hpf_range()
{
    auto* low_pass = lpf.parameter();
    auto* high_pass = hpf.parameter();
    if (low_pass == nullptr || high_pass == nullptr)
        return;
    const auto range = high_pass->getNormalisableRange();
    // Mirror of couple_lpf_range: for a 20 to 20000 range, lpf at 30000 gives an end of 19999.9
    // and lpf below 20.1 gives 20.1.
    auto end = std::min (range.end - min_range_width, low_pass->get());
    end = std::max (end, range.start + min_range_width);
    hpf.setNormalisableRange (slider_range (range.start, end, range));
}

void LPF_HPF_Slider::resized()
{
    // Both cutoffs span the whole component; hitTest decides which one a click reaches.
    lpf.setBounds (getLocalBounds());
    hpf.setBounds (getLocalBounds());
}

juce::String LPF_HPF_Slider::label() const
{
    // The low-pass text is checked first; a hovered slider with no text function falls through to
    // the next case.
    if (lpf.hovered && lpf.textFromValueFunction)
        return lpf.textFromValueFunction (lpf.getValue());
    if (hpf.hovered && hpf.textFromValueFunction)
        return hpf.textFromValueFunction (hpf.getValue());
    return "cutoff";
}

void LPF_HPF_Slider::paint (juce::Graphics& g)
{
    g.drawImage (*lpf.base_image, { 22.0f, 1.0f, 30.0f, 228.0f }, juce::RectanglePlacement::stretchToFit);

    // The pass band, between the two knobs' centres.
    const auto yl = (1.0f - lpf.position()) * Vertical_Slider::travel + Vertical_Slider::cap_centre;
    const auto yh = (1.0f - hpf.position()) * Vertical_Slider::travel + Vertical_Slider::cap_centre;
    g.setColour (juce::Colour { Vertical_Slider::text_colour });
    g.fillRoundedRectangle ({ 32.0f, std::min (yh, yl), 10.0f, std::max (yh - yl, 0.0f) }, 5.0f);

    const auto text = label();
    const juce::Rectangle<float> area { 0.0f, 247.5f, (float) getWidth(), 24.0f };
    // The font is shrunk as needed so the text fits the 24-pixel strip under the track, and the
    // text is then centred vertically in that strip.
    const auto font = fit_font_to_width (context, area, text);
    g.setFont (font);
    g.drawText (text, area.withY (area.getY() + (24.0f - font.getHeight()) / 2.0f), juce::Justification (juce::Justification::horizontallyCentred | juce::Justification::top), true);
}

//==============================================================================
Calibrate_Button::Calibrate_Button (Context& contextToUse, const juce::Image* imageToDraw, int helpId)
    : juce::Button ({}),
      context (contextToUse),
      image (imageToDraw),
      help_id (helpId)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

Calibrate_Button::~Calibrate_Button() = default;

void Calibrate_Button::mouseMove (const juce::MouseEvent& event)
{
    juce::Button::mouseMove (event);
    help_tip_mouse_move (context, help_id);
}

void Calibrate_Button::mouseExit (const juce::MouseEvent& event)
{
    juce::Button::mouseExit (event);
    help_tip_mouse_exit (context);
}

void Calibrate_Button::paintButton (juce::Graphics& g, bool, bool down)
{
    // With no usable image nothing is drawn, though the button still takes clicks.
    if (image == nullptr || ! image->isValid())
        return;
    // Frame 1 is used while the button is pressed, whatever the toggle; frame 2 when on; frame 0
    // otherwise. The strip is split into three equal rows, so a 138-pixel image gives 46-pixel
    // frames starting at 0, 46 and 92.
    const auto frame = down ? 1 : getToggleState() ? 2 : 0;
    const auto frame_height = image->getHeight() / 3;
    g.drawImage (*image, 0, 0, getWidth(), getHeight(), 0, frame * frame_height, image->getWidth(), frame_height);
}

//==============================================================================
Master_Section::Master_Section (Context& contextToUse)
    : context (contextToUse)
{
    auto& params = context.processor.getState().params;

    // faders[0] is the cutoff pair; the four table rows below fill slots 1 to 4.
    auto* cutoffs = context.allocate<LPF_HPF_Slider> (context);
    faders[0] = cutoffs;

    struct Fader_Row
    {
        std::string_view label;
        qlib::params::FloatParameter* parameter;
    };
    const Fader_Row fader_rows[] {
        { "human", params.humanizer.humanize.get() },
        { "limit", params.mixer.masterEffects.limiter.drive.get() },
        { "clip", params.mixer.masterEffects.clipper.gain.get() },
        { "level", params.mixer.masterGain.get() },
    };
    for (std::size_t i = 0; i < std::size (fader_rows); ++i)
    {
        auto* fader = context.allocate<Vertical_Slider> (context);
        fader->colour = juce::Colour { text_colour };
        fader->name = fader_rows[i].label;
        fader->connect_parameter (fader_rows[i].parameter);
        faders[i + 1] = fader;
    }
    for (auto* fader : faders)
        addAndMakeVisible (fader);

    // Image slots of the mixer, reverb, limit, human and other buttons.
    constexpr int images[] { 7, 8, 5, 4, 6 };
    for (std::size_t i = 0; i < calibrate_buttons.size(); ++i)
    {
        // Button 0 is the mixer view and takes mix_help_id; buttons 1 to 4 stand for master pages
        // 0 to 3.
        calibrate_buttons[i] = context.allocate<Calibrate_Button> (context, context.get_image (images[i]), i == mix_button ? mix_help_id : 0);
        addAndMakeVisible (calibrate_buttons[i]);
    }

    auto& mix = *calibrate_buttons[mix_button];
    // A click only flips context.mix_mode; the button's lit state follows through the listener
    // below.
    mix.onClick = [this] {
        if (syncing)
            return;
        context.mix_mode.set (! context.mix_mode.get());
    };
    // Mirrors mix_mode onto the button without a notification, with syncing raised so no click
    // handler acts on the change.
    context.connections += context.mix_mode.changeBroadcaster.connect ([this, &mix] {
        syncing = true;
        mix.setToggleState (context.mix_mode.get(), juce::dontSendNotification);
        mix.repaint();
        syncing = false;
    });

    for (int p = 0; p < 4; ++p)
    {
        auto& button = *calibrate_buttons[(std::size_t) p + 1];
        button.onClick = [this, p] { click_page (p); };
        // Each page button is lit only while the calibration section shows the master page with
        // bit p of the mask set.
        context.connections += context.calibration_changed.connect ([this, p, &button] {
            syncing = true;
            const auto open = context.calibration_page == Calibration_Section::master_page && context.master_calibration_mask.test ((std::size_t) p);
            button.setToggleState (open, juce::dontSendNotification);
            button.repaint();
            syncing = false;
        });
    }
}

Master_Section::~Master_Section() = default;

void Master_Section::click_page (int p)
{
    // A click while toggle states are being synced, or before the calibration section exists, does
    // nothing.
    if (syncing || context.calibration_section == nullptr)
        return;
    auto& section = *context.calibration_section;
    // Same test as the button's lit state: a second click on the open page closes it, and a click
    // on any other page opens that one.
    const auto was_open = context.calibration_page == Calibration_Section::master_page && context.master_calibration_mask.test ((std::size_t) p);
    if (! was_open)
        section.open_page (Calibration_Section::master_page, p);
    else
        section.close_page();
}

void Master_Section::resized()
{
    // Faders sit 80 pixels apart; buttons stack 46 pixels apart from y 76, so the fifth starts at
    // 260.
    constexpr int fader_x[] { 148, 228, 308, 388, 468 };
    for (std::size_t i = 0; i < faders.size(); ++i)
        faders[i]->setBounds (fader_x[i], 78, 75, 275);
    for (std::size_t i = 0; i < calibrate_buttons.size(); ++i)
        calibrate_buttons[i]->setBounds (33, 76 + 46 * (int) i, 96, 46);
}

void Master_Section::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour { text_colour });
    // Header rule under the title, 6 pixels thick at y 52.
    g.drawLine (0.0f, 52.0f, (float) getWidth(), 52.0f, 6.0f);
    const auto centred_top = juce::Justification (juce::Justification::horizontallyCentred | juce::Justification::top);
    g.setFont (context.ui_font.withHeight (29.0f));
    g.drawText ("master", juce::Rectangle<int> { 228, 9, 100, 29 }, centred_top, true);
    g.setFont (context.ui_font.withHeight (24.0f));
    g.drawText ("calibrate", juce::Rectangle<int> { 31, 326, 100, 24 }, centred_top, true);
}

juce::Component* rows::master_section (Context& context)
{
    // Built through context.allocate like the section's own children.
    return context.allocate<Master_Section> (context);
}
} // namespace quenz::gui
