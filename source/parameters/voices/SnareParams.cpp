/*
 * Builds both snare groups: each binds to its voice slot, then, once its declared members exist,
 * adds the chain blocks and the mixer.
 */
#include "SnareParams.h"

namespace quenz::dsp
{
SnareAParams::SnareAParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Snare_A)
{
    addBlocks (chainParams.disperser, chainParams.exciter, chainParams.saturation, chainParams.compressor, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);
}

SnareBParams::SnareBParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Snare_B)
{
    // Same block order as snare a.
    addBlocks (chainParams.disperser, chainParams.exciter, chainParams.saturation, chainParams.compressor, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);
}
} // namespace quenz::dsp
