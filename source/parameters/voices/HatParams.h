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

    HatChainParams chainParams;
    VoiceMixerParams mixerParams;
};

namespace detail
{
    /** What sets the closed hat b (0) and the open hat (1) apart. */
    template <int Variant>
    struct HatBVariant;

    template <>
    struct HatBVariant<0>
    {
        static constexpr Voice voice = Voice::High_Hat_Closed_B;
        static constexpr const char* fmDepthText = " depth";

        static constexpr float brightnessDefault = 6000.0f;
        static constexpr float loCutDefault = 2000.0f;
        static constexpr float fmDepthDefault = 0.5f;
        static constexpr float decayStart = 10.0f;
        static constexpr float decayEnd = 150.0f;
        static constexpr float decaySkew = 0.3562072f; // 30 ms
        static constexpr float decayDefault = 38.01f;
        static constexpr float pulseAttackDefault = 1.0f;

        static constexpr float ringModRate = 35.0f;
        static constexpr float ringModDelay = 0.5f;
        static constexpr float tilt = 0.0f;
        static constexpr float transients = 0.5f;
    };

    template <>
    struct HatBVariant<1>
    {
        static constexpr Voice voice = Voice::High_Hat_Open;
        static constexpr const char* fmDepthText = " balance metal";

        static constexpr float brightnessDefault = 7500.0f;
        static constexpr float loCutDefault = 5000.0f;
        static constexpr float fmDepthDefault = 0.4f;
        static constexpr float decayStart = 200.0f;
        static constexpr float decayEnd = 1400.0f;
        static constexpr float decaySkew = 0.791744f; // 700 ms
        static constexpr float decayDefault = 850.0f;
        static constexpr float pulseAttackDefault = 0.700001f;

        static constexpr float ringModRate = 25.0f;
        static constexpr float ringModDelay = 0.90001f;
        static constexpr float tilt = 0.25f;
        static constexpr float transients = 0.0f;
    };
} // namespace detail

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
    using Differences = detail::HatBVariant<Variant>;

    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit HatBParams (qlib::params::ParamHolder& parent);

    /**
     * Not a parameter: the open-hat voice de-normalises the value of `attack` (0 to 1) through
     * it to an attack time in ms, 1 to 100 with 25 at mid-travel. Hat b holds it unread.
     */
    const juce::NormalisableRange<float> attackRange = createSkewedRange (1.0f, 100.0f, 0.4891425f);

    Param<FreqParameter> brightness = make.freq ("brightness", " brightness", createSkewedRange (750.0f, 25000.0f, 0.3980179f), Differences::brightnessDefault); // 5000 Hz
    Param<FreqParameter> lo_cut = make.freq ("lo_cut", " cutoff", createSkewedRange (1000.0f, 15000.0f, 0.3103284f), Differences::loCutDefault); // 2500 Hz
    Param<TimeMsParameter> decay = make.time ("decay", " decay", createSkewedRange (Differences::decayStart, Differences::decayEnd, Differences::decaySkew), Differences::decayDefault);
    Param<PercentParameter> pitch = make.percent ("pitch", " repitch", 0.5f);
    /** metal_osc0 to metal_osc3, shown 1 to 4; 100 to 4000 Hz with 650 Hz at mid-travel. */
    std::array<Param<TweakFreqParameter>, 4> metal_osc {
        make.tweakFreq ("metal_osc0", " metal osc 1", createSkewedRange (100.0f, 4000.0f, 0.3538607f), 1150.0f),
        make.tweakFreq ("metal_osc1", " metal osc 2", createSkewedRange (100.0f, 4000.0f, 0.3538607f), 820.0f),
        make.tweakFreq ("metal_osc2", " metal osc 3", createSkewedRange (100.0f, 4000.0f, 0.3538607f), 317.0f),
        make.tweakFreq ("metal_osc3", " metal osc 4", createSkewedRange (100.0f, 4000.0f, 0.3538607f), 465.0f),
    };
    Param<TweakTimeMsParameter> pulse_width = make.tweakTime ("pulse_width", " pulse width", createLinearRange (0.5f, 3.0f), 0.8f);
    Param<TweakTimeMsParameter> pulse_attack = make.tweakTime ("pulse_attack", " pulse attack", createLinearRange (0.1f, 1.5f), Differences::pulseAttackDefault);
    Param<FloatParameterBase> res_rfb = make.plain ("res_rfb", " resonator feedback", hatResonatorFeedbackRange(), 75000.0f, &resistorToText, &parseMetric); // ohms
    Param<FloatParameterBase> res_rmult = make.twoDecimals ("res_rmult", " resonator scale", createSkewedRange (0.1f, 10.0f, 0.2890648f), 0.6f); // 1

    HatChainParams chainParams;
    VoiceMixerParams mixerParams;

    // After the mixer channel (see above).
    Param<PercentParameter> attack = unregistered.percent ("attack", " attack", 0.1f); // open hat only
    Param<PercentParameter> fm_depth = unregistered.percent ("fm_depth", Differences::fmDepthText, Differences::fmDepthDefault);
    Param<PercentParameter> bal_extra_noise = unregistered.percent ("bal_extra_noise", " balance noise", 0.5f); // open hat only
    Param<TweakFreqParameter> bal_cutoff = unregistered.tweakFreq ("bal_cutoff", " balance cutoff", createSkewedRange (4000.0f, 20000.0f, 2.409421f), 12000.0f); // open hat only; 16000 Hz: the control favours the top
};

extern template struct HatBParams<0>;
extern template struct HatBParams<1>;
} // namespace quenz::dsp
