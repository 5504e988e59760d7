#pragma once

// The parameter blocks the voice-effect tests build their effects on: those of real voices, with
// their defaults, in the plug-in's own voice tree; and a fixture for an effect on one of them.

#include <dsp/common/CPU_Features.h>
#include <support/EffectRig.h>
#include <support/ParamSetters.h>
#include <support/VoiceParamsTree.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quenz::test
{
struct VoiceEffectBlocks : VoiceParamsTree
{
    // Held as the processor holds it, so the effects that read it (the disperser) find it alive
    // instead of making and logging a new one each.
    std::shared_ptr<CPU_Features> cpuFeatures = CPU_Features::get_shared_instance();

    dsp::KickAParams& kickA = voices.kickA;
    dsp::SnareAParams& snareA = voices.snareA;
    dsp::HatAParams<0>& hatA = voices.hatA;
    dsp::CrashParams& crash = voices.crash;
    dsp::TomParams<0>& tomLow = voices.tomLow;
};

/**
 * One effect on a parameter block of the voice tree (the one paramsIn picks), prepared at 48 kHz
 * with blocks of 480, and rendered from a reset as its owner starts each sound.
 */
template <typename Effect, typename Params>
struct EffectFromResetTest : ::testing::Test
{
    explicit EffectFromResetTest (Params& (*paramsIn) (VoiceEffectBlocks&) )
        : params (paramsIn (blocks))
    {
    }

    /** After a reset: the signal in blocks of blockSize (the prepared size when 0). */
    std::vector<float> renderFromReset (const std::vector<float>& input, int blockSize = 0)
    {
        effect.reset();
        return rig.process (input, blockSize);
    }

    VoiceEffectBlocks blocks;
    Params& params;
    Effect effect { params };
    EffectRig rig { effect, { .maxBlockSize = 480 } };
};
} // namespace quenz::test
