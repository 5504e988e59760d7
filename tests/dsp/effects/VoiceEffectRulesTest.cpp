// What every voice effect owes its owner, whatever it does to the sound: the host's block size
// does not change the output, long and empty blocks are handled, scratch memory stays within the
// report (and a refusal costs nothing but the effect), loud input at any rate and block size stays
// finite, a reset returns to the fresh state, and process never allocates (the effect rig runs
// every block under the allocation guard).

#include "VoiceEffectBlocks.h"

#include <dsp/effects/CompressorEffect.h>
#include <dsp/effects/CymbalEQEffect.h>
#include <dsp/effects/DisperserEffect.h>
#include <dsp/effects/ExciterEffect.h>
#include <dsp/effects/FilterEffect.h>
#include <dsp/effects/FixedVoiceEffectsChain.h>
#include <dsp/effects/RingModEffect.h>
#include <dsp/effects/SaturationEffect.h>
#include <dsp/effects/SubharmonicsEffect.h>
#include <dsp/effects/TiltEQEffect.h>
#include <dsp/effects/TransientShaperEffect.h>
#include <dsp/effects/TransistorDriveEffect.h>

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

// One parameterised case: how to build an effect on a parameter block of a real voice, a setting
// that makes it act, a later change, and how loosely its block splits may be compared.
struct EffectCase
{
    std::string name;
    std::function<std::unique_ptr<dsp::VoiceEffect> (VoiceEffectBlocks&)> make;
    std::function<void (VoiceEffectBlocks&)> activate; // a setting at which the effect does something
    std::function<void (VoiceEffectBlocks&)> change; // a later change that sets a ramp, a fade or a flag going
    // At 0 the comparison in expectNear demands bit-exact samples.
    float splitTolerance = 0.0f; // how far block splits may move the output
    // Erased from the start of every output before the split comparison, so differences inside the
    // first block are not checked.
    std::size_t fadeInSamples = 0; // how long the fade-in after a reset may span the first block
};

// Found by argument-dependent lookup, so gtest prints a case as its name in failure messages
// instead of dumping its bytes.
void PrintTo (const EffectCase& effectCase, std::ostream* os)
{
    *os << effectCase.name;
}

// Each effect type gets one case, except the disperser, which is listed with its default kernel
// and with the four-lane kernel on the same parameters.
std::vector<EffectCase> effectCases()
{
    // Fields fill in declaration order; entries that stop after change keep a tolerance of 0 and
    // no fade-in, so their splits must match exactly from the first sample.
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
        { "Filter",
          [] (VoiceEffectBlocks& b) { return std::make_unique<dsp::FilterEffect> (b.kickA.chainParams.filter); },
          [] (VoiceEffectBlocks& b) {
              // Both corners are moved inside the band so the low-pass and the high-pass each act
              // on the kick.
              setPlain (b.kickA.chainParams.filter.lpfFreqHz, 3000.0f);
              setPlain (b.kickA.chainParams.filter.hpfFreqHz, 80.0f);
          },
          [] (VoiceEffectBlocks& b) { setPlain (b.kickA.chainParams.filter.lpfFreqHz, 20000.0f); } },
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
              // The kernel is named explicitly so this second path meets every rule the default
              // kernel does.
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
        // The saturation gates silence block by block, so splits may differ below -120 dBFS.
        { "Saturation",
          [] (VoiceEffectBlocks& b) { return std::make_unique<dsp::SaturationEffect> (b.kickA.chainParams.saturation); },
          [] (VoiceEffectBlocks& b) { setPlain (b.kickA.chainParams.saturation.saturation, 0.7f); },
          [] (VoiceEffectBlocks& b) { setPlain (b.kickA.chainParams.saturation.saturation, 0.0f); },
          1.0e-6f,
          32 },
        { "TransistorDrive",
          [] (VoiceEffectBlocks& b) { return std::make_unique<dsp::TransistorDriveEffect> (b.tomLow.chainParams.transistorDrive); },
          [] (VoiceEffectBlocks& b) { setPlain (b.tomLow.chainParams.transistorDrive.amount, 0.5f); },
          [] (VoiceEffectBlocks& b) { setPlain (b.tomLow.chainParams.transistorDrive.amount, 0.0f); } },
    };
}

/** Loud signals, 0.5 s at the rate: squares, steps, noise and sines far above full scale. */
std::vector<std::vector<float>> loudSignals (double rate)
{
    // Half a second at the rate, e.g. 22050 samples at 44.1 kHz and 48000 at 96 kHz.
    const auto n = (std::size_t) (0.5 * rate);
    std::vector<float> square (n), steps (n), restingSteps (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Flips sign every 100 samples, a period of 200, at 99 times full scale.
        square[i] = (i / 100) % 2 == 0 ? 99.0f : -99.0f;
        // A single jump from +99 to -99 at the midpoint, with no rest before or after.
        steps[i] = i < n / 2 ? 99.0f : -99.0f;
        // Silence, +99, -99, silence, a quarter each; at 48 kHz n is 24000, so the jumps fall at
        // samples 6000, 12000 and 18000, and the effect must settle back from the extremes into
        // silence.
        restingSteps[i] = i < n / 4 ? 0.0f : i < n / 2   ? 99.0f
                                         : i < 3 * n / 4 ? -99.0f
                                                         : 0.0f;
    }
    // Besides the steps: loud and unit-level noise, and sines at 64 times full scale from 100 Hz
    // up to 15 kHz, which stays below half of the lowest rate tested.
    return {
        square,
        steps,
        restingSteps,
        whiteNoise (n, 3, 99.0),
        whiteNoise (n, 3, 1.0),
        sine (100.0, rate, n, 64.0),
        sine (3000.0, rate, n, 64.0),
        sine (15000.0, rate, n, 64.0),
    };
}

// Each test builds its own VoiceEffectBlocks, so what activate and change write never reaches
// another test.
struct VoiceEffectRules : ::testing::TestWithParam<EffectCase>
{
    // activate runs before make so the effect starts at its active setting; a later make on the
    // same blocks builds a second effect that also sees that setting.
    std::unique_ptr<dsp::VoiceEffect> makeActive()
    {
        GetParam().activate (blocks);
        return GetParam().make (blocks);
    }

    VoiceEffectBlocks blocks;
};

// Instances are named after the case, e.g.
// VoiceEffects/VoiceEffectRules.EmptyBlocksChangeNothing/Exciter.
std::string caseName (const ::testing::TestParamInfo<EffectCase>& info)
{
    return info.param.name;
}

// ASSERT rather than EXPECT, so a size mismatch stops before indexing and only the first differing
// sample, with its index, is reported.
void expectNear (const std::vector<float>& actual, const std::vector<float>& expected, float tolerance)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR (actual[i], expected[i], tolerance) << i;
}
} // namespace

// A fresh effect per split of 1, 17 and 512 samples, each reset first, so only the block layout
// differs between the three outputs.
TEST_P (VoiceEffectRules, BlockSplitsGiveTheSameOutputWithParametersHeldStill)
{
    const auto input = kickLike (14400, 0.8);
    std::vector<std::vector<float>> outputs;
    for (const int split : { 1, 17, 512 })
    {
        auto effect = makeActive();
        EffectRig rig { *effect };
        effect->reset();
        outputs.push_back (rig.process (input, split));
        // The largest scratch any block took must stay within what prepare reported.
        EXPECT_LE (rig.mostBytesUsed, rig.reportedBytes);
    }
    // Checked before trimming, so an effect that leaves the kick alone cannot pass by matching
    // itself.
    EXPECT_NE (outputs[0], input);
    // A fade-in after a reset may span the first block, whatever its length; nothing after it differs.
    for (auto& output : outputs)
        output.erase (output.begin(), output.begin() + (long) GetParam().fadeInSamples);
    expectNear (outputs[1], outputs[0], GetParam().splitTolerance);
    expectNear (outputs[2], outputs[0], GetParam().splitTolerance);
}

// The reference runs in blocks of 64; the other effect gets all 14400 samples in one call with an
// arena sized for 64, so it must cut the block into pieces itself and match exactly.
TEST_P (VoiceEffectRules, ABlockLongerThanPreparedRunsInPiecesWithinTheScratchReport)
{
    const auto input = kickLike (14400, 0.8);
    auto reference = makeActive();
    EffectRig referenceRig { *reference, { .maxBlockSize = 64 } };
    const auto expected = referenceRig.process (input);

    // Built on blocks makeActive already activated, so both effects share the same setting.
    auto effect = GetParam().make (blocks);
    EffectRig rig { *effect, { .maxBlockSize = 64 } };
    auto output = input;
    float* channels[] { output.data() };
    effect->process (qlib::dsp::BufferView<float> { channels, 1, (int) output.size() }, rig.arena);
    EXPECT_EQ (output, expected);
}

// Before every real block the interrupted effect gets one block of no samples and one of no
// channels; neither may advance its state, even through the ramp that change starts at sample
// 4800.
TEST_P (VoiceEffectRules, EmptyBlocksChangeNothing)
{
    const auto input = kickLike (14400, 0.8);
    auto plain = makeActive();
    auto interrupted = GetParam().make (blocks);
    EffectRig plainRig { *plain, { .maxBlockSize = 480 } };
    EffectRig interruptedRig { *interrupted, { .maxBlockSize = 480 } };
    plain->reset();
    interrupted->reset();

    std::vector<float> expected, output;
    float dummy = 0.5f;
    float* dummyChannels[] { &dummy };
    // 14400 is 30 blocks of 480, so no block is short.
    for (std::size_t start = 0; start < input.size(); start += 480)
    {
        if (start == 4800)
            GetParam().change (blocks);
        interrupted->process (qlib::dsp::BufferView<float> { dummyChannels, 1, 0 }, interruptedRig.arena);
        interrupted->process (qlib::dsp::BufferView<float> { dummyChannels, 0, 480 }, interruptedRig.arena);
        const std::vector<float> block (input.begin() + (long) start, input.begin() + (long) start + 480);
        const auto a = plainRig.process (block);
        const auto b = interruptedRig.process (block);
        expected.insert (expected.end(), a.begin(), a.end());
        output.insert (output.end(), b.begin(), b.end());
    }
    EXPECT_EQ (output, expected);
    // Neither empty block may write through the channel pointer it is given.
    EXPECT_EQ (dummy, 0.5f);
}

TEST_P (VoiceEffectRules, ABlockWithoutScratchMemoryPassesUnchanged)
{
    const auto input = kickLike (14400, 0.8);
    // Whole blocks only where half the report is given, so no shorter last block fits in it.
    const std::vector<float> wholeBlocks (input.begin(), input.begin() + (long) (input.size() / 512 * 512));
    // With no scratch at all, or with half of what a block of 512 needs, the effect must hand the
    // block back untouched rather than process part of it.
    for (const bool none : { true, false })
    {
        auto effect = makeActive();
        EffectRig rig { *effect };
        effect->reset();
        // None at all, or half the report: short of what a block of the prepared size needs.
        rig.arena.reset (none ? 0 : rig.reportedBytes / 2);
        const auto& signal = none ? input : wholeBlocks;
        EXPECT_EQ (rig.process (signal, 512), signal) << (none ? "no scratch" : "half the report");
    }
}

// Three rates, three block sizes and eight loud inputs, each input after a reset, so state from
// one input does not carry into the next.
TEST_P (VoiceEffectRules, LoudInputStaysFiniteAtEveryRateAndBlockSize)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto inputs = loudSignals (rate);
        for (const int blockSize : { 1, 37, 4096 })
        {
            auto effect = makeActive();
            EffectRig rig { *effect, { .sampleRate = rate, .maxBlockSize = blockSize } };
            for (std::size_t k = 0; k < inputs.size(); ++k)
            {
                effect->reset();
                // ASSERT stops at the first non-finite sample, naming the rate, block size and
                // input.
                for (const auto y : rig.process (inputs[k]))
                    ASSERT_TRUE (std::isfinite (y)) << rate << " Hz, blocks of " << blockSize << ", input " << k;
            }
        }
    }
}

// The used effect has processed a kick before its reset; the fresh one has never run; both must
// then give the same samples bit for bit.
TEST_P (VoiceEffectRules, ResetReturnsToTheStateOfAFreshEffect)
{
    const auto input = kickLike (14400, 0.8);
    auto used = makeActive();
    EffectRig usedRig { *used };
    usedRig.process (input);
    used->reset();

    auto fresh = GetParam().make (blocks);
    EffectRig freshRig { *fresh };
    EXPECT_EQ (usedRig.process (input), freshRig.process (input));
}

// The setting changes while the effect is idle; the fresh effect is built after the change, so any
// glide from the old setting to the new one would show as a difference.
TEST_P (VoiceEffectRules, AfterAnIdleStretchTheNextSoundStartsAtTheCurrentSettingsWithoutAGlide)
{
    const auto input = kickLike (14400, 0.8);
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

// Runs every test above once per case, named by caseName.
INSTANTIATE_TEST_SUITE_P (VoiceEffects, VoiceEffectRules, ::testing::ValuesIn (effectCases()), caseName);

// The transient shaper is declared second, yet its section must come last; it adds no amount, so
// only the exciter's mix and the compressor's amount follow, in declaration order.
TEST (VoiceEffectsInAChain, TheTransientShapersSectionComesLastAndTheAmountsFollowTheChain)
{
    VoiceEffectBlocks blocks;
    auto& snare = blocks.snareA.chainParams;
    using Chain = dsp::FixedVoiceEffectsChain<dsp::ExciterEffect, dsp::TransientShaperEffect, dsp::CompressorEffect>;
    // The arena holds exactly what the chain reports it places, so placement must fit in that many
    // bytes.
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
    // The chain lives in the arena, which never runs destructors, so it is destroyed by hand
    // before the arena goes.
    chain->~Chain();
}
