// The plug-in message thread and the X display need the X window system's declarations, which
// only this file and JuceRuntime.cpp see: the X headers define macros that clash with names
// elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostEventLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace qlib::clap
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
    // A host paired with the fd-support extension it gave; both are kept as pointers, so they must
    // outlive the attachment that holds them.
    struct HostFds
    {
        const clap_host* host;
        const clap_host_posix_fd_support* fdSupport;
    };

    /** What all attached instances share; lives while one of them is attached. */
    class SharedLoop final : private juce::LinuxEventLoopInternal::Listener
    {
    public:
        // When asked, stops the plug-in message thread and then makes the calling thread the
        // message thread, so JUCE's events run on the host's thread. The flag counts only for the
        // attach that makes the shared loop.
        explicit SharedLoop (bool stopsPluginThread)
        {
            if (stopsPluginThread)
            {
                pluginThread.emplace();
                (*pluginThread)->stop();
            }
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
        }

        ~SharedLoop() override
        {
            // The listener goes before the fds are unregistered, so a change of JUCE's fds during
            // teardown cannot register them again.
            juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
            unregisterAll();
            // The plug-in message thread takes over again (and becomes the message thread).
            if (pluginThread.has_value())
                (*pluginThread)->start();
        }

        SharedLoop (const SharedLoop&) = delete;
        SharedLoop& operator= (const SharedLoop&) = delete;

        void add (HostFds host)
        {
            hosts.push_back (host);
            registerAgain();
        }

        // Removing a host that is not in the list changes nothing but still registers again.
        // Removing the first host moves every fd to the next one in attach order.
        void remove (const clap_host* host)
        {
            const auto found = std::find_if (hosts.begin(), hosts.end(), [host] (const HostFds& h) { return h.host == host; });
            if (found != hosts.end())
                hosts.erase (found);
            registerAgain();
        }

    private:
        // JUCE added or dropped an fd, so the whole set is registered anew.
        void fdCallbacksChanged() override { registerAgain(); }

        void unregisterAll()
        {
            if (registeredWith.has_value())
                for (const auto fd : registered)
                    registeredWith->fdSupport->unregister_fd (registeredWith->host, fd);
            registered.clear();
            registeredWith.reset();
        }

        // Every JUCE fd goes to the first attached host alone, for read and error events. An fd
        // the host refuses is left out of registered, so it is never unregistered later. With no
        // host left, nothing is registered.
        void registerAgain()
        {
            unregisterAll();
            if (hosts.empty())
                return;
            registeredWith = hosts.front();
            for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
                if (registeredWith->fdSupport->register_fd (registeredWith->host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
                    registered.push_back (fd);
        }

        // Holds the stopped plug-in message thread while the shared loop lives; empty when it was
        // not stopped.
        std::optional<juce::SharedResourcePointer<juce::MessageThread>> pluginThread;
        std::vector<HostFds> hosts; // in the order they attached
        // The host the fds in registered were given to. Unregistering goes to this one even after
        // it has left hosts.
        std::optional<HostFds> registeredWith;
        std::vector<int> registered;
    };

    // Guards sharedLoop, and keeps the making of a shared loop from overlapping the destruction of
    // the last one.
    std::mutex sharedLoopMutex;
    std::weak_ptr<SharedLoop> sharedLoop;

    class HostAttachment final : public HostEventLoop::Attachment
    {
    public:
        HostAttachment (std::shared_ptr<SharedLoop> loopToUse, const clap_host& hostToUse)
            : loop (std::move (loopToUse)),
              host (&hostToUse)
        {
        }

        ~HostAttachment() override
        {
            // The host is removed before the reference is dropped. Resetting under the mutex lets
            // the last attachment destroy the loop, restarting the plug-in thread, before another
            // attach can make a new one.
            loop->remove (host);
            // The last attachment takes the shared loop with it.
            const std::scoped_lock lock { sharedLoopMutex };
            loop.reset();
        }

        std::shared_ptr<SharedLoop> loop;
        const clap_host* host;
    };
} // namespace

std::unique_ptr<HostEventLoop::Attachment> HostEventLoop::attach (const clap_host& host,
                                                                  const clap_host_posix_fd_support& fdSupport,
                                                                  bool stopsPluginThread)
{
    std::shared_ptr<SharedLoop> loop;
    {
        const std::scoped_lock lock { sharedLoopMutex };
        loop = sharedLoop.lock();
        // Only the first attach makes the loop; later ones share it and their stopsPluginThread is
        // ignored.
        if (loop == nullptr)
        {
            loop = std::make_shared<SharedLoop> (stopsPluginThread);
            sharedLoop = loop;
        }
    }
    // The attachment exists before add, so if add throws, its destructor removes the host and
    // drops the loop.
    auto attachment = std::make_unique<HostAttachment> (loop, host);
    loop->add ({ &host, &fdSupport });
    return attachment;
}

void HostEventLoop::dispatch (int fd)
{
    // The host calls this when an fd it was given is ready; it runs JUCE's callback for that fd.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

bool HostEventLoop::hasDisplay()
{
    return juce::XWindowSystem::getInstance()->isX11Available();
}
#else
// Elsewhere the host's window system drives JUCE's events without a poll loop: nothing attaches.
std::unique_ptr<HostEventLoop::Attachment> HostEventLoop::attach (const clap_host&, const clap_host_posix_fd_support&, bool)
{
    // No attachment: callers get null.
    return nullptr;
}

void HostEventLoop::dispatch (int) {}

bool HostEventLoop::hasDisplay() { return false; }
#endif
} // namespace qlib::clap
