// Quenz.clap's editor as a Linux CLAP host shows it: embedded in a window of the test host's own
// on the X display, with the test's main thread running the plug-in's events through the host's
// poll loop (posix-fd-support). Needs an X display (scripts/test.sh starts one); skipped without.
#include <gtest/gtest.h>

#include "ClapModule.h"
#include "ClapParameterIds.h"
#include "ClapStateDocument.h"
#include "../X11HostWindow.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace quenz::test::clap;
using quenz::test::X11HostWindow;
using namespace std::chrono_literals;

constexpr std::uint32_t hostBackground = 0xff00ff;
constexpr clap_id kickAGain = goldenParameters[33].id;

const clap_plugin_gui& guiOf (const ClapInstance& instance)
{
    const auto* gui = instance.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    if (gui == nullptr)
        throw std::runtime_error ("no gui extension");
    return *gui;
}

std::pair<std::uint32_t, std::uint32_t> sizeOf (const ClapInstance& instance)
{
    std::uint32_t width = 0, height = 0;
    EXPECT_TRUE (guiOf (instance).get_size (instance.plugin, &width, &height));
    return { width, height };
}

/** Creates, embeds and shows the editor; serves until its window is up. */
void openEditor (ClapInstance& instance, const X11HostWindow& window)
{
    const auto& gui = guiOf (instance);
    ASSERT_TRUE (gui.create (instance.plugin, CLAP_WINDOW_API_X11, false));
    clap_window parent {};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window.id();
    ASSERT_TRUE (gui.set_parent (instance.plugin, &parent));
    ASSERT_TRUE (gui.show (instance.plugin));
    ASSERT_TRUE (instance.host.serveUntil (instance.plugin, [&] {
        const auto children = window.children();
        return children.size() == 1 && children[0].viewable;
    }));
}

bool presetEdited (const ClapInstance& instance)
{
    return documentOf (instance.save())["non-params"]["preset_dirty_state"].get<bool>();
}

void writePng (const X11HostWindow::Capture& capture, const juce::String& name)
{
    juce::Image image (juce::Image::RGB, capture.width, capture.height, false);
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000u | capture.rgb[(std::size_t) (y * capture.width + x)])));
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("screenshots").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    std::cout << "Editor capture: " << file.getFullPathName() << std::endl;
}

class ClapGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! X11HostWindow::displayAvailable())
            GTEST_SKIP() << "no X display";
        host.offersFdSupport = true;
        instance = std::make_unique<ClapInstance> (module, host);
        window = std::make_unique<X11HostWindow> (1822, 1098, hostBackground);
    }

    void serve (std::chrono::milliseconds duration) { host.serve (instance->plugin, duration); }

    ClapModule module;
    TestHost host;
    // The instance goes first: a host destroys the editor before the window holding it.
    std::unique_ptr<X11HostWindow> window;
    std::unique_ptr<ClapInstance> instance;
};

//==============================================================================================
TEST (ClapGuiOffer, EmbeddedX11OnlyAndOnlyWithTheHostsPollLoop)
{
    ClapModule module;
    {
        TestHost host;
        host.offersFdSupport = true;
        ClapInstance instance { module, host };
        const auto& gui = guiOf (instance);
        EXPECT_TRUE (gui.is_api_supported (instance.plugin, CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE (gui.is_api_supported (instance.plugin, CLAP_WINDOW_API_X11, true));
        for (const auto* api : { CLAP_WINDOW_API_WAYLAND, CLAP_WINDOW_API_WIN32, CLAP_WINDOW_API_COCOA, "" })
            for (const auto floating : { false, true })
                EXPECT_FALSE (gui.is_api_supported (instance.plugin, api, floating)) << api << floating;
        const char* api = nullptr;
        bool floating = true;
        ASSERT_TRUE (gui.get_preferred_api (instance.plugin, &api, &floating));
        EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
        EXPECT_FALSE (floating);
        EXPECT_FALSE (gui.create (instance.plugin, CLAP_WINDOW_API_X11, true));
        EXPECT_FALSE (gui.create (instance.plugin, CLAP_WINDOW_API_WAYLAND, false));
        EXPECT_FALSE (gui.set_scale (instance.plugin, 2.0));
        // The message loop's descriptors are the host's to watch from init on.
        EXPECT_FALSE (host.fds.empty());
        EXPECT_NE (instance.extension<clap_plugin_posix_fd_support> (CLAP_EXT_POSIX_FD_SUPPORT), nullptr);
    }
}

TEST (ClapGuiOffer, EmbeddedX11AlsoForHostsWithoutThePollLoop)
{
    // A scan like qtractor's: a host that answers null for every extension marks a plug-in as
    // having an editor when is_api_supported answers for x11.
    ClapModule module;
    for (const auto answersNoExtension : { true, false })
    {
        SCOPED_TRACE (answersNoExtension ? "no extension at all" : "no posix-fd-support");
        TestHost host;
        host.answersNoExtension = answersNoExtension;
        ClapInstance instance { module, host };
        const auto* gui = instance.extension<clap_plugin_gui> (CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);
        EXPECT_TRUE (gui->is_api_supported (instance.plugin, CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE (gui->is_api_supported (instance.plugin, CLAP_WINDOW_API_X11, true));
        EXPECT_FALSE (gui->is_api_supported (instance.plugin, CLAP_WINDOW_API_WAYLAND, false));
        const char* api = nullptr;
        bool floating = true;
        ASSERT_TRUE (gui->get_preferred_api (instance.plugin, &api, &floating));
        EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
        EXPECT_FALSE (floating);
        EXPECT_FALSE (gui->create (instance.plugin, CLAP_WINDOW_API_X11, true));
        // Nothing to ask of an editor not made yet.
        std::uint32_t width = 1, height = 1;
        EXPECT_FALSE (gui->get_size (instance.plugin, &width, &height));
        EXPECT_FALSE (gui->adjust_size (instance.plugin, &width, &height));
        EXPECT_FALSE (gui->show (instance.plugin));
        EXPECT_TRUE (host.fds.empty());
        EXPECT_EQ (instance.extension<clap_plugin_posix_fd_support> (CLAP_EXT_POSIX_FD_SUPPORT), nullptr);
    }
}

TEST_F (ClapGui, EmbedsAChildOfTheHostsWindowAtTheStoredSize)
{
    openEditor (*instance, *window);
    // editor_size 0.633 of 1822 × 1098.
    EXPECT_EQ (sizeOf (*instance), std::pair (1153u, 695u));
    const auto children = window->children();
    ASSERT_EQ (children.size(), 1u);
    EXPECT_EQ (children[0].width, 1153);
    EXPECT_EQ (children[0].height, 695);

    // Painted: the editor's area no longer shows the host's background, and the host's does.
    serve (300ms);
    const auto capture = window->capture (1300, 800);
    std::size_t editorBackground = 0, hostAround = 0;
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x)
        {
            const auto isHost = capture.rgb[(std::size_t) (y * capture.width + x)] == hostBackground;
            if (x < 1153 && y < 695)
                editorBackground += isHost ? 1 : 0;
            else
                hostAround += isHost ? 1 : 0;
        }
    EXPECT_EQ (editorBackground, 0u);
    EXPECT_EQ (hostAround, (std::size_t) (1300 * 800 - 1153 * 695));
    writePng (capture, "clap_editor_embedded.png");
}

TEST_F (ClapGui, HostSizesGoThroughTheConstrainer)
{
    openEditor (*instance, *window);
    const auto& gui = guiOf (*instance);
    EXPECT_TRUE (gui.can_resize (instance->plugin));
    clap_gui_resize_hints hints {};
    ASSERT_TRUE (gui.get_resize_hints (instance->plugin, &hints));
    EXPECT_TRUE (hints.can_resize_horizontally && hints.can_resize_vertically && hints.preserve_aspect_ratio);
    EXPECT_EQ ((std::uint64_t) hints.aspect_ratio_width * 1098u, (std::uint64_t) hints.aspect_ratio_height * 1822u);

    // Ratio 1822 : 1098, limits 364 × 219 to 1822 × 1098: the answer fits inside the size
    // asked for (the host's window is no larger), the side that is off the ratio the most
    // giving way; below the smallest size, the smallest size.
    struct Case
    {
        std::uint32_t width, height, adjustedWidth, adjustedHeight;
    };
    for (const auto& c : {
             Case { 3000, 3000, 1822, 1098 }, // huge, square
             Case { 100000, 100000, 1822, 1098 }, // huge
             Case { 0, 0, 364, 219 }, // nothing
             Case { 1, 1, 364, 219 }, // tiny
             Case { 100, 50, 364, 219 }, // too small
             Case { 363, 219, 364, 219 }, // a pixel too narrow: nothing fits
             Case { 1822, 100, 364, 219 }, // wide, too low for any size
             Case { 300, 1000, 364, 219 }, // tall, too narrow for any size
             Case { 1000, 1000, 1000, 603 }, // square: the height gives way
             Case { 1000, 700, 1000, 603 }, // too tall
             Case { 800, 300, 498, 300 }, // too wide: the width gives way
             Case { 1500, 500, 830, 500 },
             Case { 2000, 600, 996, 600 }, // too wide, and wider than the largest size
             Case { 1200, 5000, 1200, 723 }, // tall, higher than the largest size
             Case { 365, 220, 365, 220 }, // on the ratio
             Case { 364, 219, 364, 219 }, // the smallest size
             Case { 1153, 695, 1153, 695 }, // the current size
             Case { 1500, 904, 1500, 904 },
         })
    {
        auto width = c.width, height = c.height;
        ASSERT_TRUE (gui.adjust_size (instance->plugin, &width, &height));
        EXPECT_EQ (std::pair (width, height), std::pair (c.adjustedWidth, c.adjustedHeight)) << c.width << " x " << c.height;
        if (c.width >= 364 && c.height >= 219)
        {
            EXPECT_TRUE (width <= c.width && height <= c.height) << c.width << " x " << c.height;
            // The ratio, up to the rounding of the side that gave way.
            EXPECT_LE (std::min (std::abs ((double) width - height * (1822.0 / 1098.0)), std::abs ((double) height - width * (1098.0 / 1822.0))), 0.5)
                << c.width << " x " << c.height;
        }
        // What it answers, it answers again.
        auto again = std::pair (width, height);
        ASSERT_TRUE (gui.adjust_size (instance->plugin, &again.first, &again.second));
        EXPECT_EQ (again, std::pair (width, height));
    }

    // A size the constrainer allows is taken as it is, and remembered as the scale.
    EXPECT_TRUE (gui.set_size (instance->plugin, 1500, 904));
    EXPECT_EQ (sizeOf (*instance), std::pair (1500u, 904u));
    ASSERT_TRUE (host.serveUntil (instance->plugin, [&] { return window->children().at (0).width == 1500; }));
    EXPECT_EQ (window->children().at (0).height, 904);
    // The scale is kept in single precision.
    EXPECT_EQ (documentOf (instance->save())["non-params"]["editor_size"].get<double>(), (double) (1500.0f / 1822.0f));

    // Another is refused, and the editor takes the size that fits inside it.
    EXPECT_FALSE (gui.set_size (instance->plugin, 1000, 1000));
    EXPECT_EQ (sizeOf (*instance), std::pair (1000u, 603u));
}

TEST_F (ClapGui, ItsResizeCornerAsksTheHost)
{
    openEditor (*instance, *window);
    const auto drag = [&] (int dx, int dy) {
        const auto [width, height] = sizeOf (*instance);
        window->drag ((int) width - 4, (int) height - 4, (int) width - 4 + dx, (int) height - 4 + dy, [&] { serve (40ms); });
        serve (100ms);
    };

    // Dragged smaller, then far past the largest size: every request keeps the ratio and the
    // limits, and each accepted one is the editor's size.
    drag (-400, -240);
    ASSERT_FALSE (host.resizeRequests.empty());
    EXPECT_EQ (sizeOf (*instance), host.resizeRequests.back());
    EXPECT_LT (host.resizeRequests.back().first, 1153u);
    drag (1500, 1000);
    EXPECT_EQ (host.resizeRequests.back(), std::pair (1822u, 1098u));
    EXPECT_EQ (sizeOf (*instance), std::pair (1822u, 1098u));
    for (const auto& [width, height] : host.resizeRequests)
    {
        EXPECT_TRUE (width >= 364 && width <= 1822 && height >= 219 && height <= 1098) << width << " x " << height;
        EXPECT_NEAR ((double) width / (double) height, 1822.0 / 1098.0, 0.01) << width << " x " << height;
    }

    // Refused: asked, and nothing changes.
    host.acceptResize = false;
    const auto asked = host.resizeRequests.size();
    drag (-300, -200);
    EXPECT_GT (host.resizeRequests.size(), asked);
    EXPECT_EQ (sizeOf (*instance), std::pair (1822u, 1098u));
    EXPECT_EQ (window->children().at (0).width, 1822);
    EXPECT_EQ (host.callsOffMainThread, 0);
}

TEST_F (ClapGui, JucesMessageThreadIsTheHostsMainThread)
{
    // Shown but not served: nothing paints it (JUCE's repaints come from its timers and the X
    // server's events, and the plug-in's own message thread is stopped).
    const auto& gui = guiOf (*instance);
    ASSERT_TRUE (gui.create (instance->plugin, CLAP_WINDOW_API_X11, false));
    clap_window parent {};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window->id();
    ASSERT_TRUE (gui.set_parent (instance->plugin, &parent));
    ASSERT_TRUE (gui.show (instance->plugin));
    std::this_thread::sleep_for (300ms);
    const auto editorPixels = [&] {
        const auto capture = window->capture (1153, 695);
        // The editor's artwork: anything but the host's colour or an unpainted window's black.
        return std::count_if (capture.rgb.begin(), capture.rgb.end(), [] (auto rgb) { return rgb != hostBackground && rgb != 0u; });
    };
    EXPECT_EQ (editorPixels(), 0);
    // The state is saved on the message thread: in place, on this thread, nobody serving.
    EXPECT_FALSE (presetEdited (*instance));

    // Served from this thread: painted, and a host's value reaches the parameter listeners.
    EventList in;
    in.add (valueEvent (kickAGain, 0.1));
    OutputList out;
    instance->params().flush (instance->plugin, in.get(), out.get());
    EXPECT_TRUE (host.serveUntil (instance->plugin, [&] { return editorPixels() > 1153 * 695 * 9 / 10; }));
    EXPECT_TRUE (presetEdited (*instance));
    EXPECT_EQ (host.callsOffMainThread, 0);

    // The last instance gone, its descriptors are given back, and a host without
    // posix-fd-support gets the plug-in's own message thread again.
    instance.reset();
    EXPECT_TRUE (host.fds.empty());
    TestHost plainHost;
    ClapInstance plain { module, plainHost };
    plain.params().flush (plain.plugin, in.get(), out.get());
    EXPECT_TRUE (presetEdited (plain));
    ASSERT_TRUE (plain.activate (48000.0, 1, 512));
    plain.events.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 60, 1.0));
    ASSERT_EQ (plain.process (512), CLAP_PROCESS_CONTINUE);
    EXPECT_GT (*std::max_element (plain.channels[0].begin(), plain.channels[0].end()), 0.01f);
}

TEST_F (ClapGui, OpensAndClosesWhileTheAudioRuns)
{
    constexpr std::uint32_t frames = 256;
    constexpr int blocks = 600;
    const auto render = [&] (ClapInstance& target, const std::function<void (const std::atomic<bool>&)>& meanwhile) {
        std::vector<float> recorded;
        std::atomic<bool> done { false };
        EXPECT_TRUE (target.activate (48000.0, 1, frames));
        std::thread audio ([&] {
            target.host.audioThread = std::this_thread::get_id();
            target.plugin->start_processing (target.plugin);
            for (int block = 0; block < blocks; ++block)
            {
                target.events.clear();
                if (block % 20 == 0)
                    target.events.add (noteEvent (CLAP_EVENT_NOTE_ON, 17, (std::int16_t) (60 + (block / 20) % 18), 0.9));
                target.process (frames);
                recorded.insert (recorded.end(), target.channels[0].begin(), target.channels[0].begin() + frames);
                std::this_thread::sleep_for (1ms);
            }
            target.plugin->stop_processing (target.plugin);
            done = true;
        });
        meanwhile (done);
        audio.join();
        target.deactivate();
        return recorded;
    };

    const auto& gui = guiOf (*instance);
    const auto withEditor = render (*instance, [&] (const std::atomic<bool>&) {
        for (int cycle = 0; cycle < 5; ++cycle)
        {
            openEditor (*instance, *window);
            serve (30ms);
            EXPECT_TRUE (gui.hide (instance->plugin));
            EXPECT_TRUE (host.serveUntil (instance->plugin, [&] { return ! window->children().at (0).viewable; }));
            EXPECT_TRUE (gui.show (instance->plugin));
            EXPECT_TRUE (host.serveUntil (instance->plugin, [&] { return window->children().at (0).viewable; }));
            gui.destroy (instance->plugin);
            EXPECT_TRUE (host.serveUntil (instance->plugin, [&] { return window->children().empty(); }));
        }
    });

    TestHost otherHost;
    otherHost.offersFdSupport = true;
    ClapInstance other { module, otherHost };
    const auto withoutEditor = render (other, [&] (const std::atomic<bool>& done) {
        while (! done)
            otherHost.serve (other.plugin, 10ms);
    });
    ASSERT_EQ (withEditor.size(), withoutEditor.size());
    EXPECT_EQ (withEditor, withoutEditor);
    EXPECT_GT (*std::max_element (withEditor.begin(), withEditor.end()), 0.01f);
}

struct EventLoopCase
{
    const char* name;
    bool offersFdSupport; // else a host that answers no extension at all
};

/** Renders 600 blocks of notes on an audio thread of its own while meanwhile runs on this one. */
std::vector<float> renderNotesWhile (ClapInstance& target, const std::function<void (const std::atomic<bool>&)>& meanwhile)
{
    constexpr std::uint32_t frames = 256;
    constexpr int blocks = 600;
    std::vector<float> recorded;
    std::atomic<bool> done { false };
    EXPECT_TRUE (target.activate (48000.0, 1, frames));
    std::thread audio ([&] {
        target.host.audioThread = std::this_thread::get_id();
        target.plugin->start_processing (target.plugin);
        for (int block = 0; block < blocks; ++block)
        {
            target.events.clear();
            if (block % 20 == 0)
                target.events.add (noteEvent (CLAP_EVENT_NOTE_ON, 17, (std::int16_t) (60 + (block / 20) % 18), 0.9));
            target.process (frames);
            for (const auto channel : { 0, 1 })
                recorded.insert (recorded.end(), target.channels[(std::size_t) channel].begin(), target.channels[(std::size_t) channel].begin() + frames);
            std::this_thread::sleep_for (1ms);
        }
        target.plugin->stop_processing (target.plugin);
        done = true;
    });
    meanwhile (done);
    audio.join();
    target.deactivate();
    return recorded;
}

TEST (ClapGuiEventLoops, OpensPaintsResizesAndClosesFiveTimesWhileTheAudioRuns)
{
    if (! X11HostWindow::displayAvailable())
        GTEST_SKIP() << "no X display";
    for (const auto& loop : { EventLoopCase { "posix-fd-support", true }, EventLoopCase { "no extension", false } })
    {
        SCOPED_TRACE (loop.name);
        ClapModule module;
        TestHost host;
        host.offersFdSupport = loop.offersFdSupport;
        host.answersNoExtension = ! loop.offersFdSupport;
        const X11HostWindow window (1822, 1098, hostBackground);
        ClapInstance instance { module, host };
        const auto& gui = guiOf (instance);

        // The editor's artwork over the area: anything but the host's colour or an unpainted
        // window's black.
        const auto painted = [&] (int width, int height) {
            const auto capture = window.capture (width, height);
            const auto pixels = std::count_if (capture.rgb.begin(), capture.rgb.end(), [] (auto rgb) { return rgb != hostBackground && rgb != 0u; });
            return pixels > (std::ptrdiff_t) width * height * 9 / 10;
        };

        const auto withEditor = renderNotesWhile (instance, [&] (const std::atomic<bool>&) {
            for (int cycle = 0; cycle < 5; ++cycle)
            {
                SCOPED_TRACE ("cycle " + std::to_string (cycle));
                openEditor (instance, window);
                EXPECT_EQ (sizeOf (instance), std::pair (1153u, 695u));
                EXPECT_TRUE (host.serveUntil (instance.plugin, [&] { return painted (1153, 695); }));
                if (cycle == 0)
                    writePng (window.capture (1300, 800), std::string ("clap_editor_") + (loop.offersFdSupport ? "fd" : "no_extension") + ".png");

                // Resized by the host, as it sizes its window: to what fits in 1000 × 700.
                std::uint32_t width = 1000, height = 700;
                ASSERT_TRUE (gui.adjust_size (instance.plugin, &width, &height));
                EXPECT_EQ (std::pair (width, height), std::pair (1000u, 603u));
                EXPECT_TRUE (gui.set_size (instance.plugin, width, height));
                EXPECT_EQ (sizeOf (instance), std::pair (1000u, 603u));
                EXPECT_TRUE (host.serveUntil (instance.plugin, [&] {
                    const auto children = window.children();
                    return children.size() == 1 && children[0].width == 1000 && children[0].height == 603 && painted (1000, 603);
                }));
                // Back to the stored size for the next cycle.
                EXPECT_TRUE (gui.set_size (instance.plugin, 1153, 695));

                EXPECT_TRUE (gui.hide (instance.plugin));
                EXPECT_TRUE (host.serveUntil (instance.plugin, [&] { return ! window.children().at (0).viewable; }));
                gui.destroy (instance.plugin);
                EXPECT_TRUE (host.serveUntil (instance.plugin, [&] { return window.children().empty(); }));
                EXPECT_FALSE (gui.show (instance.plugin));
            }
        });

        TestHost otherHost;
        otherHost.offersFdSupport = loop.offersFdSupport;
        otherHost.answersNoExtension = ! loop.offersFdSupport;
        ClapInstance other { module, otherHost };
        const auto withoutEditor = renderNotesWhile (other, [&] (const std::atomic<bool>& done) {
            while (! done)
                otherHost.serve (other.plugin, 10ms);
        });
        ASSERT_EQ (withEditor.size(), withoutEditor.size());
        EXPECT_TRUE (withEditor == withoutEditor);
        EXPECT_GT (*std::max_element (withEditor.begin(), withEditor.end()), 0.01f);
    }
}

TEST (ClapGuiLifecycle, OpensAnEditorInEachOfThreeModuleLoads)
{
    if (! X11HostWindow::displayAvailable())
        GTEST_SKIP() << "no X display";
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        ClapModule module;
        TestHost host;
        host.offersFdSupport = true;
        const X11HostWindow window (1822, 1098, hostBackground);
        ClapInstance instance { module, host };
        openEditor (instance, window);
        host.serve (instance.plugin, 50ms);
        guiOf (instance).destroy (instance.plugin);
        host.serve (instance.plugin, 20ms);
    }
}

TEST (ClapGuiLifecycle, WithoutADisplayThereIsNoEditorAndTheInstanceStillPlays)
{
    // JUCE falls back to display :0 when DISPLAY is unset; the test display is another one.
    const char* display = std::getenv ("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    unsetenv ("DISPLAY");
    if (X11HostWindow::displayAvailable())
    {
        if (! saved.empty())
            setenv ("DISPLAY", saved.c_str(), 1);
        GTEST_SKIP() << "display :0 is there";
    }
    {
        ClapModule module;
        TestHost host;
        host.offersFdSupport = true;
        ClapInstance instance { module, host };
        EXPECT_FALSE (guiOf (instance).create (instance.plugin, CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE (instance.activate (48000.0, 1, 512));
        instance.events.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 60, 1.0));
        ASSERT_EQ (instance.process (512), CLAP_PROCESS_CONTINUE);
        EXPECT_GT (*std::max_element (instance.channels[0].begin(), instance.channels[0].end()), 0.01f);
        EXPECT_FALSE (host.logLines.empty());
    }
    if (! saved.empty())
        setenv ("DISPLAY", saved.c_str(), 1);
}
} // namespace
