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
 * The clap group ("clap_", "clap"): thirteen synthesis parameters, the disperser chain's
 * blocks and the mixer channel, 57 host parameters, declared (and so registered) in the host's
 * order; the blocks follow with the compressor ahead of the transient shaper, unlike the chain.
 */
struct ClapParams : ParamGroup
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit ClapParams (qlib::params::ParamHolder& parent);

    Param<FreqParameter> resfreq = make.freq ("resfreq", " pitch", createCentredRange (150.0f, 8000.0f, 1000.0f), 1000.0f);
    /** 2 to 8 and continuous, so a stored value may be fractional; the text shows the count it rounds to. */
    Param<FloatParameterBase> numHands = make.plain ("num_hands", " hands", createLinearRange (2.0f, 8.0f), 5.0f, &integerToText, &parseInteger);
    Param<TimeMsParameter> spread = make.time ("spread", " spread", createCentredRange (5.0f, 50.0f, 30.0f), 40.01f);
    Param<TimeMsParameter> early_decay = make.time ("early_decay", " early decay", createCentredRange (4.0f, 30.0f, 8.0f), 7.4f);
    Param<TimeMsParameter> late_decay = make.time ("late_decay", " late decay", createCentredRange (4.0f, 400.0f, 40.0f), 35.01f);
    /** The hands' timing offsets, 0.5 to 2 with three decimals; the identifiers count from 0, the names from 1. */
    std::array<Param<FloatParameterBase>, 4> hands_off {
        make.plain ("hands_off0", " hands offset 1", createLinearRange (0.5f, 2.0f), 1.1f, &formatThreeDecimals, &parseNumber),
        make.plain ("hands_off1", " hands offset 2", createLinearRange (0.5f, 2.0f), 1.2f, &formatThreeDecimals, &parseNumber),
        make.plain ("hands_off2", " hands offset 3", createLinearRange (0.5f, 2.0f), 0.985f, &formatThreeDecimals, &parseNumber),
        make.plain ("hands_off3", " hands offset 4", createLinearRange (0.5f, 2.0f), 1.05f, &formatThreeDecimals, &parseNumber),
    };
    Param<TweakTimeMsParameter> env_early_att = make.tweakTime ("env_early_att", " envelope att early", createCentredRange (0.01f, 10.0f, 1.25f), 0.051f);
    Param<TweakTimeMsParameter> env_late_att = make.tweakTime ("env_late_att", " envelope att late", createCentredRange (0.01f, 10.0f, 1.25f), 0.051f);
    Param<PercentParameter> res_rmult = make.percent ("res_rmult", " resonator scale", 0.6f);
    /** The resonator's feedback resistor, in ohms. */
    Param<FloatParameterBase> resonatorRfb = make.plain ("res_rfb", " resonator feedback", createCentredRange (50000.0f, 500000.0f, 150000.0f), 80000.0f, &resistorToTextNoDecimals, &parseMetric);

    DisperserChainParams chainParams {
        .disperser = { unregistered, { .freq = 400.01f, .q = 0.2f } },
        .exciter = { unregistered, { .mix = 0.25f, .tone = 1200.0f, .drive = 0.5f, .depth = 0.33f } },
        .saturation = { unregistered, { .saturation = 0.0f, .bassboost = 0.0f, .bias = 1.0f } },
        .transientShaper = { unregistered, { .trans = 0.5f, .pump = 0.5f, .speed = 0.5f } },
        .compressor = { unregistered, { .amount = 0.1f, .speed = 10.0f } },
        .filter = { unregistered },
    };
    VoiceMixerParams mixerParams { *this, unregistered };
};
} // namespace quenz::dsp
