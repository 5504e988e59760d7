#pragma once

// The parameter blocks the voice-effect tests build their effects on: those of real voices, with
// their defaults, in the plug-in's own voice tree.

#include <dsp/common/CPU_Features.h>
#include <support/VoiceParamsTree.h>

#include <memory>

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

/** Stores a plain value in a parameter as a preset or the state does (exactly, within its range). */
template <typename Parameter>
void setPlain (const qlib::core::OptionalPointer<Parameter>& parameter, float plainValue)
{
    parameter->setPlainValueExact (plainValue);
}
} // namespace quenz::test
