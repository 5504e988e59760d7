#include "BlockParams.h"

#include "parameters/ParameterRanges.h"

#include <memory>

namespace quenz::dsp
{
namespace
{
    using naming::makeID;
    using naming::makeName;

    constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Block>;
    constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Block>;
} // namespace

BlockParams::BlockParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      decayRange (createCentredRange (0.01f, 1.0f, 0.25f)),
      toneRange (createCentredRange (0.05f, 10.0f, 1.0f)),
      freq (std::make_unique<FreqParameter> (makeID (idPrefix, "freq"),
                                             makeName (displayPrefix, " frequency"),
                                             createCentredRange (100.0f, 2000.0f, 500.0f),
                                             1500.01f)),
      fb (std::make_unique<PercentParameter> (makeID (idPrefix, "fb"), makeName (displayPrefix, " resonance"), 0.7f)),
      cutoff (std::make_unique<FreqParameter> (makeID (idPrefix, "cutoff"),
                                               makeName (displayPrefix, " cutoff"),
                                               createCentredRange (200.0f, 2000.0f, 600.0f),
                                               450.0f)),
      decay (std::make_unique<PercentParameter> (makeID (idPrefix, "decay"), makeName (displayPrefix, " decay"), 0.72f)),
      tone (std::make_unique<PercentParameter> (makeID (idPrefix, "tone"), makeName (displayPrefix, " tone"), 0.7f)),
      pulse_width (std::make_unique<TweakTimeMsParameter> (makeID (idPrefix, "pulse_width"),
                                                           makeName (displayPrefix, " pulse width"),
                                                           createCentredRange (0.1f, 10.0f, 1.0f),
                                                           2.0f)),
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
    add (freq, fb, decay, cutoff, tone, pulse_width);
    chainParams.disperser.registerParameters (*this);
    chainParams.exciter.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.compressor.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}
} // namespace quenz::dsp
