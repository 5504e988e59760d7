#include "MixerParams.h"

#include "ParamTextConversions.h"
#include "ParameterFactories.h"
#include "ParameterRanges.h"

#include <cmath>

namespace quenz::dsp
{
namespace
{
    constexpr int versionHint = 10000;

    juce::ParameterID id (const char* identifier)
    {
        return juce::ParameterID { identifier, versionHint };
    }

    // Stored skews, each putting the value noted beside it at the middle of its control.
    constexpr float reverbDecaySkew = 0.6816047f; // 2000 ms
    constexpr float reverbCrossoverSkew = 0.4802008f; // 1250 Hz
    constexpr float sendLowCutSkew = 0.8414356f; // 450 Hz
    constexpr float sendHighCutSkew = 0.2950987f; // 2000 Hz
    constexpr float limiterReleaseSkew = 0.4090340f; // 100 ms
    constexpr float limiterHpfSkew = 0.3300605f; // 70 Hz
    constexpr float duckReleaseSkew = 0.2998515f; // 100 ms

    constexpr float reverbLevelMinusInfinityDb = -60.0f;
    constexpr float masterGainMinusInfinityDb = -25.0f;

    constexpr float masterFilterCutoffCentreHz = 1000.0f;
} // namespace

int getPreDelayRhythmIndex (float value) noexcept
{
    constexpr int last = static_cast<int> (preDelayRhythms.size()) - 1;
    // Compared before converting: a float outside int's range (or NaN) must not reach the cast.
    const float shifted = value + 1.0f;
    if (! (shifted >= 0.0f))
        return 0;
    if (shifted >= static_cast<float> (last))
        return last;
    return static_cast<int> (shifted);
}

juce::String preDelayRhythmToText (float value)
{
    const auto& label = preDelayRhythms[static_cast<std::size_t> (getPreDelayRhythmIndex (value))].label;
    return juce::String (label.data(), label.size());
}

float preDelayRhythmFromText (const juce::String& text)
{
    const auto trimmed = text.trim();
    for (std::size_t index = 0; index < preDelayRhythms.size(); ++index)
    {
        const auto& label = preDelayRhythms[index].label;
        if (trimmed == juce::String (label.data(), label.size()))
            return static_cast<float> (index) - 1.0f;
    }
    return 0.0f;
}

ReverbParams::ReverbParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent, "Reverb")
{
    decay = std::make_unique<TweakTimeMsParameter> (id ("reverb_send_decay"), "reverb send decay", createSkewedRange (300.0f, 5000.0f, reverbDecaySkew), 1500.0f);
    size = std::make_unique<PercentParameter> (id ("reverb_send_size"), "reverb send size", 0.3f);
    modAmount = std::make_unique<PercentParameter> (id ("reverb_mod_amount"), "reverb send mod", 0.5f);
    dampAmount = std::make_unique<PercentParameter> (id ("reverb_damp_amount"), "reverb send damp", 0.25f);
    transFreq = std::make_unique<TweakFreqParameter> (id ("reverb_trans_freq"), "reverb send crossover", createSkewedRange (400.0f, 4000.0f, reverbCrossoverSkew), 2000.1f);
    preDelay = std::make_unique<TweakTimeMsParameter> (id ("reverb_send_predelay"), "reverb send predelay time", createLinearRange (0.0f, 330.0f), 0.0f);
    const float rhythmDefault = 4.0f; // "1/8"
    createFloatParameter (preDelayRhythm,
                          id ("reverb_send_predelay_rhythm"),
                          "reverb send predelay rhythm",
                          createLinearRange (-1.0f, 5.0f),
                          rhythmDefault,
                          &preDelayRhythmToText,
                          &preDelayRhythmFromText);
    preDelaySync = std::make_unique<qlib::params::BoolParameter> (id ("reverb_send_predelay_sync"), "reverb send predelay sync", false);
    dampWidth = std::make_unique<PercentParameter> (id ("reverb_damp_width"), "reverb send width", 1.0f);
    level = std::make_unique<MixerGainParameter> (id ("reverb_level"), "reverb send level", createLinearRange (-60.0f, 0.0f), -18.0f, reverbLevelMinusInfinityDb);

    add (decay, size, modAmount, dampAmount, transFreq, preDelay, preDelayRhythm, preDelaySync, dampWidth, level);
}

SendEffectsParams::SendEffectsParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent, "Send Effects"),
      reverb (*this)
{
    lowCut = std::make_unique<TweakFreqParameter> (id ("send_low_cut"), "send low cut", createSkewedRange (20.0f, 1000.0f, sendLowCutSkew), 180.01f);
    highCut = std::make_unique<TweakFreqParameter> (id ("send_high_cut"), "send high cut", createSkewedRange (100.0f, 20000.0f, sendHighCutSkew), 9000.0f);

    add (reverb, lowCut, highCut);
}

MasterLimiterParams::MasterLimiterParams()
{
    drive = std::make_unique<GainParameter> (id ("master_limiter_drive"), "- master limiter drive", createLinearRange (-12.0f, 12.0f), 0.0f);
    release = std::make_unique<TweakTimeMsParameter> (id ("master_limiter_release"), "master limiter release", createSkewedRange (10.0f, 500.0f, limiterReleaseSkew), 100.0f);
    driveOffset = std::make_unique<TweakGainParameter> (id ("master_limiter_drive_offset"), "master limiter drive offset", createLinearRange (-24.0f, 24.0f), 4.0f);
    knee = std::make_unique<TweakGainParameter> (id ("master_limiter_knee"), "master limiter knee", createLinearRange (0.0f, 24.0f), 6.0f);
    hpf = std::make_unique<TweakFreqParameter> (id ("master_limiter_hpf"), "master limiter hpf", createSkewedRange (10.0f, 500.0f, limiterHpfSkew), 100.01f);
}

MasterClipperParams::MasterClipperParams()
{
    ceiling = std::make_unique<TweakGainParameter> (id ("master_clipper_ceiling"), "master clipper ceiling", createLinearRange (-12.0f, 12.0f), -0.1f);
    gain = std::make_unique<TweakGainParameter> (id ("master_clipper_gain"), "- master clipper gain", createLinearRange (-12.0f, 6.0f), 0.0f);
}

MasterEffectsParams::MasterEffectsParams()
    : filter (masterFilterCutoffCentreHz,
              qlib::core::StringLiteral { "master_filter_" },
              qlib::core::StringLiteral { "- master filter lpf cutoff" },
              qlib::core::StringLiteral { "- master filter hpf cutoff" },
              qlib::core::StringLiteral { "- master filter resonance" },
              &freqToText)
{
}

MixerParams::MixerParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent, "Mixer"),
      sendEffects (*this),
      auxLimiterParams (&masterEffects.limiter),
      auxClipperParams (&masterEffects.clipper)
{
    duckRelease = std::make_unique<TweakTimeMsParameter> (id ("duck_release"), "duck release", createSkewedRange (1.0f, 1000.0f, duckReleaseSkew), 40.0f);
    masterGain = std::make_unique<MixerGainParameter> (id ("master_gain"), "- master level", createLinearRange (-25.0f, 6.0f), 0.0f, masterGainMinusInfinityDb);
    bypass = std::make_unique<qlib::params::BoolParameter> (id ("bypass"), "bypass", false);

    auto& filter = masterEffects.filter;
    auto& limiter = masterEffects.limiter;
    auto& clipper = masterEffects.clipper;
    add (sendEffects,
         filter.lpfFreqHz,
         filter.hpfFreqHz,
         filter.resonance,
         limiter.drive,
         limiter.release,
         limiter.driveOffset,
         limiter.knee,
         limiter.hpf,
         clipper.ceiling,
         clipper.gain,
         duckRelease,
         masterGain,
         bypass);
}
} // namespace quenz::dsp
