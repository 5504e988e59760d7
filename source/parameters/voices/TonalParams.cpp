#include "TonalParams.h"

namespace quenz::dsp
{
namespace
{
    constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Tonal>;
    constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Tonal>;
} // namespace

TonalParams::TonalParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Tonal),
      chainParams {
          // exciter: tone, drive, depth, mix
          { idPrefix + "exciter_", displayPrefix, 1100.0f, 0.5f, 0.5f, 0.1f },
          // transistor drive: amount ("tonal_sat_amount", "tonal drive")
          { idPrefix, displayPrefix, 0.0f },
          // saturation: bass boost, bias, saturation
          { idPrefix + "sat_", displayPrefix, 0.0f, 1.0f, 0.0f },
          // transient shaper: trans, pump, speed
          { idPrefix + "transients_", displayPrefix, 0.0f, 0.5f, 0.5f },
          // compressor: speed, amount
          { idPrefix + "compressor_", displayPrefix, 10.0f, 0.3f },
          { idPrefix + "filter_", displayPrefix },
      },
      mixerParams (*this, idPrefix + "mixer_", displayPrefix)
{
    chainParams.exciter.registerParameters (*this);
    chainParams.transistorDrive.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.compressor.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}
} // namespace quenz::dsp
