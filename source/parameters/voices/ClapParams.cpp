#include "ClapParams.h"

#include "parameters/CircuitValueText.h"
#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"

#include <memory>

namespace quenz::dsp
{
namespace
{
    using naming::makeID;
    using naming::makeName;
    using naming::makePlainParameter;

    constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Clap>;
    constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Clap>;

    /** A hand's timing offset: 0.5 to 2, shown with three decimals. */
    template <std::size_t N, std::size_t M>
    qlib::core::OptionalPointer<FloatParameterBase> makeHandOffset (const char (&word)[N], const char (&text)[M], float defaultValue)
    {
        return makePlainParameter (makeID (idPrefix, word),
                                   displayPrefix + text,
                                   createLinearRange (0.5f, 2.0f),
                                   defaultValue,
                                   &formatThreeDecimals,
                                   &parseNumber);
    }

    template <std::size_t N, std::size_t M>
    qlib::core::OptionalPointer<TweakTimeMsParameter> makeEnvelopeAttack (const char (&word)[N], const char (&text)[M])
    {
        return qlib::core::OptionalPointer<TweakTimeMsParameter> {
            std::make_unique<TweakTimeMsParameter> (makeID (idPrefix, word), makeName (displayPrefix, text), createCentredRange (0.01f, 10.0f, 1.25f), 0.051f)
        };
    }
} // namespace

ClapParams::ClapParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      resfreq (std::make_unique<FreqParameter> (makeID (idPrefix, "resfreq"),
                                                makeName (displayPrefix, " pitch"),
                                                createCentredRange (150.0f, 8000.0f, 1000.0f),
                                                1000.0f)),
      // Continuous, so a stored value may be fractional; the text shows the count it rounds to.
      numHands (std::make_unique<FloatParameterBase> (makeID (idPrefix, "num_hands"),
                                                      makeName (displayPrefix, " hands"),
                                                      createLinearRange (2.0f, 8.0f),
                                                      5.0f,
                                                      &integerToText,
                                                      &parseInteger)),
      spread (std::make_unique<TimeMsParameter> (makeID (idPrefix, "spread"),
                                                 makeName (displayPrefix, " spread"),
                                                 createCentredRange (5.0f, 50.0f, 30.0f),
                                                 40.01f)),
      early_decay (std::make_unique<TimeMsParameter> (makeID (idPrefix, "early_decay"),
                                                      makeName (displayPrefix, " early decay"),
                                                      createCentredRange (4.0f, 30.0f, 8.0f),
                                                      7.4f)),
      late_decay (std::make_unique<TimeMsParameter> (makeID (idPrefix, "late_decay"),
                                                     makeName (displayPrefix, " late decay"),
                                                     createCentredRange (4.0f, 400.0f, 40.0f),
                                                     35.01f)),
      // The identifiers count from 0, the names from 1.
      hands_off { makeHandOffset ("hands_off0", " hands offset 1", 1.1f),
                  makeHandOffset ("hands_off1", " hands offset 2", 1.2f),
                  makeHandOffset ("hands_off2", " hands offset 3", 0.985f),
                  makeHandOffset ("hands_off3", " hands offset 4", 1.05f) },
      env_early_att (makeEnvelopeAttack ("env_early_att", " envelope att early")),
      env_late_att (makeEnvelopeAttack ("env_late_att", " envelope att late")),
      resonatorRfb (std::make_unique<FloatParameterBase> (makeID (idPrefix, "res_rfb"),
                                                          makeName (displayPrefix, " resonator feedback"),
                                                          createCentredRange (50000.0f, 500000.0f, 150000.0f),
                                                          80000.0f,
                                                          &resistorToTextNoDecimals,
                                                          &parseMetric)),
      res_rmult (std::make_unique<PercentParameter> (makeID (idPrefix, "res_rmult"), makeName (displayPrefix, " resonator scale"), 0.6f)),
      chainParams {
          // disperser: freq, q
          { idPrefix + "disperser_", displayPrefix, 400.01f, 0.2f },
          // exciter: tone, drive, depth, mix
          { idPrefix + "exciter_", displayPrefix, 1200.0f, 0.5f, 0.33f, 0.25f },
          // saturation: bass boost, bias, saturation
          { idPrefix + "sat_", displayPrefix, 0.0f, 1.0f, 0.0f },
          // transient shaper: trans, pump, speed
          { idPrefix + "transients_", displayPrefix, 0.5f, 0.5f, 0.5f },
          // compressor: speed, amount
          { idPrefix + "compressor_", displayPrefix, 10.0f, 0.1f },
          { idPrefix + "filter_", displayPrefix },
      },
      mixerParams (*this, idPrefix + "mixer_", displayPrefix)
{
    add (resfreq, numHands, spread, early_decay, late_decay, hands_off, env_early_att, env_late_att, res_rmult, resonatorRfb);
    chainParams.disperser.registerParameters (*this);
    chainParams.exciter.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.compressor.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}
} // namespace quenz::dsp
