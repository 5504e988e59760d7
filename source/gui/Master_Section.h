#pragma once

#include "Vertical_Slider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace quenz::gui
{
class Context;

/**
 * The master filter's two cutoffs on one track: a low-pass and a high-pass knob, with a bar for
 * the pass band between them. Each knob is placed on a fixed 20 Hz to 20 kHz scale (1 kHz at
 * mid-travel) and takes the mouse only on its cap; neither can be dragged past the other, though
 * the parameters themselves stay free.
 */
class LPF_HPF_Slider : public juce::Component
{
public:
    class Cutoff_Slider : public Vertical_Slider
    {
    public:
        /** Where 1 kHz sits at the middle of the travel. */
        static constexpr float knob_skew = 0.22990455f;

        explicit Cutoff_Slider (Context& context);
        ~Cutoff_Slider() override;

        bool hitTest (int x, int y) override;
        void paint (juce::Graphics& g) override;
        double proportionOfLengthToValue (double proportion) override;
        double valueToProportionOfLength (double value) override;

        /** The knob's place on knob_range, 0 (bottom) to 1 (top), from the parameter's value. */
        [[nodiscard]] float position() const;
        [[nodiscard]] float knob_top() const { return (1.0f - position()) * travel; }

        juce::NormalisableRange<float> knob_range { 20.0f, 20000.0f, 0.0f, knob_skew, false };
    };

    explicit LPF_HPF_Slider (Context& context);
    ~LPF_HPF_Slider() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** lpf may not go below the high-pass value, nor hpf above the low-pass value. */
    void couple_lpf_range();
    void couple_hpf_range();

    /** "cutoff", or the hovered knob's value text. */
    [[nodiscard]] juce::String label() const;

    Context& context;
    Cutoff_Slider lpf;
    Cutoff_Slider hpf;
};

/**
 * Draws one of three frames of a strip image stretched over the button: off, pressed (while
 * the mouse is down) or on. Its toggle state is only ever set by its owner.
 */
class Calibrate_Button : public juce::Button
{
public:
    Calibrate_Button (Context& context, const juce::Image* image, int help_id);
    ~Calibrate_Button() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    Context& context;
    const juce::Image* image;
    int help_id = 0;
};

/**
 * The master strip at the lower right: the cutoff pair and the "human", "limit", "clip" and
 * "level" faders, and a column of five buttons: the mixer view, and the four master
 * calibration pages (reverb, limit, human, other), of which one at most is open.
 */
class Master_Section : public juce::Component
{
public:
    static constexpr juce::uint32 text_colour = 0xffe5e5e5;
    static constexpr int mix_button = 0;

    explicit Master_Section (Context& context);
    ~Master_Section() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Opens master page p, or closes it when it is the one open. Nothing while syncing. */
    void click_page (int p);

    Context& context;
    std::array<juce::Component*, 5> faders {};
    std::array<Calibrate_Button*, 5> calibrate_buttons {};
    bool syncing = false;
};
} // namespace quenz::gui
