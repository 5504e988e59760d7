#pragma once

#include "FloatParameterKinds.h"
#include "ParamGroup.h"
#include "ParameterRanges.h"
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

/**
 * The reverb send: the "Reverb" group, which joins the send effects group at once. Skewed
 * ranges keep their stored skews; the comment gives the value each puts at mid-travel.
 */
struct ReverbParams : ParamGroup
{
    explicit ReverbParams (ParamGroup& sendEffects);

    Param<TweakTimeMsParameter> decay = make.tweakTime ("reverb_send_decay", "reverb send decay", createSkewedRange (300.0f, 5000.0f, 0.6816047f), 1500.0f); // 2000 ms
    Param<PercentParameter> size = make.percent ("reverb_send_size", "reverb send size", 0.3f);
    Param<PercentParameter> modAmount = make.percent ("reverb_mod_amount", "reverb send mod", 0.5f);
    Param<PercentParameter> dampAmount = make.percent ("reverb_damp_amount", "reverb send damp", 0.25f);
    Param<TweakFreqParameter> transFreq = make.tweakFreq ("reverb_trans_freq", "reverb send crossover", createSkewedRange (400.0f, 4000.0f, 0.4802008f), 2000.1f); // 1250 Hz
    Param<TweakTimeMsParameter> preDelay = make.tweakTime ("reverb_send_predelay", "reverb send predelay time", createLinearRange (0.0f, 330.0f), 0.0f);
    /** -1 to 5, shown as the label of the rhythm it selects (preDelayRhythms); 4 is "1/8". */
    Param<FloatParameterBase> preDelayRhythm = make.plain ("reverb_send_predelay_rhythm", "reverb send predelay rhythm", createLinearRange (-1.0f, 5.0f), 4.0f, &preDelayRhythmToText, &preDelayRhythmFromText);
    /** While on (0.5 or more) the pre-delay follows preDelayRhythm and the tempo instead of preDelay. */
    Param<qlib::params::BoolParameter> preDelaySync = make.toggle ("reverb_send_predelay_sync", "reverb send predelay sync", false);
    Param<PercentParameter> dampWidth = make.percent ("reverb_damp_width", "reverb send width", 1.0f);
    /** "-inf" (silence) at -60 dB. */
    Param<MixerGainParameter> level = make.mixerGain ("reverb_level", "reverb send level", createLinearRange (-60.0f, 0.0f), -18.0f, -60.0f);
};

/**
 * What every voice send shares: the reverb and the sends' low and high cut. Group "Send
 * Effects", which joins the mixer group at once: "Reverb", lowCut, highCut.
 */
struct SendEffectsParams : ParamGroup
{
    explicit SendEffectsParams (ParamGroup& mixer);

    ReverbParams reverb { *this };
    Param<TweakFreqParameter> lowCut = make.tweakFreq ("send_low_cut", "send low cut", createSkewedRange (20.0f, 1000.0f, 0.8414356f), 180.01f); // 450 Hz
    Param<TweakFreqParameter> highCut = make.tweakFreq ("send_high_cut", "send high cut", createSkewedRange (100.0f, 20000.0f, 0.2950987f), 9000.0f); // 2000 Hz
};

/**
 * The limiter of the main bus and of every auxiliary bus: one set of parameters serves all
 * seventeen. Made with the master effects' factory ("master_" + "limiter_drive" ...), in member
 * order.
 */
struct MasterLimiterParams
{
    explicit MasterLimiterParams (const ParamFactory& master);

    Param<GainParameter> drive;
    Param<TweakTimeMsParameter> release;
    Param<TweakGainParameter> driveOffset;
    Param<TweakGainParameter> knee;
    Param<TweakFreqParameter> hpf;
};

/** The clipper of the main bus and of every auxiliary bus, made like the limiter. */
struct MasterClipperParams
{
    explicit MasterClipperParams (const ParamFactory& master);

    Param<TweakGainParameter> ceiling;
    Param<TweakGainParameter> gain;
};

/**
 * The main bus chain: filter, limiter, clipper, their parameters made in that order. Not a
 * group: built with the mixer group's factory, its parameters register there as they are made.
 */
struct MasterEffectsParams
{
    /** Parameters owned by their members, registered nowhere. */
    MasterEffectsParams();

    /** master: the factory to make the parameters with; the block adds "master_" to its prefix. */
    explicit MasterEffectsParams (const ParamFactory& master);

    /** Cutoffs centred on 1 kHz ("- master filter lpf cutoff" ...), shown in Hz and kHz. */
    FilterParams filter;
    MasterLimiterParams limiter;
    MasterClipperParams clipper;
};

/**
 * The "Mixer" group: the 25 global parameters of the mixer, the last the host sees, declared
 * (and so registered) in the host's order: the ten reverb parameters, send_low_cut,
 * send_high_cut, the master filter's cutoffs and resonance, the limiter's five, the clipper's
 * two, duck_release, master_gain, bypass.
 */
struct MixerParams : ParamGroup
{
    /** Builds and registers the whole group; the caller adds it to parent (the state's root). */
    explicit MixerParams (qlib::params::ParamHolder& parent);

    SendEffectsParams sendEffects { *this };
    MasterEffectsParams masterEffects { make };
    /** The auxiliary buses' chains share the master limiter and clipper. */
    MasterLimiterParams* auxLimiterParams = &masterEffects.limiter;
    MasterClipperParams* auxClipperParams = &masterEffects.clipper;
    Param<TweakTimeMsParameter> duckRelease = make.tweakTime ("duck_release", "duck release", createSkewedRange (1.0f, 1000.0f, 0.2998515f), 40.0f); // 100 ms
    /** "-inf" (silence) at -25 dB. */
    Param<MixerGainParameter> masterGain = make.mixerGain ("master_gain", "- master level", createLinearRange (-25.0f, 6.0f), 0.0f, -25.0f);
    Param<qlib::params::BoolParameter> bypass = make.toggle ("bypass", "bypass", false);
};
} // namespace quenz::dsp
