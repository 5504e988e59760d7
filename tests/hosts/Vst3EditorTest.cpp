// The VST3 module's editor as a Linux host embeds it: a child of a window of the host's on the X
// display, with JUCE's messages served through the host's run loop on this thread. Whatever size
// a host sets or asks about, the editor keeps within its limits (1822 × 1098 at most, 364 × 219
// at least, the design's ratio) and says what it took. A host that loads on another thread than
// the one serving that run loop, while the editor is open and audio runs, reads the loaded values
// as soon as the load returns. Needs an X display; skipped without.
#include <gtest/gtest.h>

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include "ContentScaleCases.h"
#include "Vst3HostFrame.h"
#include "Vst3Instance.h"
#include "Vst3LoadChecks.h"
#include "X11HostWindow.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Steinberg;
using quenz::test::X11HostWindow;

namespace
{
constexpr std::uint32_t vst3HostBackground = 0x00ff00;

std::string sizeText (const std::pair<int, int>& size)
{
    return std::to_string (size.first) + " x " + std::to_string (size.second);
}

/** Closes an embedded editor as a host does: the editor leaves its window before the window goes. */
void closeEmbeddedEditor (IPlugView*& view, std::unique_ptr<X11HostWindow>& window)
{
    if (view == nullptr)
        return;
    if (window != nullptr)
        view->removed();
    view->setFrame (nullptr);
    view->release();
    view = nullptr;
    window.reset();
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

    void TearDown() override { closeEmbeddedEditor (view, window); }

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
/** Ends the test program when a call has not come back in time: a hang shows as a failure. */
[[noreturn]] void giveUpOnAHang (const char* what)
{
    ADD_FAILURE() << what;
    std::fflush (stdout);
    std::abort();
}

/**
 * A host whose UI thread is not the thread that loads: a thread of the host's serves the
 * plug-in's run loop, and so JUCE's messages once the editor has its frame, and makes the
 * editor's calls; another thread processes blocks as an audio thread does; the test's thread
 * loads. A load that waits for the message thread while something there waits for the loading
 * thread would never return: every wait here is bounded, and a call that does not come back
 * ends the test program.
 */
class Vst3EditorBesideALoadingThread : public ::testing::Test
{
protected:
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        if (! X11HostWindow::displayAvailable())
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE (instance.ready());
        startAudio();
        ASSERT_TRUE (audioRuns);

        ui = std::thread ([this] { serveUi(); });
        ASSERT_TRUE (onUi ([this] { return openEditor(); }));
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! onUi ([this] { return editorShows(); }))
        {
            ASSERT_LT (std::chrono::steady_clock::now(), giveUp) << "the editor does not show";
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        // Audio runs before the first load.
        while (blocks.load() == 0)
        {
            ASSERT_LT (std::chrono::steady_clock::now(), giveUp) << "no block was processed";
            std::this_thread::yield();
        }
    }

    void TearDown() override
    {
        if (ui.joinable())
        {
            onUi ([this] {
                closeEditor();
                return true;
            });
            uiStop = true;
            ui.join();
        }
        stopAudio();
    }

    /** Runs a call on the host's UI thread and returns its answer. */
    template <typename Call>
    bool onUi (Call call)
    {
        auto task = std::make_shared<std::packaged_task<bool()>> (std::move (call));
        auto answer = task->get_future();
        {
            const std::scoped_lock lock { uiMutex };
            uiCalls.emplace_back ([task] { (*task)(); });
        }
        if (answer.wait_for (std::chrono::seconds (30)) != std::future_status::ready)
            giveUpOnAHang ("the host's UI thread did not come back");
        return answer.get();
    }

    quenz::test::Vst3Module module;
    quenz::test::Vst3Instance instance { module };
    std::atomic<int> blocks { 0 };

private:
    void serveUi()
    {
        while (! uiStop.load())
        {
            std::vector<std::function<void()>> calls;
            {
                const std::scoped_lock lock { uiMutex };
                calls.swap (uiCalls);
            }
            for (auto& call : calls)
                call();
            frame.serve (std::chrono::milliseconds (2));
        }
    }

    bool openEditor()
    {
        view = instance.controller->createView (Vst::ViewType::kEditor);
        // From the frame on, JUCE serves its messages on this thread, through the frame's run loop.
        if (view == nullptr || view->setFrame (&frame) != kResultOk)
            return false;
        window = std::make_unique<X11HostWindow> (1822, 1098, vst3HostBackground);
        return view->attached (reinterpret_cast<void*> (window->id()), kPlatformTypeX11EmbedWindowID) == kResultOk;
    }

    bool editorShows() const
    {
        const auto children = window->children();
        return children.size() == 1 && children[0].viewable;
    }

    void closeEditor() { closeEmbeddedEditor (view, window); }

    void startAudio()
    {
        if (instance.component->queryInterface (Vst::IAudioProcessor_iid, (void**) &processor) != kResultOk || processor == nullptr)
            return;
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
        if (processor->setupProcessing (setup) != kResultOk
            || instance.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) != kResultOk
            || instance.component->setActive (true) != kResultOk)
            return;
        processor->setProcessing (true);
        audioRuns = true;
        audio = std::thread ([this] {
            quenz::test::Vst3MainOutput output { instance.component->getBusCount (Vst::kAudio, Vst::kOutput), blockSize };
            while (! audioStop.load())
            {
                Vst::ProcessData data {};
                data.processMode = Vst::kRealtime;
                data.symbolicSampleSize = Vst::kSample32;
                data.numSamples = blockSize;
                data.numOutputs = (int32) output.outputs.size();
                data.outputs = output.outputs.data();
                processor->process (data);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    }

    void stopAudio()
    {
        audioStop = true;
        if (audio.joinable())
            audio.join();
        if (processor == nullptr)
            return;
        if (audioRuns)
        {
            processor->setProcessing (false);
            instance.component->setActive (false);
        }
        processor->release();
        processor = nullptr;
    }

    quenz::test::Vst3HostFrame frame;
    std::unique_ptr<X11HostWindow> window;
    IPlugView* view = nullptr;

    std::thread ui;
    std::atomic<bool> uiStop { false };
    std::mutex uiMutex;
    std::vector<std::function<void()>> uiCalls;

    Vst::IAudioProcessor* processor = nullptr;
    bool audioRuns = false;
    std::thread audio;
    std::atomic<bool> audioStop { false };
};

TEST_F (Vst3EditorBesideALoadingThread, ALoadReadsRightAsSoonAsItReturnsWhileTheEditorIsOpenAndAudioRuns)
{
    // The loads wait for the UI thread, which JUCE's messages now come through.
    std::atomic<bool> finished { false };
    std::mutex mutex;
    std::condition_variable done;
    std::thread watchdog ([&] {
        std::unique_lock lock { mutex };
        if (! done.wait_for (lock, std::chrono::seconds (120), [&] { return finished.load(); }))
            giveUpOnAHang ("the loads did not come back");
    });

    const auto blocksBefore = blocks.load();
    quenz::test::expectLoadsReadRightAway (instance, 6);
    EXPECT_TRUE (onUi ([this] { return true; })) << "the UI thread still serves";
    EXPECT_GT (blocks.load(), blocksBefore) << "audio ran on while the loads came";

    {
        const std::scoped_lock lock { mutex };
        finished = true;
    }
    done.notify_all();
    watchdog.join();
}
} // namespace
