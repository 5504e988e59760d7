#pragma once

#include "ChainParams.h"
#include "parameters/CircuitValueText.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamGroup.h"
#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/ParamHolder.h>

#include <array>

namespace quenz::dsp
{
/**
 * The kick a group: ten synthesis parameters, the kick effect chain's blocks and the mixer
 * channel, 58 host parameters, declared (and so registered) in the host's order: the synthesis
 * parameters, the chain's blocks in chain order, the mixer channel. The first five float
 * parameters (frequency, length, q_val, tone, cutoff) are the voice's main parameters.
 * Skewed ranges keep their stored skews; the comment gives the value each puts at mid-travel.
 */
struct KickAParams : ParamGroup
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit KickAParams (qlib::params::ParamHolder& parent);

    Param<FreqParameter> frequency = make.freq ("frequency", " frequency", createSkewedRange (25.0f, 200.0f, 0.8180679f), 50.0f); // 100 Hz
    Param<PercentParameter> length = make.percent ("length", " length", 0.41f);
    Param<FloatParameterBase> q_val = make.twoDecimals ("q_val", " shape", createSkewedRange (0.1f, 3.0f, 0.4432563f), 0.45f); // 0.7071
    Param<FreqParameter> tone = make.freq ("tone", " click", createSkewedRange (300.0f, 7000.0f, 0.2670825f), 3000.0f); // 800 Hz
    Param<FreqParameter> cutoff = make.freq ("cutoff", " tame", createSkewedRange (50.0f, 10000.0f, 0.2238789f), 1800.0f); // 500 Hz
    /** The resonator drives; the names count from 1, two blanks before the digit: saved automation lanes show these names. */
    std::array<Param<FloatParameterBase>, 3> drive {
        make.twoDecimals ("drive0", " resonator drive drive  1", createSkewedRange (0.5f, 4.0f, 0.8180679f), 2.0f), // 2
        make.twoDecimals ("drive1", " resonator drive drive  2", createSkewedRange (0.5f, 4.0f, 0.8180679f), 2.0f),
        make.twoDecimals ("drive2", " resonator drive drive  3", createSkewedRange (0.5f, 4.0f, 0.8180679f), 2.0f),
    };
    Param<TweakTimeMsParameter> portamento = make.tweakTime ("portamento", " resonator portam", createSkewedRange (1.0f, 200.0f, 0.4945807f), 50.1f); // 50 ms
    Param<FloatParameterBase> damp_range = make.twoDecimals ("damp_range", " resonator damp", createSkewedRange (0.1f, 10.0f, 0.2890648f), 0.5f); // 1

    SubharmonicsChainParams chainParams {
        .subharmonics = { unregistered, { .amount = 0.45f, .depth = 0.7f, .inHpf = 5.0f, .inLpf = 250.01f, .outLpf = 110.01f, .attack = 0.1000001f, .release = 10.0f } },
        .exciter = { unregistered, { .mix = 0.4f, .tone = 550.01f, .drive = 0.5f, .depth = 0.33f } },
        .tilt = { unregistered, { .tilt = 0.0f, .tone = 500.01f } },
        .saturation = { unregistered, { .saturation = 0.2f, .bassboost = 6.0f, .bias = 0.01f } },
        .transientShaper = { unregistered, { .trans = 0.5f, .pump = 0.5f, .speed = 0.25f } },
        .filter = { unregistered },
    };
    VoiceMixerParams mixerParams { *this, unregistered };
};

/**
 * The kick b group: eleven synthesis parameters, the kick effect chain's blocks and the mixer
 * channel, 59 host parameters, declared (and so registered) in the host's order. The first five
 * float parameters (frequency, decay, pitch_mod, tone, trig_amp) are the voice's main parameters.
 */
struct KickBParams : ParamGroup
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit KickBParams (qlib::params::ParamHolder& parent);

    /**
     * Not a parameter: the voice maps the value of `decay` (0 to 1) through this range to its
     * decay constant, 0 to 0.0144 with 0.0135 at mid-travel.
     */
    const juce::NormalisableRange<float> decayRange = createSkewedRange (0.0f, 0.0144f, 10.740065f);

    Param<FreqParameter> frequency = make.freq ("frequency", " frequency", createSkewedRange (32.0f, 200.0f, 0.5532948f), 55.001f); // 80 Hz
    Param<PercentParameter> decay = make.percent ("decay", " length", 0.3f);
    Param<PercentParameter> pitch_mod = make.percent ("pitch_mod", " body", 0.7f);
    Param<FreqParameter> tone = make.freq ("tone", " click", createSkewedRange (300.0f, 7000.0f, 0.2670825f), 1900.0f); // 800 Hz
    Param<PercentParameter> trig_amp = make.percent ("trig_amp", " drive", 0.65f);
    Param<TweakFreqParameter> pulse_cutoff = make.tweakFreq ("pulse_cutoff", " pulse cutoff", createSkewedRange (20.0f, 20000.0f, 0.1471797f), 500.0f); // 200 Hz
    Param<TweakTimeMsParameter> pulse_width = make.tweakTime ("pulse_width", " pulse width", createSkewedRange (0.1f, 10.0f, 0.2890648f), 1.0f); // 1 ms
    Param<FloatParameterBase> pitch_mod_scale = make.twoDecimals ("pitch_mod_scale", " pitch mod scale", createLinearRange (0.0f, 25.0f), 12.5f);
    Param<TweakTimeMsParameter> pitch_mod_decay = make.tweakTime ("pitch_mod_decay", " pitch mod decay", createSkewedRange (1.0f, 100.0f, 0.2890648f), 8.5f); // 10 ms
    // Resistances in ohms.
    Param<FloatParameterBase> resonatorRfb = make.plain ("res_rfb", " resonator feedback", createLinearRange (500000.0f, 1000000.0f), 1000000.0f, &resistorToTextNoDecimals, &parseMetric);
    Param<FloatParameterBase> resonatorRg = make.plain ("res_rg", " resonator res gain", createLinearRange (53500.0f, 75000.0f), 53800.0f, &resistorToText, &parseMetric);

    SubharmonicsChainParams chainParams {
        .subharmonics = { unregistered, { .amount = 0.31f, .depth = 0.6667f, .inHpf = 30.0f, .inLpf = 80.0f, .outLpf = 90.0f, .attack = 0.25f, .release = 13.0f } },
        .exciter = { unregistered, { .mix = 0.17f, .tone = 550.01f, .drive = 0.5f, .depth = 0.33f } },
        .tilt = { unregistered, { .tilt = 0.0f, .tone = 500.01f } },
        .saturation = { unregistered, { .saturation = 0.0f, .bassboost = 7.00001f, .bias = 0.66f } },
        .transientShaper = { unregistered, { .trans = 0.5f, .pump = 0.5f, .speed = 0.0f } },
        .filter = { unregistered },
    };
    VoiceMixerParams mixerParams { *this, unregistered };
};
} // namespace quenz::dsp
