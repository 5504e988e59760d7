#include "RideCrashParams.h"

namespace quenz::dsp
{
namespace
{
    namespace ride
    {
        constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Ride>;
        constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Ride>;
    } // namespace ride

    namespace crash
    {
        constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Crash>;
        constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Crash>;
    } // namespace crash
} // namespace

RideParams::RideParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Ride),
      chainParams {
          // ring mod: rate, delay, low cut
          { ride::idPrefix + "ring_mod_", ride::displayPrefix, 24.0f, 1.0f, 1000.01f },
          // tilt: tone, tilt
          { ride::idPrefix + "tilt_", ride::displayPrefix, 8000.0f, 0.0f },
          // cymbal EQ: amount, body, hard, bright
          { ride::idPrefix + "cymbal_eq_", ride::displayPrefix, 0.0f, 3.5f, -7.0f, 5.5f },
          // saturation: bass boost, bias, saturation
          { ride::idPrefix + "sat_", ride::displayPrefix, 0.0f, 0.01f, 0.0f },
          // transient shaper: trans, pump, speed
          { ride::idPrefix + "transients_", ride::displayPrefix, 0.0f, 0.5f, 0.5f },
          { ride::idPrefix + "filter_", ride::displayPrefix },
      },
      mixerParams (*this, ride::idPrefix + "mixer_", ride::displayPrefix)
{
    chainParams.ringMod.registerParameters (*this);
    chainParams.tilt.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.cymbalEQ.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}

CrashParams::CrashParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Crash),
      chainParams {
          // ring mod: rate, delay, low cut
          { crash::idPrefix + "ring_mod_", crash::displayPrefix, 25.01f, 0.42001f, 1000.01f },
          // tilt: tone, tilt
          { crash::idPrefix + "tilt_", crash::displayPrefix, 7000.0f, 0.2f },
          // cymbal EQ: amount, body, hard, bright
          { crash::idPrefix + "cymbal_eq_", crash::displayPrefix, 0.1f, -4.0f, 3.5f, 1.5f },
          // saturation: bass boost, bias, saturation
          { crash::idPrefix + "sat_", crash::displayPrefix, 0.0f, 0.01f, 0.4f },
          // transient shaper: trans, pump, speed
          { crash::idPrefix + "transients_", crash::displayPrefix, 0.62f, 0.89f, 0.93f },
          { crash::idPrefix + "filter_", crash::displayPrefix },
      },
      mixerParams (*this, crash::idPrefix + "mixer_", crash::displayPrefix)
{
    chainParams.ringMod.registerParameters (*this);
    chainParams.tilt.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.cymbalEQ.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}
} // namespace quenz::dsp
