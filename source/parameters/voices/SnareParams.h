/*
 * Declares the parameter groups of the two snare voices. Each member is built by the group's make
 * helper as it is declared, and the repitch group is constructed in the middle of that run. The
 * chain blocks and the mixer are created unregistered with their defaults and join the group only
 * when the constructor adds them. Both snares share the noise_ ids but give them their own ranges
 * and defaults. Snare a builds its body from modes; snare b builds it from a pulse with pitch
 * modulation and tone filters.
 */
#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamGroup.h"
#include "parameters/ParameterRanges.h"
#include "parameters/blocks/RepitchParams.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/ParamHolder.h>

#include <numbers>

namespace quenz::dsp
{
/**
 * The snare a group: sixteen synthesis parameters, the repitch group after the fourth of them,
 * the disperser chain's blocks and the mixer channel, 61 host parameters, declared (and so
 * registered) in the host's order; the blocks follow the synthesis parameters with the
 * compressor ahead of the transient shaper, unlike the chain.
 */
struct SnareAParams : ParamGroup
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit SnareAParams (qlib::params::ParamHolder& parent);

    // Same id as snare b's noise_level; a defaults to -3, below the centre argument 0, while b
    // defaults to 0.
    Param<GainParameter> noise_level = make.gain ("noise_level", " spark", createCentredRange (-30.0f, 6.0f, 0.0f), -3.0f);
    Param<TimeMsParameter> noise_decay = make.time ("noise_decay", " sizzle", createCentredRange (25.0f, 250.0f, 125.0f), 140.0f);
    Param<PercentParameter> snare_size = make.percent ("snare_size", " size", 0.7f);
    Param<TimeMsParameter> snare_decay01 = make.time ("snare_decay01", " ring", createCentredRange (50.0f, 300.0f, 100.0f), 95.0f);
    // Declared between snare_decay01 and noise_cutoff so its parameters register there; takes the
    // group and its make, with 0.23 where snare b passes 0.
    RepitchParams repitchParams { *this, make, 0.23f };
    Param<TweakFreqParameter> noise_cutoff = make.tweakFreq ("noise_cutoff", " noise cutoff", createCentredRange (500.0f, 20000.0f, 8000.0f), 8000.0f);
    Param<PercentParameter> noise_sizzle = make.percent ("noise_sizzle", " noise scale", 0.5f);
    Param<TweakTimeMsParameter> noise_attack = make.tweakTime ("noise_attack", " noise attack", createLinearRange (0.01f, 1.0f), 0.01f);
    // Centre argument √2 (about 1.414); the default 1.0 lies between it and the lower bound 0.25.
    Param<FloatParameterBase> noise_q = make.twoDecimals ("noise_q", " noise q", createCentredRange (0.25f, 5.0f, std::numbers::sqrt2_v<float>), 1.0f);
    Param<TweakFreqParameter> modes01_range = make.tweakFreq ("modes01_range", " low modes range", createCentredRange (200.0f, 400.0f, 250.0f), 250.0f);
    Param<FloatParameterBase> modes01_m1mult = make.twoDecimals ("modes01_m1mult", " low modes offset", createCentredRange (1.0f, 4.0f, 2.0f), 1.95f);
    Param<FloatParameterBase> modes01_pitch = make.twoDecimals ("modes01_pitch", " low modes mod", createLinearRange (0.0f, 20.0f), 13.0f);
    Param<TweakTimeMsParameter> modes01_pitchspeed = make.tweakTime ("modes01_pitchspeed", " low modes env", createCentredRange (1.0f, 10.0f, 4.0f), 4.0f);
    // Two separate ranges for the high modes: osc 1 spans 100–400 Hz with default 186, and osc 2
    // spans 200–800 Hz with default 335.
    Param<TweakFreqParameter> exmodes_f0 = make.tweakFreq ("exmodes_f0", " high modes osc 1", createCentredRange (100.0f, 400.0f, 200.0f), 186.0f);
    Param<TweakFreqParameter> exmodes_f1 = make.tweakFreq ("exmodes_f1", " high modes osc 2", createCentredRange (200.0f, 800.0f, 400.0f), 335.0f);
    Param<TweakTimeMsParameter> exmodes_decay = make.tweakTime ("exmodes_decay", " high modes decay", createCentredRange (10.0f, 50.0f, 25.0f), 25.0f);
    Param<TweakGainParameter> exmodes_level = make.tweakGain ("exmodes_level", " high modes level", createLinearRange (-12.0f, 12.0f), 0.0f);

    // C++ requires designated initializers in the chain's member order, so transientShaper is
    // written before compressor here even though the constructor adds compressor first. Each block
    // gets only its defaults here; filter takes none.
    DisperserChainParams chainParams {
        .disperser = { unregistered, { .freq = 350.0f, .q = 0.3f } },
        .exciter = { unregistered, { .mix = 0.02f, .tone = 1000.0f, .drive = 0.5f, .depth = 0.5f } },
        .saturation = { unregistered, { .saturation = 0.05f, .bassboost = 0.0f, .bias = 0.01f } },
        .transientShaper = { unregistered, { .trans = 0.3f, .pump = 0.8f, .speed = 0.15f } },
        .compressor = { unregistered, { .amount = 0.25f, .speed = 15.01f } },
        .filter = { unregistered },
    };
    // Also unregistered; the constructor adds it after every block, so the mixer's parameters come
    // last in the group.
    VoiceMixerParams mixerParams { *this, unregistered };
};

/**
 * The snare b group: fifteen synthesis parameters, the repitch group after the fourth of them,
 * the disperser chain's blocks (compressor ahead of transient shaper) and the mixer channel,
 * 60 host parameters, declared (and so registered) in the host's order.
 */
struct SnareBParams : ParamGroup
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit SnareBParams (qlib::params::ParamHolder& parent);

    // Narrower decay range than snare a (20–200 against 25–250 ms), with a default of 95 ms, above
    // its centre argument 75.
    Param<GainParameter> noise_level = make.gain ("noise_level", " spark", createCentredRange (-30.0f, 6.0f, 0.0f), 0.0f);
    Param<TimeMsParameter> noise_decay = make.time ("noise_decay", " sizzle", createCentredRange (20.0f, 200.0f, 75.0f), 95.0f);
    // Only snare b has a tuned frequency: range 150–250 Hz, default 174.6.
    Param<FreqParameter> snare_freq = make.freq ("snare_freq", " frequency", createCentredRange (150.0f, 250.0f, 180.0f), 174.6f);
    Param<PercentParameter> snare_decay = make.percent ("snare_decay", " body", 0.33f);
    // Same position as in snare a, after the fourth synthesis parameter; passes 0 where snare a
    // passes 0.23.
    RepitchParams repitchParams { *this, make, 0.0f };
    // Same id and bounds as snare a's noise_cutoff, but centre argument 2000 and default 10000,
    // where a has 8000 for both.
    Param<TweakFreqParameter> noise_cutoff = make.tweakFreq ("noise_cutoff", " noise cutoff", createCentredRange (500.0f, 20000.0f, 2000.0f), 10000.0f);
    Param<PercentParameter> noise_sizzle = make.percent ("noise_sizzle", " noise scale", 0.9f);
    Param<TweakTimeMsParameter> noise_attack = make.tweakTime ("noise_attack", " noise attack", createLinearRange (0.01f, 1.0f), 0.2f);
    Param<TweakFreqParameter> noise_low_cut = make.tweakFreq ("noise_low_cut", " noise low cut", createCentredRange (100.0f, 10000.0f, 1000.0f), 1000.1f);
    Param<TweakTimeMsParameter> pulse_width = make.tweakTime ("pulse_width", " pulse width", createCentredRange (0.1f, 1.0f, 0.45f), 0.5f);
    Param<TweakTimeMsParameter> pulse_attack = make.tweakTime ("pulse_attack", " pulse attack", createCentredRange (0.1f, 2.0f, 0.7f), 0.35f);
    Param<TweakTimeMsParameter> pulse_decay = make.tweakTime ("pulse_decay", " pulse decay", createCentredRange (0.5f, 10.0f, 4.0f), 1.0f);
    Param<TweakTimeMsParameter> pitchmod_decay = make.tweakTime ("pitchmod_decay", " pitch mod decay", createCentredRange (0.1f, 2.0f, 0.7f), 0.5f);
    Param<FloatParameterBase> pitchmod_scale = make.twoDecimals ("pitchmod_scale", " pitch mod scale", createLinearRange (0.0f, 20.0f), 10.0f);
    Param<TweakFreqParameter> tone_damp = make.tweakFreq ("tone_damp", " tone damp", createCentredRange (10.0f, 125.0f, 25.0f), 100.0f);
    Param<TweakFreqParameter> tone_low_cut = make.tweakFreq ("tone_low_cut", " tone low cut", createCentredRange (20.0f, 200.0f, 64.0f), 80.0f);

    // Defaults differ from snare a: compressor amount 0, saturation 0.5 with bias 1.0, exciter mix
    // 0.25.
    DisperserChainParams chainParams {
        .disperser = { unregistered, { .freq = 400.01f, .q = 0.35f } },
        .exciter = { unregistered, { .mix = 0.25f, .tone = 1100.0f, .drive = 0.5f, .depth = 0.33f } },
        .saturation = { unregistered, { .saturation = 0.5f, .bassboost = 0.0f, .bias = 1.0f } },
        .transientShaper = { unregistered, { .trans = 0.4f, .pump = 0.6f, .speed = 0.6f } },
        .compressor = { unregistered, { .amount = 0.0f, .speed = 12.01f } },
        .filter = { unregistered },
    };
    // As in snare a, added last by the constructor.
    VoiceMixerParams mixerParams { *this, unregistered };
};
} // namespace quenz::dsp
