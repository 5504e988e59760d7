#pragma once

#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamFactory.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The sub-harmonics generator's settings, for kick a and kick b: "<voice>sub_amount", "_depth",
 * "_inhpf", "_inlpf", "_outlpf", "_attack" and "_release", in that order (member and host
 * order). The amount is named by the block alone ("kick a subharmonics").
 *
 * Built from the voice's unregistered parameter factory and the voice's defaults; the voice
 * registers the block (registerParameters).
 */
struct SubharmonicsParams
{
    /** 5 to 50 Hz with 22.5 Hz at the middle of the control. */
    static constexpr float inHpfSkew = 0.7339072f;
    /** 20 to 500 Hz with 100 Hz at the middle. */
    static constexpr float lpfSkew = 0.3868528f;
    /** 0.01 to 5 ms with 1 ms at the middle, and 0.1 to 50 ms with 10 ms: the same proportion. */
    static constexpr float timeSkew = 0.4285336f;

    /** A voice's defaults; the filters in Hz, the times in ms. */
    struct Defaults
    {
        float amount;
        float depth;
        float inHpf;
        float inLpf;
        float outLpf;
        float attack;
        float release;
    };

    SubharmonicsParams (const ParamFactory& voice, const Defaults& defaults)
        : amount (voice.percent ("sub_amount", " subharmonics", defaults.amount)),
          depth (voice.percent ("sub_depth", " subharmonics depth", defaults.depth)),
          inHpf (voice.tweakFreq ("sub_inhpf", " subharmonics in hpf", createSkewedRange (5.0f, 50.0f, inHpfSkew), defaults.inHpf)),
          inLpf (voice.tweakFreq ("sub_inlpf", " subharmonics in lpf", createSkewedRange (20.0f, 500.0f, lpfSkew), defaults.inLpf)),
          outLpf (voice.tweakFreq ("sub_outlpf", " subharmonics out lpf", createSkewedRange (20.0f, 500.0f, lpfSkew), defaults.outLpf)),
          attack (voice.tweakTime ("sub_attack", " subharmonics attack", createSkewedRange (0.01f, 5.0f, timeSkew), defaults.attack)),
          release (voice.tweakTime ("sub_release", " subharmonics release", createSkewedRange (0.1f, 50.0f, timeSkew), defaults.release))
    {
    }

    /** Adds the members to the voice's group in the host's order. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (amount, depth, inHpf, inLpf, outLpf, attack, release); }

    Param<PercentParameter> amount;
    Param<PercentParameter> depth;
    Param<TweakFreqParameter> inHpf;
    Param<TweakFreqParameter> inLpf;
    Param<TweakFreqParameter> outLpf;
    Param<TweakTimeMsParameter> attack;
    Param<TweakTimeMsParameter> release;
};
} // namespace quenz::dsp
