#pragma once

#include "FloatParameterKinds.h"
#include "blocks/FilterParams.h"

#include <core/OptionalPointer.h>
#include <params/BoolParameter.h>
#include <params/ParamHolder.h>

#include <array>
#include <string_view>

namespace quenz::dsp
{
/** A note length the reverb's pre-delay can lock to. */
struct PreDelayRhythm
{
    std::string_view name;
    std::string_view label; // what the host and the editor show
    double beats; // length in quarter-note beats
};

/**
 * The pre-delay rhythms, shortest label first. The pre-delay rhythm parameter (-1 to 5)
 * selects entry int(value + 1): -1 up to just below 0 is "1/32", 4 is "1/8", 5 is "1/8 D".
 */
inline constexpr std::array<PreDelayRhythm, 7> preDelayRhythms { {
    { "Thirty-Second", "1/32", 0.125 },
    { "Sixteenth Triplet", "1/16 T", 1.0 / 6.0 },
    { "Sixteenth", "1/16", 0.25 },
    { "Sixteenth Dot", "1/16 D", 0.375 },
    { "Eighth Triplet", "1/8 T", 1.0 / 3.0 },
    { "Eighth", "1/8", 0.5 },
    { "Eighth Dot", "1/8 D", 0.75 },
} };

/**
 * The rhythm entry a pre-delay rhythm value selects: int(value + 1), cut toward zero.
 * Values outside -1 to 5 are limited to the first or last entry, and NaN selects the first,
 * so any value a host or a modulation can produce yields a valid index. Allocation-free.
 */
[[nodiscard]] int getPreDelayRhythmIndex (float value) noexcept;

/** The label of the entry the value selects ("1/8" for 4). */
[[nodiscard]] juce::String preDelayRhythmToText (float value);

/**
 * Typed text: a rhythm label (surrounding blanks ignored) gives the value that selects it
 * (its index - 1: "1/32" gives -1, "1/8" gives 4); any other text gives 0.
 */
[[nodiscard]] float preDelayRhythmFromText (const juce::String& text);

/** The reverb send: the "Reverb" group inside "Send Effects". */
struct ReverbParams : qlib::params::ParamHolder
{
    /** Creates the ten parameters and registers them in this group; parent adds the group. */
    explicit ReverbParams (qlib::params::ParamHolder& parent);

    qlib::core::OptionalPointer<TweakTimeMsParameter> decay;
    qlib::core::OptionalPointer<PercentParameter> size;
    qlib::core::OptionalPointer<PercentParameter> modAmount;
    qlib::core::OptionalPointer<PercentParameter> dampAmount;
    qlib::core::OptionalPointer<TweakFreqParameter> transFreq;
    qlib::core::OptionalPointer<TweakTimeMsParameter> preDelay;
    /** -1 to 5, shown as the label of the rhythm it selects (preDelayRhythms). */
    qlib::core::OptionalPointer<FloatParameterBase> preDelayRhythm;
    /** While on (0.5 or more) the pre-delay follows preDelayRhythm and the tempo instead of preDelay. */
    qlib::core::OptionalPointer<qlib::params::BoolParameter> preDelaySync;
    qlib::core::OptionalPointer<PercentParameter> dampWidth;
    /** "-inf" (silence) at -60 dB. */
    qlib::core::OptionalPointer<MixerGainParameter> level;
};

/** What every voice send shares: the reverb and the sends' low and high cut. Group "Send Effects". */
struct SendEffectsParams : qlib::params::ParamHolder
{
    /** Builds the reverb group and the two cutoffs and registers them here: "Reverb", lowCut, highCut. */
    explicit SendEffectsParams (qlib::params::ParamHolder& parent);

    ReverbParams reverb;
    qlib::core::OptionalPointer<TweakFreqParameter> lowCut;
    qlib::core::OptionalPointer<TweakFreqParameter> highCut;
};

/** The limiter of the main bus and of every auxiliary bus: one set of parameters serves all seventeen. */
struct MasterLimiterParams
{
    /** Creates the five parameters; the "Mixer" group registers them. */
    MasterLimiterParams();

    qlib::core::OptionalPointer<GainParameter> drive;
    qlib::core::OptionalPointer<TweakTimeMsParameter> release;
    qlib::core::OptionalPointer<TweakGainParameter> driveOffset;
    qlib::core::OptionalPointer<TweakGainParameter> knee;
    qlib::core::OptionalPointer<TweakFreqParameter> hpf;
};

/** The clipper of the main bus and of every auxiliary bus. */
struct MasterClipperParams
{
    /** Creates the two parameters; the "Mixer" group registers them. */
    MasterClipperParams();

    qlib::core::OptionalPointer<TweakGainParameter> ceiling;
    qlib::core::OptionalPointer<TweakGainParameter> gain;
};

/** The main bus chain: filter, limiter, clipper. Not a group: "Mixer" registers its parameters. */
struct MasterEffectsParams
{
    MasterEffectsParams();

    /** Cutoffs centred on 1 kHz ("- master filter lpf cutoff" ...), shown in Hz and kHz. */
    FilterParams filter;
    MasterLimiterParams limiter;
    MasterClipperParams clipper;
};

/**
 * The "Mixer" group: the 25 global parameters of the mixer, the last the host sees.
 * Host order: the ten reverb parameters, send_low_cut, send_high_cut, the master filter's
 * cutoffs and resonance, the limiter's five, the clipper's two, duck_release, master_gain,
 * bypass.
 */
struct MixerParams : qlib::params::ParamHolder
{
    /** Builds and registers the whole group; the caller adds it to parent (the state's root). */
    explicit MixerParams (qlib::params::ParamHolder& parent);

    SendEffectsParams sendEffects;
    MasterEffectsParams masterEffects;
    /** The auxiliary buses' chains share the master limiter and clipper. */
    MasterLimiterParams* auxLimiterParams = nullptr;
    MasterClipperParams* auxClipperParams = nullptr;
    qlib::core::OptionalPointer<TweakTimeMsParameter> duckRelease;
    /** "-inf" (silence) at -25 dB. */
    qlib::core::OptionalPointer<MixerGainParameter> masterGain;
    qlib::core::OptionalPointer<qlib::params::BoolParameter> bypass;
};
} // namespace quenz::dsp
