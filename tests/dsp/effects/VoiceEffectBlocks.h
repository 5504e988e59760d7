#pragma once

// The parameter blocks the voice-effect tests build their effects on: those of real voices, with
// their defaults, in the plug-in's own voice tree.

#include <support/VoiceParamsTree.h>

namespace quenz::test
{
struct VoiceEffectBlocks : VoiceParamsTree
{
    dsp::KickAParams& kickA = voices.kickA;
    dsp::SnareAParams& snareA = voices.snareA;
    dsp::HatAParams<0>& hatA = voices.hatA;
    dsp::TomParams<0>& tomLow = voices.tomLow;
};

/** Stores a plain value in a parameter as a preset or the state does (exactly, within its range). */
template <typename Parameter>
void setPlain (const qlib::core::OptionalPointer<Parameter>& parameter, float plainValue)
{
    parameter->setPlainValueExact (plainValue);
}
} // namespace quenz::test
