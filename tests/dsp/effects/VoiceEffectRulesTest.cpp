// What every voice effect owes its owner, whatever it does to the sound: the host's block size
// does not change the output, long and empty blocks are handled, scratch memory stays within the
// report (and a refusal costs nothing but the effect), loud input stays finite, and process
// never allocates (the effect rig runs every block under the allocation guard).

#include "VoiceEffectBlocks.h"

#include <dsp/effects/CompressorEffect.h>
#include <dsp/effects/CymbalEQEffect.h>
#include <dsp/effects/DisperserEffect.h>
#include <dsp/effects/ExciterEffect.h>
#include <dsp/effects/FixedVoiceEffectsChain.h>
#include <dsp/effects/RingModEffect.h>
#include <dsp/effects/SubharmonicsEffect.h>
#include <dsp/effects/TiltEQEffect.h>
#include <dsp/effects/TransientShaperEffect.h>

#include <support/EffectRig.h>
#include <support/TestSignals.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using namespace quenz;
using namespace quenz::test;

struct EffectCase
{
    std::string name;
    std::function<std::unique_ptr<dsp::VoiceEffect> (VoiceEffectBlocks&)> make;
    std::function<void (VoiceEffectBlocks&)> activate; // a setting at which the effect does something
    std::function<void (VoiceEffectBlocks&)> change; // a later change that sets a ramp, a fade or a flag going
};

void PrintTo (const EffectCase& effectCase, std::ostream* os)
{
    *os << effectCase.name;
}

std::vector<EffectCase> effectCases()
{
    return {
        { "Exciter",
          [] (VoiceEffectBlocks& b) { return std::make_unique<dsp::ExciterEffect> (b.kickA.chainParams.exciter); },
          [] (VoiceEffectBlocks& b) { setPlain (b.kickA.chainParams.exciter.drive, 0.8f); },
          [] (VoiceEffectBlocks& b) { setPlain (b.kickA.chainParams.exciter.mix, 0.0f); } },
        { "TransientShaper",
          [] (VoiceEffectBlocks& b) { return std::make_unique<dsp::TransientShaperEffect> (b.kickA.chainParams.transientShaper); },
          [] (VoiceEffectBlocks& b) { setPlain (b.kickA.chainParams.transientShaper.speed, 0.7f); },
          [] (VoiceEffectBlocks& b) { setPlain (b.kickA.chainParams.transientShaper.trans, 0.0f); } },
        { "TiltEQ",
          [] (VoiceEffectBlocks& b) { return std::make_unique<dsp::TiltEQEffect> (b.kickA.chainParams.tilt); },
          [] (VoiceEffectBlocks& b) { setPlain (b.kickA.chainParams.tilt.tilt, 0.5f); },
          [] (VoiceEffectBlocks& b) { setPlain (b.kickA.chainParams.tilt.tilt, -0.3f); } },
        { "Compressor",
          [] (VoiceEffectBlocks& b) { return std::make_unique<dsp::CompressorEffect> (b.snareA.chainParams.compressor); },
          [] (VoiceEffectBlocks& b) { setPlain (b.snareA.chainParams.compressor.ratio, 8.0f); },
          [] (VoiceEffectBlocks& b) { setPlain (b.snareA.chainParams.compressor.amount, 1.0f); } },
        { "Subharmonics",
          [] (VoiceEffectBlocks& b) { return std::make_unique<dsp::SubharmonicsEffect> (b.kickA.chainParams.subharmonics); },
          [] (VoiceEffectBlocks& b) { setPlain (b.kickA.chainParams.subharmonics.depth, 1.0f); },
          [] (VoiceEffectBlocks& b) { setPlain (b.kickA.chainParams.subharmonics.amount, 0.0f); } },
        { "Disperser",
          [] (VoiceEffectBlocks& b) { return std::make_unique<dsp::DisperserEffect> (b.snareA.chainParams.disperser); },
          [] (VoiceEffectBlocks& b) { setPlain (b.snareA.chainParams.disperser.dispersion, 0.6f); },
          [] (VoiceEffectBlocks& b) { setPlain (b.snareA.chainParams.disperser.freq, 800.0f); } },
        { "DisperserFourLanes",
          [] (VoiceEffectBlocks& b) {
              return std::make_unique<dsp::DisperserEffect> (b.snareA.chainParams.disperser, dsp::DisperserEffect::Kernel::fourLanes);
          },
          [] (VoiceEffectBlocks& b) { setPlain (b.snareA.chainParams.disperser.dispersion, 0.6f); },
          [] (VoiceEffectBlocks& b) { setPlain (b.snareA.chainParams.disperser.dispersion, 0.0f); } },
        { "RingMod",
          [] (VoiceEffectBlocks& b) { return std::make_unique<dsp::RingModEffect> (b.hatA.chainParams.ringMod); },
          [] (VoiceEffectBlocks& b) { setPlain (b.hatA.chainParams.ringMod.ringMod, 0.7f); },
          [] (VoiceEffectBlocks& b) { setPlain (b.hatA.chainParams.ringMod.ringMod, 0.2f); } },
        { "CymbalEQ",
          [] (VoiceEffectBlocks& b) { return std::make_unique<dsp::CymbalEQEffect> (b.crash.chainParams.cymbalEQ); },
          [] (VoiceEffectBlocks& b) { setPlain (b.crash.chainParams.cymbalEQ.amount, 0.8f); },
          [] (VoiceEffectBlocks& b) { setPlain (b.crash.chainParams.cymbalEQ.body, 6.0f); } },
    };
}

/** A kick-like test signal: a falling sine with a click of noise, 0.3 s at 48 kHz. */
std::vector<float> kickLike()
{
    const auto body = decayingSine (55.0, 48000.0, 14400, 0.4, 0.8);
    return mix (body, noiseBurst (14400, 0, 240, 7, 0.3));
}

struct VoiceEffectRules : ::testing::TestWithParam<EffectCase>
{
    std::unique_ptr<dsp::VoiceEffect> makeActive()
    {
        GetParam().activate (blocks);
        return GetParam().make (blocks);
    }

    VoiceEffectBlocks blocks;
};

std::string caseName (const ::testing::TestParamInfo<EffectCase>& info)
{
    return info.param.name;
}
} // namespace

TEST_P (VoiceEffectRules, BlockSplitsGiveIdenticalOutputWithParametersHeldStill)
{
    const auto input = kickLike();
    std::vector<std::vector<float>> outputs;
    for (const int split : { 1, 17, 512 })
    {
        auto effect = makeActive();
        EffectRig rig { *effect };
        outputs.push_back (rig.process (input, split));
        EXPECT_LE (rig.mostBytesUsed, rig.reportedBytes);
    }
    EXPECT_NE (outputs[0], input);
    EXPECT_EQ (outputs[0], outputs[1]);
    EXPECT_EQ (outputs[0], outputs[2]);
}

TEST_P (VoiceEffectRules, ABlockLongerThanPreparedRunsInPiecesWithinTheScratchReport)
{
    const auto input = kickLike();
    auto reference = makeActive();
    EffectRig referenceRig { *reference, { .maxBlockSize = 64 } };
    const auto expected = referenceRig.process (input);

    auto effect = GetParam().make (blocks);
    EffectRig rig { *effect, { .maxBlockSize = 64 } };
    auto output = input;
    float* channels[] { output.data() };
    effect->process (qlib::dsp::BufferView<float> { channels, 1, (int) output.size() }, rig.arena);
    EXPECT_EQ (output, expected);
}

TEST_P (VoiceEffectRules, EmptyBlocksChangeNothing)
{
    const auto input = kickLike();
    auto plain = makeActive();
    auto interrupted = GetParam().make (blocks);
    EffectRig plainRig { *plain, { .maxBlockSize = 480 } };
    EffectRig interruptedRig { *interrupted, { .maxBlockSize = 480 } };

    std::vector<float> expected, output;
    float dummy = 0.0f;
    float* dummyChannels[] { &dummy };
    for (std::size_t start = 0; start < input.size(); start += 480)
    {
        if (start == 4800)
            GetParam().change (blocks);
        const std::vector<float> block (input.begin() + (long) start, input.begin() + (long) start + 480);
        const auto a = plainRig.process (block);
        interrupted->process (qlib::dsp::BufferView<float> { dummyChannels, 1, 0 }, interruptedRig.arena);
        interrupted->process (qlib::dsp::BufferView<float> { dummyChannels, 0, 480 }, interruptedRig.arena);
        const auto b = interruptedRig.process (block);
        expected.insert (expected.end(), a.begin(), a.end());
        output.insert (output.end(), b.begin(), b.end());
    }
    EXPECT_EQ (output, expected);
    EXPECT_EQ (dummy, 0.0f);
}

TEST_P (VoiceEffectRules, ABlockWithoutScratchMemoryPassesUnchanged)
{
    auto effect = makeActive();
    EffectRig rig { *effect };
    rig.arena.reset (0);
    const auto input = kickLike();
    EXPECT_EQ (rig.process (input), input);
}

TEST_P (VoiceEffectRules, LoudInputStaysFinite)
{
    const auto n = (std::size_t) 24000;
    std::vector<float> square (n), steps (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        square[i] = (i / 100) % 2 == 0 ? 99.0f : -99.0f;
        steps[i] = i < n / 2 ? 99.0f : -99.0f;
    }
    for (const auto& input : { square, steps, whiteNoise (n, 3, 99.0) })
    {
        auto effect = makeActive();
        EffectRig rig { *effect };
        for (const auto y : rig.process (input))
            ASSERT_TRUE (std::isfinite (y));
    }
}

TEST_P (VoiceEffectRules, ResetReturnsToTheStateOfAFreshEffect)
{
    const auto input = kickLike();
    auto used = makeActive();
    EffectRig usedRig { *used };
    usedRig.process (input);
    used->reset();

    auto fresh = GetParam().make (blocks);
    EffectRig freshRig { *fresh };
    EXPECT_EQ (usedRig.process (input), freshRig.process (input));
}

TEST_P (VoiceEffectRules, AfterAnIdleStretchTheNextSoundStartsAtTheCurrentSettingsWithoutAGlide)
{
    const auto input = kickLike();
    auto used = makeActive();
    EffectRig usedRig { *used };
    usedRig.process (input);

    // What the owner does while idle: reset once, then idleRefresh every block.
    GetParam().change (blocks);
    used->reset();
    used->idleRefresh();
    used->idleRefresh();

    auto fresh = GetParam().make (blocks);
    EffectRig freshRig { *fresh };
    EXPECT_EQ (usedRig.process (input), freshRig.process (input));
}

INSTANTIATE_TEST_SUITE_P (VoiceEffects, VoiceEffectRules, ::testing::ValuesIn (effectCases()), caseName);

TEST (VoiceEffectsInAChain, TheTransientShapersSectionComesLastAndTheAmountsFollowTheChain)
{
    VoiceEffectBlocks blocks;
    auto& snare = blocks.snareA.chainParams;
    using Chain = dsp::FixedVoiceEffectsChain<dsp::ExciterEffect, dsp::TransientShaperEffect, dsp::CompressorEffect>;
    qlib::core::ArenaAllocator objects { dsp::placedChainBytes<Chain> };
    auto* chain = dsp::placeEffectsChain<Chain> (objects, snare.exciter, snare.transientShaper, snare.compressor);

    const auto sections = chain->getParameterSection();
    ASSERT_EQ (sections.size(), 3u);
    EXPECT_EQ (sections[0].name, "Exciter");
    EXPECT_EQ (sections[1].name, "Compressor");
    EXPECT_EQ (sections[2].name, "Transient Shaper");
    const auto amounts = chain->getAmountParameters();
    ASSERT_EQ (amounts.size(), 2u);
    EXPECT_EQ (amounts[0], snare.exciter.mix.get());
    EXPECT_EQ (amounts[1], snare.compressor.amount.get());
    chain->~Chain();
}
