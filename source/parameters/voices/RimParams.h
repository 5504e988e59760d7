#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/MetricParameter.h>
#include <params/ParamHolder.h>

#include <array>

namespace quenz::dsp
{
/**
 * The rim group ("rim_", "rim"): seventeen synthesis parameters for the two-resonator circuit,
 * the disperser chain's blocks and the mixer channel, 61 host parameters.
 *
 * Element i of every two-element member belongs to resonator i: its identifier ends in the
 * digit i, its display name carries the number i + 1 ("rim_res_fb0", "rim resonator 1 res fb").
 * Resistances are in ohms and capacitances in farads, shown with a metric prefix.
 *
 * Members are declared (and created) in the order below. The host order differs in two places:
 * - snappy, created first, is registered fourth, after decay;
 * - the compressor's three parameters come before the transient shaper's.
 */
struct RimParams : qlib::params::ParamHolder
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit RimParams (qlib::params::ParamHolder& parent);

    template <typename Parameter>
    using PerResonator = std::array<qlib::core::OptionalPointer<Parameter>, 2>;

    qlib::core::OptionalPointer<PercentParameter> snappy;
    qlib::core::OptionalPointer<PercentParameter> pitch1;
    qlib::core::OptionalPointer<PercentParameter> pitch2;
    qlib::core::OptionalPointer<PercentParameter> decay;
    qlib::core::OptionalPointer<FreqParameter> cutoff; // "rim_low_cut"
    PerResonator<FloatParameterBase> resonatorRfb; // feedback resistances, "rim_res_fb<i>"
    PerResonator<FloatParameterBase> resonatorRg; // gain resistances, "rim_res_rg<i>"
    PerResonator<qlib::params::MetricParameter> resonatorC58; // "rim_res_c58<i>"
    PerResonator<qlib::params::MetricParameter> resonatorC59; // "rim_res_c59<i>"
    PerResonator<TweakFreqParameter> feedbackCutoff; // "rim_fb_cut<i>"
    PerResonator<TweakGainParameter> oscGain; // output balances, "rim_osc_gain<i>"

    DisperserChainParams chainParams;
    VoiceMixerParams mixerParams;
};
} // namespace quenz::dsp
