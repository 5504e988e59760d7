#pragma once

#include "Icon_Button.h"
#include "Slider_Base.h"

#include <core/LocalPointer.h>
#include <dsp/effects/TweakParams.h>
#include <signals/Signals.h>
#include <state/Attachments.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace quenz::dsp
{
class DrumVoice;
} // namespace quenz::dsp

namespace quenz::gui
{
class Calibration_Section;

/**
 * A small ring knob of a calibration page, made for 108 x 140 pixels: a ring image with the value
 * as a filled arc from six o'clock (a full turn is the whole range), the value text inside and the
 * label under it. Draws nothing while unbound; drawn at 40 % while it or a parent is disabled.
 */
class Calibration_Slider : public Slider_Base<qlib::state::SliderAttachment>
{
public:
    static constexpr juce::uint32 colour = 0xffe5e5e5;
    static constexpr float label_top = 116.0f;
    static constexpr float label_height = 25.0f;

    explicit Calibration_Slider (Context& context);
    ~Calibration_Slider() override;

    void paint (juce::Graphics& g) override;

    /**
     * Binds the slider (null unbinds) and picks its value text: note names for a pitch parameter
     * while the edit voice shows notes, the parameter's own text otherwise.
     */
    void connect_parameter (qlib::params::FloatParameter* parameter);

    /** The label's box; it leaves room on the left for a switch when `switched`. */
    [[nodiscard]] juce::Rectangle<float> label_area() const;

    const juce::Image* ring_image;
    /** The label starts after a switch button drawn beside it. */
    bool switched = false;
};

/**
 * One titled group of a page: up to ten sliders in rows of four, and a switch that either sits
 * left of one slider's label (the reverb pre-delay's time or rhythm) or right of the title (the
 * cowbell's notes or Hz). Reset before each reuse.
 */
class Calibration_Params_Section : public juce::Component
{
public:
    static constexpr std::size_t max_sliders = 10;

    Calibration_Params_Section (Context& context, Calibration_Section& owner);
    ~Calibration_Params_Section() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Clears the switch, its binding and listener, and the owner's "velo low" slider. */
    void reset();

    /** 226 below five sliders, then 176 more for each further row of four. */
    [[nodiscard]] static int height_for (std::size_t sliders) noexcept;
    [[nodiscard]] int preferred_height() const noexcept { return height_for (num_sliders); }

    Context& context;
    Calibration_Section& owner;
    std::string_view name = "reverb";
    std::array<Calibration_Slider*, max_sliders> sliders {};
    std::size_t num_sliders = 0;
    Icon_Button switch_button;
    qlib::core::LocalPointer<qlib::state::ButtonAttachment> switch_attachment;
    Calibration_Slider* switched_slider = nullptr;
    qlib::signals::scoped_connection switch_connection;
    bool has_title_button = false;
};

/** The column of sections the page's view scrolls. */
class Calibration_Params : public juce::Component
{
public:
    static constexpr std::size_t max_sections = 6;

    explicit Calibration_Params (Context& context);
    ~Calibration_Params() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The sum of the heights of the sections in use. */
    [[nodiscard]] int content_height() const noexcept;

    Context& context;
    std::array<Calibration_Params_Section*, max_sections> sections {};
    std::size_t num_sections = 0;
};

/**
 * The page's scrolling view: no scroll bars of its own, but the mouse wheel scrolls it, and a thin
 * bar on the right follows and moves it.
 */
class Calibration_Params_View : public juce::Viewport
{
public:
    class Scroll_Bar : public juce::ScrollBar
    {
    public:
        Scroll_Bar() : juce::ScrollBar (true) {}
        void paint (juce::Graphics& g) override;
    };

    class Scroll_Bar_Listener : public juce::ScrollBar::Listener
    {
    public:
        void scrollBarMoved (juce::ScrollBar*, double new_range_start) override
        {
            if (moved)
                moved (new_range_start);
        }
        std::function<void (double)> moved;
    };

    explicit Calibration_Params_View (Context& context);
    ~Calibration_Params_View() override;

    void resized() override;
    void visibleAreaChanged (const juce::Rectangle<int>& area) override;

    Context& context;
    Calibration_Params params;
    Scroll_Bar scroll_bar;
    Scroll_Bar_Listener scroll_listener;

private:
    void update_scroll_bar();
};

/**
 * The calibration panel over the visualizer: one page at a time (the edit voice's synthesis or
 * effects page, or a master page), with a title, a close button and buttons that randomise or
 * reset every parameter the page shows. Hidden while no page is open. Message thread.
 */
class Calibration_Section : public juce::Component
{
public:
    static constexpr std::size_t max_page_params = 18;
    static constexpr int no_page = 0;
    static constexpr int synthesis_page = 1;
    static constexpr int effects_page = 2;
    static constexpr int master_page = 3;
    static constexpr std::array<std::string_view, 4> master_section_names { "Reverb", "Limit", "Human", "Other" };

    explicit Calibration_Section (Context& context);
    ~Calibration_Section() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /**
     * Opens a page: a voice page of the edit voice (synthesis_page or effects_page) or master page
     * `master_bit` (0 to 3) for master_page. Builds it and shows the section.
     */
    void open_page (int page, int master_bit = 0);
    /** Logs the closing, clears the page state, hides the section and tells the openers. */
    void close_page();
    /** Rebuilds the open page from the Context's page state. */
    void update();

    /** Each parameter of the page back to its default, and the switches' parameters too. */
    void reset_page();
    /** Each parameter of the page to its default or a random value, at even odds. */
    void randomise_page();

    /** The parameters the page shows, in order. */
    [[nodiscard]] std::span<qlib::params::FloatParameter* const> parameters() const noexcept { return { page_params.data(), num_page_params }; }
    [[nodiscard]] const std::string& get_title() const noexcept { return title; }

    /**
     * A slider's label on a voice page: the display name without its first `cut` characters,
     * blanks at either end trimmed; empty when the name is no longer than the cut.
     */
    [[nodiscard]] static std::string cut_label (std::string_view display_name, std::size_t cut);

    Context& context;
    Icon_Button close_button;
    Icon_Button random_button;
    Icon_Button reset_button;
    Calibration_Params_View* params_view = nullptr;
    std::string title = "calibration";
    std::array<qlib::params::FloatParameter*, max_page_params> page_params {};
    std::size_t num_page_params = 0;
    Calibration_Slider* velo_low_slider = nullptr;

private:
    void append_page_param (qlib::params::FloatParameter* parameter);
    void build_voice_page (const dsp::DrumVoice& voice, std::size_t voice_index, const Array<TweakParams, 6>& record);
    void build_master_section (int bit, Calibration_Params_Section& section);
    void bind_slider (Calibration_Slider& slider, qlib::params::FloatParameter* parameter, std::string_view label);
    void update_velo_low();

    /** The labels of the current page, kept while the sliders show them. */
    std::array<std::string, Calibration_Params::max_sections * Calibration_Params_Section::max_sliders> labels;
    std::size_t num_labels = 0;
    std::string_view store_label (std::string label);

    JUCE_DECLARE_WEAK_REFERENCEABLE (Calibration_Section)
};
} // namespace quenz::gui
