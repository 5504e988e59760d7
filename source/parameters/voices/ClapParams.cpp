/*
 * Registers the clap's chain blocks, compressor ahead of transient shaper, then the mixer channel
 * last.
 */
#include "ClapParams.h"

namespace quenz::dsp
{
ClapParams::ClapParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Clap)
{
    addBlocks (chainParams.disperser, chainParams.exciter, chainParams.saturation, chainParams.compressor, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);
}
} // namespace quenz::dsp
