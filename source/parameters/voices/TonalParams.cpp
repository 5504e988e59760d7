#include "TonalParams.h"

#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"

#include <memory>

namespace quenz::dsp
{
namespace
{
    using naming::makeID;
    using naming::makeName;

    constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Tonal>;
    constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Tonal>;

    constexpr float pi = 3.14159265358979f;
} // namespace

TonalParams::TonalParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      frequency (std::make_unique<FreqParameter> (makeID (idPrefix, "frequency"),
                                                  makeName (displayPrefix, " frequency"),
                                                  createCentredRange (60.0f, 999.0f, 330.0f),
                                                  150.01f)),
      decay (std::make_unique<TimeMsParameter> (makeID (idPrefix, "decay"),
                                                makeName (displayPrefix, " decay"),
                                                createCentredRange (200.0f, 10000.0f, 750.0f),
                                                750.0f)),
      // Continuous, so a stored value may be fractional; the text shows the count it rounds to.
      harmonics (std::make_unique<FloatParameterBase> (makeID (idPrefix, "harmonics"),
                                                       makeName (displayPrefix, " harmonics"),
                                                       createLinearRange (1.0f, 16.0f),
                                                       6.0f,
                                                       &integerToText,
                                                       &parseInteger)),
      pulse_cutoff (std::make_unique<FreqParameter> (makeID (idPrefix, "pulse_cutoff"),
                                                     makeName (displayPrefix, " pulse cutoff"),
                                                     createCentredRange (50.0f, 10000.0f, 500.0f),
                                                     500.01f)),
      tonality (std::make_unique<PercentParameter> (makeID (idPrefix, "tonality"), makeName (displayPrefix, " force"), 0.0f, true)),
      decay_scale (std::make_unique<PercentParameter> (makeID (idPrefix, "decay_scale"), makeName (displayPrefix, " modes decay"), 0.5f)),
      amp_scale (std::make_unique<PercentParameter> (makeID (idPrefix, "amp_scale"), makeName (displayPrefix, " modes amps"), 0.5f)),
      // Symmetric around 0 but linear: 0 sits in the middle of the control.
      phase_accum (std::make_unique<FloatParameterBase> (makeID (idPrefix, "phase_accum"),
                                                         makeName (displayPrefix, " modes phases"),
                                                         createLinearRange (-pi, pi),
                                                         pi / 2.0f,
                                                         &formatTwoDecimals,
                                                         &parseNumber)),
      tone_cutoff (std::make_unique<TweakFreqParameter> (makeID (idPrefix, "tone_cutoff"),
                                                         makeName (displayPrefix, " tone cutoff"),
                                                         createCentredRange (100.0f, 10000.0f, 1000.0f),
                                                         2700.0f)),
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
    add (frequency, decay, harmonics, pulse_cutoff, tonality, decay_scale, amp_scale, phase_accum, tone_cutoff);
    chainParams.exciter.registerParameters (*this);
    chainParams.transistorDrive.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.compressor.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}
} // namespace quenz::dsp
