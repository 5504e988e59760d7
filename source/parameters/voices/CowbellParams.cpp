#include "CowbellParams.h"

namespace quenz::dsp
{
namespace
{
    constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Cowbell>;
    constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Cowbell>;
} // namespace

CowbellParams::CowbellParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Cowbell),
      chainParams {
          // ring mod: rate, delay, low cut
          { idPrefix + "ring_mod_", displayPrefix, 25.0f, 1.0f, 1000.01f },
          // tilt: tone, tilt
          { idPrefix + "tilt_", displayPrefix, 4000.0f, 0.2f },
          // cymbal EQ: amount, body, hard, bright
          { idPrefix + "cymbal_eq_", displayPrefix, 0.0f, 5.5f, -7.0f, 1.5f },
          // saturation: bass boost, bias, saturation
          { idPrefix + "sat_", displayPrefix, 0.0f, 0.5f, 0.0f },
          // transient shaper: trans, pump, speed
          { idPrefix + "transients_", displayPrefix, 0.0f, 0.5f, 0.5f },
          { idPrefix + "filter_", displayPrefix },
      },
      mixerParams (*this, idPrefix + "mixer_", displayPrefix)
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
