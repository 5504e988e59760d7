#pragma once

#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamFactory.h"

#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The transient shaper's settings, for all eighteen voices: "<voice>transients_trans", "_pump"
 * and "_speed", all unipolar percents, in that order (member and host order). "speed" is shown
 * as "env" ("snare a transient shaper env").
 *
 * Built from the voice's unregistered parameter factory and the voice's defaults; the voice
 * registers the block (registerParameters).
 */
struct TransientShaperParams
{
    /** A voice's defaults. */
    struct Defaults
    {
        float trans;
        float pump;
        float speed;
    };

    TransientShaperParams (const ParamFactory& voice, const Defaults& defaults)
        : trans (voice.percent ("transients_trans", " transient shaper transients", defaults.trans)),
          pump (voice.percent ("transients_pump", " transient shaper pump", defaults.pump)),
          speed (voice.percent ("transients_speed", " transient shaper env", defaults.speed))
    {
    }

    /** Adds the members to the voice's group in the host's order. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (trans, pump, speed); }

    Param<PercentParameter> trans;
    Param<PercentParameter> pump;
    Param<PercentParameter> speed;
};
} // namespace quenz::dsp
