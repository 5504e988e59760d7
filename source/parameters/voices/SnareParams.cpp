#include "SnareParams.h"

namespace quenz::dsp
{
namespace
{
    namespace snareA
    {
        constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Snare_A>;
        constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Snare_A>;
    } // namespace snareA

    namespace snareB
    {
        constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Snare_B>;
        constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Snare_B>;
    } // namespace snareB
} // namespace

SnareAParams::SnareAParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Snare_A),
      chainParams {
          // disperser: freq, q
          { snareA::idPrefix + "disperser_", snareA::displayPrefix, 350.0f, 0.3f },
          // exciter: tone, drive, depth, mix
          { snareA::idPrefix + "exciter_", snareA::displayPrefix, 1000.0f, 0.5f, 0.5f, 0.02f },
          // saturation: bass boost, bias, saturation
          { snareA::idPrefix + "sat_", snareA::displayPrefix, 0.0f, 0.01f, 0.05f },
          // transient shaper: trans, pump, speed
          { snareA::idPrefix + "transients_", snareA::displayPrefix, 0.3f, 0.8f, 0.15f },
          // compressor: speed, amount
          { snareA::idPrefix + "compressor_", snareA::displayPrefix, 15.01f, 0.25f },
          { snareA::idPrefix + "filter_", snareA::displayPrefix },
      },
      mixerParams (*this, snareA::idPrefix + "mixer_", snareA::displayPrefix)
{
    chainParams.disperser.registerParameters (*this);
    chainParams.exciter.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.compressor.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}

SnareBParams::SnareBParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Voice::Snare_B),
      chainParams {
          { snareB::idPrefix + "disperser_", snareB::displayPrefix, 400.01f, 0.35f },
          { snareB::idPrefix + "exciter_", snareB::displayPrefix, 1100.0f, 0.5f, 0.33f, 0.25f },
          { snareB::idPrefix + "sat_", snareB::displayPrefix, 0.0f, 1.0f, 0.5f },
          { snareB::idPrefix + "transients_", snareB::displayPrefix, 0.4f, 0.6f, 0.6f },
          { snareB::idPrefix + "compressor_", snareB::displayPrefix, 12.01f, 0.0f },
          { snareB::idPrefix + "filter_", snareB::displayPrefix },
      },
      mixerParams (*this, snareB::idPrefix + "mixer_", snareB::displayPrefix)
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
