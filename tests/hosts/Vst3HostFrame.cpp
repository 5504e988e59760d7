/*
 * Implements the test host's frame: it answers queries for the frame and run-loop interfaces,
 * records each resize a view asks for and applies it back through onSize, and keeps the descriptor
 * handlers the plug-in registers. serve() polls those descriptors for a given time on the calling
 * thread and hands each ready one to its handler, so that thread runs the handlers.
 */
#include "Vst3HostFrame.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace quenz::test
{
using namespace Steinberg;

tresult PLUGIN_API Vst3HostFrame::queryInterface (const TUID iid, void** obj)
{
    // Compares the whole TUID byte by byte, so an interface matches only by its full identifier.
    const auto is = [&] (const TUID other) { return std::memcmp (iid, other, sizeof (TUID)) == 0; };
    if (is (FUnknown_iid) || is (IPlugFrame_iid))
        *obj = static_cast<IPlugFrame*> (this);
    else if (is (Linux::IRunLoop_iid))
        *obj = static_cast<Linux::IRunLoop*> (this);
    else
    {
        *obj = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

tresult PLUGIN_API Vst3HostFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;
    // Recorded before the view hears of it, so a test sees the request even when onSize refuses
    // it.
    resizeRequests.push_back (*newSize);
    // onSize gets a copy, so whatever it writes leaves the recorded request as asked.
    auto size = *newSize;
    return view->onSize (&size);
}

tresult PLUGIN_API Vst3HostFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    registrations.push_back ({ handler, fd });
    return kResultOk;
}

tresult PLUGIN_API Vst3HostFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // Drops every registration of this handler, whatever its descriptor; an unknown handler still
    // gives kResultOk.
    std::erase_if (registrations, [&] (const Registration& r) { return r.handler == handler; });
    return kResultOk;
}

void Vst3HostFrame::serve (std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    for (;;)
    {
        // Recomputed each pass and truncated: 1.7 ms left gives 1, 0.4 ms gives 0.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now());
        if (registrations.empty())
        {
            if (left.count() > 0)
                std::this_thread::sleep_for (left);
            return;
        }
        std::vector<pollfd> polled;
        for (const auto& r : registrations)
            polled.push_back ({ r.fd, POLLIN, 0 });
        // A negative remainder is clamped to 0, since a negative timeout would make poll wait
        // indefinitely.
        if (poll (polled.data(), (nfds_t) polled.size(), (int) std::max<std::int64_t> (0, left.count())) > 0)
            for (const auto& p : polled)
            {
                if ((p.revents & (POLLIN | POLLERR | POLLHUP)) == 0)
                    continue;
                // A handler may have unregistered itself while an earlier descriptor was served.
                const auto found = std::find_if (registrations.begin(), registrations.end(), [&] (const Registration& r) { return r.fd == p.fd; });
                if (found != registrations.end())
                    found->handler->onFDIsSet (p.fd);
            }
        // A pass with nothing left still polls once, so serve with zero duration handles
        // already-ready descriptors before returning.
        if (left.count() <= 0)
            return;
    }
}
} // namespace quenz::test
