#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamGroup.h"
#include "parameters/ParameterRanges.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/ParamHolder.h>

#include <array>

namespace quenz::dsp
{
/** What tells the two toms apart: their slot and the defaults that differ. */
struct TomDifferences
{
    Voice voice;
    float rumbleLowCut;
    float rumbleHighCut;
    float rumbleGain;
    float pitchLow;
    float pitchHigh;
    float makeupGain;
};

/** Tom low, then tom high. */
inline constexpr std::array<TomDifferences, 2> tomDifferences { {
    // clang-format off
    { .voice = Voice::Tom_Low, .rumbleLowCut = 154.0f, .rumbleHighCut = 402.0f, .rumbleGain = 12.0f, .pitchLow = 65.0f, .pitchHigh = 130.0f, .makeupGain = 0.0f },
    { .voice = Voice::Tom_High, .rumbleLowCut = 268.0f, .rumbleHighCut = 723.0f, .rumbleGain = 3.0f, .pitchLow = 100.0f, .pitchHigh = 200.0f, .makeupGain = 4.0f },
    // clang-format on
} };

/**
 * A tom group: fourteen synthesis parameters, the drive chain's blocks and the mixer channel,
 * 56 host parameters. TomParams<0> is tom low ("tom_low_", "tom low"), TomParams<2> tom high
 * ("tom_high_", "tom high"); the two differ only in their prefixes and a few defaults.
 * Members are declared (and so registered) in the host's order; the blocks follow with the
 * compressor ahead of the transient shaper, unlike the chain. Skewed ranges keep their stored
 * skews; the comment gives the value each puts at mid-travel.
 *
 * `pitch` is a 0..1 control whose frequency mapping (toFrequency, used by the editor to show a
 * note name) runs between the current values of pitchLow and pitchHigh. That mapping holds
 * this structure's address, so a TomParams never moves: it is neither copyable nor movable
 * (as every ParamHolder).
 */
template <int Index>
struct TomParams : ParamGroup
{
    static_assert (Index == 0 || Index == 2, "TomParams<0> is tom low, TomParams<2> tom high");
    static constexpr TomDifferences differences = tomDifferences[Index / 2];

    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit TomParams (qlib::params::ParamHolder& parent);

    /**
     * The frequency of `pitch` at the 0..1 value x: pitchLow + x × (pitchHigh − pitchLow), from
     * the limits' current values (plain value plus host modulation and humanize offset, clamped
     * to the range). Neither orders nor clamps: with pitchLow above pitchHigh the frequency falls
     * as x rises. Reads two atomics; allocates nothing.
     */
    [[nodiscard]] double pitchMapping (double x) const noexcept;

    Param<PercentParameter> rumble = make.percent ("rumble", " rumble", 0.65f);
    Param<PercentParameter> pitch = make.percent ("pitch", " frequency", 0.65f);
    Param<FloatParameterBase> q = make.twoDecimals ("q", " length", createSkewedRange (0.1f, 2.0f, 0.6075418f), 0.3f); // 1/√2
    Param<PercentParameter> sustain = make.percent ("sustain", " sustain", 0.5f);
    Param<FreqParameter> pulseCutoff = make.freq ("pulse_cutoff", " pulse cutoff", createSkewedRange (100.0f, 10000.0f, 0.289064825f), 3800.0f); // 1000 Hz
    Param<TweakTimeMsParameter> pulseWidth = make.tweakTime ("pulse_width", " pulse width", createSkewedRange (0.1f, 10.0f, 0.289064825f), 1.8f); // 1 ms
    Param<TweakGainParameter> pulseGain = make.tweakGain ("pulse_gain", " pulse gain", createLinearRange (-12.0f, 12.0f), -4.0f);
    Param<TweakFreqParameter> rumbleLowCut = make.tweakFreq ("rumble_low_cut", " rumble cutoff 1", createSkewedRange (50.0f, 5000.0f, 0.289064825f), differences.rumbleLowCut); // 500 Hz
    Param<TweakFreqParameter> rumbleHighCut = make.tweakFreq ("rumble_high_cut", " rumble cutoff 2", createSkewedRange (100.0f, 10000.0f, 0.289064825f), differences.rumbleHighCut); // 1000 Hz
    Param<TweakGainParameter> rumbleGain = make.tweakGain ("rumble_gain", " rumble gain", createLinearRange (-24.0f, 24.0f), differences.rumbleGain);
    Param<TweakFreqParameter> pitchLow = make.tweakFreq ("pitch_low", " pitch low", createSkewedRange (50.0f, 800.0f, 0.43067655f), differences.pitchLow); // 200 Hz
    Param<TweakFreqParameter> pitchHigh = make.tweakFreq ("pitch_high", " pitch high", createSkewedRange (60.0f, 1000.0f, 0.555647731f), differences.pitchHigh); // 330 Hz
    Param<TweakFreqParameter> makeupCutoff = make.tweakFreq ("makeup_cutoff", " makeup cutoff", createSkewedRange (500.0f, 10000.0f, 0.402837127f), 1000.0f); // 2200 Hz
    Param<TweakGainParameter> makeupGain = make.tweakGain ("makeup_gain", " makeup gain", createLinearRange (-12.0f, 12.0f), differences.makeupGain);

    DriveChainParams chainParams {
        .exciter = { unregistered, { .mix = 0.25f, .tone = 1100.0f, .drive = 0.5f, .depth = 0.35f } },
        .transistorDrive = { unregistered, { .amount = 0.1f } },
        .saturation = { unregistered, { .saturation = 0.4f, .bassboost = 0.0f, .bias = 0.01f } },
        .transientShaper = { unregistered, { .trans = 1.0f, .pump = 0.0f, .speed = 0.3f } },
        .compressor = { unregistered, { .amount = 0.35f, .speed = 14.0f } },
        .filter = { unregistered },
    };
    VoiceMixerParams mixerParams { *this, unregistered };
};

extern template struct TomParams<0>;
extern template struct TomParams<2>;

using TomLowParams = TomParams<0>;
using TomHighParams = TomParams<2>;
} // namespace quenz::dsp
