#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <string_view>

namespace qlib::params
{
class BoolParameter;
} // namespace qlib::params

namespace quenz::gui
{
class Context;

/** Bypass counts as on from a value of 0.5 (a host may send any value in between). */
bool is_bypassed (const juce::AudioProcessorParameter& bypass);

/**
 * The invisible click area over the maker logo that switches bypass on: a press with any
 * mouse button calls `on_click`. It paints nothing, so the logo the editor paints beneath it
 * shows through; it sits behind the calibration section, which covers it while a page is open.
 */
class Bypass_Button : public juce::Component
{
public:
    Bypass_Button();
    ~Bypass_Button() override;

    void mouseDown (const juce::MouseEvent& event) override;

    std::function<void()> on_click;
};

/**
 * The dark screen over the whole editor while bypass is on. It follows the "bypass" parameter
 * wherever the change comes from (the bypass button, the host, a preset), and a press anywhere
 * on it switches bypass off. Only the preset browser and the product logo lie above it.
 * Neither bypass control opens a change gesture: the host sees a single value change.
 */
class Bypass_Overlay : public juce::Component
{
public:
    /** One line of text, drawn centred in its box without shortening. */
    struct Caption
    {
        std::string_view text; // empty: the version label
        juce::uint32 colour;
        float font_height;
        juce::Rectangle<int> box;
    };

    static constexpr juce::uint32 screen_colour = 0xe6000000;
    static constexpr juce::uint32 light_colour = 0xffe5e5e5;
    static constexpr juce::uint32 grey_colour = 0xff909399;
    static inline const juce::Rectangle<float> logo_bounds { 606.0f, 480.0f, 220.0f, 24.0f };
    static inline const juce::Rectangle<float> pointer_bounds { 636.0f, 589.0f, 40.0f, 40.0f };
    static inline const std::array<Caption, 3> captions {
        Caption { "PLUGIN BYPASSED", light_colour, 78.0f, { 588, 515, 630, 78 } },
        Caption { "Click anywhere to activate", grey_colour, 45.0f, { 710, 592, 500, 45 } },
        Caption { {}, grey_colour, 32.0f, { 588, 670, 630, 32 } },
    };

    explicit Bypass_Overlay (Context& context);
    ~Bypass_Overlay() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    /** A caption's text: the version label is "V" and the plug-in's major.minor version. */
    static juce::String caption_text (const Caption& caption);

    Context& context;
    qlib::params::BoolParameter& bypass;
    std::unique_ptr<juce::Drawable> logo;
    std::unique_ptr<juce::Drawable> pointer;
};
} // namespace quenz::gui
