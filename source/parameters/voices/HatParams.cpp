#include "HatParams.h"

namespace quenz::dsp
{
namespace
{
    namespace hatA
    {
        constexpr auto idPrefix = naming::voiceIdPrefix<Voice::High_Hat_Closed_A>;
        constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::High_Hat_Closed_A>;
    } // namespace hatA

    template <int Variant>
    struct HatBPrefixes
    {
        static constexpr auto idPrefix = naming::voiceIdPrefix<detail::HatBVariant<Variant>::voice>;
        static constexpr auto displayPrefix = naming::voiceDisplayPrefix<detail::HatBVariant<Variant>::voice>;
    };
} // namespace

HatAParams<0>::HatAParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::High_Hat_Closed_A),
      chainParams {
          // ring mod: rate, delay, low cut
          { hatA::idPrefix + "ring_mod_", hatA::displayPrefix, 25.0f, 0.5f, 250.01f },
          // exciter: tone, drive, depth, mix
          { hatA::idPrefix + "exciter_", hatA::displayPrefix, 2500.0f, 0.65f, 0.3f, 0.15f },
          // tilt: tone, tilt
          { hatA::idPrefix + "tilt_", hatA::displayPrefix, 4000.0f, 0.0f },
          // saturation: bass boost, bias, saturation
          { hatA::idPrefix + "sat_", hatA::displayPrefix, 0.0f, 0.5f, 0.0f },
          // transient shaper: trans, pump, speed
          { hatA::idPrefix + "transients_", hatA::displayPrefix, 0.5f, 0.5f, 0.0f },
          { hatA::idPrefix + "filter_", hatA::displayPrefix },
      },
      mixerParams (*this, hatA::idPrefix + "mixer_", hatA::displayPrefix)
{
    chainParams.exciter.registerParameters (*this);
    chainParams.ringMod.registerParameters (*this);
    chainParams.tilt.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}

template <int Variant>
HatBParams<Variant>::HatBParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Differences::voice),
      chainParams {
          // ring mod: rate, delay, low cut
          { HatBPrefixes<Variant>::idPrefix + "ring_mod_",
            HatBPrefixes<Variant>::displayPrefix,
            Differences::ringModRate,
            Differences::ringModDelay,
            1000.01f },
          // exciter: tone, drive, depth, mix
          { HatBPrefixes<Variant>::idPrefix + "exciter_", HatBPrefixes<Variant>::displayPrefix, 5000.0f, 0.5f, 0.2700001f, 0.10001f },
          // tilt: tone, tilt
          { HatBPrefixes<Variant>::idPrefix + "tilt_", HatBPrefixes<Variant>::displayPrefix, 4000.01f, Differences::tilt },
          // saturation: bass boost, bias, saturation
          { HatBPrefixes<Variant>::idPrefix + "sat_", HatBPrefixes<Variant>::displayPrefix, 0.0f, 0.5f, 0.0f },
          // transient shaper: trans, pump, speed
          { HatBPrefixes<Variant>::idPrefix + "transients_", HatBPrefixes<Variant>::displayPrefix, Differences::transients, 0.5f, 0.5f },
          { HatBPrefixes<Variant>::idPrefix + "filter_", HatBPrefixes<Variant>::displayPrefix },
      },
      mixerParams (*this, HatBPrefixes<Variant>::idPrefix + "mixer_", HatBPrefixes<Variant>::displayPrefix)
{
    chainParams.ringMod.registerParameters (*this);
    chainParams.exciter.registerParameters (*this);
    chainParams.tilt.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
    // Hat b's sound has no use for attack, bal_extra_noise and bal_cutoff.
    if constexpr (Variant == 0)
        add (fm_depth);
    else
        add (attack, fm_depth, bal_extra_noise, bal_cutoff);
}

template struct HatBParams<0>;
template struct HatBParams<1>;
} // namespace quenz::dsp
