#include "RimParams.h"

namespace quenz::dsp
{
namespace
{
    constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Rimshot>;
    constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Rimshot>;
} // namespace

RimParams::RimParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Rimshot),
      chainParams {
          // disperser: freq, q
          { idPrefix + "disperser_", displayPrefix, 400.01f, 0.2f },
          // exciter: tone, drive, depth, mix
          { idPrefix + "exciter_", displayPrefix, 1000.0f, 0.5f, 0.33f, 0.5f },
          // saturation: bass boost, bias, saturation
          { idPrefix + "sat_", displayPrefix, 0.0f, 0.75f, 0.0f },
          // transient shaper: trans, pump, speed
          { idPrefix + "transients_", displayPrefix, 0.0f, 0.5f, 0.5f },
          // compressor: speed, amount
          { idPrefix + "compressor_", displayPrefix, 20.0f, 0.5f },
          { idPrefix + "filter_", displayPrefix },
      },
      mixerParams (*this, idPrefix + "mixer_", displayPrefix)
{
    chainParams.disperser.registerParameters (*this);
    chainParams.exciter.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.compressor.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}
} // namespace quenz::dsp
