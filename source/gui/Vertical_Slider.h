#pragma once

#include "Fit_Font.h"
#include "Icon_Button.h"
#include "Slider_Base.h"

#include <string_view>

namespace quenz
{
struct FloatParameterBase;
namespace dsp
{
    class DrumVoice;
} // namespace dsp
} // namespace quenz

namespace quenz::gui
{
/**
 * The editor's fader, made for 75 x 275 pixels: a track image, a bar in `colour` for the
 * value, a cap image and a short text under it (the label, or the value text while the mouse
 * is over it). Bound with connect_parameter. A fader of a pitch parameter shows a small switch
 * that flips the edit voice between Hz and note names.
 *
 * Only the track and cap band (and the switch while shown) take the mouse: the label area lets
 * clicks through to whatever lies behind.
 */
class Vertical_Slider : public Slider_Base<qlib::state::SliderAttachment>
{
public:
    /** The cap's travel in pixels and the distance from its top edge to its centre. */
    static constexpr float travel = 192.0f;
    static constexpr float cap_centre = 22.0f;
    static constexpr juce::uint32 text_colour = 0xffe5e5e5;
    /** The value-text height of the four oscillator frequencies while hovered: 0x4194CCCC. */
    static constexpr float frequency_text_height = 18.599998f;

    explicit Vertical_Slider (Context& context);
    ~Vertical_Slider() override;

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

    /**
     * Binds the fader to a float parameter (kept when it is the one bound already), shows the
     * switch for a pitch parameter and chooses the value text: note names while the edit
     * voice's pitch bit is set, else the parameter's own text. Null unbinds and changes
     * nothing else.
     */
    void connect_parameter (qlib::params::FloatParameter* parameter);

    /** Flips the edit voice's bit of "voice_pitch_states" (the switch's click). */
    void toggle_pitch_display();

    /** The text under the fader now, and the area it is drawn in. */
    [[nodiscard]] juce::String current_text() const;
    [[nodiscard]] juce::Rectangle<float> text_area() const;

    const juce::Image* base_image;
    const juce::Image* cap_image;
    juce::Colour colour;
    Icon_Button switch_icon;
    bool pitch_param = false;
    bool inverted = false;
};

/**
 * The note nearest to a frequency in Hz ("A4" for 440 Hz, sharps, middle C "C4"); empty above
 * note 127.
 */
juce::String note_text (float frequency);

/**
 * The note a value of a pitch parameter sounds, through its frequency mapping; a parameter
 * without a mapping shows its own text instead.
 */
juce::String note_text (const qlib::params::FloatParameter& parameter, float value);

/**
 * Sets the fader's label from a parameter's display name: the name without the voice's name
 * and its blank, shortened through slider_labels, and "pitch" for "freq" while the edit voice
 * shows notes. Null clears the label. A name that does not fit the table is logged once and
 * shown as it is (this runs inside signal handlers, which must not throw).
 */
void parameter_key_lookup (Vertical_Slider& fader, const juce::RangedAudioParameter* parameter, const dsp::DrumVoice& voice);

/** How a synthesis-page fader is set up for a parameter: bound, labelled, bipolar or inverted. */
void synth_slider_special_cases (Vertical_Slider& fader, qlib::params::FloatParameter* parameter, const dsp::DrumVoice& voice);

/**
 * The UI font at the area's height, lowered in steps of 0.5 while the text is at least as wide
 * as the area, down to height 1.
 */
juce::Font fit_font_to_width (const Context& context, juce::Rectangle<float> area, const juce::String& text);
} // namespace quenz::gui
