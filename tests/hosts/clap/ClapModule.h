/*
 * Finds the module path from a build-time define or the environment, opens it with dlopen, runs
 * the entry's init and fetches its plug-in factory, then lets each instance be created through
 * that factory with a test host. An instance owns its output buffers, which are allocated on
 * activation, and it builds a fresh process block for each call. Instances should be destroyed
 * before their module, because the module's destructor deinitialises the entry.
 */
#pragma once

// Loading Quenz.clap as a host does (dlopen, the path from the environment) and driving one
// instance of it with seventeen stereo outputs.

#include "support/ClapTestHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenz::test::clap
{
inline std::string modulePathFromEnvironment (const char* variable)
{
    const char* path = std::getenv (variable);
    // An empty value counts as unset, and the error names the variable.
    if (path == nullptr || *path == '\0')
        throw std::runtime_error (std::string (variable) + " is not set");
    return path;
}

inline std::string clapModulePath()
{
#ifdef QUENZ_CLAP_MODULE
    // A build-time define takes precedence, so the environment is consulted only when none is
    // given.
    return QUENZ_CLAP_MODULE;
#else
    return modulePathFromEnvironment ("QUENZ_CLAP_MODULE");
#endif
}

/** dlopen to dlclose; the entry's init and deinit are the test's to call. */
class ClapLibrary
{
public:
    ClapLibrary()
        : path (clapModulePath())
    {
        // RTLD_NOW resolves every symbol now, so a missing symbol fails here rather than at a
        // later call; if the load fails, handle and entry stay null and ClapModule reports the
        // failure.
        handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr)
            entry = static_cast<const clap_plugin_entry*> (dlsym (handle, "clap_entry"));
    }
    ~ClapLibrary()
    {
        if (handle != nullptr)
            dlclose (handle);
    }
    ClapLibrary (const ClapLibrary&) = delete;
    ClapLibrary& operator= (const ClapLibrary&) = delete;

    std::string path;
    void* handle = nullptr;
    const clap_plugin_entry* entry = nullptr;
};

/** The module, its entry initialised while this lives, and its plug-in factory. */
class ClapModule
{
public:
    ClapModule()
    {
        if (library.entry == nullptr)
            throw std::runtime_error ("no clap_entry in " + library.path + ": " + dlerror());
        if (! library.entry->init (library.path.c_str()))
            throw std::runtime_error ("init failed");
        factory = static_cast<const clap_plugin_factory*> (library.entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
        if (factory == nullptr)
            throw std::runtime_error ("no plug-in factory");
    }
    // Pairs with the init in the constructor, and runs only if that constructor completed without
    // throwing.
    ~ClapModule() { library.entry->deinit(); }

    ClapLibrary library;
    const clap_plugin_factory* factory = nullptr;
};

inline constexpr char quenzId[] = "com.veskaudio.quenz";
inline constexpr int numPorts = 17;
inline constexpr int numChannels = 2 * numPorts;

/** One instance, made and initialised, with buffers for seventeen stereo ports. */
class ClapInstance
{
public:
    explicit ClapInstance (const ClapModule& module, TestHost& hostToUse)
        : host (hostToUse)
    {
        plugin = module.factory->create_plugin (module.factory, host.get(), quenzId);
        // A null plugin or a failed init both throw, so any constructed instance holds an
        // initialised plugin.
        if (plugin == nullptr || ! plugin->init (plugin))
            throw std::runtime_error ("no instance");
    }
    ~ClapInstance()
    {
        // Deactivates only if it is still active, since the plug-in has to be inactive before
        // destroy.
        if (activated)
            plugin->deactivate (plugin);
        plugin->destroy (plugin);
    }
    ClapInstance (const ClapInstance&) = delete;
    ClapInstance& operator= (const ClapInstance&) = delete;

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }
    const clap_plugin_params& params() const { return *extension<clap_plugin_params> (CLAP_EXT_PARAMS); }
    const clap_plugin_state& state() const { return *extension<clap_plugin_state> (CLAP_EXT_STATE); }

    bool activate (double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames)
    {
        // Buffers are reallocated only on success: 34 channels of maxFrames floats, zero-filled.
        activated = plugin->activate (plugin, sampleRate, minFrames, maxFrames);
        if (activated)
        {
            channels.assign (numChannels, std::vector<float> (maxFrames, 0.0f));
            for (std::size_t port = 0; port < numPorts; ++port)
            {
                // Port p uses channels 2p and 2p+1, so port 3 gets channels 6 and 7. Each buffer
                // has 32-bit data only, two channels, zero latency and no constant mask.
                pointers[port] = { channels[2 * port].data(), channels[2 * port + 1].data() };
                outputs[port] = { pointers[port].data(), nullptr, 2, 0, 0 };
            }
        }
        return activated;
    }
    void deactivate()
    {
        plugin->deactivate (plugin);
        activated = false;
    }

    // frames must not exceed the maxFrames passed to activate, because the channel vectors hold
    // only that many samples. The same event lists are reused, so the caller clears them between
    // blocks.
    clap_process_status process (std::uint32_t frames, const clap_event_transport* transport = nullptr)
    {
        clap_process block {};
        block.steady_time = -1;
        block.frames_count = frames;
        block.transport = transport;
        block.audio_outputs = outputs.data();
        block.audio_outputs_count = numPorts;
        block.in_events = events.get();
        block.out_events = out.get();
        return plugin->process (plugin, &block);
    }

    std::vector<char> save() const
    {
        OutputStream stream;
        if (! state().save (plugin, stream.get()))
            throw std::runtime_error ("save failed");
        return stream.bytes;
    }

    double value (clap_id id) const
    {
        // Returns -1.0 unless get_value writes a value.
        double v = -1.0;
        params().get_value (plugin, id, &v);
        return v;
    }

    TestHost& host;
    const clap_plugin* plugin = nullptr;
    bool activated = false;
    EventList events;
    OutputList out;
    std::vector<std::vector<float>> channels;
    // outputs points into pointers, which points into channels, so these addresses stay fixed
    // while the instance lives; copying is deleted for this reason.
    std::array<std::array<float*, 2>, numPorts> pointers {};
    std::array<clap_audio_buffer, numPorts> outputs {};
};
} // namespace quenz::test::clap
