/*
 * Sets each hat group's registration order: its chain blocks, then the mixer channel. Both hat b
 * variants then add their trailing open-hat parameters; how many depends on the variant.
 */
#include "HatParams.h"

namespace quenz::dsp
{
HatAParams<0>::HatAParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::High_Hat_Closed_A)
{
    // The exciter goes ahead of the ring modulator here, the reverse of hat b, to match the host's
    // list.
    addBlocks (chainParams.exciter, chainParams.ringMod, chainParams.tilt, chainParams.saturation, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);
}

template <int Variant>
HatBParams<Variant>::HatBParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, differences.voice)
{
    // The ring modulator leads, as in the chain.
    addBlocks (chainParams.ringMod, chainParams.exciter, chainParams.tilt, chainParams.saturation, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);
    // Hat b's sound has no use for attack, bal_extra_noise and bal_cutoff.
    if constexpr (Variant == 0)
        add (fm_depth);
    else
        add (attack, fm_depth, bal_extra_noise, bal_cutoff);
}

// These explicit instantiations pair with the header's extern declarations, so both variants are
// compiled only in this file.
template struct HatBParams<0>;
template struct HatBParams<1>;
} // namespace quenz::dsp
