/*
 * Builds the calibration page: a panel of rotary sliders for either a drum voice's synthesis or
 * effects sections or chosen master sections. Calibration_Section owns the header buttons and a
 * Calibration_Params_View, a vertical viewport with its own scroll bar over Calibration_Params.
 * That stacks a fixed pool of Calibration_Params_Section objects, each holding a fixed pool of
 * Calibration_Slider. update() unbinds and hides every slider, then rebuilds from
 * context.calibration_page and the edit voice, recording each bound parameter in page_params for
 * reset and randomise and each label in a fixed labels array. open_page must set the page before
 * it calls update; listeners on the edit voice and velocity mode then keep an open page current.
 */
#include "Calibration_Section.h"

#include "Context.h"
#include "Editor_Rows.h"
#include "Fit_Font.h"
#include "Tooltip.h"
#include "Vertical_Slider.h"
#include "Voice_Tables.h"
#include "randomiser/ParameterRandomiser.h"

#include <dsp/voices/DrumVoice.h>
#include <plugin/Logger.h>
#include <processor/Quenz.h>
#include <state/ParameterValues.h>

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace quenz::gui
{
namespace
{
    constexpr juce::uint32 text_colour = 0xffe5e5e5;
    constexpr juce::uint32 faint_line_colour = 0x1affffff;
    // Index of the voice whose pitch section gets the title switch; it is also that voice's bit in
    // the pitch-state mask.
    constexpr std::size_t cowbell_index = 15;

    std::string lower (std::string_view text)
    {
        std::string result (text);
        // Each char is converted through unsigned char first, because std::tolower with a negative
        // char value is undefined.
        std::transform (result.begin(), result.end(), result.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
        return result;
    }

    juce::String to_juce (std::string_view text)
    {
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    auto& pitch_states (Context& context)
    {
        return context.processor.getState().nonParams.voice_pitch_states;
    }

    bool is_pitch_snap_parameter (const juce::RangedAudioParameter& parameter)
    {
        // Linear search by parameter ID string through the state's list of pitch parameter IDs.
        const auto& ids = state::State::pitch_param_ids;
        const auto id = parameter.paramID.toStdString();
        return std::find (ids.begin(), ids.end(), id) != ids.end();
    }

    /** The x positions of a row of one to four sliders. */
    constexpr std::array<std::array<int, 4>, 4> row_positions { {
        { 224, 0, 0, 0 },
        { 160, 288, 0, 0 },
        { 98, 224, 350, 0 },
        { 36, 160, 288, 412 },
    } };

    /** A float parameter back to exactly its default, notifying the host; no gesture. */
    void reset_to_default (qlib::params::FloatParameter& parameter)
    {
        // Uses the plain default value, so the parameter lands exactly on its default rather than
        // on a normalised value rounded back.
        qlib::state::setPlainValue (parameter, parameter.getDefaultPlainValue());
    }
} // namespace

//==============================================================================
Calibration_Slider::Calibration_Slider (Context& contextToUse)
    : Slider_Base (contextToUse)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setScrollWheelEnabled (false);
    setRange (0.0, 100.0, 1.0);
    ring_image = context.get_image (3);
}

Calibration_Slider::~Calibration_Slider()
{
    // Drops the attachment in the body, before the base class's destructor runs, so it no longer
    // drives a slider that is being torn down.
    attachment.reset();
}

void Calibration_Slider::connect_parameter (qlib::params::FloatParameter* bound)
{
    // A null parameter unbinds the slider; update relies on this to clear every slider before it
    // rebuilds.
    if (bound == nullptr)
    {
        unbind();
        return;
    }
    bind (*bound);

    // One bit per voice index: with edit voice index 15 and mask bit 15 set, pitch parameters show
    // note names instead of their value text.
    const auto shows_notes = (pitch_states (context).get() >> toIndex (context.edit_voice.get())) & 1u;
    if (shows_notes && is_pitch_snap_parameter (*bound))
        textFromValueFunction = [bound] (double value) { return note_text (*bound, (float) value); };
    else
        textFromValueFunction = [bound] (double value) { return bound->getText (bound->convertTo0to1 ((float) value), 0); };
    repaint();
}

juce::Rectangle<float> Calibration_Slider::label_area() const
{
    // A switched slider's label is moved right by up to 20 px to make room for the switch: at
    // width 108 the label covers x 20 to 108.
    const auto offset = switched ? (float) std::min (getWidth(), 20) : 0.0f;
    return { offset, label_top, (float) getWidth() - offset, label_height };
}

void Calibration_Slider::paint (juce::Graphics& g)
{
    // An unbound slider paints nothing.
    if (! attachment)
        return;

    const auto v = normalised_value();
    // Ring diameter, inset 9 px on each side: a width of 108 gives s = 90.
    const auto s = (float) std::max (getWidth() - 18, 0);
    auto colour = juce::Colour { Calibration_Slider::colour };
    if (! isEnabled())
        colour = colour.withAlpha ((juce::uint8) juce::roundToInt (0.4 * 255.0));

    g.drawImage (*ring_image, { 9.0f, 9.0f, s, s }, juce::RectanglePlacement::stretchToFit);

    const auto pi = juce::MathConstants<float>::pi;
    juce::Path ring;
    // The arc runs from -pi to v·2pi - pi, so v = 0.5 ends it at 0 (half the ring); 0.78 sets the
    // inner radius as a share of the outer.
    ring.addPieSegment (9.0f, 9.0f, s, s, -pi, v * 2.0f * pi - pi, 0.78f);
    g.setColour (colour);
    g.fillPath (ring);

    // Inset of the value text inside the ring: with s = 90, d = (19.8 + 5) / 2 = 12.4, giving a
    // box of about 65 px at 21.4, rounded to whole pixels.
    const auto d = (0.22f * s + 5.0f) / 2.0f;
    const auto text_box = juce::Rectangle<float> { d + 9.0f, d + 9.0f, s - 2.0f * d, s - 2.0f * d }.toNearestInt();
    g.setFont (context.ui_font.withHeight (19.0f));
    // Prefers the text function set by connect_parameter, which picks note names or the
    // parameter's own text.
    g.drawText (textFromValueFunction ? textFromValueFunction (getValue()) : getTextFromValue (getValue()), text_box, juce::Justification::centred, true);

    g.setFont (context.ui_font.withHeight (label_height));
    g.drawText (to_juce (lower (name)), label_area(), juce::Justification::centredTop, true);
}

//==============================================================================
Calibration_Params_Section::Calibration_Params_Section (Context& contextToUse, Calibration_Section& ownerToUse)
    : context (contextToUse),
      owner (ownerToUse),
      switch_button (contextToUse, "Quenz_Icon_Switch.svg")
{
    // The switch button keeps its own toggle state; in the reverb section a ButtonAttachment ties
    // that state to the sync parameter.
    switch_button.setClickingTogglesState (true);
    switch_button.setVisible (true);
    addAndMakeVisible (switch_button);
    for (auto*& slider : sliders)
    {
        // Shown only while a page uses it.
        slider = context.allocate<Calibration_Slider> (context);
        // Sliders start hidden, and update shows only those a page binds.
        addChildComponent (slider);
    }
}

Calibration_Params_Section::~Calibration_Params_Section()
{
    // Disconnects the sync listener before dropping the attachment, so neither acts during
    // teardown.
    switch_connection.disconnect();
    switch_attachment.reset();
}

// Up to four sliders fit in one 226 px row; more give 402 px plus 176 px per further full row of
// four. Counts 5 to 8 give 402, and 9 gives 578.
int Calibration_Params_Section::height_for (std::size_t count) noexcept
{
    if (count < 5)
        return 226;
    return 402 + 176 * (int) ((count - 5) / 4);
}

void Calibration_Params_Section::reset()
{
    // Clears the switch state so a section reused for another page does not keep the reverb
    // pre-delay switch.
    if (switched_slider != nullptr)
        switched_slider->switched = false;
    switched_slider = nullptr;
    has_title_button = false;
    switch_button.onClick = nullptr;
    switch_connection.disconnect();
    switch_attachment.reset();
    // Clears the owner's velo-low slider whichever section resets, so update_velo_low does nothing
    // until build_master_section sets it again.
    owner.velo_low_slider = nullptr;
}

void Calibration_Params_Section::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour { text_colour });
    g.setFont (context.ui_font.withHeight (29.0f));
    g.drawText (to_juce (lower (name)), juce::Rectangle<int> { 0, 0, getWidth(), std::min (getHeight(), 50) }, juce::Justification::centredBottom, true);
}

void Calibration_Params_Section::resized()
{
    // Lays out only the visible sliders, packed in pool order.
    std::array<Calibration_Slider*, max_sliders> shown {};
    std::size_t count = 0;
    for (auto* slider : sliders)
        if (slider->isVisible())
            shown[count++] = slider;

    for (std::size_t first = 0; first < count; first += 4)
    {
        const auto in_row = std::min<std::size_t> (4, count - first);
        // Rows sit 176 px apart from y = 65, matching the row step in height_for; row_positions
        // centres rows of fewer than four.
        const auto y = 65 + 176 * (int) (first / 4);
        for (std::size_t i = 0; i < in_row; ++i)
            shown[first + i]->setBounds (row_positions[in_row - 1][i], y, 108, 140);
    }

    if (switched_slider != nullptr)
    {
        // Just left of the label's text, which is centred in its box.
        const auto box = switched_slider->label_area();
        // Measures the lower-cased label, since that is the text paint draws.
        const auto width = text_width (context.ui_font.withHeight (Calibration_Slider::label_height), to_juce (lower (switched_slider->name)));
        const auto text_left = box.getX() + (box.getWidth() - width) / 2.0f;
        // Places the 20 px switch 26 px left of where the centred label text starts, level with
        // the slider's bottom.
        const auto x = switched_slider->getX() + juce::roundToInt (text_left) - 26;
        switch_button.setBounds (x, switched_slider->getBottom() - 20, 20, 20);
    }
    else if (has_title_button)
    {
        const auto title_width = text_width (context.ui_font.withHeight (29.0f), to_juce (lower (name)));
        // Just right of the centred title text, with a 4 px gap.
        const auto x = title_width + ((float) getWidth() - title_width) / 2.0f + 4.0f;
        switch_button.setBounds ((int) x, 25, 21, 21);
    }
    else
    {
        // Zero bounds hide the button without changing its visibility flag.
        switch_button.setBounds (0, 0, 0, 0);
    }
}

//==============================================================================
Calibration_Params::Calibration_Params (Context& contextToUse)
    : context (contextToUse)
{
}

Calibration_Params::~Calibration_Params() = default;

int Calibration_Params::content_height() const noexcept
{
    // Only the sections in use count, each by its preferred_height.
    int height = 0;
    for (std::size_t i = 0; i < num_sections; ++i)
        height += sections[i]->preferred_height();
    return height;
}

void Calibration_Params::resized()
{
    int y = 0;
    int remaining = getHeight();
    for (std::size_t i = 0; i < num_sections; ++i)
    {
        const auto height = sections[i]->preferred_height();
        // A section is clipped to the height that remains, but y still advances by its full
        // preferred height.
        sections[i]->setBounds (0, y, getWidth(), std::max (0, std::min (height, remaining)));
        y += height;
        remaining -= height;
    }
}

void Calibration_Params::paint (juce::Graphics& g)
{
    // Dividers go only between sections, so one section draws none.
    if (num_sections < 2)
        return;
    g.setColour (juce::Colour { faint_line_colour });
    for (std::size_t i = 0; i + 1 < num_sections; ++i)
    {
        const auto bottom = (float) sections[i]->getBottom();
        g.drawLine (0.0f, bottom, (float) getWidth(), bottom, 2.0f);
    }
}

//==============================================================================
void Calibration_Params_View::Scroll_Bar::paint (juce::Graphics& g)
{
    // Fills a rounded track first, then lets the base scroll bar draw its thumb over it.
    g.setColour (findColour (juce::ScrollBar::trackColourId));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    juce::ScrollBar::paint (g);
}

Calibration_Params_View::Calibration_Params_View (Context& contextToUse)
    : context (contextToUse),
      params (contextToUse)
{
    // false: the viewport does not own params, which is a member of this view.
    setViewedComponent (&params, false);
    // Hides the viewport's own scroll bars but keeps vertical scrolling, for example by wheel; the
    // custom scroll_bar stands in for them.
    setScrollBarsShown (false, false, true, false);
    // Dragging the custom bar moves the view vertically and keeps the horizontal position.
    scroll_listener.moved = [this] (double start) { setViewPosition (getViewPositionX(), juce::roundToInt (start)); };
    scroll_bar.addListener (&scroll_listener);
    scroll_bar.setColour (juce::ScrollBar::trackColourId, juce::Colour { 0x33e5e5e5 });
    scroll_bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour { 0xffe5e5e5 });
    scroll_bar.setVisible (true);
    addAndMakeVisible (scroll_bar);
}

Calibration_Params_View::~Calibration_Params_View()
{
    // The listener is a member, so it is removed before the members are destroyed.
    scroll_bar.removeListener (&scroll_listener);
}

void Calibration_Params_View::update_scroll_bar()
{
    // dontSendNotification keeps these updates from reaching scroll_listener and moving the view
    // again.
    scroll_bar.setRangeLimits (0.0, (double) params.getHeight(), juce::dontSendNotification);
    scroll_bar.setCurrentRange ((double) getViewPositionY(), (double) getHeight(), juce::dontSendNotification);
    scroll_bar.setSingleStepSize (16.0);
}

void Calibration_Params_View::resized()
{
    juce::Viewport::resized();
    // The content is as tall as its sections, so the view scrolls once that exceeds the viewport.
    params.setBounds (0, 0, getWidth(), params.content_height());
    // An 8 px bar, 18 px from the right edge and inset 10 px top and bottom.
    scroll_bar.setBounds (getWidth() - 18, 10, 8, std::max (0, getHeight() - 20));
    update_scroll_bar();
}

void Calibration_Params_View::visibleAreaChanged (const juce::Rectangle<int>&)
{
    // Keeps the custom bar in step when the view scrolls by other means.
    update_scroll_bar();
}

//==============================================================================
Calibration_Section::Calibration_Section (Context& contextToUse)
    : context (contextToUse),
      close_button (contextToUse, "Quenz_Icon_Close.svg"),
      random_button (contextToUse, "Quenz_Icon_Random.svg"),
      reset_button (contextToUse, "Quenz_Icon_Reset.svg")
{
    // Registers itself with the context; the destructor clears the pointer only if it still points
    // here.
    context.calibration_section = this;

    close_button.onClick = [this] { close_page(); };
    random_button.onClick = [this] { randomise_page(); };
    reset_button.onClick = [this] { reset_page(); };
    addAndMakeVisible (close_button);
    addAndMakeVisible (random_button);
    addAndMakeVisible (reset_button);

    params_view = context.allocate<Calibration_Params_View> (context);
    for (auto*& section : params_view->params.sections)
    {
        section = context.allocate<Calibration_Params_Section> (context, *this);
        params_view->params.addChildComponent (section);
    }
    addAndMakeVisible (params_view);

    // A change of edit voice rebuilds only voice pages; the master page does not depend on the
    // voice.
    context.connections += context.edit_voice.changeBroadcaster.connect ([this] {
        if (context.calibration_page == synthesis_page || context.calibration_page == effects_page)
            update();
    });
    auto& velocity_mode = *context.processor.getState().params.drumVoices.velocity_mode;
    // A velocity-mode change only re-enables or disables the velo-low slider, without a rebuild.
    context.connections += plugin_state (context).addParameterListener (velocity_mode, qlib::state::ParameterListenerThread::MessageThread, [this] { update_velo_low(); });
}

Calibration_Section::~Calibration_Section()
{
    if (context.calibration_section == this)
        context.calibration_section = nullptr;
}

void Calibration_Section::update_velo_low()
{
    if (velo_low_slider == nullptr)
        return;
    // The slider is enabled unless the velocity mode's index is 1.
    velo_low_slider->setEnabled (context.processor.getState().params.drumVoices.velocity_mode->getIndex() != 1);
    velo_low_slider->repaint();
}

void Calibration_Section::open_page (int page, int master_bit)
{
    context.calibration_page = page;
    // The mask is cleared first, so a master page opened here shows exactly the one section for
    // master_bit.
    context.master_calibration_mask.reset();
    if (page == master_page)
        context.master_calibration_mask.set ((std::size_t) master_bit);
    // Hides the tooltip so it does not stay over the page as it opens.
    context.tooltip->setVisible (false);
    update();
    setVisible (true);
}

void Calibration_Section::close_page()
{
    qlib::plugin::log ("Closing calibration page: {}", title);
    context.calibration_page = no_page;
    context.master_calibration_mask.reset();
    setVisible (false);
    // Runs after the page is cleared and hidden.
    context.calibration_changed();
}

std::string Calibration_Section::cut_label (std::string_view display_name, std::size_t cut)
{
    // A display name no longer than the cut gives an empty label.
    if (display_name.size() <= cut)
        return {};
    auto label = display_name.substr (cut);
    const auto first = label.find_first_not_of (' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = label.find_last_not_of (' ');
    // Trims spaces at both ends: "Kick pitch tune" with cut 11 gives "tune".
    return std::string (label.substr (first, last - first + 1));
}

std::string_view Calibration_Section::store_label (std::string label)
{
    // When the label store is full, the slider gets an empty label. The returned views point into
    // labels, so they hold only until a later rebuild overwrites that slot.
    if (num_labels >= labels.size())
        return {};
    labels[num_labels] = std::move (label);
    return labels[num_labels++];
}

void Calibration_Section::append_page_param (qlib::params::FloatParameter* parameter)
{
    if (num_page_params >= page_params.size())
    {
        // An overflowing parameter stays bound to its slider but is left out of reset and
        // randomise.
        qlib::plugin::log ("Calibration page \"{}\" has more than {} parameters: {} left out of randomise and reset",
                           title,
                           max_page_params,
                           parameter != nullptr ? parameter->paramID.toStdString() : std::string ("(none)"));
        return;
    }
    // Null entries are kept too; reset_page skips them.
    page_params[num_page_params++] = parameter;
}

void Calibration_Section::bind_slider (Calibration_Slider& slider, qlib::params::FloatParameter* parameter, std::string_view label)
{
    slider.setVisible (true);
    slider.setEnabled (true);
    // The name is set before connect_parameter, whose repaint draws it.
    slider.name = label;
    slider.connect_parameter (parameter);
    append_page_param (parameter);
}

void Calibration_Section::update()
{
    auto& params = params_view->params;
    for (std::size_t i = 0; i < params.num_sections; ++i)
    {
        auto& section = *params.sections[i];
        for (std::size_t j = 0; j < section.num_sliders; ++j)
        {
            // Uses each section's slider count from the previous build, so every slider bound last
            // time is unbound.
            section.sliders[j]->connect_parameter (nullptr);
            section.sliders[j]->setVisible (false);
        }
        section.setVisible (false);
    }
    // Counts restart for the new page; the random button is shown again, and the limiter and last
    // master sections hide it.
    params.num_sections = 0;
    num_page_params = 0;
    num_labels = 0;
    random_button.setVisible (true);

    const auto page = context.calibration_page;
    if (page == master_page)
    {
        title = "master calibration";
        for (std::size_t bit = 0; bit < 4; ++bit)
            if (context.master_calibration_mask.test (bit))
                build_master_section ((int) bit, *params.sections[params.num_sections++]);
    }
    else if (page == effects_page || page == synthesis_page)
    {
        const auto voice_index = toIndex (context.edit_voice.get());
        const auto& voice = context.processor.drumVoices[context.edit_voice.get()];
        const auto kind = page == effects_page ? "effects" : "synthesis";
        title = fmt::format ("{} {} calibration", voice_names[voice_index], kind);
        // Stays empty for an effects page when the voice has no effects, and build_voice_page then
        // hides the whole panel.
        Array<TweakParams, 6> record;
        if (page == synthesis_page)
            record = voice.getParameterSections();
        else if (voice.effects != nullptr)
            record = voice.effects->getParameterSection();
        build_voice_page (voice, voice_index, record);
    }

    qlib::plugin::log ("Opening calibration page: {}", title);
    // Recomputes the content height and scroll bar for the new set of sections.
    params_view->resized();
    repaint();
    context.calibration_changed();
}

void Calibration_Section::build_voice_page (const dsp::DrumVoice& voice, std::size_t voice_index, const Array<TweakParams, 6>& record)
{
    if (record.empty())
    {
        // The title has already been set, so it is still logged as the page opening.
        setVisible (false);
        return;
    }

    auto& params = params_view->params;
    // Entries beyond the section pool are dropped, as are parameters beyond a section's slider
    // pool.
    params.num_sections = std::min (record.size(), Calibration_Params::max_sections);
    for (std::size_t i = 0; i < params.num_sections; ++i)
    {
        const auto& entry = record[i];
        auto& section = *params.sections[i];
        section.reset();
        section.setVisible (true);
        section.name = entry.name;
        section.num_sliders = std::min (entry.params.size(), Calibration_Params_Section::max_sliders);

        // Skips the voice name, the section name and two separators: "Kick" and "pitch" give 4 + 5
        // + 2 = 11.
        const auto cut = voice.getName().size() + entry.name.size() + 2;
        for (std::size_t j = 0; j < section.num_sliders; ++j)
        {
            auto* parameter = entry.params[j];
            const auto display_name = parameter != nullptr ? parameter->getName (1024).toStdString() : std::string {};
            bind_slider (*section.sliders[j], parameter, store_label (cut_label (display_name, cut)));
        }

        // Only the pitch section of that one voice gets the title switch.
        if (voice_index == cowbell_index && entry.name == "pitch")
        {
            section.has_title_button = true;
            // The rebuild resets this section, which clears the handler that is running: it
            // waits until the click has been handled.
            section.switch_button.onClick = [this] {
                auto& states = pitch_states (context);
                // Flips that voice's bit: a mask of 0 becomes 1 << 15 = 32768, and flipping again
                // returns it to 0.
                states.set (states.get() ^ (1u << cowbell_index));
                juce::MessageManager::callAsync ([safe = juce::WeakReference<Calibration_Section> (this)] {
                    // The weak reference skips the rebuild if the section is destroyed first, and
                    // a page closed in the meantime is not rebuilt.
                    if (auto* section_to_update = safe.get(); section_to_update != nullptr && section_to_update->context.calibration_page != no_page)
                        section_to_update->update();
                });
            };
        }
        // Lays out the section once its sliders and switch are set.
        section.resized();
    }
}

void Calibration_Section::build_master_section (int bit, Calibration_Params_Section& section)
{
    auto& state = context.processor.getState();
    auto& mixer = state.params.mixer;
    auto& humanizer = state.params.humanizer;
    auto& drum_voices = state.params.drumVoices;
    auto& reverb = mixer.sendEffects.reverb;
    auto& limiter = mixer.masterEffects.limiter;

    section.reset();
    section.setVisible (true);
    // Section names are indexed by the same bit as the mask.
    section.name = master_section_names[(std::size_t) bit];

    struct Row
    {
        qlib::params::FloatParameter* parameter;
        std::string_view label;
    };
    // Binds consecutive sliders from `first` and sets the section's count to one past the last;
    // the reverb case starts at 1 because slider 0 is the pre-delay slider, so its nine rows give
    // a count of 10.
    const auto bind_rows = [this, &section] (std::initializer_list<Row> rows, std::size_t first) {
        auto j = first;
        for (const auto& row : rows)
            bind_slider (*section.sliders[j++], row.parameter, row.label);
        section.num_sliders = j;
    };

    switch (bit)
    {
        case 0:
        {
            auto& pre = *section.sliders[0];
            const auto sync_on = [&reverb] { return reverb.preDelaySync->get(); };
            pre.setVisible (true);
            pre.setEnabled (true);
            pre.name = "pre";
            // The pre slider shows the rhythm value while sync is on and the time value otherwise.
            pre.connect_parameter (sync_on() ? reverb.preDelayRhythm.get() : reverb.preDelay.get());
            // Both pre-delay parameters are recorded, so reset and randomise cover whichever one
            // is not shown.
            append_page_param (reverb.preDelay.get());
            append_page_param (reverb.preDelayRhythm.get());
            pre.switched = true;
            section.switched_slider = &pre;
            section.switch_attachment.emplace<qlib::state::ButtonAttachment> (*reverb.preDelaySync, state, section.switch_button);
            // Rebinds the pre slider whenever sync changes. The connection is held in the section,
            // which disconnects it in reset and in its destructor.
            section.switch_connection = state.addParameterListener (*reverb.preDelaySync, qlib::state::ParameterListenerThread::MessageThread, [&pre, &reverb, sync_on] {
                pre.connect_parameter (sync_on() ? reverb.preDelayRhythm.get() : reverb.preDelay.get());
                pre.repaint();
            });

            const auto label = [this] (qlib::params::FloatParameter& parameter, std::size_t cut) {
                // Each label drops a fixed number of leading characters from the parameter's name,
                // given by the cut passed in.
                return store_label (cut_label (parameter.getName (1024).toStdString(), cut));
            };
            bind_rows ({
                           { reverb.decay.get(), label (*reverb.decay, 12) },
                           { reverb.size.get(), label (*reverb.size, 12) },
                           { reverb.modAmount.get(), label (*reverb.modAmount, 12) },
                           { reverb.dampAmount.get(), label (*reverb.dampAmount, 12) },
                           { mixer.sendEffects.lowCut.get(), label (*mixer.sendEffects.lowCut, 5) },
                           { mixer.sendEffects.highCut.get(), label (*mixer.sendEffects.highCut, 5) },
                           { reverb.transFreq.get(), label (*reverb.transFreq, 12) },
                           { reverb.dampWidth.get(), label (*reverb.dampWidth, 12) },
                           { reverb.level.get(), label (*reverb.level, 12) },
                       },
                       1);
            break;
        }
        case 1:
            // Hidden for the whole page, because update shows the button only once before it
            // builds the sections.
            random_button.setVisible (false);
            bind_rows ({
                           { limiter.release.get(), "limit rel" },
                           { limiter.driveOffset.get(), "limit drive" },
                           { limiter.knee.get(), "limit knee" },
                           { limiter.hpf.get(), "limit hpf" },
                       },
                       0);
            break;
        case 2:
            bind_rows ({
                           { humanizer.humanize_params_x.get(), "params" },
                           { humanizer.humanize_time_x.get(), "time" },
                           { humanizer.humanize_accent_x.get(), "accent" },
                       },
                       0);
            break;
        default:
            random_button.setVisible (false);
            bind_rows ({
                           { drum_voices.velocity_low_trigger.get(), "velo low" },
                           { mixer.masterEffects.clipper.ceiling.get(), "clip ceil" },
                           { mixer.masterEffects.filter.resonance.get(), "filter q" },
                           { mixer.duckRelease.get(), "duck rel" },
                       },
                       0);
            // Registers the first slider so velocity-mode changes can enable or disable it, and
            // sets its state now.
            velo_low_slider = section.sliders[0];
            update_velo_low();
            break;
    }
    section.resized();
}

void Calibration_Section::reset_page()
{
    // Returns each recorded parameter to its default without opening a gesture.
    for (auto* parameter : parameters())
        if (parameter != nullptr)
            reset_to_default (*parameter);

    auto& params = params_view->params;
    for (std::size_t i = 0; i < params.num_sections; ++i)
        if (auto& section = *params.sections[i]; section.switch_attachment)
        {
            auto& sync = *context.processor.getState().params.mixer.sendEffects.reverb.preDelaySync;
            // The cast reaches the base class's normalised default, which is read as on from 0.5.
            qlib::state::setBoolValue (sync, static_cast<const juce::AudioProcessorParameter&> (sync).getDefaultValue() >= 0.5f);
        }
}

void Calibration_Section::randomise_page()
{
    // A scratch list from the component arena, sized for the page's maximum parameter count.
    Scratch_Parameter_List scratch { context.component_arena, max_page_params };
    auto& list = scratch.list;
    for (auto* parameter : parameters())
        list.append (parameter, true);
    randomize_parameters (context.processor.getState(), list.entries(), title);
}

void Calibration_Section::resized()
{
    // The header is 56 px, or the whole height if the section is shorter.
    const auto head = std::min (getHeight(), 56);
    close_button.setBounds (21, 21, 14, 14);
    random_button.setBounds (490, 18, 20, 20);
    reset_button.setBounds (520, 18, 20, 20);
    // The parameter view fills everything below the header.
    params_view->setBounds (0, head, getWidth(), getHeight() - head);
}

void Calibration_Section::paint (juce::Graphics& g)
{
    const auto head = std::min (getHeight(), 56);

    // The page runs on past the visualizer's panel, over the strip of the help box and the bypass
    // button: the panel's lower shade continues over it, so the strip does not show through.
    constexpr float strip_top = 446.0f;
    const auto body = juce::Rectangle<float> { 8.0f, strip_top, (float) getWidth() - 16.0f, (float) getHeight() - strip_top - 2.0f };
    g.setGradientFill (juce::ColourGradient { juce::Colour (0xff191b20), 0.0f, body.getY(), juce::Colour (0xff17181b), 0.0f, body.getBottom(), false });
    g.fillRoundedRectangle (body, 6.0f);
    g.setColour (juce::Colour { text_colour });
    g.setFont (context.ui_font.withHeight (29.0f));
    g.drawText (to_juce (lower (title)), juce::Rectangle<int> { 0, 0, getWidth(), head }, juce::Justification::centred, true);

    const auto width = (float) getWidth();
    g.setColour (juce::Colour { faint_line_colour });
    g.drawLine (0.0f, 3.0f, width, 3.0f, 6.0f);

    // The master page underlines in the text colour, and voice pages in the edit voice's colour.
    const auto line = context.calibration_page == master_page ? juce::Colour { text_colour } : voice_colour (context.edit_voice.get());
    g.setColour (line);
    g.drawLine (0.0f, 53.0f, width, 53.0f, 6.0f);
}

juce::Component* rows::calibration_section (Context& context)
{
    return context.allocate<Calibration_Section> (context);
}
} // namespace quenz::gui
