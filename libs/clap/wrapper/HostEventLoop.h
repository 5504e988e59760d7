#pragma once

#include "../AbiExtensions.h"

#include <memory>

namespace qlib::clap
{
/**
 * JUCE's message loop driven by the host's main thread, through the host's posix-fd-support.
 *
 * While at least one instance is attached, the host's main thread is JUCE's message thread:
 * the plug-in message thread (JuceRuntime) is stopped, every descriptor of JUCE's Linux event
 * loop (its message queue, which also carries the timers, and the X display's connection) is
 * registered with the host, and the host calls back through dispatch() when one is ready. When
 * JUCE adds or removes a descriptor, all are registered again. Every descriptor goes to the first
 * attached host that is still there. When the last instance detaches, the plug-in message thread
 * runs again.
 *
 * Everything here runs on the host's main thread.
 */
class HostEventLoop
{
public:
    class Attachment
    {
    public:
        virtual ~Attachment() = default;
    };

    /**
     * Attaches an instance whose host offers posix-fd-support (all three calls given).
     * restartsPluginThread: the process runs JUCE's plug-in message thread, which stops while
     * any instance is attached.
     */
    [[nodiscard]] static std::unique_ptr<Attachment> attach (const clap_host& host,
                                                             const clap_host_posix_fd_support& fdSupport,
                                                             bool stopsPluginThread);

    /** Runs what JUCE waits for on a descriptor the host reports ready. */
    static void dispatch (int fd);

    /** Whether JUCE has a connection to an X display, opening it when it has none yet. */
    [[nodiscard]] static bool hasDisplay();
};
} // namespace qlib::clap
