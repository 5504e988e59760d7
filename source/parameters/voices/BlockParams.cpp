#include "BlockParams.h"

namespace quenz::dsp
{
namespace
{
    constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Block>;
    constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Block>;
} // namespace

BlockParams::BlockParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Block),
      chainParams {
          // disperser: freq, q
          { idPrefix + "disperser_", displayPrefix, 500.01f, 0.50001f },
          // exciter: tone, drive, depth, mix
          { idPrefix + "exciter_", displayPrefix, 800.0f, 0.5f, 0.3f, 0.25f },
          // saturation: bass boost, bias, saturation
          { idPrefix + "sat_", displayPrefix, 0.0f, 0.01f, 0.0f },
          // transient shaper: trans, pump, speed
          { idPrefix + "transients_", displayPrefix, 1.0f, 0.5f, 0.5f },
          // compressor: speed, amount
          { idPrefix + "compressor_", displayPrefix, 12.01f, 0.25f },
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
