/*
 * Registers the rim's disperser-chain blocks, with the compressor ahead of the transient shaper,
 * then its mixer channel.
 */
#include "RimParams.h"

namespace quenz::dsp
{
RimParams::RimParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Rimshot)
{
    addBlocks (chainParams.disperser, chainParams.exciter, chainParams.saturation, chainParams.compressor, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);
}
} // namespace quenz::dsp
