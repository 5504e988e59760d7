#pragma once

#include "ChainParams.h"
#include "parameters/CircuitValueText.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamGroup.h"
#include "parameters/ParameterRanges.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/MetricParameter.h>
#include <params/ParamHolder.h>

#include <array>

namespace quenz::dsp
{
/**
 * The rim group ("rim_", "rim"): seventeen synthesis parameters for the two-resonator circuit,
 * the disperser chain's blocks and the mixer channel, 61 host parameters, declared (and so
 * registered) in the host's order; the blocks follow with the compressor ahead of the transient
 * shaper, unlike the chain.
 *
 * Element i of every two-element member belongs to resonator i: its identifier ends in the
 * digit i, its display name carries the number i + 1 ("rim_res_fb0", "rim resonator 1 res fb").
 * Resistances are in ohms and capacitances in farads, shown with a metric prefix. Skewed ranges
 * keep their stored skews; the comment gives the value each puts at mid-travel.
 */
struct RimParams : ParamGroup
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit RimParams (qlib::params::ParamHolder& parent);

    template <typename Parameter>
    using PerResonator = std::array<Param<Parameter>, 2>;

    Param<PercentParameter> pitch1 = make.percent ("pitch1", " pitch 1", 0.4f);
    Param<PercentParameter> pitch2 = make.percent ("pitch2", " pitch 2", 0.7f);
    Param<PercentParameter> decay = make.percent ("decay", " decay", 0.4f);
    Param<PercentParameter> snappy = make.percent ("snappy", " snappy", 0.5f);
    Param<FreqParameter> cutoff = make.freq ("low_cut", " cutoff", createSkewedRange (500.0f, 5000.0f, 0.460845411f), 2000.0f); // 1500 Hz
    PerResonator<FloatParameterBase> resonatorRfb {
        // 330 kΩ
        make.plain ("res_fb0", " resonator 1 res fb", createSkewedRange (100000.0f, 1000000.0f, 0.508054972f), 500010.0f, &resistorToText, &parseMetric),
        make.plain ("res_fb1", " resonator 2 res fb", createSkewedRange (100000.0f, 1000000.0f, 0.508054972f), 300000.0f, &resistorToText, &parseMetric),
    };
    PerResonator<FloatParameterBase> resonatorRg {
        // 2.2 kΩ
        make.plain ("res_rg0", " resonator 1 res gain", createSkewedRange (500.0f, 10000.0f, 0.402837127f), 5000.0f, &resistorToTextSingleKilo, &parseMetric),
        make.plain ("res_rg1", " resonator 2 res gain", createSkewedRange (500.0f, 10000.0f, 0.402837127f), 880.0f, &resistorToTextSingleKilo, &parseMetric),
    };
    // Capacitances shown with two decimals ("4.70 nF"); 4 nF at mid-travel.
    PerResonator<qlib::params::MetricParameter> resonatorC58 {
        make.metric ("res_c580", " resonator 1 cap 58", createSkewedRange (1.0e-9f, 9.0e-9f, 0.70669508f), 4.7e-9f, "F", 2),
        make.metric ("res_c581", " resonator 2 cap 58", createSkewedRange (1.0e-9f, 9.0e-9f, 0.70669508f), 2.2e-9f, "F", 2),
    };
    PerResonator<qlib::params::MetricParameter> resonatorC59 {
        make.metric ("res_c590", " resonator 1 cap 59", createSkewedRange (1.0e-9f, 9.0e-9f, 0.70669508f), 4.7e-9f, "F", 2),
        make.metric ("res_c591", " resonator 2 cap 59", createSkewedRange (1.0e-9f, 9.0e-9f, 0.70669508f), 4.0e-9f, "F", 2),
    };
    PerResonator<TweakFreqParameter> feedbackCutoff {
        // 1000 Hz
        make.tweakFreq ("fb_cut0", " feedback cutoff 1", createSkewedRange (100.0f, 10000.0f, 0.289064825f), 4000.1f),
        make.tweakFreq ("fb_cut1", " feedback cutoff 2", createSkewedRange (100.0f, 10000.0f, 0.289064825f), 4000.1f),
    };
    /** The resonators' output balances. */
    PerResonator<TweakGainParameter> oscGain {
        make.tweakGain ("osc_gain0", " balance res 1", createLinearRange (-12.0f, 12.0f), 3.0f),
        make.tweakGain ("osc_gain1", " balance res 2", createLinearRange (-12.0f, 12.0f), 3.0f),
    };

    DisperserChainParams chainParams {
        .disperser = { unregistered, { .freq = 400.01f, .q = 0.2f } },
        .exciter = { unregistered, { .mix = 0.5f, .tone = 1000.0f, .drive = 0.5f, .depth = 0.33f } },
        .saturation = { unregistered, { .saturation = 0.0f, .bassboost = 0.0f, .bias = 0.75f } },
        .transientShaper = { unregistered, { .trans = 0.0f, .pump = 0.5f, .speed = 0.5f } },
        .compressor = { unregistered, { .amount = 0.5f, .speed = 20.0f } },
        .filter = { unregistered },
    };
    VoiceMixerParams mixerParams { *this, unregistered };
};
} // namespace quenz::dsp
