#pragma once

#include <dlfcn.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace quenz::test
{
/** Opens the module and calls its entry and exit functions around the test. */
class Vst3Module
{
public:
    Vst3Module()
    {
        handle = dlopen (QUENZ_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        using Entry = bool (*) (void*);
        if (auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry")); entry != nullptr)
            entered = entry (handle);
        using GetFactory = Steinberg::IPluginFactory* (*) ();
        if (auto get = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory")); entered && get != nullptr)
            factory = get();
    }

    ~Vst3Module()
    {
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")); exit != nullptr)
                exit();
        if (handle != nullptr)
            dlclose (handle);
    }

    /** The class of the plug-in's component: the first audio-module class (zeroed without one). */
    [[nodiscard]] Steinberg::PClassInfo audioComponentClass() const
    {
        Steinberg::PClassInfo info {};
        for (int i = 0; factory != nullptr && i < factory->countClasses(); ++i)
            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk && std::string (info.category) == kVstAudioEffectClass)
                return info;
        return {};
    }

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
};

/**
 * An object a host hands to the plug-in and keeps alive itself: it answers queryInterface for
 * FUnknown and its one interface, and counts no references.
 */
template <typename Interface, const Steinberg::TUID& interfaceIid>
class HostObject : public Interface
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (std::memcmp (iid, Steinberg::FUnknown_iid, sizeof (Steinberg::TUID)) == 0
            || std::memcmp (iid, interfaceIid, sizeof (Steinberg::TUID)) == 0)
        {
            *obj = static_cast<Interface*> (this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

/**
 * The outputs a host hands to process: numBuses stereo buses of blockSize samples, of which only
 * the first has channels, as with a host that uses the main output alone. Keeps its place in
 * memory (the buffers point into it).
 */
struct Vst3MainOutput
{
    Vst3MainOutput (int numBuses, int blockSize)
        : channels ((std::size_t) numBuses * 2, std::vector<float> ((std::size_t) blockSize)),
          pointers ((std::size_t) numBuses),
          outputs ((std::size_t) numBuses)
    {
        for (std::size_t b = 0; b < pointers.size(); ++b)
        {
            pointers[b] = { channels[2 * b].data(), channels[2 * b + 1].data() };
            outputs[b].numChannels = b == 0 ? 2 : 0;
            outputs[b].channelBuffers32 = pointers[b].data();
        }
    }

    Vst3MainOutput (const Vst3MainOutput&) = delete;
    Vst3MainOutput& operator= (const Vst3MainOutput&) = delete;

    std::vector<std::vector<float>> channels;
    std::vector<std::array<float*, 2>> pointers;
    std::vector<Steinberg::Vst::AudioBusBuffers> outputs;
};

/** The byte stream a host hands to getState and setState. Lives on the stack. */
class MemoryStream final : public HostObject<Steinberg::IBStream, Steinberg::IBStream_iid>
{
public:
    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto n = (Steinberg::int32) std::min<std::size_t> ((std::size_t) std::max (numBytes, 0), bytes.size() - position);
        std::memcpy (buffer, bytes.data() + position, (std::size_t) n);
        position += (std::size_t) n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        const auto n = (std::size_t) std::max (numBytes, 0);
        if (position + n > bytes.size())
            bytes.resize (position + n);
        std::memcpy (bytes.data() + position, buffer, n);
        position += n;
        if (numBytesWritten != nullptr)
            *numBytesWritten = (Steinberg::int32) n;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? (Steinberg::int64) position : (Steinberg::int64) bytes.size());
        position = (std::size_t) std::clamp<Steinberg::int64> (base + pos, 0, (Steinberg::int64) bytes.size());
        if (result != nullptr)
            *result = (Steinberg::int64) position;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = (Steinberg::int64) position;
        return Steinberg::kResultOk;
    }

    std::vector<char> bytes;
    std::size_t position = 0;
};
} // namespace quenz::test
