// A state moves between Quenz.clap and the VST3 module: the CLAP document is the processor's,
// the VST3 module's is the same followed by its wrapper's trailer. Here, not among the CLAP host
// tests: this executable has no JUCE of its own for the VST3 module's symbols to bind to.
#include <gtest/gtest.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include "Vst3Module.h"
#include "clap/ClapModule.h"
#include "clap/ClapParameterIds.h"

#include <algorithm>
#include <cstring>

namespace
{
using namespace quenz::test::clap;
using namespace Steinberg;
using quenz::test::MemoryStream;
using quenz::test::Vst3Module;

bool load (const ClapInstance& instance, std::vector<char> bytes)
{
    InputStream in { std::move (bytes) };
    return instance.state().load (instance.plugin, in.get());
}

Vst::IComponent* makeVst3Component (const Vst3Module& module)
{
    PClassInfo info {};
    for (int i = 0; i < module.factory->countClasses(); ++i)
    {
        module.factory->getClassInfo (i, &info);
        if (std::string (info.category) == kVstAudioEffectClass)
            break;
    }
    Vst::IComponent* component = nullptr;
    if (module.factory->createInstance (info.cid, Vst::IComponent_iid, (void**) &component) != kResultOk)
        return nullptr;
    component->initialize (nullptr);
    return component;
}

TEST (ClapVst3State, DocumentsMoveBetweenVst3AndClap)
{
    ClapModule module;
    TestHost host;
    Vst3Module vst3;
    ASSERT_NE (vst3.factory, nullptr);

    // VST3 to CLAP: the VST3 wrapper's trailer is left behind.
    auto* fromVst3 = makeVst3Component (vst3);
    ASSERT_NE (fromVst3, nullptr);
    MemoryStream vst3State;
    ASSERT_EQ (fromVst3->getState (&vst3State), kResultOk);
    ClapInstance clap { module, host };
    clap.events.add (valueEvent (goldenParameters[0].id, 0.3));
    clap.params().flush (clap.plugin, clap.events.get(), clap.out.get());
    ASSERT_TRUE (load (clap, vst3State.bytes));
    const auto clapState = clap.save();
    ASSERT_LT (clapState.size(), vst3State.bytes.size());
    EXPECT_TRUE (std::equal (clapState.begin(), clapState.end(), vst3State.bytes.begin()));

    // CLAP to VST3: the VST3 module saves the CLAP document, with its own trailer.
    clap.events.clear();
    clap.events.add (valueEvent (goldenParameters[0].id, 0.7));
    clap.params().flush (clap.plugin, clap.events.get(), clap.out.get());
    const auto changed = clap.save();
    auto* toVst3 = makeVst3Component (vst3);
    MemoryStream in;
    in.bytes = changed;
    ASSERT_EQ (toVst3->setState (&in), kResultOk);
    MemoryStream out;
    ASSERT_EQ (toVst3->getState (&out), kResultOk);
    ASSERT_GT (out.bytes.size(), changed.size());
    EXPECT_TRUE (std::equal (changed.begin(), changed.end(), out.bytes.begin()));

    for (auto* component : { fromVst3, toVst3 })
    {
        component->terminate();
        component->release();
    }
}

TEST (ClapVst3State, OnlyTheClapModuleExportsAClapEntry)
{
    for (const auto& [path, exported] : { std::pair { std::string (QUENZ_CLAP_MODULE), true },
                                          std::pair { std::string (QUENZ_VST3_MODULE), false },
                                          std::pair { std::string (QUENZ_VST2_MODULE), false } })
    {
        void* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();
        EXPECT_EQ (dlsym (handle, "clap_entry") != nullptr, exported) << path;
        dlclose (handle);
    }
}
} // namespace
