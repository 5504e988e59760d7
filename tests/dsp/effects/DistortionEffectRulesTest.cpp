// What the saturation and the transistor drive owe their owner whatever they do to the sound: the
// host's block size does not change the output, long and empty blocks are handled, scratch memory
// stays within the report (a refusal costs nothing but the effect), loud input at any rate stays
// finite, a reset returns to the fresh state, and process never allocates (the effect rig runs
// every block under the allocation guard).

#include "DistortionEffectBlocks.h"

#include <dsp/effects/SaturationEffect.h>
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

struct EffectCase
{
    std::string name;
    std::function<std::unique_ptr<dsp::VoiceEffect> (DistortionEffectBlocks&)> make;
    std::function<void (DistortionEffectBlocks&)> activate; // a setting at which the effect does something
    std::function<void (DistortionEffectBlocks&)> change; // a later change that starts a ramp or a fade
    float splitTolerance; // how far block splits may move the output
};

void PrintTo (const EffectCase& effectCase, std::ostream* os)
{
    *os << effectCase.name;
}

std::vector<EffectCase> effectCases()
{
    return {
        // The saturation gates silence block by block, so splits may differ below -120 dBFS.
        { "Saturation",
          [] (DistortionEffectBlocks& b) { return std::make_unique<dsp::SaturationEffect> (b.saturation()); },
          [] (DistortionEffectBlocks& b) { setPlain (b.saturation().saturation, 0.7f); },
          [] (DistortionEffectBlocks& b) { setPlain (b.saturation().saturation, 0.0f); },
          1.0e-6f },
        { "TransistorDrive",
          [] (DistortionEffectBlocks& b) { return std::make_unique<dsp::TransistorDriveEffect> (b.drive()); },
          [] (DistortionEffectBlocks& b) { setPlain (b.drive().amount, 0.5f); },
          [] (DistortionEffectBlocks& b) { setPlain (b.drive().amount, 0.0f); },
          0.0f },
    };
}

/** A kick-like test signal: a falling sine with a click of noise, 0.3 s at 48 kHz. */
std::vector<float> kickLike()
{
    return mix (decayingSine (55.0, 48000.0, 14400, 0.4, 0.8), noiseBurst (14400, 0, 240, 7, 0.3));
}

struct DistortionEffectRules : ::testing::TestWithParam<EffectCase>
{
    std::unique_ptr<dsp::VoiceEffect> makeActive()
    {
        GetParam().activate (blocks);
        return GetParam().make (blocks);
    }

    DistortionEffectBlocks blocks;
};

std::string caseName (const ::testing::TestParamInfo<EffectCase>& info)
{
    return info.param.name;
}

void expectNear (const std::vector<float>& actual, const std::vector<float>& expected, float tolerance)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR (actual[i], expected[i], tolerance) << i;
}
} // namespace

TEST_P (DistortionEffectRules, BlockSplitsGiveTheSameOutputWithParametersHeldStill)
{
    const auto input = kickLike();
    std::vector<std::vector<float>> outputs;
    for (const int split : { 1, 17, 512 })
    {
        auto effect = makeActive();
        EffectRig rig { *effect };
        effect->reset();
        outputs.push_back (rig.process (input, split));
        EXPECT_LE (rig.mostBytesUsed, rig.reportedBytes);
    }
    EXPECT_NE (outputs[0], input);
    // A fade-in after a reset may span the first block, whatever its length; nothing after it differs.
    for (auto& output : outputs)
        output.erase (output.begin(), output.begin() + 32);
    expectNear (outputs[1], outputs[0], GetParam().splitTolerance);
    expectNear (outputs[2], outputs[0], GetParam().splitTolerance);
}

TEST_P (DistortionEffectRules, ABlockLongerThanPreparedRunsInPiecesWithinTheScratchReport)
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

TEST_P (DistortionEffectRules, EmptyBlocksChangeNothing)
{
    const auto input = kickLike();
    auto plain = makeActive();
    auto interrupted = GetParam().make (blocks);
    EffectRig plainRig { *plain, { .maxBlockSize = 480 } };
    EffectRig interruptedRig { *interrupted, { .maxBlockSize = 480 } };
    plain->reset();
    interrupted->reset();

    std::vector<float> expected, output;
    float dummy = 0.5f;
    float* dummyChannels[] { &dummy };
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
    EXPECT_EQ (dummy, 0.5f);
}

TEST_P (DistortionEffectRules, ABlockWithoutScratchMemoryPassesUnchanged)
{
    auto effect = makeActive();
    EffectRig rig { *effect };
    effect->reset();
    // Half the report: short of what a block of the prepared size needs.
    rig.arena.reset (rig.reportedBytes / 2);
    auto input = kickLike();
    input.resize (input.size() / 512 * 512);
    EXPECT_EQ (rig.process (input, 512), input);
}

TEST_P (DistortionEffectRules, LoudInputStaysFiniteAtEveryRateAndBlockSize)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto n = (std::size_t) (0.25 * rate);
        std::vector<float> steps (n);
        for (std::size_t i = 0; i < n; ++i)
            steps[i] = i < n / 4 ? 0.0f : i < n / 2 ? 99.0f : i < 3 * n / 4 ? -99.0f : 0.0f;
        const std::vector<std::vector<float>> inputs {
            steps,
            whiteNoise (n, 3, 1.0),
            sine (100.0, rate, n, 64.0),
            sine (3000.0, rate, n, 64.0),
            sine (15000.0, rate, n, 64.0),
        };

        for (const int blockSize : { 1, 37, 4096 })
        {
            auto effect = makeActive();
            EffectRig rig { *effect, { .sampleRate = rate, .maxBlockSize = blockSize } };
            for (std::size_t k = 0; k < inputs.size(); ++k)
            {
                effect->reset();
                for (const auto y : rig.process (inputs[k]))
                    ASSERT_TRUE (std::isfinite (y)) << rate << " Hz, blocks of " << blockSize << ", input " << k;
            }
        }
    }
}

TEST_P (DistortionEffectRules, ResetReturnsToTheStateOfAFreshEffect)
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

TEST_P (DistortionEffectRules, AfterAnIdleStretchTheNextSoundStartsAtTheCurrentSettings)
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

INSTANTIATE_TEST_SUITE_P (Distortion, DistortionEffectRules, ::testing::ValuesIn (effectCases()), caseName);
