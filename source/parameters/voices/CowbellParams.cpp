#include "CowbellParams.h"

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

    constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Cowbell>;
    constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Cowbell>;

    // Stored skews; the comment gives the value each puts at mid-travel.
    constexpr float cutoffSkew = 0.8547557f; // 1250 Hz
    constexpr float oscPitchSkew = 0.347293407f; // 630 Hz
    constexpr float bpfQSkew = 0.315464884f; // 1

    template <std::size_t N, std::size_t M>
    qlib::core::OptionalPointer<TweakFreqParameter> makeOscPitch (const char (&word)[N], const char (&text)[M], float defaultValue)
    {
        return qlib::core::OptionalPointer<TweakFreqParameter> {
            std::make_unique<TweakFreqParameter> (makeID (idPrefix, word),
                                                  makeName (displayPrefix, text),
                                                  createSkewedRange (100.0f, 4000.0f, oscPitchSkew),
                                                  defaultValue)
        };
    }

    template <std::size_t N, std::size_t M>
    qlib::core::OptionalPointer<GainParameter> makeOscGain (const char (&word)[N], const char (&text)[M])
    {
        return qlib::core::OptionalPointer<GainParameter> {
            std::make_unique<GainParameter> (makeID (idPrefix, word), makeName (displayPrefix, text), createLinearRange (-12.0f, 12.0f), 0.0f)
        };
    }
} // namespace

CowbellParams::CowbellParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      snappy (std::make_unique<PercentParameter> (makeID (idPrefix, "snappy"), makeName (displayPrefix, " snappy"), 0.18f)),
      pitch (std::make_unique<PercentParameter> (makeID (idPrefix, "pitch"), makeName (displayPrefix, " pitch"), 0.0f, true)),
      cutoff (std::make_unique<FreqParameter> (makeID (idPrefix, "cutoff"),
                                               makeName (displayPrefix, " cutoff"),
                                               createSkewedRange (650.0f, 2000.0f, cutoffSkew),
                                               1250.0f)),
      gainOsc1 (makeOscGain ("gain_osc1", " osc 1")),
      gainOsc2 (makeOscGain ("gain_osc2", " osc 2")),
      pitchOsc1 (makeOscPitch ("pitch_osc1", " pitch osc 1", 800.0f)),
      pitchOsc2 (makeOscPitch ("pitch_osc2", " pitch osc 2", 540.0f)),
      // 0.7071 as written, not 1/√2: saved states hold this value.
      bpfQ (makePlainParameter (makeID (idPrefix, "bpf_q"),
                                displayPrefix + " balance bpf q",
                                createSkewedRange (0.5f, 5.0f, bpfQSkew),
                                0.7071f,
                                &formatTwoDecimals,
                                &parseNumber)),
      chainParams {
          // ring mod: rate, delay, low cut
          { idPrefix + "ring_mod_", displayPrefix, 25.0f, 1.0f, 1000.01f },
          // tilt: tone, tilt
          { idPrefix + "tilt_", displayPrefix, 4000.0f, 0.2f },
          // cymbal EQ: amount, body, hard, bright
          { idPrefix + "cymbal_eq_", displayPrefix, 0.0f, 5.5f, -7.0f, 1.5f },
          // saturation: bass boost, bias, saturation
          { idPrefix + "sat_", displayPrefix, 0.0f, 0.5f, 0.0f },
          // transient shaper: trans, pump, speed
          { idPrefix + "transients_", displayPrefix, 0.0f, 0.5f, 0.5f },
          { idPrefix + "filter_", displayPrefix },
      },
      mixerParams (*this, idPrefix + "mixer_", displayPrefix)
{
    add (snappy, pitch, cutoff, pitchOsc1, pitchOsc2, gainOsc1, gainOsc2, bpfQ);
    chainParams.ringMod.registerParameters (*this);
    chainParams.tilt.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.cymbalEQ.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}
} // namespace quenz::dsp
