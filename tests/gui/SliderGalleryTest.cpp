// Every look of the fader, knob and letter button side by side on the editor's background,
// written as pictures at the design scale and the smallest one, to be looked at.
#include <gtest/gtest.h>

#include <gui/Letter_Button.h>
#include <gui/Rotary_Slider.h>
#include <gui/Vertical_Slider.h>
#include <gui/Voice_Tables.h>
#include <parameters/FloatParameterBase.h>

#include "support/gui/EditorSupport.h"
#include "support/gui/Screenshots.h"

namespace
{
using quenz::gui::Context;
using quenz::test::float_parameter;

/** A strip of the editor's background holding one widget per look. */
struct Gallery : juce::Component
{
    // The gallery keeps a reference to the context, which must outlive it because paint reads the
    // image from it.
    explicit Gallery (Context& contextToUse)
        : context (contextToUse)
    {
    }
    void paint (juce::Graphics& g) override
    {
        // Image 0 of the context is stretched over the whole strip; fillDestination may crop it to
        // cover every pixel.
        g.drawImage (*context.get_image (0), getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
    }
    Context& context;
};
} // namespace

// This test places every look of the three widgets in one strip, writes pictures at both scales,
// and checks that each widget paints something and that no two widgets overlap.
TEST (SliderGallery, EveryLookAtBothScalesIsPaintedAndNothingOverlaps)
{
    quenz::test::EditorRig rig;
    rig.open();
    auto& context = rig.context();
    // The images are decoded by a worker, so the test waits for those it paints with (2, 9 and 10)
    // before drawing anything.
    for (const int index : { 2, 9, 10 })
        ASSERT_TRUE (quenz::test::pumpMessagesUntil ([&] { return context.get_image (index)->isValid(); })) << index;

    Gallery gallery { context };
    // 1290 by 430 fits the eight faders (x 10 to 690), the knob grid (700 to 932) and the letter
    // buttons (960 to 1244).
    gallery.setSize (1290, 430);
    const auto kick = quenz::gui::voice_colour (quenz::Voice::Kick_A);
    const auto& kick_voice = rig.plugin.drumVoices[quenz::Voice::Kick_A];
    std::vector<juce::Component*> widgets;
    // place sets a widget's bounds, shows it in the gallery, and records it for the checks at the
    // end.
    const auto place = [&] (juce::Component& widget, int x, int y, int w, int h) {
        widget.setBounds (x, y, w, h);
        gallery.addAndMakeVisible (widget);
        widgets.push_back (&widget);
    };

    // Faders: unbound, minimum, maximum, bipolar, inverted, with the switch, hovered, shrunk label.
    struct Fader
    {
        const char* id;
        float value;
        bool hovered;
        const char* label;
    };
    // The first fader is bound to no parameter and only labelled "level"; the last keeps its
    // binding but has its label replaced with a longer one.
    const Fader faders[] {
        { nullptr, 0.0f, false, "level" },
        { "kick_a_length", 0.0f, false, nullptr },
        { "kick_a_tone", 1.0f, false, nullptr },
        { "kick_a_portamento", 0.7f, false, nullptr },
        { "snare_a_snare_size", 0.0f, false, nullptr },
        { "kick_a_frequency", 0.4f, false, nullptr },
        { "kick_a_cutoff", 0.6f, true, nullptr },
        { "kick_a_q_val", 0.3f, false, "precision" },
    };
    // Faders are 75 wide and placed 85 apart, leaving 10 pixels between them.
    int x = 10;
    for (const auto& f : faders)
    {
        auto* fader = context.allocate<quenz::gui::Vertical_Slider> (context);
        fader->colour = kick;
        if (f.id != nullptr)
        {
            auto& parameter = float_parameter (rig, f.id);
            // The value is set before the special cases are applied, so the fader shows it from
            // its first paint.
            parameter.setValueNotifyingHost (f.value);
            quenz::gui::synth_slider_special_cases (*fader, &parameter, kick_voice);
            // Portamento is made bipolar here after the special cases have run, so this look shows
            // the bipolar bar.
            if (juce::String (f.id) == "kick_a_portamento")
                fader->bipolar = true;
        }
        if (f.label != nullptr)
            fader->name = f.label;
        fader->hovered = f.hovered;
        place (*fader, x, 10, 75, 275);
        x += 85;
    }

    // Knobs: unipolar and bipolar, idle and hovered.
    const char* icons[] { "Quenz_Icon_Pan.svg", "Quenz_Icon_Level.svg", "Quenz_Icon_Duck.svg", "Quenz_Icon_Pan.svg" };
    const std::pair<const char*, float> knob_values[] { { "kick_b_tone", 1.0f }, { "kick_b_decay", 0.3f }, { "kick_b_frequency", 0.6f }, { "kick_b_pitch_mod", 0.8f } };
    // The four knobs fill a two-by-two grid of 112-pixel cells, 120 pixels apart in x and 130 in
    // y; the third (index 2) is hovered and the fourth bipolar.
    for (int i = 0; i < 4; ++i)
    {
        auto* knob = context.allocate<quenz::gui::Rotary_Slider> (context, icons[i]);
        auto& parameter = float_parameter (rig, knob_values[i].first);
        knob->bind (parameter);
        knob->bipolar = i == 3;
        knob->hovered = i == 2;
        place (*knob, 700 + 120 * (i % 2), 10 + 130 * (i / 2), 112, 112);
        parameter.setValueNotifyingHost (knob_values[i].second);
    }

    // Letter buttons: off, on in both blink phases (two rows), hovered.
    context.blink_on = true;
    struct Letter
    {
        const char* letter;
        bool on, hovered, second_phase;
    };
    std::vector<quenz::gui::Letter_Button*> second_phase;
    int i = 0;
    for (const auto& l : { Letter { "M", false, false, false }, { "S", true, false, false }, { "M", true, true, false }, { "S", false, true, false }, { "M", true, false, true } })
    {
        auto* button = context.allocate<quenz::gui::Letter_Button> (context, l.letter);
        // Each button takes the colour of voice i times 3, so neighbouring buttons differ in
        // colour.
        button->colour = quenz::gui::voice_colour ((quenz::Voice) (i * 3));
        button->setToggleState (l.on, juce::dontSendNotification);
        button->setState (l.hovered ? juce::Button::buttonOver : juce::Button::buttonNormal);
        place (*button, 960 + 60 * i, 20, 44, 40);
        if (l.second_phase)
            second_phase.push_back (button);
        ++i;
    }

    // The picture names come from the scale times 1822, giving "sliders_1822w" and "sliders_364w".
    for (const auto scale : { 1.0f, 364.0f / 1822.0f })
    {
        const auto picture = gallery.createComponentSnapshot (gallery.getLocalBounds(), true, scale);
        EXPECT_TRUE (quenz::test::save_screenshot (picture, "sliders_" + juce::String (juce::roundToInt (scale * 1822)) + "w").existsAsFile());
    }
    // The dark phase of the blink, for the last button.
    context.blink_on = false;
    // The region (950, 10, 330, 60) covers the row of letter buttons, so this picture shows the
    // last button in its dark phase.
    EXPECT_TRUE (quenz::test::save_screenshot (gallery.createComponentSnapshot ({ 950, 10, 330, 60 }, true, 1.0f), "letter_buttons_dark_phase").existsAsFile());
    context.blink_on = true;

    // Each widget must paint more than one colour, and every pair of widgets is compared, skipping
    // a widget against itself, for overlapping bounds.
    for (auto* widget : widgets)
    {
        EXPECT_FALSE (quenz::test::is_one_colour (widget->createComponentSnapshot (widget->getLocalBounds(), true, 1.0f)))
            << widget->getBounds().toString();
        for (auto* other : widgets)
            EXPECT_TRUE (widget == other || ! widget->getBounds().intersects (other->getBounds()))
                << widget->getBounds().toString() << " and " << other->getBounds().toString();
    }
}
