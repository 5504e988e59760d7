/*
 * Registers each kick's chain blocks in chain order, subharmonics first, then its mixer channel.
 * The two constructors differ only in the voice slot they pass to the group.
 */
#include "KickParams.h"

namespace quenz::dsp
{
KickAParams::KickAParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Kick_A)
{
    addBlocks (chainParams.subharmonics, chainParams.exciter, chainParams.tilt, chainParams.saturation, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);
}

KickBParams::KickBParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Kick_B)
{
    addBlocks (chainParams.subharmonics, chainParams.exciter, chainParams.tilt, chainParams.saturation, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);
}
} // namespace quenz::dsp
