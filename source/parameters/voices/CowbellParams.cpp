/*
 * Registers the cowbell chain's blocks, then the mixer channel, after the synthesis parameters
 * made with its members.
 */
#include "CowbellParams.h"

namespace quenz::dsp
{
CowbellParams::CowbellParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Cowbell)
{
    addBlocks (chainParams.ringMod, chainParams.tilt, chainParams.saturation, chainParams.cymbalEQ, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);
}
} // namespace quenz::dsp
