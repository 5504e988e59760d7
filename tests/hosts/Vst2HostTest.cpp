// Loads the VST2 module with a minimal host of our own (JUCE's VST2 hosting does not work with
// the FST header), checks its identity and renders a block.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pluginterfaces/vst2.x/fst.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace
{
t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void*, float)
{
    if (opcode == audioMasterVersion)
        return kVstVersion;
    return 0;
}

using MainFunction = AEffect* (*) (audioMasterCallback);

constexpr t_fstInt32 fourCC (const char (&c)[5])
{
    return (t_fstInt32) (((unsigned) c[0] << 24) | ((unsigned) c[1] << 16) | ((unsigned) c[2] << 8) | (unsigned) c[3]);
}

std::string dispatchString (AEffect* effect, int opcode)
{
    std::array<char, 256> text {};
    effect->dispatcher (effect, opcode, 0, 0, text.data(), 0.0f);
    return text.data();
}
} // namespace

TEST (Vst2Host, LoadsAnInstrumentThatRendersSilence)
{
    void* module = dlopen (QUENZ_VST2_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();
    auto main = reinterpret_cast<MainFunction> (dlsym (module, "VSTPluginMain"));
    ASSERT_NE (main, nullptr);

    AEffect* effect = main (reinterpret_cast<audioMasterCallback> (&hostCallback));
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->magic, kEffectMagic);
    EXPECT_EQ (effect->uniqueID, fourCC ("Qnz1"));
    EXPECT_EQ (effect->version, 0x10000);
    EXPECT_EQ (effect->numInputs, 0);
    // VST2 has no buses: the seventeen stereo outputs are 34 channels.
    ASSERT_EQ (effect->numOutputs, 34);
    EXPECT_NE (effect->flags & effFlagsIsSynth, 0);
    EXPECT_NE (effect->flags & effFlagsProgramChunks, 0);
    // Exactly our parameters, `bypass` last.
    EXPECT_EQ (effect->numParams, 1041);

    effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
    EXPECT_EQ (dispatchString (effect, effGetEffectName), "Quenz");
    std::array<char, 256> name {};
    effect->dispatcher (effect, effGetParamName, 1040, 0, name.data(), 0.0f);
    EXPECT_STREQ (name.data(), "bypass");
    EXPECT_EQ (dispatchString (effect, effGetVendorString), "VESK Audio");

    constexpr int blockSize = 256;
    effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher (effect, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
    effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    std::vector<std::vector<float>> channels (34, std::vector<float> (blockSize, 1.0f));
    std::vector<float*> outputs;
    for (auto& channel : channels)
        outputs.push_back (channel.data());
    effect->processReplacing (effect, nullptr, outputs.data(), blockSize);
    for (const auto& channel : channels)
        for (const auto sample : channel)
            ASSERT_EQ (sample, 0.0f);

    effect->dispatcher (effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
    dlclose (module);
}
