#pragma once

// The parameter blocks the voice-effect tests build their effects on: those of real voices, with
// their defaults, in a tree of their own.

#include <params/ParamHolder.h>
#include <parameters/voices/HatParams.h>
#include <parameters/voices/KickParams.h>
#include <parameters/voices/SnareParams.h>
#include <parameters/voices/TomParams.h>

#include <initializer_list>
#include <utility>

namespace quenz::test
{
struct VoiceEffectBlocks
{
    qlib::params::ParamHolder root;
    dsp::KickAParams kickA { root };
    dsp::SnareAParams snareA { root };
    dsp::HatAParams<0> hatA { root };
    dsp::TomParams<0> tomLow { root };
};

/** Stores a plain value in a parameter as a preset or the state does (exactly, within its range). */
template <typename Parameter>
void setPlain (const qlib::core::OptionalPointer<Parameter>& parameter, float plainValue)
{
    parameter->setPlainValueExact (plainValue);
}
} // namespace quenz::test
