/*
 * Registers a conga group's drive-chain blocks, then its mixer channel.
 */
#include "CongaParams.h"

namespace quenz::dsp
{
template <int Index>
CongaParams<Index>::CongaParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, voice)
{
    addBlocks (chainParams.exciter, chainParams.transistorDrive, chainParams.saturation, chainParams.compressor, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);
}

// The constructor is defined only here, so indices other than these two fail at link time.
template struct CongaParams<0>;
template struct CongaParams<2>;
} // namespace quenz::dsp
