#pragma once

#include "Icon_Button.h"
#include "Vertical_Slider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <span>
#include <string>
#include <string_view>

namespace quenz::gui
{
class Context;
class Mix_Edit_Section;

/**
 * A page of five faders for the edit voice, with a randomise button and a button that opens
 * and closes the page's calibration panel. The synthesis and effects pages differ only in what
 * they bind, their title and their calibration page number.
 */
class Voice_Edit_Page : public juce::Component
{
public:
    static constexpr int num_faders = 5;
    static constexpr int random_help_id = 10;
    static constexpr juce::uint32 title_colour = 0xffe5e5e5;

    struct Look
    {
        /** 1 for the synthesis panel, 2 for the effects panel. */
        int calibration_page;
        int calibrate_help_id;
        std::string_view title;
        juce::Rectangle<int> title_area;
        /** The faders' left edge; they stand 78 pixels apart. */
        int fader_x;
        juce::Rectangle<int> random_bounds;
        juce::Rectangle<int> calibrate_bounds;
        /** Where the voice-coloured line under the title ends. */
        float line_end;
        /** The set the randomise button draws: "synth" or "effect". */
        std::string_view set_name;
    };

    Voice_Edit_Page (Context& context, const Look& look);
    ~Voice_Edit_Page() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Rebinds the five faders to the edit voice's parameters, in its colour. */
    virtual void update() = 0;

    /** Gives the page's set of the edit voice new values, its calibration too when asked. */
    void randomise (bool with_calibration);

    /** Opens this page's calibration panel, or closes it when it is the one open. */
    void toggle_calibration_page();

    Context& context;
    const Look& look;
    std::span<Vertical_Slider, num_faders> faders;
    Icon_Button* random_button = nullptr;
    Icon_Button* calibrate_button = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Voice_Edit_Page)
};

/** The edit voice's five main synthesis parameters. */
class Synth_Edit_Section : public Voice_Edit_Page
{
public:
    static const Look page_look;
    explicit Synth_Edit_Section (Context& context);
    ~Synth_Edit_Section() override;
    void update() override;
};

/** The four amounts of the edit voice's effect chain and its reverb send. */
class Effects_Edit_Section : public Voice_Edit_Page
{
public:
    static const Look page_look;
    explicit Effects_Edit_Section (Context& context);
    ~Effects_Edit_Section() override;
    void update() override;
};

/**
 * The strip along the bottom of the editor: the synthesis, effects and mix pages of the edit
 * voice, rebound whenever the edit voice or its pitch display changes.
 */
class Edit_Section : public juce::Component
{
public:
    explicit Edit_Section (Context& context);
    ~Edit_Section() override;

    void resized() override;
    /** Rebinds the three pages, in order. */
    void update();

    Context& context;
    Synth_Edit_Section* synth = nullptr;
    Effects_Edit_Section* effects = nullptr;
    Mix_Edit_Section* mix = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Edit_Section)
};

/** The title the calibration panel shows for a page of the edit voice, or the master's. */
std::string calibration_page_title (const Context& context, int page);
} // namespace quenz::gui
