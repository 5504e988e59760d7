#include "SnareParams.h"

#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"

#include <memory>
#include <numbers>

namespace quenz::dsp
{
namespace
{
    using naming::makeID;
    using naming::makeName;
    using naming::makePlainParameter;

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

    /** A plain parameter shown with two decimals and read back as a plain number. */
    template <std::size_t N, std::size_t M>
    qlib::core::OptionalPointer<FloatParameterBase> makeTwoDecimals (const juce::ParameterID& parameterID,
                                                                     const qlib::core::StringLiteral<N>& displayPrefix,
                                                                     const char (&text)[M],
                                                                     const juce::NormalisableRange<float>& range,
                                                                     float defaultValue)
    {
        return makePlainParameter (parameterID, displayPrefix + text, range, defaultValue, &formatTwoDecimals, &parseNumber);
    }
} // namespace

SnareAParams::SnareAParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      noise_decay (std::make_unique<TimeMsParameter> (makeID (snareA::idPrefix, "noise_decay"),
                                                      makeName (snareA::displayPrefix, " sizzle"),
                                                      createCentredRange (25.0f, 250.0f, 125.0f),
                                                      140.0f)),
      noise_level (std::make_unique<GainParameter> (makeID (snareA::idPrefix, "noise_level"),
                                                    makeName (snareA::displayPrefix, " spark"),
                                                    createCentredRange (-30.0f, 6.0f, 0.0f),
                                                    -3.0f)),
      snare_size (std::make_unique<PercentParameter> (makeID (snareA::idPrefix, "snare_size"), makeName (snareA::displayPrefix, " size"), 0.7f)),
      snare_decay01 (std::make_unique<TimeMsParameter> (makeID (snareA::idPrefix, "snare_decay01"),
                                                        makeName (snareA::displayPrefix, " ring"),
                                                        createCentredRange (50.0f, 300.0f, 100.0f),
                                                        95.0f)),
      noise_cutoff (std::make_unique<TweakFreqParameter> (makeID (snareA::idPrefix, "noise_cutoff"),
                                                          makeName (snareA::displayPrefix, " noise cutoff"),
                                                          createCentredRange (500.0f, 20000.0f, 8000.0f),
                                                          8000.0f)),
      noise_sizzle (std::make_unique<PercentParameter> (makeID (snareA::idPrefix, "noise_sizzle"),
                                                        makeName (snareA::displayPrefix, " noise scale"),
                                                        0.5f)),
      noise_attack (std::make_unique<TweakTimeMsParameter> (makeID (snareA::idPrefix, "noise_attack"),
                                                            makeName (snareA::displayPrefix, " noise attack"),
                                                            createLinearRange (0.01f, 1.0f),
                                                            0.01f)),
      noise_q (makeTwoDecimals (makeID (snareA::idPrefix, "noise_q"),
                                snareA::displayPrefix,
                                " noise q",
                                createCentredRange (0.25f, 5.0f, std::numbers::sqrt2_v<float>),
                                1.0f)),
      modes01_range (std::make_unique<TweakFreqParameter> (makeID (snareA::idPrefix, "modes01_range"),
                                                           makeName (snareA::displayPrefix, " low modes range"),
                                                           createCentredRange (200.0f, 400.0f, 250.0f),
                                                           250.0f)),
      modes01_m1mult (makeTwoDecimals (makeID (snareA::idPrefix, "modes01_m1mult"),
                                       snareA::displayPrefix,
                                       " low modes offset",
                                       createCentredRange (1.0f, 4.0f, 2.0f),
                                       1.95f)),
      modes01_pitch (makeTwoDecimals (makeID (snareA::idPrefix, "modes01_pitch"),
                                      snareA::displayPrefix,
                                      " low modes mod",
                                      createLinearRange (0.0f, 20.0f),
                                      13.0f)),
      modes01_pitchspeed (std::make_unique<TweakTimeMsParameter> (makeID (snareA::idPrefix, "modes01_pitchspeed"),
                                                                  makeName (snareA::displayPrefix, " low modes env"),
                                                                  createCentredRange (1.0f, 10.0f, 4.0f),
                                                                  4.0f)),
      exmodes_f0 (std::make_unique<TweakFreqParameter> (makeID (snareA::idPrefix, "exmodes_f0"),
                                                        makeName (snareA::displayPrefix, " high modes osc 1"),
                                                        createCentredRange (100.0f, 400.0f, 200.0f),
                                                        186.0f)),
      exmodes_f1 (std::make_unique<TweakFreqParameter> (makeID (snareA::idPrefix, "exmodes_f1"),
                                                        makeName (snareA::displayPrefix, " high modes osc 2"),
                                                        createCentredRange (200.0f, 800.0f, 400.0f),
                                                        335.0f)),
      exmodes_decay (std::make_unique<TweakTimeMsParameter> (makeID (snareA::idPrefix, "exmodes_decay"),
                                                             makeName (snareA::displayPrefix, " high modes decay"),
                                                             createCentredRange (10.0f, 50.0f, 25.0f),
                                                             25.0f)),
      exmodes_level (std::make_unique<TweakGainParameter> (makeID (snareA::idPrefix, "exmodes_level"),
                                                           makeName (snareA::displayPrefix, " high modes level"),
                                                           createLinearRange (-12.0f, 12.0f),
                                                           0.0f)),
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
      repitchParams (*this, snareA::idPrefix + "repitch_", snareA::displayPrefix, 0.23f),
      mixerParams (*this, snareA::idPrefix + "mixer_", snareA::displayPrefix)
{
    add (noise_level, noise_decay, snare_size, snare_decay01);
    add (repitchParams);
    add (noise_cutoff,
         noise_sizzle,
         noise_attack,
         noise_q,
         modes01_range,
         modes01_m1mult,
         modes01_pitch,
         modes01_pitchspeed,
         exmodes_f0,
         exmodes_f1,
         exmodes_decay,
         exmodes_level);
    chainParams.disperser.registerParameters (*this);
    chainParams.exciter.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.compressor.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}

SnareBParams::SnareBParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      noise_decay (std::make_unique<TimeMsParameter> (makeID (snareB::idPrefix, "noise_decay"),
                                                      makeName (snareB::displayPrefix, " sizzle"),
                                                      createCentredRange (20.0f, 200.0f, 75.0f),
                                                      95.0f)),
      noise_level (std::make_unique<GainParameter> (makeID (snareB::idPrefix, "noise_level"),
                                                    makeName (snareB::displayPrefix, " spark"),
                                                    createCentredRange (-30.0f, 6.0f, 0.0f),
                                                    0.0f)),
      snare_freq (std::make_unique<FreqParameter> (makeID (snareB::idPrefix, "snare_freq"),
                                                   makeName (snareB::displayPrefix, " frequency"),
                                                   createCentredRange (150.0f, 250.0f, 180.0f),
                                                   174.6f)),
      snare_decay (std::make_unique<PercentParameter> (makeID (snareB::idPrefix, "snare_decay"), makeName (snareB::displayPrefix, " body"), 0.33f)),
      noise_cutoff (std::make_unique<TweakFreqParameter> (makeID (snareB::idPrefix, "noise_cutoff"),
                                                          makeName (snareB::displayPrefix, " noise cutoff"),
                                                          createCentredRange (500.0f, 20000.0f, 2000.0f),
                                                          10000.0f)),
      noise_sizzle (std::make_unique<PercentParameter> (makeID (snareB::idPrefix, "noise_sizzle"),
                                                        makeName (snareB::displayPrefix, " noise scale"),
                                                        0.9f)),
      noise_attack (std::make_unique<TweakTimeMsParameter> (makeID (snareB::idPrefix, "noise_attack"),
                                                            makeName (snareB::displayPrefix, " noise attack"),
                                                            createLinearRange (0.01f, 1.0f),
                                                            0.2f)),
      noise_low_cut (std::make_unique<TweakFreqParameter> (makeID (snareB::idPrefix, "noise_low_cut"),
                                                           makeName (snareB::displayPrefix, " noise low cut"),
                                                           createCentredRange (100.0f, 10000.0f, 1000.0f),
                                                           1000.1f)),
      pulse_width (std::make_unique<TweakTimeMsParameter> (makeID (snareB::idPrefix, "pulse_width"),
                                                           makeName (snareB::displayPrefix, " pulse width"),
                                                           createCentredRange (0.1f, 1.0f, 0.45f),
                                                           0.5f)),
      pulse_attack (std::make_unique<TweakTimeMsParameter> (makeID (snareB::idPrefix, "pulse_attack"),
                                                            makeName (snareB::displayPrefix, " pulse attack"),
                                                            createCentredRange (0.1f, 2.0f, 0.7f),
                                                            0.35f)),
      pulse_decay (std::make_unique<TweakTimeMsParameter> (makeID (snareB::idPrefix, "pulse_decay"),
                                                           makeName (snareB::displayPrefix, " pulse decay"),
                                                           createCentredRange (0.5f, 10.0f, 4.0f),
                                                           1.0f)),
      pitchmod_decay (std::make_unique<TweakTimeMsParameter> (makeID (snareB::idPrefix, "pitchmod_decay"),
                                                              makeName (snareB::displayPrefix, " pitch mod decay"),
                                                              createCentredRange (0.1f, 2.0f, 0.7f),
                                                              0.5f)),
      pitchmod_scale (makeTwoDecimals (makeID (snareB::idPrefix, "pitchmod_scale"),
                                       snareB::displayPrefix,
                                       " pitch mod scale",
                                       createLinearRange (0.0f, 20.0f),
                                       10.0f)),
      tone_damp (std::make_unique<TweakFreqParameter> (makeID (snareB::idPrefix, "tone_damp"),
                                                       makeName (snareB::displayPrefix, " tone damp"),
                                                       createCentredRange (10.0f, 125.0f, 25.0f),
                                                       100.0f)),
      tone_low_cut (std::make_unique<TweakFreqParameter> (makeID (snareB::idPrefix, "tone_low_cut"),
                                                          makeName (snareB::displayPrefix, " tone low cut"),
                                                          createCentredRange (20.0f, 200.0f, 64.0f),
                                                          80.0f)),
      chainParams {
          { snareB::idPrefix + "disperser_", snareB::displayPrefix, 400.01f, 0.35f },
          { snareB::idPrefix + "exciter_", snareB::displayPrefix, 1100.0f, 0.5f, 0.33f, 0.25f },
          { snareB::idPrefix + "sat_", snareB::displayPrefix, 0.0f, 1.0f, 0.5f },
          { snareB::idPrefix + "transients_", snareB::displayPrefix, 0.4f, 0.6f, 0.6f },
          { snareB::idPrefix + "compressor_", snareB::displayPrefix, 12.01f, 0.0f },
          { snareB::idPrefix + "filter_", snareB::displayPrefix },
      },
      repitchParams (*this, snareB::idPrefix + "repitch_", snareB::displayPrefix, 0.0f),
      mixerParams (*this, snareB::idPrefix + "mixer_", snareB::displayPrefix)
{
    add (noise_level, noise_decay, snare_freq, snare_decay);
    add (repitchParams);
    add (noise_cutoff,
         noise_sizzle,
         noise_attack,
         noise_low_cut,
         pulse_width,
         pulse_attack,
         pulse_decay,
         pitchmod_decay,
         pitchmod_scale,
         tone_damp,
         tone_low_cut);
    chainParams.disperser.registerParameters (*this);
    chainParams.exciter.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.compressor.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}
} // namespace quenz::dsp
