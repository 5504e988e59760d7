// The fader, knob and letter button: what they paint (pixels of snapshots, no display needed),
// how the fader maps positions and names its parameters, and what presses do to values,
// gestures and the host's menu (synthesised mouse input in a window, skipped without a display).
#include <gtest/gtest.h>

#include <gui/Letter_Button.h>
#include <gui/Master_Section.h>
#include <gui/Rotary_Slider.h>
#include <gui/Slider_Labels.h>
#include <gui/Vertical_Slider.h>
#include <gui/Voice_Tables.h>
#include <parameters/FloatParameterBase.h>

#include "support/GesturePairCounter.h"
#include "support/LogCapture.h"
#include "support/gui/EditorSupport.h"
#include "support/gui/FakeHostContext.h"
#include "support/gui/GuiDriver.h"
#include "support/gui/Screenshots.h"

#include <algorithm>
#include <cmath>
#include <optional>

using quenz::gui::Letter_Button;
using quenz::gui::Rotary_Slider;
using quenz::gui::Vertical_Slider;
using quenz::test::EditorRig;
using quenz::test::float_parameter;
using quenz::test::GuiDriver;
using quenz::test::regions_differ;

namespace
{
// Faders and knobs are painted in this red so that is_red can pick out the value they draw.
const juce::Colour red { 0xffff0000 };

/**
 * An open editor whose images (decoded by the worker) have all arrived: an arriving image
 * repaints the whole editor.
 */
struct Rig : EditorRig
{
    // An arriving image repaints the whole editor, so the rig waits for every image before any
    // snapshot is taken.
    Rig()
    {
        open();
        for (int index = 0; index < quenz::gui::Context::Image_Cache::num_images; ++index)
            EXPECT_TRUE (quenz::test::pumpMessagesUntil ([&] { return context().get_image (index)->isValid(); })) << index;
    }
    quenz::gui::Context& c() { return context(); }
    // This reads the per-voice pitch bits. The switch test below expects kick a's switch to set
    // the value to 1.
    std::uint32_t pitch_bits() { return plugin.getState().nonParams.voice_pitch_states.get(); }
};

juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

bool is_red (juce::Colour c)
{
    // The thresholds leave room for anti-aliased edges while rejecting the greys and the voice
    // colours.
    return c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60;
}

/** Rows of a column painted in red: first and last, or nothing. */
std::optional<std::pair<int, int>> red_rows (const juce::Image& image, int x, int from_y)
{
    // The first red row found is kept and the last is updated on every red row, so gaps between
    // them go unnoticed; with no red row, nothing is returned.
    std::optional<std::pair<int, int>> rows;
    for (int y = from_y; y < image.getHeight(); ++y)
        if (is_red (image.getPixelAt (x, y)))
            rows = std::pair { rows ? rows->first : y, y };
    return rows;
}

Vertical_Slider& make_fader (quenz::gui::Context& context)
{
    auto* fader = context.allocate<Vertical_Slider> (context);
    fader->setSize (75, 275);
    fader->colour = red;
    return *fader;
}
} // namespace

// Of the 57 entries, 41 map a key to itself and the remaining 16 shorten it.
TEST (SliderLabels, HoldFortyOneLabelsOfTheirOwnAndSixteenShorteningsAndNothingElse)
{
    using quenz::gui::slider_labels;
    EXPECT_EQ (slider_labels.size(), 57u);
    int own = 0;
    for (const auto& [key, label] : slider_labels)
        own += key == label ? 1 : 0;
    EXPECT_EQ (own, 41);
    for (const auto& [key, label] : { std::pair<std::string_view, std::string_view> { "frequency", "freq" }, { "ring mod", "ring" }, { "damping", "damp" }, { "reverb level", "reverb" }, { "eq", "eq" } })
        EXPECT_EQ (slider_labels.at (key), label) << key;
    // Lookups match only the exact key, so an abbreviation, a capital letter, a trailing space or
    // an empty key makes at throw std::out_of_range.
    for (const auto key : { "freq", "Frequency", "frequency ", "" })
        EXPECT_THROW ((void) slider_labels.at (std::string_view { key }), std::out_of_range) << key;
}

// Column 37 is the fader's middle. Scanning from row 44 skips the cap at the top, so only the
// bar's rows are found.
TEST (VerticalSlider, BarAndCapFollowTheValueAtTheFaderSize)
{
    Rig rig;
    auto& fader = make_fader (rig.c());
    auto& level = float_parameter (rig, "kick_a_frequency");
    fader.connect_parameter (&level);
    struct Case
    {
        const char* what;
        float normalised;
        bool bipolar;
        std::optional<std::pair<int, int>> bar; // rows below the cap at the top
    };
    for (const auto& [what, normalised, bipolar, bar] : {
             // The bar is absent at the minimum and at the bipolar middle. At the maximum, a
             // unipolar fader fills rows 44 to 217 and a bipolar one fills only up to row 114,
             // from the middle.
             Case { "unipolar minimum", 0.0f, false, std::nullopt },
             Case { "bipolar middle", 0.5f, true, std::nullopt },
             Case { "unipolar maximum", 1.0f, false, std::pair { 44, 217 } },
             Case { "bipolar maximum", 1.0f, true, std::pair { 44, 114 } },
         })
    {
        level.setValueNotifyingHost (normalised);
        fader.bipolar = bipolar;
        EXPECT_EQ (red_rows (snapshot (fader), 37, 44), bar) << what;
    }
    // Cap at the top for the maximum: its rows differ from the minimum's, whose cap is at 192.
    level.setValueNotifyingHost (1.0f);
    const auto top = snapshot (fader);
    level.setValueNotifyingHost (0.0f);
    const auto bottom = snapshot (fader);
    // The 44-row bands at rows 0 and 192 hold the cap in its top and bottom positions, so each
    // band differs between the two snapshots.
    EXPECT_TRUE (regions_differ (top, bottom, { 18, 0, 44, 44 }));
    EXPECT_TRUE (regions_differ (top, bottom, { 18, 192, 44, 44 }));
}

TEST (VerticalSlider, PositionsAndValuesMapBothWaysOverTheTravel)
{
    Rig rig;
    auto& fader = make_fader (rig.c());
    // The travel is the fader's 275 pixels less 22 at each end and its 192-pixel run. travel_start
    // is 1 - 214/275 (about 0.222) and travel_end is 1 - 22/275 = 0.92.
    const auto travel_start = 1.0 - (192.0 + 22.0) / 275.0, travel_end = 1.0 - 22.0 / 275.0;
    for (const auto* id : { "kick_a_frequency", "snare_a_snare_size", "tom_low_pitch" })
        for (const bool inverted : { false, true })
        {
            auto& parameter = float_parameter (rig, id);
            fader.connect_parameter (&parameter);
            fader.inverted = inverted;
            // 21 evenly spaced positions, both ends included, are mapped to values and back.
            for (int i = 0; i <= 20; ++i)
            {
                const auto p = travel_start + (travel_end - travel_start) * i / 20.0;
                EXPECT_NEAR (fader.valueToProportionOfLength (fader.proportionOfLengthToValue (p)), p, 1e-5) << id << inverted << p;
            }
            // The ends of the travel are the ends of the range, swapped when inverted.
            const auto [low, high] = inverted ? std::pair { travel_end, travel_start } : std::pair { travel_start, travel_end };
            EXPECT_NEAR (fader.proportionOfLengthToValue (low), parameter.getNormalisableRange().start, 1e-4) << id;
            EXPECT_NEAR (fader.proportionOfLengthToValue (high), parameter.getNormalisableRange().end, 1e-3) << id;
        }
}

TEST (VerticalSlider, AnUnboundFaderPaintsAsZeroKeepsItsLabelAndMapsToZero)
{
    Rig rig;
    auto& fader = make_fader (rig.c());
    auto& parameter = float_parameter (rig, "kick_a_frequency");
    parameter.setValueNotifyingHost (1.0f);
    fader.connect_parameter (&parameter);
    fader.name = "freq";
    // At the maximum, the bound fader paints a red bar; once unbound, the bar is gone.
    ASSERT_TRUE (red_rows (snapshot (fader), 37, 44));
    fader.connect_parameter (nullptr);
    EXPECT_FALSE (red_rows (snapshot (fader), 37, 44));
    EXPECT_EQ (fader.name, "freq");
    EXPECT_EQ (fader.current_text(), "freq");
    // Unbinding removes the fader from the context's component-to-parameter map, but the name
    // stays.
    EXPECT_EQ (rig.c().component_parameters.count (&fader), 0u);
    // An unbound fader maps every position to 0.
    for (const auto p : { 0.0, 0.5, 1.0 })
        EXPECT_EQ (fader.proportionOfLengthToValue (p), 0.0);
}

TEST (VerticalSlider, OnlyTheTrackBandAndTheShownSwitchTakeTheMouse)
{
    Rig rig;
    auto& fader = make_fader (rig.c());
    // Points left of x 18 or right of x 61, or at (30, 240) below the band, miss; (18, 0) and (61,
    // 235) are inside the band.
    for (const auto& [x, y, hits] : { std::tuple { 10, 100, false }, { 62, 100, false }, { 30, 240, false }, { 18, 0, true }, { 61, 235, true } })
        EXPECT_EQ (fader.hitTest (x, y), hits) << x << "," << y;
    // The point (12, 258) is the switch's place, and it takes the mouse only while the switch is
    // shown: bound to a frequency, not to a length.
    EXPECT_FALSE (fader.hitTest (12, 258));
    fader.connect_parameter (&float_parameter (rig, "kick_a_frequency"));
    EXPECT_TRUE (fader.switch_icon.isVisible());
    EXPECT_TRUE (fader.hitTest (12, 258));
    fader.connect_parameter (&float_parameter (rig, "kick_a_length"));
    EXPECT_FALSE (fader.switch_icon.isVisible());
    EXPECT_FALSE (fader.hitTest (12, 258));
    // The text area starts at x 0.
    EXPECT_EQ (fader.text_area().getX(), 0.0f);
}

TEST (VerticalSlider, EveryPitchParameterMapsItsRangeToAudibleFrequencies)
{
    Rig rig;
    for (const auto id : quenz::state::State::pitch_param_ids)
    {
        auto& parameter = float_parameter (rig, juce::String (id.data(), id.size()));
        // Each pitch parameter must carry a toFrequency function, or the fader could not show Hz
        // or note names.
        ASSERT_TRUE ((bool) parameter.toFrequency) << id;
        for (const auto n : { 0.0f, 0.5f, 1.0f })
        {
            // The normalised value is turned into the parameter's own value first, and that into
            // Hz.
            const auto hz = parameter.toFrequency (parameter.convertFrom0to1 (n));
            EXPECT_TRUE (std::isfinite (hz) && hz > 0.0f) << id << " " << n << ": " << hz;
        }
    }
    // Note names are those of the nearest semitone, so 50 Hz, near G1, shows "G1", while 20000 Hz
    // is outside the named notes and gives an empty text.
    for (const auto& [hz, note] : { std::pair { 440.0f, "A4" }, { 110.0f, "A2" }, { 50.0f, "G1" }, { 261.63f, "C4" }, { 20000.0f, "" } })
        EXPECT_EQ (quenz::gui::note_text (hz), note) << hz;
}

TEST (VerticalSlider, LabelsComeFromTheNameAfterTheVoiceAndNeverThrow)
{
    Rig rig;
    auto& fader = make_fader (rig.c());
    const auto& kick = rig.plugin.drumVoices[quenz::Voice::Kick_A];
    auto& frequency = float_parameter (rig, "kick_a_frequency");
    quenz::gui::parameter_key_lookup (fader, &frequency, kick);
    // The label comes from the parameter's name after the voice's name and a space: "frequency"
    // here, which slider_labels shortens to "freq".
    EXPECT_EQ (fader.name, "freq");
    quenz::gui::parameter_key_lookup (fader, nullptr, kick);
    EXPECT_EQ (fader.name, "");

    // Every main parameter of every voice has a label.
    for (std::size_t i = 0; i < quenz::numVoices; ++i)
    {
        const auto& voice = rig.plugin.drumVoices[(quenz::Voice) i];
        for (auto* parameter : voice.getMainParameters())
            EXPECT_TRUE (quenz::gui::slider_labels.contains (parameter->getName (1024).substring ((int) voice.getName().size() + 1).toStdString()))
                << parameter->getName (1024);
    }

    // A name from another voice, or too short for the voice's name: logged once, no exception.
    const quenz::test::ScopedLogCapture log;
    const auto& tom = rig.plugin.drumVoices[quenz::Voice::Tom_Low];
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NO_THROW (quenz::gui::parameter_key_lookup (fader, &frequency, tom));
        // The cut goes by the length of the tom's name, not by a match. Removing 8 characters from
        // "kick a frequency" leaves "requency", which has no label and is shown as it is.
        EXPECT_EQ (fader.name, "requency");
    }
    // The bypass parameter's name is too short to cut, so the label is empty.
    EXPECT_NO_THROW (quenz::gui::parameter_key_lookup (fader, dynamic_cast<juce::RangedAudioParameter*> (rig.plugin.getBypassParameter()), kick));
    EXPECT_EQ (fader.name, "");
    // Two lookups failed (the tom case, logged once over two calls, and the bypass), so the
    // message appears twice.
    EXPECT_EQ (log.count ("No fader label"), 2);
}

TEST (VerticalSlider, SynthesisPageFadersAreBipolarOrInvertedByIdentifier)
{
    Rig rig;
    auto& fader = make_fader (rig.c());
    const auto& voices = rig.plugin.drumVoices;
    struct Case
    {
        const char* id;
        quenz::Voice voice;
        bool bipolar, inverted;
    };
    for (const auto& [id, voice, bipolar, inverted] : { Case { "kick_a_frequency", quenz::Voice::Kick_A, false, false },
                                                         Case { "snare_a_snare_size", quenz::Voice::Snare_A, false, true },
                                                         Case { "tonal_tonality", quenz::Voice::Tonal, true, false },
                                                         Case { "hat_a_pitch", quenz::Voice::High_Hat_Closed_A, true, false } })
    {
        quenz::gui::synth_slider_special_cases (fader, &float_parameter (rig, id), voices[voice]);
        EXPECT_EQ (fader.bipolar, bipolar) << id;
        EXPECT_EQ (fader.inverted, inverted) << id;
        // Applying the special cases also records the binding in the context's map.
        EXPECT_EQ (rig.c().component_parameters.at (&fader), &float_parameter (rig, id)) << id;
    }
}

TEST (FitFontToWidth, ShrinksInHalfStepsUntilTheTextFitsOrTheHeightIsOne)
{
    Rig rig;
    // The area is 75 wide and 24 tall, the label band at the bottom of a fader.
    const juce::Rectangle<float> area { 0.0f, 247.5f, 75.0f, 24.0f };
    const auto width_of = [] (const juce::Font& font, const juce::String& text) {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        // The bounding box here includes whitespace, so trailing spaces count towards the width.
        return glyphs.getBoundingBox (0, -1, true).getWidth();
    };
    EXPECT_EQ (quenz::gui::fit_font_to_width (rig.c(), area, "freq").getHeight(), 24.0f);
    const auto shrunk = quenz::gui::fit_font_to_width (rig.c(), area, "precision 12345");
    const auto h = shrunk.getHeight();
    EXPECT_LT (h, 24.0f);
    // The shrunk height is 24 less a whole number of half steps.
    EXPECT_EQ (std::fmod (24.0f - h, 0.5f), 0.0f);
    EXPECT_LT (width_of (shrunk, "precision 12345"), 75.0f);
    // Half a step larger no longer fits, so the result is the largest half-step height that fits.
    EXPECT_GE (width_of (shrunk.withHeight (h + 0.5f), "precision 12345"), 75.0f);
    // 400 W's cannot fit at any height, so the shrinking stops at the floor of 1.
    EXPECT_EQ (quenz::gui::fit_font_to_width (rig.c(), area, juce::String::repeatedString ("W", 400)).getHeight(), 1.0f);
}

TEST (RotarySlider, TheArcCoversTheValueFromSixOrTwelveOClock)
{
    Rig rig;
    auto* knob = rig.c().allocate<Rotary_Slider> (rig.c(), "Quenz_Icon_Pan.svg");
    knob->set_colour (red);
    auto& parameter = float_parameter (rig, "kick_a_frequency");
    knob->bind (parameter);
    // Degrees clockwise from twelve o'clock, sampled in the middle of the ring.
    const auto on_ring = [] (const juce::Image& image, float degrees, float size) {
        const auto angle = juce::degreesToRadians (degrees);
        // Sampling happens on the ring's middle: the outer radius is (size - 20) / 2, the inner
        // radius 0.79 of it, and the mean of the two is used. For 112 this is 46 × 0.895, about
        // 41.2.
        const auto radius = (size - 20.0f) / 2.0f * (1.0f + 0.79f) / 2.0f;
        return is_red (image.getPixelAt (juce::roundToInt (size / 2 + radius * std::sin (angle)), juce::roundToInt (size / 2 - radius * std::cos (angle))));
    };
    struct Case
    {
        const char* what;
        int size;
        bool bipolar;
        float value;
        std::vector<float> painted, bare;
    };
    // Unipolar arcs run clockwise from six o'clock (180°), so 0.25 covers about 180° to 270°.
    // Bipolar arcs run from twelve o'clock, 0.75 towards 90° and 0.25 back towards 270°. At size
    // 18, under 20, the ring has no room and nothing is painted.
    for (const auto& c : { Case { "unipolar 0", 112, false, 0.0f, {}, { 0, 90, 180, 270 } },
                           Case { "unipolar 1", 112, false, 1.0f, { 0, 45, 90, 135, 180, 225, 270, 315 }, {} },
                           Case { "unipolar 0.25", 112, false, 0.25f, { 190, 225, 260 }, { 170, 280, 0, 90 } },
                           Case { "bipolar 0.5", 112, true, 0.5f, {}, { 0, 90, 180, 270 } },
                           Case { "bipolar 0.75", 112, true, 0.75f, { 10, 45, 80 }, { 100, 280, 350, 180 } },
                           Case { "bipolar 0.25", 112, true, 0.25f, { 280, 315, 350 }, { 10, 80, 260, 180 } },
                           Case { "narrow", 18, false, 1.0f, {}, { 0, 90, 180, 270 } } })
    {
        knob->setSize (c.size, c.size);
        knob->bipolar = c.bipolar;
        parameter.setValueNotifyingHost (c.value);
        const auto image = snapshot (*knob);
        for (const auto degrees : c.painted)
            EXPECT_TRUE (on_ring (image, degrees, (float) c.size)) << c.what << " at " << degrees;
        for (const auto degrees : c.bare)
            EXPECT_FALSE (on_ring (image, degrees, (float) c.size)) << c.what << " at " << degrees;
        if (c.size < 20)
        {
            // Below 20 pixels, the knob's centre column also holds no red at all.
            EXPECT_FALSE (red_rows (image, c.size / 2, 0)) << c.what;
        }
    }

    // Hovered, the value text takes the icon's place.
    knob->setSize (112, 112);
    // A fixed text makes the hovered paint depend on the hover alone.
    knob->textFromValueFunction = [] (double) { return juce::String ("88"); };
    const auto idle = snapshot (*knob);
    knob->hovered = true;
    const auto hovered = snapshot (*knob);
    // The hover changes only the middle, where the icon was; the top 20 rows, on the ring, are
    // untouched.
    EXPECT_TRUE (regions_differ (idle, hovered, { 40, 40, 32, 32 }));
    EXPECT_FALSE (regions_differ (idle, hovered, { 0, 0, 112, 20 }));
}

TEST (LetterButton, FillsOnlyWhileOnInTheBlinkPhaseAndDarkensItsInkThen)
{
    Rig rig;
    auto& context = rig.c();
    Letter_Button button { context, "M" };
    button.setSize (40, 40);
    const juce::Colour fill { 0xff3080c0 };
    struct Case
    {
        const char* what;
        bool on, blink_on, hovered, coloured;
        juce::Colour fill, ink;
    };
    // A default Colour is fully transparent black, which is what an unfilled pixel reads as.
    const juce::Colour dark { Letter_Button::filled_text_colour }, none {};
    for (const auto& c : { Case { "off", false, true, false, true, none, juce::Colour { Letter_Button::text_colour } },
                           Case { "off hovered", false, true, true, true, none, juce::Colour { Letter_Button::hovered_text_colour } },
                           Case { "on, lit phase", true, true, false, true, fill, dark },
                           Case { "on, dark phase", true, false, false, true, none, juce::Colour { Letter_Button::text_colour } },
                           Case { "on, lit, hovered", true, true, true, true, fill.brighter (0.25f), dark },
                           Case { "never coloured", true, true, false, false, none, dark } })
    {
        button.colour = c.coloured ? fill : juce::Colour {};
        context.blink_on = c.blink_on;
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setState (c.hovered ? juce::Button::buttonOver : juce::Button::buttonNormal);
        const auto image = snapshot (button);
        // Pixel (6, 20) lies inside the fill and (1, 20) on the letter's outline ink. The ink is
        // compared by alpha and red only, within small tolerances.
        EXPECT_EQ (image.getPixelAt (6, 20), c.fill) << c.what;
        const auto outline = image.getPixelAt (1, 20);
        EXPECT_NEAR (outline.getFloatAlpha(), c.ink.getFloatAlpha(), 0.02f) << c.what;
        EXPECT_NEAR (outline.getRed(), c.ink.getRed(), 2) << c.what;
    }
    // A worked example: 0x30 (48) gives 255 - 0.8 × 207 = 89.4, which is 0x59; 0x80 gives 153.4
    // (0x99); and 0xc0 gives 204.6, truncated to 204 (0xcc).
    EXPECT_EQ (fill.brighter (0.25f), juce::Colour (0xff5999cc)); // 255 - 0.8 (255 - c), truncated
}

//==============================================================================
class SliderPresses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! GuiDriver::display_available())
            GTEST_SKIP() << "no X display (scripts/test.sh runs these under Xvfb)";
        driver.emplace (*rig.window, rig.inner());
    }
    void TearDown() override
    {
        driver.reset();
        // Tests here attach a host context that is a local of their body, so TearDown detaches it
        // and the window keeps no pointer to it.
        if (rig.window != nullptr)
            rig.window->setHostContext (nullptr);
    }

    /** A fader at (100, 300) on the editor. */
    Vertical_Slider& fader_on_editor()
    {
        // Placed at (100, 300), the fader's local point (x, y) is the editor's point (100 + x, 300
        // + y).
        auto& fader = make_fader (rig.c());
        fader.setTopLeftPosition (100, 300);
        rig.inner().addAndMakeVisible (fader);
        return fader;
    }

    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        // The drag presses at from, moves through four equal steps ending at to, and releases
        // there.
        driver->press (from);
        for (int i = 1; i <= 4; ++i)
            driver->drag (from + (to - from) * (float) i / 4.0f);
        driver->release (to);
    }

    Rig rig;
    std::optional<GuiDriver> driver;
    // The gesture counter is declared after the rig, so it is built from the plugin already made
    // and counts every gesture in the test.
    quenz::test::GesturePairCounter gestures { rig.plugin };
};

TEST_F (SliderPresses, AClickOnTheSwitchFlipsTheEditVoicesNotesOnce)
{
    auto& fader = fader_on_editor();
    auto& frequency = float_parameter (rig, "kick_a_frequency");
    const auto& kick = rig.plugin.drumVoices[quenz::Voice::Kick_A];
    // The edit section rebinds its faders when the bits change.
    int signals = 0;
    // Like the edit section, this listener rebinds the fader whenever the pitch bits change, and
    // it counts the signals.
    rig.c().connections += rig.plugin.getState().nonParams.voice_pitch_states.changeBroadcaster.connect ([&] {
        ++signals;
        quenz::gui::synth_slider_special_cases (fader, &frequency, kick);
    });
    quenz::gui::synth_slider_special_cases (fader, &frequency, kick);
    fader.hovered = true;
    // At 110 Hz, the note shown once the switch is on is A2.
    frequency.setPlainValueExact (110.0f);
    ASSERT_TRUE (fader.switch_icon.isVisible());
    EXPECT_EQ (fader.name, "freq");
    EXPECT_TRUE (fader.current_text().contains ("Hz")) << fader.current_text();

    // (112, 558) is the fader's local (12, 258), the switch's place checked in
    // OnlyTheTrackBandAndTheShownSwitchTakeTheMouse.
    driver->click ({ 112.0f, 558.0f });
    EXPECT_EQ (rig.pitch_bits(), 1u);
    EXPECT_EQ (signals, 1);
    EXPECT_EQ (fader.name, "pitch");
    EXPECT_EQ (fader.current_text(), "A2");
    frequency.setPlainValueExact (50.0f);
    EXPECT_EQ (fader.current_text(), "G1");

    // A second press clears the bit, sends one more signal, and brings back the "freq" label.
    driver->click ({ 112.0f, 558.0f });
    EXPECT_EQ (rig.pitch_bits(), 0u);
    EXPECT_EQ (signals, 2);
    EXPECT_EQ (fader.name, "freq");
}

TEST_F (SliderPresses, DragsAndDoubleClicksAreOneGestureEach)
{
    auto& fader = fader_on_editor();
    struct Case
    {
        const char* id;
        bool inverted;
        bool value_rises;
    };
    for (const auto& [id, inverted, rises] : { Case { "kick_a_length", false, true }, Case { "snare_a_snare_size", true, false } })
    {
        auto& parameter = float_parameter (rig, id);
        const auto index = parameter.getParameterIndex();
        parameter.setValueNotifyingHost (0.5f);
        fader.connect_parameter (&parameter);
        fader.inverted = inverted;
        const auto before = parameter.getValue();
        // Upwards from the cap's centre.
        const auto cap = 300.0f + 22.0f + 192.0f * (1.0f - (inverted ? 1.0f - before : before));
        // Dragging the inverted fader upwards lowers its value, so value_rises is false for it.
        drag ({ 140.0f, cap }, { 140.0f, cap - 40.0f });
        EXPECT_EQ (parameter.getValue() > before, rises) << id;
        EXPECT_EQ (gestures.pairs (index), 1) << id;

        // A double click on the track, at local y 100, returns the value to its default and leaves
        // every gesture begun also ended.
        driver->double_click ({ 140.0f, 400.0f });
        EXPECT_NEAR (parameter.getValue(), parameter.getDefaultValue(), 1e-6) << id;
        EXPECT_TRUE (gestures.balanced()) << id;
    }
}

namespace
{
/** Where a fader paints its cap's centre now, in its own pixels (from the value it shows). */
float cap_centre_of (const Vertical_Slider& fader)
{
    // A cutoff slider positions its cap from its own knob_top and not from the value.
    if (const auto* knob = dynamic_cast<const quenz::gui::LPF_HPF_Slider::Cutoff_Slider*> (&fader))
        return knob->knob_top() + Vertical_Slider::cap_centre;
    const auto v = fader.normalised_value();
    // For example, an uninverted fader at 1 puts the cap at cap_centre, the top of its travel, and
    // at 0 puts it travel pixels lower.
    return Vertical_Slider::cap_centre + Vertical_Slider::travel * (fader.inverted ? v : 1.0f - v);
}

/** Every fader the editor shows now. */
std::vector<Vertical_Slider*> shown_faders (juce::Component& parent)
{
    // The search walks the whole tree, depth first, and keeps only faders that are showing and
    // bound to a parameter.
    std::vector<Vertical_Slider*> found;
    for (auto* child : parent.getChildren())
    {
        if (! child->isShowing())
            continue;
        if (auto* fader = dynamic_cast<Vertical_Slider*> (child); fader != nullptr && fader->parameter() != nullptr)
            found.push_back (fader);
        const auto inner = shown_faders (*child);
        found.insert (found.end(), inner.begin(), inner.end());
    }
    return found;
}
} // namespace

TEST_F (SliderPresses, TheCapStaysUnderThePointerFromThePressThroughTheDragAtEverySize)
{
    auto& editor = rig.inner();
    for (const auto width : { 364, 1153, 1822 })
    {
        // The window keeps the editor's 1822 by 1098 proportions, so scale maps design pixels to
        // screen pixels the same way in x and y.
        rig.window->setSize (width, juce::roundToInt (width * 1098.0 / 1822.0));
        const auto scale = (float) width / 1822.0f;
        for (const bool mixer : { false, true })
        {
            rig.c().mix_mode.set (mixer);
            const auto faders = shown_faders (editor);
            // At least 18 faders are expected on the mixer page and 7 on the edit page.
            ASSERT_GE (faders.size(), mixer ? 18u : 7u);
            for (auto* fader : faders)
            {
                const auto what = [&] { return fader->parameter()->paramID + " at " + juce::String (width); };
                // A pointer lands on whole screen pixels: the place a fader's pixel y stands for.
                const auto on_screen = [&] (float y) {
                    const auto wanted = editor.getLocalPoint (fader, juce::Point<float> { 40.0f, y });
                    // The point is rounded to whole screen pixels at this scale and turned back
                    // into design units, so the checks expect what a real pointer can reach.
                    return juce::Point<float> { std::round (wanted.x * scale), std::round (wanted.y * scale) } / scale;
                };
                const auto top = Vertical_Slider::cap_centre, bottom = Vertical_Slider::cap_centre + Vertical_Slider::travel;
                // Past an end of the travel (a whole screen pixel can reach there), the cap stays at that end.
                const auto expect_under = [&] (juce::Point<float> pointer, const char* when) {
                    const auto pointer_y = fader->getLocalPoint (&editor, pointer).y;
                    // The cap is expected at the pointer's y, clamped to the travel's ends, within
                    // 0.05 design pixels.
                    EXPECT_NEAR (cap_centre_of (*fader), juce::jlimit (top, bottom, pointer_y), 0.05f) << what() << ", " << when << " at y " << pointer_y;
                };
                const auto stroke = [&] (float from, float to) {
                    const auto start = on_screen (from);
                    driver->press (start);
                    expect_under (start, "pressed");
                    for (int i = 1; i <= 8; ++i)
                    {
                        const auto point = on_screen (from + (to - from) * (float) i / 8.0f);
                        driver->drag (point);
                        expect_under (point, "dragged");
                    }
                    driver->release (on_screen (to));
                };

                if (dynamic_cast<quenz::gui::LPF_HPF_Slider::Cutoff_Slider*> (fader) == nullptr)
                {
                    // From either end of the track to the other, and a press in between.
                    stroke (bottom, top);
                    stroke (top, bottom);
                    stroke (100.0f, 160.0f);
                }
                else if (! mixer)
                {
                    // A knob takes the mouse only on its cap and stops at the other knob: grabbed
                    // off its centre, each moves a little towards the other (low-pass down), once
                    // at each size.
                    const auto& pair = dynamic_cast<const quenz::gui::LPF_HPF_Slider&> (*fader->getParentComponent());
                    // The low-pass knob moves down (+1) and the high-pass knob up, each towards
                    // the other.
                    const auto towards_other = fader == &pair.lpf ? 1.0f : -1.0f;
                    const auto centre = cap_centre_of (*fader);
                    // The knob is grabbed 9 pixels off its centre and dragged to 30 pixels off, so
                    // the check also covers a grab that is not at the cap's centre.
                    stroke (centre + 9.0f * towards_other, centre + 30.0f * towards_other);
                }
            }
        }

        // A picture to look at: the first fader of the edit page held near the top of its
        // track, the pointer marked by a red cross.
        rig.c().mix_mode.set (false);
        const auto faders = shown_faders (editor);
        // The first bound kick a fader shown on the edit page is taken; the search assumes there
        // is one.
        auto& fader = **std::find_if (faders.begin(), faders.end(), [] (auto* f) { return f->parameter()->paramID.startsWith ("kick_a"); });
        // Local y 45 lies near the top of the travel, which starts at cap_centre.
        const auto pointer = editor.getLocalPoint (&fader, juce::Point<float> { 40.0f, 45.0f });
        driver->press (pointer);
        // The window is painted while the press is held, so the picture shows the cap under the
        // pointer.
        auto picture = quenz::test::paint_window (*rig.window);
        driver->release (pointer);
        {
            juce::Graphics g { picture };
            g.setColour (red);
            // The pointer is in design units and the picture is in screen pixels, hence the scale.
            const auto at = pointer * scale;
            g.drawLine (at.x - 12.0f, at.y, at.x + 12.0f, at.y, 1.0f);
            g.drawLine (at.x, at.y - 12.0f, at.x, at.y + 12.0f, 1.0f);
        }
        quenz::test::save_screenshot (picture, "fader_under_pointer_" + juce::String (width));
    }
}

TEST_F (SliderPresses, ARightClickOnABoundControlAsksTheHostAndChangesNothing)
{
    quenz::test::FakeHostContext host;
    rig.window->setHostContext (&host);
    auto& fader = fader_on_editor();
    auto& decay = float_parameter (rig, "kick_a_length");
    qlib::params::BoolParameter* mute = nullptr;
    // The mute parameter is found by its ID among all of the plugin's parameters.
    for (auto* parameter : rig.plugin.getParameters())
        if (auto* b = dynamic_cast<qlib::params::BoolParameter*> (parameter); b != nullptr && b->paramID == "kick_a_mixer_mute")
            mute = b;
    ASSERT_NE (mute, nullptr);
    auto* button = rig.c().allocate<Letter_Button> (rig.c(), "M");
    button->setBounds (300, 300, 40, 40);
    rig.inner().addAndMakeVisible (button);
    const auto right = juce::ModifierKeys::rightButtonModifier;

    // Unbound, a right click is a plain click.
    driver->click ({ 140.0f, 330.0f }, right);
    driver->click ({ 320.0f, 320.0f }, right);
    EXPECT_TRUE (button->getToggleState());
    EXPECT_TRUE (host.requests.empty());
    // The toggle is reset without a notification, so the button starts the bound part off.
    button->setToggleState (false, juce::dontSendNotification);

    fader.connect_parameter (&decay);
    button->connect_parameter (mute);
    const auto decay_before = decay.getValue();
    const auto mute_before = mute->get();
    // Once bound, each right click asks the host for its parameter's menu, changes no value and
    // starts no gesture.
    driver->click ({ 140.0f, 330.0f }, right);
    driver->click ({ 320.0f, 320.0f }, right);
    ASSERT_EQ (host.requests.size(), 2u);
    EXPECT_EQ (host.requests[0].parameter, &decay);
    EXPECT_EQ (host.requests[1].parameter, mute);
    EXPECT_EQ (decay.getValue(), decay_before);
    EXPECT_EQ (mute->get(), mute_before);
    EXPECT_EQ (gestures.parameters_touched(), 0);

    // A left click toggles, as one gesture.
    driver->click ({ 320.0f, 320.0f });
    EXPECT_NE (mute->get(), mute_before);
    EXPECT_EQ (gestures.pairs (mute->getParameterIndex()), 1);
    EXPECT_EQ (rig.c().component_parameters.at (button), mute);
}

// This test gives each button a repaint counter as its cached image and checks that two blinks
// repaint the button that is on twice and the one that is off never.
TEST (LetterButton, TheBlinkRepaintsOnlyButtonsThatAreOn)
{
    /** Stands in for a window: counts the repaints asked of its button. */
    struct Repaint_Counter : juce::CachedComponentImage
    {
        explicit Repaint_Counter (int& countToBump)
            : count (countToBump)
        {
        }
        void paint (juce::Graphics&) override {}
        // Every invalidation, of the whole image or of a part, adds one to the count.
        bool invalidateAll() override { return ++count, false; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++count, false; }
        void releaseResources() override {}
        int& count;
    };
    Rig rig;
    int on_repaints = 0, off_repaints = 0;
    Letter_Button on { rig.c(), "S" }, off { rig.c(), "M" };
    on.setToggleState (true, juce::dontSendNotification);
    for (auto [button, count] : { std::pair { &on, &on_repaints }, { &off, &off_repaints } })
    {
        button->setSize (40, 40);
        button->setVisible (true);
        // A Component takes ownership of the cached image it is given and deletes it when the
        // image is replaced or the component is destroyed.
        button->setCachedComponentImage (new Repaint_Counter (*count));
    }
    // The counts are zeroed after setup, so only repaints caused by the blinks are counted.
    on_repaints = off_repaints = 0;
    rig.c().blink();
    rig.c().blink();
    EXPECT_EQ (on_repaints, 2);
    EXPECT_EQ (off_repaints, 0);
    // Clearing the cached images deletes both counters here, while the buttons they count for
    // still exist.
    for (auto* button : { &on, &off })
        button->setCachedComponentImage (nullptr);
}
