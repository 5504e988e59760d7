/*
 * Registers the ride and crash chain blocks, then their mixer channels. Both constructors use one
 * block order and differ only in the voice slot.
 */
#include "RideCrashParams.h"

namespace quenz::dsp
{
RideParams::RideParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Ride)
{
    // Saturation goes ahead of the cymbal EQ to keep the host's order.
    addBlocks (chainParams.ringMod, chainParams.tilt, chainParams.saturation, chainParams.cymbalEQ, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);
}

CrashParams::CrashParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Crash)
{
    addBlocks (chainParams.ringMod, chainParams.tilt, chainParams.saturation, chainParams.cymbalEQ, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);
}
} // namespace quenz::dsp
