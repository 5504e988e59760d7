#pragma once

#include "Icon_Button.h"
#include "Letter_Button.h"
#include "Vertical_Slider.h"
#include "Voice_Tables.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace quenz::gui
{
class Context;

/**
 * A mixer strip's fader: the track, a bar in the voice's colour that shows the voice's level
 * (not the fader's value), and the cap. It draws no text: the strip shows the name or value.
 * Dragging, hit test and binding are the fader's own.
 */
class Level_Slider : public Vertical_Slider
{
public:
    explicit Level_Slider (Context& context);
    ~Level_Slider() override;

    void paint (juce::Graphics& g) override;

    /** The level the bar shows, 0 for empty and 1 for full scale. */
    float meter_display = 0.0f;
};

/**
 * One voice's channel strip: its name (or the gain while the fader is hovered), the gain fader
 * with the voice's level in it, mute and solo, an edit button, and a line under the fader
 * while the voice is the edit voice. A press on the strip's own background selects the voice.
 */
class Voice_Mix_Section : public juce::Component
{
public:
    static constexpr juce::uint32 text_colour = 0xffe5e5e5;

    Voice_Mix_Section (Context& context, int voice);
    ~Voice_Mix_Section() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /**
     * One meter tick: follows the voice's peak after the channel gain (nothing while the voice
     * is not sounding), and moves the fader's bar when it lags the meter. Reads the audio
     * thread's values as relaxed atomics only.
     */
    void update_meter();

    /** The text over the fader now: the gain while the fader is hovered, else the voice's name. */
    [[nodiscard]] juce::String current_text() const;

    Context& context;
    Level_Slider& level_slider;
    Icon_Button& edit_button;
    Letter_Button& mute_button;
    Letter_Button& solo_button;
    const int voice;
    /** The smoothed level in display units (0 empty, 1 full scale); below 0 until it settles. */
    float meter = -1.0f;

private:
    void select_voice();

    JUCE_DECLARE_NON_COPYABLE (Voice_Mix_Section)
};

/**
 * The mixer view: eighteen strips in two rows of nine, in the place of the pads, shown while
 * mix_mode is on. Its 24 ms timer drives every strip's meter, shown or not, so the meters are
 * current whenever the view comes back.
 */
class Mix_Section : public juce::Component, public juce::Timer
{
public:
    static constexpr int timer_interval_ms = 24;
    static constexpr int num_columns = 9;

    explicit Mix_Section (Context& context);
    ~Mix_Section() override;

    void resized() override;
    void timerCallback() override;

    /** A strip's place in the section: two rows of nine, 140 wide on a pitch of 138. */
    [[nodiscard]] static juce::Rectangle<int> strip_bounds (int voice) noexcept;

    Context& context;
    std::array<Voice_Mix_Section*, numVoices> strips {};

    JUCE_DECLARE_NON_COPYABLE (Mix_Section)
};
} // namespace quenz::gui
