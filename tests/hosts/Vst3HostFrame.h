#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <vector>

namespace quenz::test
{
/**
 * What a Linux VST3 host gives a plug-in's view: the frame it asks to resize through, and the
 * host's run loop, on which JUCE then serves its messages (the X display's events, its timers and
 * async calls). serve() is that loop, on the calling thread, which so becomes JUCE's message
 * thread once a view is attached. Lives on the stack.
 *
 * Resize requests are recorded, and followed as hosts do: the view gets onSize with the size it
 * asked for.
 */
class Vst3HostFrame final : public Steinberg::IPlugFrame,
                            public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    // JUCE's wrapper runs its timers through its own descriptors: the host's timers go unused.
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override { return Steinberg::kNotImplemented; }
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override { return Steinberg::kNotImplemented; }

    /** Runs the loop for a while, handing every ready descriptor to its handler. */
    void serve (std::chrono::milliseconds duration);

    /** Serves until condition() holds; false when it still does not after the timeout. */
    template <typename Condition>
    bool serveUntil (Condition&& condition, std::chrono::milliseconds timeout = std::chrono::seconds (5))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (! condition())
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            serve (std::chrono::milliseconds (5));
        }
        return true;
    }

    std::vector<Steinberg::ViewRect> resizeRequests;

private:
    struct Registration
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };
    std::vector<Registration> registrations;
};
} // namespace quenz::test
