#include "KickParams.h"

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

    namespace kickA
    {
        constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Kick_A>;
        constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Kick_A>;

        // Stored skews; the bracketed value is the one each puts at mid-travel.
        constexpr float frequencySkew = 0.8180679f; // 100 Hz
        constexpr float shapeSkew = 0.4432563f; // 0.7071
        constexpr float clickSkew = 0.2670825f; // 800 Hz
        constexpr float tameSkew = 0.2238789f; // 500 Hz
        constexpr float driveSkew = 0.8180679f; // 2
        constexpr float portamentoSkew = 0.4945807f; // 50 ms
        constexpr float dampSkew = 0.2890648f; // 1

        // A resonator drive: shown with two decimals; the names count from 1, the identifiers from 0.
        template <std::size_t N, std::size_t M>
        qlib::core::OptionalPointer<FloatParameterBase> makeDrive (const char (&word)[N], const char (&text)[M])
        {
            return makePlainParameter (makeID (idPrefix, word),
                                       displayPrefix + text,
                                       createSkewedRange (0.5f, 4.0f, driveSkew),
                                       2.0f,
                                       &formatTwoDecimals,
                                       &parseNumber);
        }
    } // namespace kickA

    namespace kickB
    {
        constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Kick_B>;
        constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Kick_B>;

        constexpr float decayRangeSkew = 10.740065f; // 0.0135
        constexpr float frequencySkew = 0.5532948f; // 80 Hz
        constexpr float clickSkew = 0.2670825f; // 800 Hz
        constexpr float pulseCutoffSkew = 0.1471797f; // 200 Hz
        constexpr float pulseWidthSkew = 0.2890648f; // 1 ms
        constexpr float pitchModDecaySkew = 0.2890648f; // 10 ms
    } // namespace kickB
} // namespace

KickAParams::KickAParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      frequency (std::make_unique<FreqParameter> (makeID (kickA::idPrefix, "frequency"),
                                                  makeName (kickA::displayPrefix, " frequency"),
                                                  createSkewedRange (25.0f, 200.0f, kickA::frequencySkew),
                                                  50.0f)),
      length (std::make_unique<PercentParameter> (makeID (kickA::idPrefix, "length"), makeName (kickA::displayPrefix, " length"), 0.41f)),
      q_val (makePlainParameter (makeID (kickA::idPrefix, "q_val"),
                                 kickA::displayPrefix + " shape",
                                 createSkewedRange (0.1f, 3.0f, kickA::shapeSkew),
                                 0.45f,
                                 &formatTwoDecimals,
                                 &parseNumber)),
      tone (std::make_unique<FreqParameter> (makeID (kickA::idPrefix, "tone"),
                                             makeName (kickA::displayPrefix, " click"),
                                             createSkewedRange (300.0f, 7000.0f, kickA::clickSkew),
                                             3000.0f)),
      cutoff (std::make_unique<FreqParameter> (makeID (kickA::idPrefix, "cutoff"),
                                               makeName (kickA::displayPrefix, " tame"),
                                               createSkewedRange (50.0f, 10000.0f, kickA::tameSkew),
                                               1800.0f)),
      // Two blanks before the digit: saved automation lanes show these names.
      drive { kickA::makeDrive ("drive0", " resonator drive drive  1"),
              kickA::makeDrive ("drive1", " resonator drive drive  2"),
              kickA::makeDrive ("drive2", " resonator drive drive  3") },
      portamento (std::make_unique<TweakTimeMsParameter> (makeID (kickA::idPrefix, "portamento"),
                                                          makeName (kickA::displayPrefix, " resonator portam"),
                                                          createSkewedRange (1.0f, 200.0f, kickA::portamentoSkew),
                                                          50.1f)),
      damp_range (makePlainParameter (makeID (kickA::idPrefix, "damp_range"),
                                      kickA::displayPrefix + " resonator damp",
                                      createSkewedRange (0.1f, 10.0f, kickA::dampSkew),
                                      0.5f,
                                      &formatTwoDecimals,
                                      &parseNumber)),
      chainParams {
          // sub-harmonics: depth, amount, in-HPF, in-LPF, out-LPF, attack, release
          { kickA::idPrefix + "sub_", kickA::displayPrefix, 0.7f, 0.45f, 5.0f, 250.01f, 110.01f, 0.1000001f, 10.0f },
          // exciter: tone, drive, depth, mix
          { kickA::idPrefix + "exciter_", kickA::displayPrefix, 550.01f, 0.5f, 0.33f, 0.4f },
          // tilt: tone, tilt
          { kickA::idPrefix + "tilt_", kickA::displayPrefix, 500.01f, 0.0f },
          // saturation: bass boost, bias, saturation
          { kickA::idPrefix + "sat_", kickA::displayPrefix, 6.0f, 0.01f, 0.2f },
          // transient shaper: trans, pump, speed
          { kickA::idPrefix + "transients_", kickA::displayPrefix, 0.5f, 0.5f, 0.25f },
          { kickA::idPrefix + "filter_", kickA::displayPrefix },
      },
      mixerParams (*this, kickA::idPrefix + "mixer_", kickA::displayPrefix)
{
    add (frequency, length, q_val, tone, cutoff, drive, portamento, damp_range);
    chainParams.subharmonics.registerParameters (*this);
    chainParams.exciter.registerParameters (*this);
    chainParams.tilt.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}

KickBParams::KickBParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      decayRange (createSkewedRange (0.0f, 0.0144f, kickB::decayRangeSkew)),
      frequency (std::make_unique<FreqParameter> (makeID (kickB::idPrefix, "frequency"),
                                                  makeName (kickB::displayPrefix, " frequency"),
                                                  createSkewedRange (32.0f, 200.0f, kickB::frequencySkew),
                                                  55.001f)),
      decay (std::make_unique<PercentParameter> (makeID (kickB::idPrefix, "decay"), makeName (kickB::displayPrefix, " length"), 0.3f)),
      pitch_mod (std::make_unique<PercentParameter> (makeID (kickB::idPrefix, "pitch_mod"), makeName (kickB::displayPrefix, " body"), 0.7f)),
      tone (std::make_unique<FreqParameter> (makeID (kickB::idPrefix, "tone"),
                                             makeName (kickB::displayPrefix, " click"),
                                             createSkewedRange (300.0f, 7000.0f, kickB::clickSkew),
                                             1900.0f)),
      trig_amp (std::make_unique<PercentParameter> (makeID (kickB::idPrefix, "trig_amp"), makeName (kickB::displayPrefix, " drive"), 0.65f)),
      pulse_cutoff (std::make_unique<TweakFreqParameter> (makeID (kickB::idPrefix, "pulse_cutoff"),
                                                          makeName (kickB::displayPrefix, " pulse cutoff"),
                                                          createSkewedRange (20.0f, 20000.0f, kickB::pulseCutoffSkew),
                                                          500.0f)),
      pulse_width (std::make_unique<TweakTimeMsParameter> (makeID (kickB::idPrefix, "pulse_width"),
                                                           makeName (kickB::displayPrefix, " pulse width"),
                                                           createSkewedRange (0.1f, 10.0f, kickB::pulseWidthSkew),
                                                           1.0f)),
      pitch_mod_scale (makePlainParameter (makeID (kickB::idPrefix, "pitch_mod_scale"),
                                           kickB::displayPrefix + " pitch mod scale",
                                           createLinearRange (0.0f, 25.0f),
                                           12.5f,
                                           &formatTwoDecimals,
                                           &parseNumber)),
      pitch_mod_decay (std::make_unique<TweakTimeMsParameter> (makeID (kickB::idPrefix, "pitch_mod_decay"),
                                                               makeName (kickB::displayPrefix, " pitch mod decay"),
                                                               createSkewedRange (1.0f, 100.0f, kickB::pitchModDecaySkew),
                                                               8.5f)),
      resonatorRfb (std::make_unique<FloatParameterBase> (makeID (kickB::idPrefix, "res_rfb"),
                                                          makeName (kickB::displayPrefix, " resonator feedback"),
                                                          createLinearRange (500000.0f, 1000000.0f),
                                                          1000000.0f,
                                                          &resistorToTextNoDecimals,
                                                          &parseMetric)),
      resonatorRg (std::make_unique<FloatParameterBase> (makeID (kickB::idPrefix, "res_rg"),
                                                         makeName (kickB::displayPrefix, " resonator res gain"),
                                                         createLinearRange (53500.0f, 75000.0f),
                                                         53800.0f,
                                                         &resistorToText,
                                                         &parseMetric)),
      chainParams {
          { kickB::idPrefix + "sub_", kickB::displayPrefix, 0.6667f, 0.31f, 30.0f, 80.0f, 90.0f, 0.25f, 13.0f },
          { kickB::idPrefix + "exciter_", kickB::displayPrefix, 550.01f, 0.5f, 0.33f, 0.17f },
          { kickB::idPrefix + "tilt_", kickB::displayPrefix, 500.01f, 0.0f },
          { kickB::idPrefix + "sat_", kickB::displayPrefix, 7.00001f, 0.66f, 0.0f },
          { kickB::idPrefix + "transients_", kickB::displayPrefix, 0.5f, 0.5f, 0.0f },
          { kickB::idPrefix + "filter_", kickB::displayPrefix },
      },
      mixerParams (*this, kickB::idPrefix + "mixer_", kickB::displayPrefix)
{
    add (frequency, decay, pitch_mod, tone, trig_amp, pulse_cutoff, pulse_width, pitch_mod_scale, pitch_mod_decay, resonatorRfb, resonatorRg);
    chainParams.subharmonics.registerParameters (*this);
    chainParams.exciter.registerParameters (*this);
    chainParams.tilt.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}
} // namespace quenz::dsp
