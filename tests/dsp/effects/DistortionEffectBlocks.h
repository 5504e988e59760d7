#pragma once

// The parameter blocks the saturation and transistor-drive tests build their effects on: those of
// real voices (kick a's saturation, tom low's drive), with their defaults, in a tree of their own.

#include <params/ParamHolder.h>
#include <parameters/voices/KickParams.h>
#include <parameters/voices/TomParams.h>

namespace quenz::test
{
struct DistortionEffectBlocks
{
    qlib::params::ParamHolder root;
    dsp::KickAParams kickA { root };
    dsp::TomParams<0> tomLow { root };

    dsp::SaturationParams& saturation() { return kickA.chainParams.saturation; }
    dsp::TransistorDriveParams& drive() { return tomLow.chainParams.transistorDrive; }
};

/** Stores a plain value in a parameter as a preset or the state does. */
template <typename Parameter>
void setPlain (const qlib::core::OptionalPointer<Parameter>& parameter, float plainValue)
{
    parameter->setPlainValueExact (plainValue);
}
} // namespace quenz::test
