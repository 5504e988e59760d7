// Loads the VST3 module through the plain VST3 interfaces, as a host does, and checks what a
// host sees: the factory's identity, the bus layout, and a rendered block.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <array>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
std::u16string toU16 (const Vst::String128 text)
{
    std::u16string result;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        result.push_back ((char16_t) text[i]);
    return result;
}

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
        using GetFactory = IPluginFactory* (*) ();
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
    IPluginFactory* factory = nullptr;
};
} // namespace

TEST (Vst3Host, FactoryBusesAndASilentBlock)
{
    Vst3Module module;
    ASSERT_NE (module.handle, nullptr) << dlerror();
    ASSERT_NE (module.factory, nullptr);

    PFactoryInfo factoryInfo {};
    ASSERT_EQ (module.factory->getFactoryInfo (&factoryInfo), kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "VESK Audio");

    IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (module.factory->queryInterface (IPluginFactory2_iid, (void**) &factory2), kResultOk);

    int audioClass = -1;
    for (int i = 0; i < module.factory->countClasses(); ++i)
    {
        PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);
        if (std::string (info.category) == kVstAudioEffectClass)
        {
            audioClass = i;
            EXPECT_STREQ (info.name, "Quenz");
            EXPECT_STREQ (info.subCategories, "Instrument|Synth");
            EXPECT_STREQ (info.vendor, "VESK Audio");
        }
    }
    factory2->release();
    ASSERT_GE (audioClass, 0);

    PClassInfo classInfo {};
    ASSERT_EQ (module.factory->getClassInfo (audioClass, &classInfo), kResultOk);
    Vst::IComponent* component = nullptr;
    ASSERT_EQ (module.factory->createInstance (classInfo.cid, Vst::IComponent_iid, (void**) &component), kResultOk);
    ASSERT_NE (component, nullptr);
    ASSERT_EQ (component->initialize (nullptr), kResultOk);

    EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kInput), 0);
    EXPECT_EQ (component->getBusCount (Vst::kEvent, Vst::kInput), 1);
    ASSERT_EQ (component->getBusCount (Vst::kAudio, Vst::kOutput), 17);
    for (int i = 0; i < 17; ++i)
    {
        Vst::BusInfo bus {};
        ASSERT_EQ (component->getBusInfo (Vst::kAudio, Vst::kOutput, i, bus), kResultOk);
        const auto number = std::to_string (i);
        EXPECT_EQ (toU16 (bus.name), i == 0 ? std::u16string (u"Main") : u"Bus " + std::u16string (number.begin(), number.end()));
        EXPECT_EQ (bus.channelCount, 2);
        EXPECT_EQ ((bus.flags & Vst::BusInfo::kDefaultActive) != 0, i == 0);
    }

    Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (component->queryInterface (Vst::IAudioProcessor_iid, (void**) &processor), kResultOk);

    constexpr int blockSize = 256;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
    ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
    // Hosts activate the buses they use; here only the main output.
    ASSERT_EQ (component->activateBus (Vst::kAudio, Vst::kOutput, 0, true), kResultOk);
    ASSERT_EQ (component->setActive (true), kResultOk);
    processor->setProcessing (true);

    std::vector<std::vector<float>> channels (17 * 2, std::vector<float> (blockSize, 1.0f));
    std::vector<std::array<float*, 2>> pointers (17);
    std::vector<Vst::AudioBusBuffers> outputs (17);
    for (size_t b = 0; b < 17; ++b)
    {
        pointers[b] = { channels[2 * b].data(), channels[2 * b + 1].data() };
        // Only the main bus is active; the host hands inactive buses no channels.
        outputs[b].numChannels = b == 0 ? 2 : 0;
        outputs[b].silenceFlags = 0;
        outputs[b].channelBuffers32 = pointers[b].data();
    }

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numInputs = 0;
    data.numOutputs = 17;
    data.outputs = outputs.data();
    ASSERT_EQ (processor->process (data), kResultOk);

    for (const auto* channel : pointers[0])
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (channel[i], 0.0f);

    processor->setProcessing (false);
    component->setActive (false);
    processor->release();
    component->terminate();
    component->release();
}
