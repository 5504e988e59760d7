// The editor on a real desktop (Xvfb in CI), driven through its window's peer, so hit tests,
// z-order, focus and mouse listeners take part. Skipped without an X display.
#include <gtest/gtest.h>

#include <gui/Tooltip.h>

#include "support/gui/EditorOnDesktop.h"
#include "support/gui/EditorSupport.h"
#include "support/gui/FakeHostContext.h"
#include "support/gui/GuiDriver.h"

#include <algorithm>
#include <optional>

using quenz::test::EditorRig;
using quenz::test::GuiDriver;

namespace
{
class EditorWindow : public quenz::test::EditorOnDesktop
{
protected:
};
} // namespace

TEST_F (EditorWindow, APressAnywhereEmitsMouseDownOnce)
{
    auto& context = rig.context();
    auto* control = context.allocate<juce::Component>();
    control->setBounds (200, 300, 80, 40);
    rig.inner().addAndMakeVisible (control);
    context.show_help (1, "Help");

    struct Case
    {
        const char* what;
        juce::Point<float> at;
        juce::Component* target;
    };
    for (const auto& [what, at, target] : std::initializer_list<Case> {
             { "background", { 1300.0f, 100.0f }, &rig.inner() },
             { "child", { 240.0f, 320.0f }, control },
             { "tooltip, beside the bypass button", { 1320.0f, 660.0f }, context.tooltip },
             { "background between the pads and the right-hand column", { 1251.0f, 400.0f }, &rig.inner() } })
    {
        std::vector<juce::Component*> pressed;
        const qlib::signals::scoped_connection watching = context.mouse_down.connect ([&] (const juce::MouseEvent& e) {
            pressed.push_back (e.eventComponent);
        });
        driver->click (at);
        EXPECT_EQ (pressed, std::vector<juce::Component*> { target }) << what;
    }
}

TEST_F (EditorWindow, APressGivesTheEditorTheKeyboardFocusAndItUsesNoKeys)
{
    driver->click ({ 600.0f, 600.0f });
    EXPECT_TRUE (rig.inner().hasKeyboardFocus (false));
    EXPECT_FALSE (driver->key (juce::KeyPress ('a')));
    EXPECT_FALSE (driver->key (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST_F (EditorWindow, TheHostMenuOpensWhereTheMouseIsInTheWindowsCoordinates)
{
    quenz::test::FakeHostContext host;
    rig.window->setHostContext (&host);
    auto* parameter = rig.plugin.getParameters()[3];

    const auto mouse = rig.window->localPointToGlobal (juce::Point<int> (300, 200));
    juce::Desktop::setMousePosition (mouse);
    ASSERT_TRUE (quenz::test::pumpMessagesUntil ([&] { return juce::Desktop::getMousePosition() == mouse; }, 2000));

    rig.context().show_host_context_menu (parameter);
    ASSERT_EQ (host.requests.size(), 1u);
    EXPECT_EQ (host.requests[0].parameter, parameter);
    EXPECT_EQ (host.requests[0].position, juce::Point<int> (300, 200));
    rig.window->setHostContext (nullptr);
}

TEST_F (EditorWindow, AnArrivingControlImageRepaintsEveryEditorSharingTheCache)
{
    struct PaintCounter : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (juce::Colours::grey);
        }
        int paints = 0;
    };

    EditorRig other;
    other.open();
    const GuiDriver other_driver { *other.window, other.inner() };

    std::vector<PaintCounter*> counters;
    for (auto* rig_ : { &rig, &other })
    {
        auto* counter = rig_->context().allocate<PaintCounter>();
        counter->setBounds (20, 120, 10, 10);
        rig_->inner().addAndMakeVisible (counter);
        counters.push_back (counter);
    }
    // The sections ask for every control image as the editor opens, so the worker's delivery
    // is made here by hand, as it makes it. The worker's own deliveries repaint both editors
    // too: they are all waited for, and so is a paint of both editors after them, which takes
    // in every paint they asked for, so that no paint counted below is theirs. Decoding every
    // image takes the worker many seconds in a sanitizer build beside other tests.
    const auto* image = rig.context().get_image (6);
    const auto& slots = rig.context().image_cache->slots;
    ASSERT_TRUE (quenz::test::pumpMessagesUntil ([&] {
        return std::all_of (slots.begin(), slots.end(), [] (const auto& slot) { return slot.image == nullptr || slot.image->isValid(); });
    }, 60000));
    const auto all_painted = [&] {
        return std::all_of (counters.begin(), counters.end(), [] (const PaintCounter* c) { return c->paints > 0; });
    };
    for (auto* counter : counters)
    {
        counter->paints = 0;
        counter->getParentComponent()->repaint();
    }
    ASSERT_TRUE (quenz::test::pumpMessagesUntil (all_painted));

    for (auto* counter : counters)
        counter->paints = 0;
    rig.context().image_cache->deliver (6, image->createCopy());
    EXPECT_TRUE (quenz::test::pumpMessagesUntil (all_painted));
}
