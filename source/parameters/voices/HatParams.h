#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/ParamHolder.h>

#include <array>

namespace quenz::dsp
{
/** The hat effect chain: ring mod, exciter, tilt EQ, saturation, transient shaper, filter. */
using HatChainParams = RingModChainParams<RingModChainLayout::Hat>;

template <int Variant>
struct HatAParams;

/**
 * The hat a group: nine synthesis parameters, the hat chain's blocks and the mixer channel,
 * 54 host parameters.
 *
 * Host order: brightness, pitch, decay, tone, lo_cut, pulse_width, pulse_attack, res_rmult,
 * res_rfb; then the exciter ahead of the ring modulator (unlike the chain), tilt EQ,
 * saturation, transient shaper, filter; then the mixer channel.
 */
template <>
struct HatAParams<0> : qlib::params::ParamHolder
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit HatAParams (qlib::params::ParamHolder& parent);

    qlib::core::OptionalPointer<FreqParameter> brightness;
    qlib::core::OptionalPointer<FreqParameter> lo_cut; // shown as "cutoff"
    qlib::core::OptionalPointer<PercentParameter> tone;
    qlib::core::OptionalPointer<PercentParameter> pitch; // bipolar; shown as "repitch"
    qlib::core::OptionalPointer<TimeMsParameter> decay;
    qlib::core::OptionalPointer<TweakTimeMsParameter> pulse_width;
    qlib::core::OptionalPointer<TweakTimeMsParameter> pulse_attack;
    qlib::core::OptionalPointer<FloatParameterBase> res_rfb; // ohms; shown as "resonator feedback"
    qlib::core::OptionalPointer<FloatParameterBase> res_rmult; // shown as "resonator scale"

    HatChainParams chainParams;
    VoiceMixerParams mixerParams;
};

/**
 * One layout for two voices: HatBParams<0> is the closed hat b ("hat_b_", "hat b"),
 * HatBParams<1> the open hat ("hat_open_", "hat op"). They differ in a few defaults, in the
 * decay range and in how many of the four open-hat parameters (attack, fm_depth,
 * bal_extra_noise, bal_cutoff) they register.
 *
 * Host order: brightness, lo_cut, decay, pitch, metal_osc[0..3], pulse_width, pulse_attack,
 * res_rfb, res_rmult; ring mod, exciter, tilt EQ, saturation, transient shaper, filter; the
 * mixer channel; then
 * - hat b: fm_depth only. Its attack, bal_extra_noise and bal_cutoff are made but never
 *   registered (the host's parameter list is fixed): the group keeps owning them, so they
 *   stay at their defaults, are not saved and are deleted with the group.
 * - hat op: attack, fm_depth, bal_extra_noise, bal_cutoff.
 */
template <int Variant>
struct HatBParams : qlib::params::ParamHolder
{
    static_assert (Variant == 0 || Variant == 1, "HatBParams<0> is hat b, HatBParams<1> the open hat");

    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit HatBParams (qlib::params::ParamHolder& parent);

    /**
     * Not a parameter: the open-hat voice de-normalises the value of `attack` (0 to 1) through
     * it to an attack time in ms, 1 to 100 with 25 at mid-travel. Hat b holds it unread.
     */
    const juce::NormalisableRange<float> attackRange;

    qlib::core::OptionalPointer<FreqParameter> brightness;
    qlib::core::OptionalPointer<FreqParameter> lo_cut; // shown as "cutoff"
    qlib::core::OptionalPointer<PercentParameter> attack; // open hat only
    qlib::core::OptionalPointer<PercentParameter> fm_depth; // "hat b depth", "hat op balance metal"
    qlib::core::OptionalPointer<PercentParameter> pitch; // shown as "repitch"
    qlib::core::OptionalPointer<TimeMsParameter> decay;
    std::array<qlib::core::OptionalPointer<TweakFreqParameter>, 4> metal_osc; // metal_osc0 to metal_osc3, shown 1 to 4
    qlib::core::OptionalPointer<TweakTimeMsParameter> pulse_width;
    qlib::core::OptionalPointer<TweakTimeMsParameter> pulse_attack;
    qlib::core::OptionalPointer<FloatParameterBase> res_rfb; // ohms; shown as "resonator feedback"
    qlib::core::OptionalPointer<FloatParameterBase> res_rmult; // shown as "resonator scale"
    qlib::core::OptionalPointer<PercentParameter> bal_extra_noise; // open hat only; shown as "balance noise"
    qlib::core::OptionalPointer<TweakFreqParameter> bal_cutoff; // open hat only; shown as "balance cutoff"

    HatChainParams chainParams;
    VoiceMixerParams mixerParams;
};

extern template struct HatBParams<0>;
extern template struct HatBParams<1>;
} // namespace quenz::dsp
