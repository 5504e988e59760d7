// The master strip: the calibrate buttons driven by synthesised clicks in a window (Xvfb in CI;
// skipped without a display), their mirroring of the page state and of mix_mode, and the cutoff
// pair's coupled ranges, knob hits and pass band.
#include <gtest/gtest.h>

#include <gui/Calibration_Section.h>
#include <gui/Master_Section.h>
#include <processor/Quenz.h>
#include <state/ParameterValues.h>

#include "support/LogCapture.h"
#include "support/gui/EditorOnDesktop.h"
#include "support/gui/EditorSupport.h"
#include "support/gui/GuiDriver.h"

#include <cmath>
#include <optional>

using quenz::gui::Calibration_Section;
using quenz::gui::LPF_HPF_Slider;
using quenz::gui::Master_Section;
using quenz::test::EditorRig;
using quenz::test::GuiDriver;
using quenz::test::pumpMessagesUntil;
using quenz::test::set_plain;

namespace
{
// Casts the editor's row child at index 4 to the master strip; a reference dynamic_cast throws
// std::bad_cast if that child is another type, so a changed layout fails the test loudly.
Master_Section& master_of (EditorRig& rig)
{
    return dynamic_cast<Master_Section&> (*rig.inner().row_child (4));
}

// The first fader of the master strip is the low-pass/high-pass pair, taken with the same throwing
// cast.
LPF_HPF_Slider& cutoffs_of (EditorRig& rig)
{
    return dynamic_cast<LPF_HPF_Slider&> (*master_of (rig).faders[0]);
}

/** The centre of calibrate button i, in design pixels. */
juce::Point<float> calibrate_button_centre (int i)
{
    // The strip sits at (1252, 724), and each button is 96 wide at x 33 and 46 tall from y 76, so
    // its centre is 48 and 23 in from its corner; for i = 1 this gives (1333, 869).
    return { 1252.0f + 33.0f + 48.0f, 724.0f + 76.0f + 46.0f * (float) i + 23.0f };
}

// Gathers all five toggle states so a whole row of buttons is compared in one expectation; the
// value-initialised array starts all false.
std::array<bool, 5> toggles (Master_Section& master)
{
    std::array<bool, 5> result {};
    for (std::size_t i = 0; i < 5; ++i)
        result[i] = master.calibrate_buttons[i]->getToggleState();
    return result;
}

// Uses the rig and driver of EditorOnDesktop, so clicks pass through the real window's hit tests.
class MasterClicks : public quenz::test::EditorOnDesktop
{
protected:
};
} // namespace

TEST (MasterSection, LaysOutItsFadersAndButtons)
{
    EditorRig rig;
    rig.open();
    auto& master = master_of (rig);
    EXPECT_EQ (master.getBounds(), juce::Rectangle<int> (1252, 724, 560, 365));
    // Fader left edges step by 80 from 148.
    const int fader_x[] { 148, 228, 308, 388, 468 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (master.faders[(std::size_t) i]->getBounds(), juce::Rectangle<int> (fader_x[i], 78, 75, 275)) << i;
        EXPECT_EQ (master.calibrate_buttons[(std::size_t) i]->getBounds(), juce::Rectangle<int> (33, 76 + 46 * i, 96, 46)) << i;
    }
    EXPECT_EQ (master.calibrate_buttons[0]->help_id, 15);
    // A default array is all false: no calibrate button is lit when the editor opens.
    EXPECT_EQ (toggles (master), (std::array<bool, 5> {}));
}

TEST_F (MasterClicks, PageButtonsOpenSwitchAndCloseOneMasterPage)
{
    auto& master = master_of (rig);
    auto& section = *rig.context().calibration_section;
    // Capturing starts before the clicks so the closing message logged by the third click is
    // caught.
    const quenz::test::ScopedLogCapture log;

    driver->click (calibrate_button_centre (1));
    EXPECT_TRUE (section.isVisible());
    EXPECT_EQ (section.params_view->params.sections[0]->name, "Reverb");
    EXPECT_EQ (toggles (master), (std::array<bool, 5> { false, true, false, false, false }));

    // A second button switches the open page rather than closing it, and moves the light to
    // itself.
    driver->click (calibrate_button_centre (2));
    EXPECT_EQ (section.params_view->params.sections[0]->name, "Limit");
    EXPECT_EQ (rig.context().master_calibration_mask.to_ulong(), 2u);
    EXPECT_EQ (toggles (master), (std::array<bool, 5> { false, false, true, false, false }));

    // Clicking the lit button again closes the page and clears the calibration page to 0.
    driver->click (calibrate_button_centre (2));
    EXPECT_FALSE (section.isVisible());
    EXPECT_EQ (rig.context().calibration_page, 0);
    EXPECT_TRUE (log.contains ("Closing calibration page: master calibration"));
    EXPECT_EQ (toggles (master), (std::array<bool, 5> {}));

    // The section's own close button turns the opener off too.
    driver->click (calibrate_button_centre (3));
    EXPECT_TRUE (master.calibrate_buttons[3]->getToggleState());
    // The test expects the calibration section's close button at this point; closing there must
    // also unlight the button that opened the page.
    driver->click ({ 1252.0f + 28.0f, 177.0f + 28.0f });
    EXPECT_FALSE (section.isVisible());
    EXPECT_EQ (toggles (master), (std::array<bool, 5> {}));
}

TEST_F (MasterClicks, TheButtonShowsItsPressedFrameWhileHeldAndMixMirrorsMixMode)
{
    auto& master = master_of (rig);
    auto& mix = *master.calibrate_buttons[0];
    // The pixel comparison below reads the button's image strip, so the test waits until it has
    // loaded.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return mix.image->isValid(); }));
    // Press and release are sent apart so the state while held can be checked; mix_mode turns over
    // only on release.
    driver->press (calibrate_button_centre (0));
    EXPECT_TRUE (mix.isDown());
    EXPECT_FALSE (rig.context().mix_mode.get());
    driver->release (calibrate_button_centre (0));
    EXPECT_TRUE (rig.context().mix_mode.get());
    EXPECT_TRUE (mix.getToggleState());

    // Held down while on: still the pressed frame.
    driver->press (calibrate_button_centre (0));
    EXPECT_TRUE (mix.isDown());
    const auto held = mix.createComponentSnapshot (mix.getLocalBounds());
    driver->release (calibrate_button_centre (0));
    EXPECT_FALSE (rig.context().mix_mode.get());

    const auto* strip = mix.image;
    // The strip holds three frames stacked down it, and frame i is its i-th third: for a strip 138
    // high, frame 1 is rows 46 to 91.
    const auto frame = [strip] (int i) { return strip->getClippedImage ({ 0, i * strip->getHeight() / 3, strip->getWidth(), strip->getHeight() / 3 }); };
    // The pixel sampled is at the middle of the width, 8 rows above the bottom edge.
    const auto middle = juce::Point<int> { held.getWidth() / 2, held.getHeight() - 8 };
    const auto pressed = frame (1).rescaled (held.getWidth(), held.getHeight());
    EXPECT_EQ (held.getPixelAt (middle.x, middle.y), pressed.getPixelAt (middle.x, middle.y));

    // Mix mode set elsewhere lights the button; a click while syncing does nothing.
    rig.context().mix_mode.set (true);
    EXPECT_TRUE (mix.getToggleState());
    // While syncing is set, both onClick calls must leave mix_mode and the calibration page
    // untouched; it is cleared afterwards so later clicks work again.
    master.syncing = true;
    mix.onClick();
    master.calibrate_buttons[1]->onClick();
    master.syncing = false;
    EXPECT_TRUE (rig.context().mix_mode.get());
    EXPECT_EQ (rig.context().calibration_page, 0);
}

TEST_F (MasterClicks, CutoffKnobsTakeOnlyTheirCapsAndStopAtEachOther)
{
    auto& pair = cutoffs_of (rig);
    auto& filter = rig.plugin.getState().params.mixer.masterEffects.filter;
    set_plain (*filter.lpfFreqHz, 4000.0f);
    set_plain (*filter.hpfFreqHz, 250.0f);
    // The low-pass knob's minimum follows the high-pass value; waiting until it passes 249 shows
    // the knobs have taken the newly set values.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pair.lpf.getMinimum() > 249.0; }));

    // Turns a point in the pair's coordinates into the editor's, which the driver takes.
    const auto at = [&] (float x, float y) { return rig.inner().getLocalPoint (&pair, juce::Point<float> { x, y }); };

    // The track between the knobs moves neither.
    const auto between = (pair.lpf.knob_top() + 44.0f + pair.hpf.knob_top()) / 2.0f;
    // The knob is drawn 44 high from knob_top, so this point lies midway between the bottom of the
    // low-pass cap and the top of the high-pass cap, on bare track.
    driver->click (at (40.0f, between));
    EXPECT_FLOAT_EQ (filter.lpfFreqHz->get(), 4000.0f);
    EXPECT_FLOAT_EQ (filter.hpfFreqHz->get(), 250.0f);

    // Dragging the low-pass far down stops at the high-pass value, and the other way round.
    const auto lpf_centre = at (40.0f, pair.lpf.knob_top() + 22.0f);
    driver->press (lpf_centre);
    // The drag goes in two steps, the second far past the track, so the value must clamp at the
    // high-pass 250 Hz rather than run off the end.
    driver->drag (lpf_centre.translated (0.0f, 60.0f));
    driver->drag (lpf_centre.translated (0.0f, 400.0f));
    driver->release (lpf_centre.translated (0.0f, 400.0f));
    EXPECT_NEAR (filter.lpfFreqHz->get(), 250.0f, 0.5f);

    set_plain (*filter.lpfFreqHz, 4000.0f);
    // After the low-pass is set back to 4000, the high-pass maximum must follow before the
    // opposite drag.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return pair.hpf.getMaximum() > 3999.0; }));
    const auto hpf_centre = at (40.0f, pair.hpf.knob_top() + 22.0f);
    driver->press (hpf_centre);
    driver->drag (hpf_centre.translated (0.0f, -60.0f));
    driver->drag (hpf_centre.translated (0.0f, -400.0f));
    driver->release (hpf_centre.translated (0.0f, -400.0f));
    EXPECT_NEAR (filter.hpfFreqHz->get(), 4000.0f, 0.5f);
}

TEST (MasterSection, CutoffRangesNeverCollapseAndTheBandFollowsTheKnobs)
{
    EditorRig rig;
    rig.open();
    auto& pair = cutoffs_of (rig);
    auto& filter = rig.plugin.getState().params.mixer.masterEffects.filter;
    // The middle of the knob's travel stands for 1000 Hz.
    EXPECT_NEAR (pair.lpf.knob_range.convertTo0to1 (1000.0f), 0.5f, 1e-5f);

    struct Case
    {
        float hpf, lpf;
    };
    // Both ends of the range with equal cutoffs, one equal pair in the middle, and crossed pairs
    // with the high-pass above the low-pass.
    const Case cases[] { { 20000.0f, 20000.0f }, { 20000.0f, 20.0f }, { 20.0f, 20.0f }, { 500.0f, 500.0f }, { 3000.0f, 200.0f } };
    for (const auto& c : cases)
    {
        set_plain (*filter.hpfFreqHz, c.hpf);
        set_plain (*filter.lpfFreqHz, c.lpf);
        quenz::test::pumpMessagesFor (30);
        for (auto* knob : { &pair.lpf, &pair.hpf })
        {
            EXPECT_LT (knob->getMinimum(), knob->getMaximum()) << c.hpf << " " << c.lpf;
            // A range of zero width would turn these proportions into NaN or infinity.
            EXPECT_TRUE (std::isfinite (knob->valueToProportionOfLength (knob->getValue())));
            EXPECT_TRUE (std::isfinite (knob->position()));
        }
        // knob_top is the unused part of the travel times 192, so a cutoff at the top of its range
        // puts the knob at 0.
        EXPECT_FLOAT_EQ (pair.lpf.knob_top(), (1.0f - pair.lpf.knob_range.convertTo0to1 (c.lpf)) * 192.0f);
        EXPECT_FLOAT_EQ (pair.hpf.knob_top(), (1.0f - pair.hpf.knob_range.convertTo0to1 (c.hpf)) * 192.0f);
        // Only the cap takes hits: x 30 just below the knob top is inside it, x 70 is not.
        EXPECT_EQ (pair.lpf.hitTest (30, (int) pair.lpf.knob_top() + 2), true);
        EXPECT_EQ (pair.lpf.hitTest (70, (int) pair.lpf.knob_top() + 2), false);
    }

    // Equal cutoffs: a band of no height, so the track between the knobs keeps its own colour.
    set_plain (*filter.hpfFreqHz, 1000.0f);
    set_plain (*filter.lpfFreqHz, 1000.0f);
    quenz::test::pumpMessagesFor (30);
    // The knobs are hidden so the snapshots show only the track and the band.
    pair.lpf.setVisible (false);
    pair.hpf.setVisible (false);
    const auto band = pair.createComponentSnapshot (pair.getLocalBounds());
    set_plain (*filter.hpfFreqHz, 20.0f);
    set_plain (*filter.lpfFreqHz, 20000.0f);
    const auto wide = pair.createComponentSnapshot (pair.getLocalBounds());
    // At (37, 60), equal cutoffs leave the track's own colour, while the full-width band paints
    // 0xffe5e5e5.
    EXPECT_NE (band.getPixelAt (37, 60), wide.getPixelAt (37, 60));
    EXPECT_EQ (wide.getPixelAt (37, 60), juce::Colour (0xffe5e5e5));
}

TEST (MasterSection, TheCutoffLabelShowsTheHoveredKnobsValueAndShrinksToFit)
{
    EditorRig rig;
    rig.open();
    auto& pair = cutoffs_of (rig);
    // With no knob hovered the label reads "cutoff"; a hovered knob puts its value text there
    // instead.
    EXPECT_EQ (pair.label(), "cutoff");
    pair.lpf.hovered = true;
    EXPECT_EQ (pair.label(), pair.lpf.textFromValueFunction (pair.lpf.getValue()));
    pair.lpf.hovered = false;
    pair.hpf.hovered = true;
    EXPECT_EQ (pair.label(), pair.hpf.textFromValueFunction (pair.hpf.getValue()));

    // A 75-wide box is too narrow for this text at height 24, so the font shrinks, and the
    // remainder check shows its height moves in steps of 0.5.
    const auto font = quenz::gui::fit_font_to_width (rig.context(), { 0.0f, 247.5f, 75.0f, 24.0f }, "20000.0 Hz wide");
    EXPECT_LT (font.getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (std::fmod (24.0f - font.getHeight(), 0.5f), 0.0f);
}
