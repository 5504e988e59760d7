#include "RideCrashParams.h"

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

    /** A plain 0.5 to 5 (or 0.1 to 10) factor with 1 at mid-travel, shown with two decimals. */
    template <std::size_t N, std::size_t P, std::size_t M>
    qlib::core::OptionalPointer<FloatParameterBase> makeFactor (const qlib::core::StringLiteral<P>& idPrefix,
                                                                const char (&word)[N],
                                                                const qlib::core::StringLiteral<M>& name,
                                                                float start,
                                                                float end)
    {
        return makePlainParameter (makeID (idPrefix, word), name, createCentredRange (start, end, 1.0f), 1.0f, &formatTwoDecimals, &parseNumber);
    }
} // namespace

RideParams::RideParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      bellLevelRange (createCentredRange (-100.0f, -24.0f, -36.0f)),
      decay (std::make_unique<TimeMsParameter> (makeID (ride::idPrefix, "decay"),
                                                makeName (ride::displayPrefix, " length"),
                                                createCentredRange (100.0f, 1500.0f, 600.0f),
                                                580.0f)),
      // A percentage on a skewed range: the text shows the plain value, the control sits at its
      // normalised position.
      ring (makePlainParameter (makeID (ride::idPrefix, "ring"),
                                ride::displayPrefix + " bell",
                                createCentredRange (0.0f, 1.0f, 0.65f),
                                0.5f,
                                &percentToText,
                                &parsePercent)),
      cutoff (std::make_unique<FreqParameter> (makeID (ride::idPrefix, "cutoff"),
                                               makeName (ride::displayPrefix, " cutoff"),
                                               createCentredRange (1000.0f, 12000.0f, 5500.0f),
                                               5500.0f)),
      noise_cutoff (std::make_unique<TweakFreqParameter> (makeID (ride::idPrefix, "noise_cutoff"),
                                                          makeName (ride::displayPrefix, " noise"),
                                                          createCentredRange (600.0f, 20000.0f, 4000.0f),
                                                          20000.0f)),
      attack (std::make_unique<TweakTimeMsParameter> (makeID (ride::idPrefix, "attack"),
                                                      makeName (ride::displayPrefix, " noise attack"),
                                                      createCentredRange (0.0f, 50.0f, 5.0f),
                                                      4.0001f)),
      noise_q (makeFactor (ride::idPrefix, "noise_q", ride::displayPrefix + " noise q", 0.5f, 5.0f)),
      noise_level (std::make_unique<TweakGainParameter> (makeID (ride::idPrefix, "noise_level"),
                                                         makeName (ride::displayPrefix, " noise level"),
                                                         createLinearRange (-24.0f, 6.0f),
                                                         0.0f)),
      ring_osc (std::make_unique<TweakFreqParameter> (makeID (ride::idPrefix, "ring_osc"),
                                                      makeName (ride::displayPrefix, " bell oscillate"),
                                                      createCentredRange (1000.0f, 5000.0f, 2000.0f),
                                                      4600.0f)),
      ring_cutoff (std::make_unique<TweakFreqParameter> (makeID (ride::idPrefix, "ring_cutoff"),
                                                         makeName (ride::displayPrefix, " bell cutoff"),
                                                         createCentredRange (200.0f, 20000.0f, 2000.0f),
                                                         2000.0f)),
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
      repitchParams (*this, ride::idPrefix + "repitch_", ride::displayPrefix, 0.0f),
      mixerParams (*this, ride::idPrefix + "mixer_", ride::displayPrefix)
{
    add (decay, ring, cutoff, repitchParams, noise_cutoff, noise_q, noise_level, ring_osc, ring_cutoff, attack);
    chainParams.ringMod.registerParameters (*this);
    chainParams.tilt.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.cymbalEQ.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}

CrashParams::CrashParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      cutoffRange (createCentredRange (5000.0f, 20000.0f, 12000.0f)),
      warpRange (createCentredRange (0.7071f, 5.0f, 2.0f)),
      pitchRange (createCentredRange (300.0f, 10000.0f, 1700.0f)),
      pitch (std::make_unique<PercentParameter> (makeID (crash::idPrefix, "pitch"), makeName (crash::displayPrefix, " pitch"), 0.65f)),
      decay (std::make_unique<TimeMsParameter> (makeID (crash::idPrefix, "decay"),
                                                makeName (crash::displayPrefix, " length"),
                                                createCentredRange (300.0f, 3000.0f, 500.0f),
                                                870.0f)),
      low_cut (std::make_unique<FreqParameter> (makeID (crash::idPrefix, "low_cut"),
                                                makeName (crash::displayPrefix, " frequency"),
                                                createCentredRange (1000.0f, 8000.0f, 3000.0f),
                                                4200.0f)),
      resonance (std::make_unique<PercentParameter> (makeID (crash::idPrefix, "resonance"), makeName (crash::displayPrefix, " noise comb reso"), 0.36f)),
      warp (std::make_unique<PercentParameter> (makeID (crash::idPrefix, "warp"), makeName (crash::displayPrefix, " warp"), 0.33f)),
      pulse_width (std::make_unique<TweakTimeMsParameter> (makeID (crash::idPrefix, "pulse_width"),
                                                           makeName (crash::displayPrefix, " pulse width"),
                                                           createLinearRange (0.5f, 2.0f),
                                                           1.8f)),
      pulse_attack (std::make_unique<TweakTimeMsParameter> (makeID (crash::idPrefix, "pulse_attack"),
                                                            makeName (crash::displayPrefix, " pulse attack"),
                                                            createCentredRange (0.4f, 1.5f, 0.5f),
                                                            0.800001f)),
      noise_scale (makeFactor (crash::idPrefix, "noise_scale", crash::displayPrefix + " noise scale", 0.1f, 10.0f)),
      noise_q (makeFactor (crash::idPrefix, "noise_q", crash::displayPrefix + " resonance", 0.5f, 5.0f)),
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
    add (low_cut, decay, pitch, noise_q, warp, pulse_width, pulse_attack, noise_scale, resonance);
    chainParams.ringMod.registerParameters (*this);
    chainParams.tilt.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.cymbalEQ.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}
} // namespace quenz::dsp
