/*
 * Registers the block voice's chain blocks in host order, then adds the mixer channel last.
 */
#include "BlockParams.h"

namespace quenz::dsp
{
BlockParams::BlockParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Block)
{
    addBlocks (chainParams.disperser, chainParams.exciter, chainParams.saturation, chainParams.compressor, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);
}
} // namespace quenz::dsp
