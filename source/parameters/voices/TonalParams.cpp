/*
 * Builds the tonal group on its voice slot, then adds the drive chain's blocks and the mixer after
 * the header's members.
 */
#include "TonalParams.h"

namespace quenz::dsp
{
TonalParams::TonalParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Tonal)
{
    addBlocks (chainParams.exciter, chainParams.transistorDrive, chainParams.saturation, chainParams.compressor, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);
}
} // namespace quenz::dsp
