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
#include <string_view>

namespace quenz::dsp
{
/** The hat effect chain: ring mod, exciter, tilt EQ, saturation, transient shaper, filter. */
using HatChainParams = RingModChainParams<RingModChainLayout::Hat>;

/** Every hat's resonator feedback resistor: 10 to 100 kΩ with 30 kΩ at mid-travel. */
[[nodiscard]] inline juce::NormalisableRange<float> hatResonatorFeedbackRange()
{
    return createSkewedRange (10000.0f, 100000.0f, 0.4608454f);
}

template <int Variant>
struct HatAParams;

/**
 * The hat a group: nine synthesis parameters, the hat chain's blocks and the mixer channel,
 * 54 host parameters, declared (and so registered) in the host's order; the blocks follow with
 * the exciter ahead of the ring modulator, unlike the chain. Skewed ranges keep their stored
 * skews; the comment gives the value each puts at mid-travel.
 */
template <>
struct HatAParams<0> : ParamGroup
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit HatAParams (qlib::params::ParamHolder& parent);

    Param<FreqParameter> brightness = make.freq ("brightness", " brightness", createSkewedRange (750.0f, 25000.0f, 0.3980179f), 10000.0f); // 5000 Hz
    Param<PercentParameter> pitch = make.bipolarPercent ("pitch", " repitch", 0.0f);
    Param<TimeMsParameter> decay = make.time ("decay", " decay", createSkewedRange (10.0f, 150.0f, 0.4499655f), 33.0f); // 40 ms
    Param<PercentParameter> tone = make.percent ("tone", " tone", 0.0f);
    Param<FreqParameter> lo_cut = make.freq ("lo_cut", " cutoff", createSkewedRange (750.0f, 15000.0f, 0.3305201f), 7000.0f); // 2500 Hz
    Param<TweakTimeMsParameter> pulse_width = make.tweakTime ("pulse_width", " pulse width", createSkewedRange (0.5f, 5.0f, 0.3154649f), 2.0f); // 1 ms
    Param<TweakTimeMsParameter> pulse_attack = make.tweakTime ("pulse_attack", " pulse attack", createSkewedRange (0.1f, 10.0f, 0.2890648f), 2.0f); // 1 ms
    Param<FloatParameterBase> res_rmult = make.twoDecimals ("res_rmult", " resonator scale", createSkewedRange (0.1f, 10.0f, 0.1820879f), 0.6f); // 0.32
    Param<FloatParameterBase> res_rfb = make.plain ("res_rfb", " resonator feedback", hatResonatorFeedbackRange(), 82000.0f, &resistorToText, &parseMetric); // ohms

    HatChainParams chainParams {
        .ringMod = { unregistered, { .rate = 25.0f, .delay = 0.5f, .lowCut = 250.01f } },
        .exciter = { unregistered, { .mix = 0.15f, .tone = 2500.0f, .drive = 0.65f, .depth = 0.3f } },
        .tilt = { unregistered, { .tilt = 0.0f, .tone = 4000.0f } },
        .saturation = { unregistered, { .saturation = 0.0f, .bassboost = 0.0f, .bias = 0.5f } },
        .transientShaper = { unregistered, { .trans = 0.5f, .pump = 0.5f, .speed = 0.0f } },
        .filter = { unregistered },
    };
    VoiceMixerParams mixerParams { *this, unregistered };
};

/** What sets the closed hat b and the open hat apart: its slot, a name, defaults and the decay range. */
struct HatBDifferences
{
    Voice voice;
    std::string_view fmDepthText;
    float brightness;
    float loCut;
    float fmDepth;
    float decayStart;
    float decayEnd;
    float decaySkew;
    float decay;
    float pulseAttack;
    float ringModRate;
    float ringModDelay;
    float tilt;
    float transients;
};

/** Hat b, then the open hat; their decay skews put 30 ms and 700 ms at mid-travel. */
inline constexpr std::array<HatBDifferences, 2> hatBDifferences { {
    // clang-format off
    { .voice = Voice::High_Hat_Closed_B, .fmDepthText = " depth", .brightness = 6000.0f, .loCut = 2000.0f, .fmDepth = 0.5f,
      .decayStart = 10.0f, .decayEnd = 150.0f, .decaySkew = 0.3562072f, .decay = 38.01f, .pulseAttack = 1.0f,
      .ringModRate = 35.0f, .ringModDelay = 0.5f, .tilt = 0.0f, .transients = 0.5f },
    { .voice = Voice::High_Hat_Open, .fmDepthText = " balance metal", .brightness = 7500.0f, .loCut = 5000.0f, .fmDepth = 0.4f,
      .decayStart = 200.0f, .decayEnd = 1400.0f, .decaySkew = 0.791744f, .decay = 850.0f, .pulseAttack = 0.700001f,
      .ringModRate = 25.0f, .ringModDelay = 0.90001f, .tilt = 0.25f, .transients = 0.0f },
    // clang-format on
} };

/**
 * One layout for two voices: HatBParams<0> is the closed hat b ("hat_b_", "hat b"),
 * HatBParams<1> the open hat ("hat_open_", "hat op"). They differ in a few defaults, in the
 * decay range and in how many of the four open-hat parameters (attack, fm_depth,
 * bal_extra_noise, bal_cutoff) they register.
 *
 * Host order: the synthesis parameters as declared, then ring mod, exciter, tilt EQ,
 * saturation, transient shaper, filter; the mixer channel; then
 * - hat b: fm_depth only. Its attack, bal_extra_noise and bal_cutoff are made but never
 *   registered (the host's parameter list is fixed): the group keeps owning them, so they
 *   stay at their defaults, are not saved and are deleted with the group.
 * - hat op: attack, fm_depth, bal_extra_noise, bal_cutoff.
 * Those four come after the mixer channel, so they are made unregistered and the builder adds
 * them last.
 */
template <int Variant>
struct HatBParams : ParamGroup
{
    static_assert (Variant == 0 || Variant == 1, "HatBParams<0> is hat b, HatBParams<1> the open hat");
    static constexpr HatBDifferences differences = hatBDifferences[Variant];

    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit HatBParams (qlib::params::ParamHolder& parent);

    /**
     * Not a parameter: the open-hat voice de-normalises the value of `attack` (0 to 1) through
     * it to an attack time in ms, 1 to 100 with 25 at mid-travel. Hat b holds it unread.
     */
    const juce::NormalisableRange<float> attackRange = createSkewedRange (1.0f, 100.0f, 0.4891425f);

    Param<FreqParameter> brightness = make.freq ("brightness", " brightness", createSkewedRange (750.0f, 25000.0f, 0.3980179f), differences.brightness); // 5000 Hz
    Param<FreqParameter> lo_cut = make.freq ("lo_cut", " cutoff", createSkewedRange (1000.0f, 15000.0f, 0.3103284f), differences.loCut); // 2500 Hz
    Param<TimeMsParameter> decay = make.time ("decay", " decay", createSkewedRange (differences.decayStart, differences.decayEnd, differences.decaySkew), differences.decay);
    Param<PercentParameter> pitch = make.percent ("pitch", " repitch", 0.5f);
    /** metal_osc0 to metal_osc3, shown 1 to 4; 100 to 4000 Hz with 650 Hz at mid-travel. */
    std::array<Param<TweakFreqParameter>, 4> metal_osc {
        make.tweakFreq ("metal_osc0", " metal osc 1", createSkewedRange (100.0f, 4000.0f, 0.3538607f), 1150.0f),
        make.tweakFreq ("metal_osc1", " metal osc 2", createSkewedRange (100.0f, 4000.0f, 0.3538607f), 820.0f),
        make.tweakFreq ("metal_osc2", " metal osc 3", createSkewedRange (100.0f, 4000.0f, 0.3538607f), 317.0f),
        make.tweakFreq ("metal_osc3", " metal osc 4", createSkewedRange (100.0f, 4000.0f, 0.3538607f), 465.0f),
    };
    Param<TweakTimeMsParameter> pulse_width = make.tweakTime ("pulse_width", " pulse width", createLinearRange (0.5f, 3.0f), 0.8f);
    Param<TweakTimeMsParameter> pulse_attack = make.tweakTime ("pulse_attack", " pulse attack", createLinearRange (0.1f, 1.5f), differences.pulseAttack);
    Param<FloatParameterBase> res_rfb = make.plain ("res_rfb", " resonator feedback", hatResonatorFeedbackRange(), 75000.0f, &resistorToText, &parseMetric); // ohms
    Param<FloatParameterBase> res_rmult = make.twoDecimals ("res_rmult", " resonator scale", createSkewedRange (0.1f, 10.0f, 0.2890648f), 0.6f); // 1

    HatChainParams chainParams {
        .ringMod = { unregistered, { .rate = differences.ringModRate, .delay = differences.ringModDelay, .lowCut = 1000.01f } },
        .exciter = { unregistered, { .mix = 0.10001f, .tone = 5000.0f, .drive = 0.5f, .depth = 0.2700001f } },
        .tilt = { unregistered, { .tilt = differences.tilt, .tone = 4000.01f } },
        .saturation = { unregistered, { .saturation = 0.0f, .bassboost = 0.0f, .bias = 0.5f } },
        .transientShaper = { unregistered, { .trans = differences.transients, .pump = 0.5f, .speed = 0.5f } },
        .filter = { unregistered },
    };
    VoiceMixerParams mixerParams { *this, unregistered };

    // After the mixer channel (see above).
    Param<PercentParameter> attack = unregistered.percent ("attack", " attack", 0.1f); // open hat only
    Param<PercentParameter> fm_depth = unregistered.percent ("fm_depth", differences.fmDepthText, differences.fmDepth);
    Param<PercentParameter> bal_extra_noise = unregistered.percent ("bal_extra_noise", " balance noise", 0.5f); // open hat only
    Param<TweakFreqParameter> bal_cutoff = unregistered.tweakFreq ("bal_cutoff", " balance cutoff", createSkewedRange (4000.0f, 20000.0f, 2.409421f), 12000.0f); // open hat only; 16000 Hz: the control favours the top
};

extern template struct HatBParams<0>;
extern template struct HatBParams<1>;
} // namespace quenz::dsp
