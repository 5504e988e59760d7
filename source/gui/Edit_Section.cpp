/*
 * Builds the edit area's three pages side by side. The synthesis and effects pages share
 * Voice_Edit_Page and differ only in their Look; the third is a mix section. Edit_Section rebuilds
 * all three whenever the edit voice or the voice pitch states change, and lays them out again when
 * mix mode changes. On each voice page, the random button randomises the edit voice's parameters
 * for that page, and the calibrate button opens or closes that page's calibration panel through
 * the Context. The button's toggle state is kept in step through calibration_changed.
 */
#include "Edit_Section.h"

#include "Context.h"
#include "Editor_Rows.h"
#include "Mix_Edit_Section.h"
#include "Voice_Tables.h"
#include "randomiser/ParameterRandomiser.h"

#include <dsp/voices/DrumVoice.h>
#include <parameters/FloatParameterBase.h>
#include <plugin/Logger.h>
#include <processor/Quenz.h>

#include "Calibration_Section.h"

#include <fmt/format.h>

#include <memory>

namespace quenz::gui
{
namespace
{
    constexpr float title_height = 29.0f;
    constexpr int fader_y = 80;
    constexpr int fader_step = 78;
    constexpr int fader_width = 75;
    constexpr int fader_height = 275;

    // Allocates one arena block for all the faders, constructs each one in place and registers it
    // with owned_components, so the Context destroys them; the page keeps only a fixed-size span.
    std::span<Vertical_Slider, Voice_Edit_Page::num_faders> build_faders (Context& context)
    {
        constexpr auto count = (std::size_t) Voice_Edit_Page::num_faders;
        auto* block = context.component_arena.allocate<Vertical_Slider> (count);
        for (std::size_t i = 0; i < count; ++i)
            context.owned_components.add (std::construct_at (block + i, context));
        return std::span<Vertical_Slider, Voice_Edit_Page::num_faders> { block, count };
    }

    // The voice the editor currently edits, looked up in the processor by the edit voice state.
    const dsp::DrumVoice& edit_voice_of (const Context& context)
    {
        return context.processor.drumVoices[context.edit_voice.get()];
    }
} // namespace

// The page numbers match Calibration_Section's constants: page 1 gives "<voice name> synthesis
// calibration", page 3 gives "master calibration", and any page outside 1 to 3 gives just
// "calibration".
std::string calibration_page_title (const Context& context, int page)
{
    const auto name = voice_names[toIndex (context.edit_voice.get())];
    switch (page)
    {
        case 1:
            return fmt::format ("{} synthesis calibration", name);
        case 2:
            return fmt::format ("{} effects calibration", name);
        case 3:
            return "master calibration";
        default:
            return "calibration";
    }
}

//==============================================================================
Voice_Edit_Page::Voice_Edit_Page (Context& contextToUse, const Look& lookToUse)
    : context (contextToUse),
      look (lookToUse),
      faders (build_faders (contextToUse))
{
    for (auto& fader : faders)
    {
        fader.setVisible (true);
        addAndMakeVisible (fader);
    }

    random_button = make_icon_button (context, "Quenz_Icon_Random.svg");
    random_button->help_id = random_help_id;
    // Holding Alt on the click that triggers this also includes the calibration parameters in the
    // randomisation.
    random_button->onClick = [this] { randomise ((random_button->last_mods & juce::ModifierKeys::altModifier) != 0); };
    addAndMakeVisible (random_button);

    calibrate_button = make_icon_button (context, "Quenz_Icon_Settings.svg");
    calibrate_button->help_id = look.calibrate_help_id;
    calibrate_button->onClick = [this] { toggle_calibration_page(); };
    addAndMakeVisible (calibrate_button);

    // Every page listens to this signal, so only the button of the open page shows as on and the
    // others turn off.
    context.connections += context.calibration_changed.connect ([this] {
        calibrate_button->setToggleState (context.calibration_page == look.calibration_page, juce::dontSendNotification);
    });
}

Voice_Edit_Page::~Voice_Edit_Page() = default;

void Voice_Edit_Page::resized()
{
    // Faders step 78 px apart from look.fader_x: fader 2, for example, starts at fader_x + 156.
    // All of them are 75 x 275 px, starting at y 80.
    for (int i = 0; i < num_faders; ++i)
        faders[(std::size_t) i].setBounds (look.fader_x + fader_step * i, fader_y, fader_width, fader_height);
    random_button->setBounds (look.random_bounds);
    calibrate_button->setBounds (look.calibrate_bounds);
}

void Voice_Edit_Page::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour { title_colour });
    g.setFont (context.ui_font.withHeight (title_height));
    g.drawText (juce::String (look.title.data(), look.title.size()), look.title_area, juce::Justification::centredTop, true);

    g.setColour (voice_colour (context.edit_voice.get()));
    g.drawLine (0.0f, voice_line_y, look.line_end, voice_line_y, voice_line_thickness);
}

void Voice_Edit_Page::randomise (bool with_calibration)
{
    // The scratch list lives in the component arena and is sized for one voice's parameters.
    Scratch_Parameter_List scratch { context.component_arena, Parameter_List::voice_capacity };
    auto& list = scratch.list;

    const auto& voice = edit_voice_of (context);
    // Page 1 collects synthesis parameters; any other page collects effects parameters. The two
    // flags are never both set.
    const bool synth = look.calibration_page == 1;
    collect_voice_parameters (list, voice, synth, ! synth, with_calibration);

    const auto message = fmt::format ("Randomizing parameter set: {} {} params (Calibration parameters: {})", voice.getName(), look.set_name, with_calibration);
    randomize_parameters (context.processor.getState(), list.entries(), message);
}

void Voice_Edit_Page::toggle_calibration_page()
{
    // Any master page selection is cleared, whether this call opens the page or closes it.
    context.master_calibration_mask.reset();
    auto* section = context.calibration_section;
    // Another page, or none, is open, so this page opens. Setting calibration_page must come
    // first, because the panel rebuilds from it.
    if (context.calibration_page != look.calibration_page)
    {
        context.calibration_page = look.calibration_page;
        context.hide_help();
        if (section != nullptr)
        {
            section->update();
            section->setVisible (true);
            return;
        }
        // Without a panel to rebuild nobody else tells the buttons.
        context.calibration_changed();
        return;
    }

    // The title comes from the panel when one exists; otherwise it is computed, so the log names
    // the page either way.
    const auto title = section != nullptr ? std::string (section->title) : calibration_page_title (context, look.calibration_page);
    qlib::plugin::log ("Closing calibration page: {}", title);
    context.calibration_page = 0;
    context.master_calibration_mask.reset();
    if (section != nullptr)
        section->setVisible (false);
    context.calibration_changed();
}

//==============================================================================
const Voice_Edit_Page::Look Synth_Edit_Section::page_look {
    1, 4, "synthesize", { 143, 11, 125, 29 }, 12, { 385, 18, 17, 17 }, { 11, 15, 22, 22 }, 412.0f, "synth",
};

Synth_Edit_Section::Synth_Edit_Section (Context& contextToUse)
    : Voice_Edit_Page (contextToUse, page_look)
{
}

Synth_Edit_Section::~Synth_Edit_Section() = default;

void Synth_Edit_Section::update()
{
    const auto& voice = edit_voice_of (context);
    const auto colour = voice_colour (context.edit_voice.get());
    const auto& main = voice.getMainParameters();
    for (std::size_t i = 0; i < faders.size(); ++i)
    {
        faders[i].colour = colour;
        synth_slider_special_cases (faders[i], main[i], voice);
        faders[i].repaint();
    }
    repaint();
}

//==============================================================================
const Voice_Edit_Page::Look Effects_Edit_Section::page_look {
    2, 5, "effects", { 145, 11, 125, 29 }, 13, { 386, 18, 17, 17 }, { 10, 15, 22, 22 }, 430.0f, "effect",
};

Effects_Edit_Section::Effects_Edit_Section (Context& contextToUse)
    : Voice_Edit_Page (contextToUse, page_look)
{
}

Effects_Edit_Section::~Effects_Edit_Section() = default;

void Effects_Edit_Section::update()
{
    const auto& voice = edit_voice_of (context);
    const auto colour = voice_colour (context.edit_voice.get());
    jassert (voice.effects != nullptr && voice.mixerParams != nullptr);
    const auto amounts = voice.effects->getAmountParameters();
    jassert (amounts.size() == 4);

    for (std::size_t i = 0; i < faders.size(); ++i)
    {
        // Faders 0 to 3 bind the effect amounts; every fader after them binds the voice's send
        // level.
        qlib::params::FloatParameter* parameter = i < 4 ? static_cast<qlib::params::FloatParameter*> (amounts[i]) : voice.mixerParams->send.level.get();
        auto& fader = faders[i];
        fader.colour = colour;
        fader.connect_parameter (parameter);
        parameter_key_lookup (fader, parameter, voice);
        // Parameters whose ID ends in "_tilt" are drawn as bipolar, centred on the middle.
        fader.bipolar = parameter->paramID.endsWith ("_tilt");
        fader.repaint();
    }
    repaint();
}

//==============================================================================
Edit_Section::Edit_Section (Context& contextToUse)
    : context (contextToUse)
{
    // The pages live in the component arena and belong to the Context; this section keeps only raw
    // pointers to them.
    synth = context.allocate<Synth_Edit_Section> (context);
    addAndMakeVisible (synth);
    effects = context.allocate<Effects_Edit_Section> (context);
    addAndMakeVisible (effects);
    mix = context.allocate<Mix_Edit_Section> (context);
    addAndMakeVisible (mix);

    // These connections are held by the Context, so they stay connected for as long as the Context
    // lives.
    context.connections += context.edit_voice.changeBroadcaster.connect ([this] { update(); });
    context.connections += context.processor.getState().nonParams.voice_pitch_states.changeBroadcaster.connect ([this] { update(); });
    context.connections += context.mix_mode.changeBroadcaster.connect ([this] { resized(); });
    // Fills the pages once, so they show the current voice before any change signal arrives.
    update();
}

Edit_Section::~Edit_Section() = default;

void Edit_Section::resized()
{
    // The pages are fixed in width with 2 px gaps between them: 10 to 422, 424 to 836, and 838 to
    // 1252.
    synth->setBounds (10, 0, 412, 366);
    effects->setBounds (424, 0, 412, 366);
    mix->setBounds (838, 0, 414, 366);
}

void Edit_Section::update()
{
    synth->update();
    effects->update();
    mix->update();
}

juce::Component* rows::edit_section (Context& context)
{
    // The row factory: the section is allocated in the Context's arena and owned by it.
    return context.allocate<Edit_Section> (context);
}
} // namespace quenz::gui
