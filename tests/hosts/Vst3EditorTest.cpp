// The VST3 module's editor as a Linux host embeds it: a child of a window of the host's on the X
// display, with JUCE's messages served through the host's run loop on this thread. Whatever size
// a host sets or asks about, the editor keeps within its limits (1822 × 1098 at most, 364 × 219
// at least, the design's ratio) and says what it took. Needs an X display; skipped without.
#include <gtest/gtest.h>

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

#include "ContentScaleCases.h"
#include "Vst3HostFrame.h"
#include "Vst3Instance.h"
#include "X11HostWindow.h"

#include <memory>
#include <string>
#include <utility>

using namespace Steinberg;
using quenz::test::X11HostWindow;

namespace
{
constexpr std::uint32_t vst3HostBackground = 0x00ff00;

std::string sizeText (const std::pair<int, int>& size)
{
    return std::to_string (size.first) + " x " + std::to_string (size.second);
}

class Vst3Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! X11HostWindow::displayAvailable())
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE (instance.ready());
        view = instance.controller->createView (Vst::ViewType::kEditor);
        ASSERT_NE (view, nullptr);
        ASSERT_EQ (view->setFrame (&frame), kResultOk);
    }

    void TearDown() override
    {
        if (view == nullptr)
            return;
        // A host takes the editor away before the window that holds it.
        if (window != nullptr)
            view->removed();
        view->setFrame (nullptr);
        view->release();
        window.reset();
    }

    /** Embeds the editor in a window of the host's and serves until it shows. */
    void attach()
    {
        window = std::make_unique<X11HostWindow> (1822, 1098, vst3HostBackground);
        ASSERT_EQ (view->attached (reinterpret_cast<void*> (window->id()), kPlatformTypeX11EmbedWindowID), kResultOk);
        ASSERT_TRUE (frame.serveUntil ([&] {
            const auto children = window->children();
            return children.size() == 1 && children[0].viewable;
        }));
    }

    std::pair<int, int> viewSize()
    {
        ViewRect size {};
        EXPECT_EQ (view->getSize (&size), kResultOk);
        return { size.getWidth(), size.getHeight() };
    }

    std::pair<int, int> windowSize()
    {
        const auto children = window->children();
        return children.size() == 1 ? std::pair (children[0].width, children[0].height) : std::pair (0, 0);
    }

    quenz::test::Vst3Module module;
    quenz::test::Vst3Instance instance { module };
    quenz::test::Vst3HostFrame frame;
    std::unique_ptr<X11HostWindow> window;
    IPlugView* view = nullptr;
};

TEST_F (Vst3Editor, HostSizesKeepWithinTheEditorsLimits)
{
    attach();
    EXPECT_EQ (view->canResize(), kResultTrue);
    // editor_size 0.633 of 1822 × 1098.
    EXPECT_EQ (viewSize(), std::pair (1153, 695));

    struct Case
    {
        int width, height, takenWidth, takenHeight;
    };
    for (const auto& c : {
             Case { 100000, 60000, 1822, 1098 }, // huge: X11 could not make the window
             Case { 3000, 3000, 1822, 1098 },
             Case { 0, 0, 364, 219 },
             Case { 1, 1, 364, 219 },
             // The smallest size, as the editor's own corner makes it: 364 / (1822 / 1098) is
             // 219.4, which rounds to 219.
             Case { 364, 100, 364, 219 },
             Case { 364, 219, 364, 219 },
             Case { 1000, 1000, 1000, 603 },
             Case { 2000, 600, 996, 600 },
             Case { 365, 220, 365, 220 },
             Case { 1500, 904, 1500, 904 },
         })
    {
        const auto asked = std::pair (c.width, c.height);
        const auto taken = std::pair (c.takenWidth, c.takenHeight);
        SCOPED_TRACE (sizeText (asked));

        ViewRect checked { 0, 0, c.width, c.height };
        ASSERT_EQ (view->checkSizeConstraint (&checked), kResultTrue);
        EXPECT_EQ (std::pair (checked.getWidth(), checked.getHeight()), taken);

        // A host that sets a size without asking first: the editor takes what it allows.
        ViewRect set { 0, 0, c.width, c.height };
        ASSERT_EQ (view->onSize (&set), kResultTrue);
        EXPECT_EQ (viewSize(), taken);
        EXPECT_TRUE (frame.serveUntil ([&] { return windowSize() == taken; })) << sizeText (windowSize());
    }
}

TEST_F (Vst3Editor, ItsCornerMakesTheSizesTheHostIsAllowed)
{
    attach();
    // Dragged far up and left: the editor asks the host for its smallest size, which is what a
    // host asking for a size below it is given.
    const auto [width, height] = viewSize();
    window->drag (width - 4, height - 4, 0, 0, [&] { frame.serve (std::chrono::milliseconds (40)); });
    frame.serve (std::chrono::milliseconds (100));
    ASSERT_FALSE (frame.resizeRequests.empty());
    const auto& last = frame.resizeRequests.back();
    EXPECT_EQ (std::pair (last.getWidth(), last.getHeight()), std::pair (364, 219));
    EXPECT_EQ (viewSize(), std::pair (364, 219));

    ViewRect asked { 0, 0, 364, 1 };
    ASSERT_EQ (view->checkSizeConstraint (&asked), kResultTrue);
    EXPECT_EQ (std::pair (asked.getWidth(), asked.getHeight()), std::pair (364, 219));
}

TEST_F (Vst3Editor, AHostsContentScaleKeepsWithinTheLargestScale)
{
    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ (view->queryInterface (IPlugViewContentScaleSupport_iid, (void**) &scaling), kResultOk);

    for (const auto& c : quenz::test::contentScaleCases)
    {
        SCOPED_TRACE (c.scale);
        scaling->setContentScaleFactor (c.scale);
        EXPECT_EQ (viewSize(), std::pair (c.width, c.height));
    }
    scaling->release();
}
} // namespace
