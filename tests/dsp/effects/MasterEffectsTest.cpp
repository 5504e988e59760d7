// What every bus effect owes its owner, checked on the master filter, limiter and clipper alike:
// the output does not depend on how a signal is cut into blocks, blocks without samples or
// channels change nothing, blocks longer than prepared run in pieces, and a block whose scratch
// memory does not fit passes unchanged. The rig runs every process call under an allocation guard.
#include "support/EffectRig.h"
#include "support/TestSignals.h"

#include <dsp/effects/FilterEffect.h>
#include <dsp/effects/MasterClipper.h>
#include <dsp/effects/MasterLimiterEffect.h>
#include <parameters/MixerParams.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using quenz::dsp::MasterEffectsParams;
using quenz::dsp::VoiceEffect;
using quenz::test::EffectRig;

using Channels = std::vector<std::vector<float>>;

/**
 * One effect: how to build it on the master parameters, settings under which it works hard, and
 * a glide from those settings to others (no part switching on or off).
 */
struct MasterEffectCase
{
    const char* name;
    std::function<std::unique_ptr<VoiceEffect> (MasterEffectsParams&)> make;
    std::function<void (MasterEffectsParams&)> activate;
    std::function<void (MasterEffectsParams&)> glide;
};

void PrintTo (const MasterEffectCase& effectCase, std::ostream* os)
{
    *os << effectCase.name;
}

const MasterEffectCase masterEffectCases[] = {
    { "filter",
      [] (MasterEffectsParams& p) { return std::make_unique<quenz::dsp::FilterEffect> (p.filter); },
      [] (MasterEffectsParams& p) {
          p.filter.lpfFreqHz->setPlainValueExact (3000.0f);
          p.filter.hpfFreqHz->setPlainValueExact (150.0f);
          p.filter.resonance->setPlainValueExact (0.8f);
      },
      [] (MasterEffectsParams& p) {
          p.filter.lpfFreqHz->setPlainValueExact (2000.0f);
          p.filter.resonance->setPlainValueExact (0.5f);
      } },
    { "limiter",
      [] (MasterEffectsParams& p) { return std::make_unique<quenz::dsp::MasterLimiterEffect> (p.limiter); },
      [] (MasterEffectsParams& p) {
          p.limiter.drive->setPlainValueExact (9.0f);
          p.limiter.release->setPlainValueExact (30.0f);
          p.limiter.knee->setPlainValueExact (8.0f);
          p.limiter.hpf->setPlainValueExact (200.0f);
      },
      [] (MasterEffectsParams& p) {
          p.limiter.drive->setPlainValueExact (4.0f);
          p.limiter.hpf->setPlainValueExact (120.0f);
      } },
    { "clipper",
      [] (MasterEffectsParams& p) { return std::make_unique<quenz::dsp::MasterClipper> (p.clipper); },
      [] (MasterEffectsParams& p) {
          p.clipper.gain->setPlainValueExact (6.0f);
          p.clipper.ceiling->setPlainValueExact (-3.0f);
      },
      [] (MasterEffectsParams& p) {
          p.clipper.gain->setPlainValueExact (2.0f);
          p.clipper.ceiling->setPlainValueExact (-1.0f);
      } },
};

/** Loud stereo noise (peaks near +6 dBFS) with a low tone under it. */
Channels testSignal (std::size_t numSamples = 12000)
{
    const auto tone = quenz::test::sine (90.0, 48000.0, numSamples, 0.8);
    return { quenz::test::mix (quenz::test::whiteNoise (numSamples, 11, 1.2), tone),
             quenz::test::mix (quenz::test::whiteNoise (numSamples, 12, 1.2), tone) };
}

/** A view of every channel of signal from sample start on, numSamples long. */
qlib::dsp::BufferView<float> viewOf (Channels& signal, int start, int numSamples, std::vector<float*>& pointers)
{
    pointers.clear();
    for (auto& channel : signal)
        pointers.push_back (channel.data() + start);
    return { pointers.data(), (int) signal.size(), numSamples };
}

/** One copy of the effect on the shared parameters, prepared as a stereo bus for blocks of maxBlockSize. */
struct BusEffect
{
    BusEffect (const MasterEffectCase& effectCase, MasterEffectsParams& params, int maxBlockSize)
        : effect (effectCase.make (params)),
          rig (*effect, { .maxBlockSize = maxBlockSize, .numChannels = 2 })
    {
    }

    std::unique_ptr<VoiceEffect> effect;
    EffectRig rig;
};

struct MasterEffects : ::testing::TestWithParam<MasterEffectCase>
{
    MasterEffectsParams params;
};

std::string masterEffectCaseName (const ::testing::TestParamInfo<MasterEffectCase>& info)
{
    return info.param.name;
}
} // namespace

TEST_P (MasterEffects, BlockSplitsDoNotChangeTheOutput)
{
    GetParam().activate (params);
    Channels reference;
    for (const auto blockSize : { 512, 17, 1 })
    {
        BusEffect bus { GetParam(), params, 512 };
        const auto out = bus.rig.processChannels (testSignal(), blockSize);
        if (reference.empty())
            reference = out;
        else
            EXPECT_EQ (out, reference) << "blocks of " << blockSize;
    }
    EXPECT_NE (reference, testSignal());
}

TEST_P (MasterEffects, BlocksWithoutSamplesOrChannelsChangeNothing)
{
    // Both copies see the same parameter change (a glide, and for the filter a half switching on);
    // one of them gets empty blocks first. Nothing may move: no smoother, flag or fade.
    BusEffect plain { GetParam(), params, 512 }, emptied { GetParam(), params, 512 };
    GetParam().activate (params);

    auto signal = testSignal (512);
    std::vector<float*> pointers;
    emptied.effect->process (viewOf (signal, 0, 0, pointers), emptied.rig.arena);
    emptied.effect->process (qlib::dsp::BufferView<float> { pointers.data(), 0, 512 }, emptied.rig.arena);
    EXPECT_EQ (signal, testSignal (512));

    const auto input = testSignal (4096);
    EXPECT_EQ (emptied.rig.processChannels (input), plain.rig.processChannels (input));
}

TEST_P (MasterEffects, ABlockLongerThanPreparedRunsInPieces)
{
    // Prepared for 64 samples, given 300 at once while the parameters glide: the same output as
    // blocks of 64, from an arena sized for 64.
    BusEffect whole { GetParam(), params, 64 }, pieces { GetParam(), params, 64 };
    GetParam().activate (params);

    auto signal = testSignal (300);
    std::vector<float*> pointers;
    whole.rig.arena.clear();
    whole.effect->process (viewOf (signal, 0, 300, pointers), whole.rig.arena);
    EXPECT_EQ (signal, pieces.rig.processChannels (testSignal (300), 64));
}

TEST_P (MasterEffects, ABlockWhoseScratchDoesNotFitPassesUnchanged)
{
    BusEffect refused { GetParam(), params, 512 }, fresh { GetParam(), params, 512 };
    GetParam().activate (params);

    // One float short of the report.
    qlib::core::ArenaAllocator small { refused.rig.reportedBytes - 4 };
    auto signal = testSignal (512);
    std::vector<float*> pointers;
    refused.effect->process (viewOf (signal, 0, 512, pointers), small);
    EXPECT_EQ (signal, testSignal (512));

    // And it has not moved on: it carries on as the copy that never saw the block.
    const auto input = testSignal (4096);
    EXPECT_EQ (refused.rig.processChannels (input), fresh.rig.processChannels (input));
}

TEST_P (MasterEffects, SilenceBetweenSoundsPlaysAsWithinOneBlock)
{
    // A bus is silent between sounds, and a block of nothing but zeros may take a shorter way
    // through an effect. In blocks of 256 the silence comes in such blocks; in one block holding
    // everything it is processed as any signal. The parameters glide throughout, and the pauses
    // range from one the state comes out of still moving to one long enough for it to come to rest.
    const struct
    {
        const char* what;
        std::size_t soundBefore;
        std::size_t pause;
    } cases[] = {
        { "silence from the start", 0, 768 },
        { "a short pause", 2048, 600 },
        { "a pause long enough to come to rest", 2048, 192000 },
    };
    for (const auto& c : cases)
    {
        auto signal = testSignal (c.soundBefore + c.pause + 2048);
        for (auto& channel : signal)
            std::fill_n (channel.begin() + (std::ptrdiff_t) c.soundBefore, c.pause, 0.0f);

        const auto total = (int) signal[0].size();
        MasterEffectsParams fresh;
        GetParam().activate (fresh);
        BusEffect inBlocks { GetParam(), fresh, total }, inOneBlock { GetParam(), fresh, total };
        GetParam().glide (fresh);
        EXPECT_EQ (inBlocks.rig.processChannels (signal, 256), inOneBlock.rig.processChannels (signal, total)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P (BusEffects, MasterEffects, ::testing::ValuesIn (masterEffectCases), masterEffectCaseName);
