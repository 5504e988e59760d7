#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/ParamHolder.h>

#include <array>

namespace quenz::dsp
{
/**
 * The clap group ("clap_", "clap"): thirteen synthesis parameters, the disperser chain's
 * blocks and the mixer channel, 57 host parameters.
 *
 * Members are declared (and created) in the order below. The host order differs in two places:
 * - res_rmult comes before resonatorRfb;
 * - the compressor's three parameters come before the transient shaper's.
 * Host order: resfreq, numHands, spread, early_decay, late_decay, hands_off[0..3],
 * env_early_att, env_late_att, res_rmult, resonatorRfb, disperser (3), exciter (4),
 * saturation (3), compressor (3), transient shaper (3), filter (3), mixer channel group (25).
 */
struct ClapParams : qlib::params::ParamHolder
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit ClapParams (qlib::params::ParamHolder& parent);

    qlib::core::OptionalPointer<FreqParameter> resfreq; // shown as "pitch"
    /** 2 to 8 and continuous, shown as the nearest whole number. */
    qlib::core::OptionalPointer<FloatParameterBase> numHands;
    qlib::core::OptionalPointer<TimeMsParameter> spread;
    qlib::core::OptionalPointer<TimeMsParameter> early_decay;
    qlib::core::OptionalPointer<TimeMsParameter> late_decay;
    /** clap_hands_off0 to clap_hands_off3, shown as "hands offset 1" to "hands offset 4". */
    std::array<qlib::core::OptionalPointer<FloatParameterBase>, 4> hands_off;
    qlib::core::OptionalPointer<TweakTimeMsParameter> env_early_att;
    qlib::core::OptionalPointer<TweakTimeMsParameter> env_late_att;
    /** The resonator's feedback resistor, in ohms. */
    qlib::core::OptionalPointer<FloatParameterBase> resonatorRfb;
    qlib::core::OptionalPointer<PercentParameter> res_rmult; // shown as "resonator scale"

    DisperserChainParams chainParams;
    VoiceMixerParams mixerParams;
};
} // namespace quenz::dsp
