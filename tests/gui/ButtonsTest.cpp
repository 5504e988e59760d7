// The icon, circle and link buttons: what they paint in each state (pixels of a snapshot,
// no display needed), and what their clicks carry (synthesised presses in a window, skipped
// without an X display).
#include <gtest/gtest.h>

#include <gui/Circle_Button.h>
#include <gui/Editor_Assets.h>
#include <gui/Icon_Button.h>
#include <gui/Link_Button.h>
#include <gui/Web_Links.h>

#include "support/gui/EditorOnDesktop.h"
#include "support/gui/EditorSupport.h"
#include "support/gui/GuiDriver.h"

#include <set>

using quenz::test::EditorRig;
using quenz::test::GuiDriver;

namespace
{
enum class Look
{
    idle,
    hovered,
    on,
};

juce::Image snapshot (juce::Button& button, Look look)
{
    // Both the toggle state and the mouse-over state are set on every call, so no snapshot
    // inherits the look of the one before; dontSendNotification keeps onClick and listeners quiet
    // while the look changes.
    button.setToggleState (look == Look::on, juce::dontSendNotification);
    button.setState (look == Look::hovered ? juce::Button::buttonOver : juce::Button::buttonNormal);
    // The snapshot covers the local bounds at scale 1, so its pixel coordinates are the button's
    // own coordinates.
    return button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
}

// Highest alpha found in the area, read pixel by pixel; a fully transparent or empty area gives 0,
// so the result compares how opaque an icon is drawn whatever its shape.
int max_alpha (const juce::Image& image, juce::Rectangle<int> area)
{
    int alpha = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            alpha = std::max (alpha, (int) image.getPixelAt (x, y).getAlpha());
    return alpha;
}

/** Columns of a pixel row, within [from, to), painted at least half opaque. */
int solid_columns (const juce::Image& image, int y, int from, int to)
{
    int count = 0;
    for (int x = from; x < to; ++x)
        count += image.getPixelAt (x, y).getAlpha() >= 128 ? 1 : 0;
    return count;
}

/** Replaces the link launcher while it lives, recording every page asked for. */
struct Recorded_Launches
{
    // The lambda captures this, so the recorder must stay where it was built for as long as clicks
    // are to be recorded; toString (true) keeps any URL parameters in the recorded text.
    Recorded_Launches()
    {
        quenz::gui::Link_Launcher::replacement = [this] (const juce::URL& url) { pages.push_back (url.toString (true)); };
    }
    // Clearing the hook on destruction keeps later clicks from writing into this object's vector
    // after it is gone.
    ~Recorded_Launches() { quenz::gui::Link_Launcher::replacement = nullptr; }
    std::vector<juce::String> pages;
};
} // namespace

TEST (IconButton, AnIdleIconIsDrawnAtSixTenthsOfItsHoveredAlphaUnlessItNeverDims)
{
    EditorRig rig;
    rig.open();
    auto& context = rig.context();
    for (const auto& [asset, size, dims] : std::initializer_list<std::tuple<const char*, int, bool>> {
             { "Quenz_Icon_Save.svg", 17, true },
             { "Quenz_Icon_Random.svg", 26, true },
             { "Quenz_Logo.svg", 85, false } })
    {
        auto* button = quenz::gui::make_icon_button (context, asset);
        // Set explicitly, so the flag under test does not depend on what make_icon_button chose
        // for the asset.
        button->dims_when_idle = dims;
        button->setSize (size * 2, size);
        const auto area = button->getLocalBounds();
        const auto hovered = max_alpha (snapshot (*button, Look::hovered), area);
        const auto idle = max_alpha (snapshot (*button, Look::idle), area);
        EXPECT_EQ (hovered, 255) << asset;
        EXPECT_NEAR (idle, dims ? 0.6 * 255 : 255, 1.0) << asset;
    }
}

TEST (IconButton, AnIconThatDoesNotParseDrawsNothingAndStillTakesTheMouse)
{
    EditorRig rig;
    rig.open();
    auto& context = rig.context();
    // Broken markup, plain text, well-formed XML that is not SVG, and an empty string: each must
    // parse to a null icon and paint alpha 0 both idle and hovered.
    for (const auto* text : { "<<>", "not svg at all", "<html><body/></html>", "" })
    {
        // Built straight from parse_svg instead of make_icon_button, so the test chooses the parse
        // input.
        auto* button = context.allocate<quenz::gui::Icon_Button> (context, quenz::gui::parse_svg (text));
        EXPECT_EQ (button->icon, nullptr) << text;
        button->setSize (24, 24);
        for (const auto look : { Look::idle, Look::hovered })
            EXPECT_EQ (max_alpha (snapshot (*button, look), button->getLocalBounds()), 0) << text;
    }
}

TEST (CircleButton, ShowsAGreyDotALightDotOrARingedLightDot)
{
    EditorRig rig;
    rig.open();
    quenz::gui::Circle_Button button { rig.context(), "Tooltips" };
    button.setSize (220, 25);

    const juce::Colour grey { quenz::gui::Circle_Button::grey_colour }, light { quenz::gui::Circle_Button::light_colour };
    struct Case
    {
        Look look;
        juce::Colour dot;
        bool ring;
    };
    // Each look fixes the dot colour and whether the ring is drawn: idle is a grey dot, hovered a
    // light dot, on a light dot with the light ring.
    for (const auto& [look, dot, ring] : { Case { Look::idle, grey, false }, Case { Look::hovered, light, false }, Case { Look::on, light, true } })
    {
        const auto image = snapshot (button, look);
        // The look's enum index (idle 0, hovered 1, on 2) labels failure messages.
        const auto what = (int) look;
        EXPECT_EQ (image.getPixelAt (198, 12), dot) << what;
        // The dot is 12 pixels across, inside the ring's gap.
        EXPECT_EQ (solid_columns (image, 12, 191, 205), 12) << what;
        // Right of the dot, row 12 holds two solid columns only where the ring crosses it, and
        // none without the ring.
        EXPECT_EQ (solid_columns (image, 12, 205, 220), ring ? 2 : 0) << what;
        // (198, 4) lies in the gap between dot and ring, so it stays clear in every look; (198, 2)
        // lies on the ring itself.
        EXPECT_EQ (image.getPixelAt (198, 4).getAlpha(), 0) << what;
        EXPECT_EQ (image.getPixelAt (198, 2), ring ? light : juce::Colours::transparentBlack) << what;
        // The label is drawn on the left.
        EXPECT_GT (max_alpha (image, { 0, 0, 150, 25 }), 200) << what;
    }
}

TEST (LinkButton, TheIconIsAtHalfAlphaAndFullWhileHovered)
{
    EditorRig rig;
    rig.open();
    quenz::gui::Link_Button link { rig.context(), "Get Manual" };
    link.setSize (220, 25);
    const auto icon_area = quenz::gui::Link_Button::icon_bounds.toNearestInt();
    // Idle the icon is drawn at about 127.5 alpha (within 1), hovered at full 255; only the
    // rounded icon_bounds are measured, so the label does not count.
    EXPECT_NEAR (max_alpha (snapshot (link, Look::idle), icon_area), 0.5 * 255, 1.0);
    EXPECT_EQ (max_alpha (snapshot (link, Look::hovered), icon_area), 255);
}

// rig and driver come from EditorOnDesktop; this fixture adds nothing but its own suite name.
class ButtonClicks : public quenz::test::EditorOnDesktop
{
protected:
};

// Both clicks land at the button's centre, (100 + 12, 300 + 12). last_mods read inside onClick
// must carry alt only for the first press, so modifiers are not carried over from an earlier one;
// the icon button must also not toggle.
TEST_F (ButtonClicks, TheClickHandlerSeesTheModifiersOfItsOwnPress)
{
    auto* button = quenz::gui::make_icon_button (rig.context(), "Quenz_Icon_Random.svg");
    button->setBounds (100, 300, 24, 24);
    rig.inner().addAndMakeVisible (button);
    std::vector<int> seen;
    button->onClick = [&] { seen.push_back (button->last_mods); };

    const auto alt = juce::ModifierKeys::altModifier;
    // leftButtonModifier is added so the synthesised press is a left click that also holds alt.
    driver->click ({ 112.0f, 312.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | alt));
    driver->click ({ 112.0f, 312.0f });
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[0] & alt, alt);
    EXPECT_EQ (seen[1] & alt, 0);
    EXPECT_FALSE (button->getToggleState());
}

// Each page gets its own row at the same bounds, and every click at (200, 312) must add exactly
// one recorded address equal to web_page_address for that page; the four addresses must also be
// distinct.
TEST_F (ButtonClicks, EachLinkRowOpensItsConfiguredPage)
{
    using quenz::gui::Web_Page;
    const Recorded_Launches launches;
    std::set<std::string_view> addresses;
    for (const auto page : { Web_Page::home, Web_Page::latest_version, Web_Page::manual, Web_Page::feedback })
    {
        const auto address = quenz::gui::web_page_address (page);
        EXPECT_TRUE (address.starts_with ("https://") || address.starts_with ("http://")) << address;
        addresses.insert (address);

        // A row opens the home page until it is given its own.
        auto* link = rig.context().allocate<quenz::gui::Link_Button> (rig.context(), "Get Manual");
        // The home row keeps its default url, so its click checks that the default address is the
        // home page.
        if (page != Web_Page::home)
            link->url = quenz::gui::web_page (page);
        link->setBounds (100, 300, 220, 25);
        rig.inner().addAndMakeVisible (link);
        driver->click ({ 200.0f, 312.0f });
        // Hiding the row after its click lets the next click at the same point reach the next row
        // instead.
        link->setVisible (false);

        ASSERT_FALSE (launches.pages.empty());
        EXPECT_EQ (launches.pages.back(), juce::String (address.data(), address.size())) << (int) page;
    }
    // Four rows, four launches: no click opened a page twice.
    EXPECT_EQ (launches.pages.size(), 4u);
    EXPECT_EQ (addresses.size(), 4u);
}
