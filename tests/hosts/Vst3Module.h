#pragma once

#include <dlfcn.h>

#include <pluginterfaces/base/ipluginbase.h>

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

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
};
} // namespace quenz::test
