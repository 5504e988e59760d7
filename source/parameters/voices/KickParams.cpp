#include "KickParams.h"

namespace quenz::dsp
{
namespace
{
    namespace kickA
    {
        constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Kick_A>;
        constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Kick_A>;
    } // namespace kickA

    namespace kickB
    {
        constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Kick_B>;
        constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Kick_B>;
    } // namespace kickB
} // namespace

KickAParams::KickAParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Kick_A),
      chainParams {
          // sub-harmonics: depth, amount, in-HPF, in-LPF, out-LPF, attack, release
          { kickA::idPrefix + "sub_", kickA::displayPrefix, 0.7f, 0.45f, 5.0f, 250.01f, 110.01f, 0.1000001f, 10.0f },
          // exciter: tone, drive, depth, mix
          { kickA::idPrefix + "exciter_", kickA::displayPrefix, 550.01f, 0.5f, 0.33f, 0.4f },
          // tilt: tone, tilt
          { kickA::idPrefix + "tilt_", kickA::displayPrefix, 500.01f, 0.0f },
          // saturation: bass boost, bias, saturation
          { kickA::idPrefix + "sat_", kickA::displayPrefix, 6.0f, 0.01f, 0.2f },
          // transient shaper: trans, pump, speed
          { kickA::idPrefix + "transients_", kickA::displayPrefix, 0.5f, 0.5f, 0.25f },
          { kickA::idPrefix + "filter_", kickA::displayPrefix },
      },
      mixerParams (*this, kickA::idPrefix + "mixer_", kickA::displayPrefix)
{
    chainParams.subharmonics.registerParameters (*this);
    chainParams.exciter.registerParameters (*this);
    chainParams.tilt.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}

KickBParams::KickBParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Kick_B),
      chainParams {
          { kickB::idPrefix + "sub_", kickB::displayPrefix, 0.6667f, 0.31f, 30.0f, 80.0f, 90.0f, 0.25f, 13.0f },
          { kickB::idPrefix + "exciter_", kickB::displayPrefix, 550.01f, 0.5f, 0.33f, 0.17f },
          { kickB::idPrefix + "tilt_", kickB::displayPrefix, 500.01f, 0.0f },
          { kickB::idPrefix + "sat_", kickB::displayPrefix, 7.00001f, 0.66f, 0.0f },
          { kickB::idPrefix + "transients_", kickB::displayPrefix, 0.5f, 0.5f, 0.0f },
          { kickB::idPrefix + "filter_", kickB::displayPrefix },
      },
      mixerParams (*this, kickB::idPrefix + "mixer_", kickB::displayPrefix)
{
    chainParams.subharmonics.registerParameters (*this);
    chainParams.exciter.registerParameters (*this);
    chainParams.tilt.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}
} // namespace quenz::dsp
