/*
 * Maps the pre-delay rhythm parameter to and from its labels, and builds the mixer's parameter
 * groups. The index function limits any float to the table, and the parse gives back index - 1, so
 * whole values round-trip: 4 shows "1/8", and "1/8" reads 4. The master blocks are made through a
 * factory prefixed "master_", filter first, then limiter, then clipper.
 */
#include "MixerParams.h"

#include "ParamTextConversions.h"

#include <cmath>

namespace quenz::dsp
{
int getPreDelayRhythmIndex (float value) noexcept
{
    // With seven rhythms, last is 6.
    constexpr int last = static_cast<int> (preDelayRhythms.size()) - 1;
    // Compared before converting: a float outside int's range (or NaN) must not reach the cast.
    const float shifted = value + 1.0f;
    // The test is negated so that NaN fails it and selects 0. For example, -3 gives shifted -2,
    // which also selects index 0.
    if (! (shifted >= 0.0f))
        return 0;
    // Capped before the cast: 5 gives 6, and so does 1e20.
    if (shifted >= static_cast<float> (last))
        return last;
    // The cast cuts toward zero: 3.7 gives shifted 4.7, which selects index 4, "1/8 T".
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
    // Unmatched text reads 0, which selects index 1, "1/16 T".
    return 0.0f;
}

ReverbParams::ReverbParams (ParamGroup& sendEffects)
    : ParamGroup (sendEffects, "Reverb")
{
}

SendEffectsParams::SendEffectsParams (ParamGroup& mixer)
    : ParamGroup (mixer, "Send Effects")
{
}

// Members are built in declaration order, which matches this list, so the parameters are made in
// the order drive, release, drive offset, knee, hpf.
MasterLimiterParams::MasterLimiterParams (const ParamFactory& master)
    : drive (master.gain ("limiter_drive", "- master limiter drive", createLinearRange (-12.0f, 12.0f), 0.0f)),
      release (master.tweakTime ("limiter_release", "master limiter release", createSkewedRange (10.0f, 500.0f, 0.4090340f), 100.0f)), // 100 ms at mid-travel
      driveOffset (master.tweakGain ("limiter_drive_offset", "master limiter drive offset", createLinearRange (-24.0f, 24.0f), 4.0f)),
      knee (master.tweakGain ("limiter_knee", "master limiter knee", createLinearRange (0.0f, 24.0f), 6.0f)),
      hpf (master.tweakFreq ("limiter_hpf", "master limiter hpf", createSkewedRange (10.0f, 500.0f, 0.3300605f), 100.01f)) // 70 Hz at mid-travel
{
}

MasterClipperParams::MasterClipperParams (const ParamFactory& master)
    : ceiling (master.tweakGain ("clipper_ceiling", "master clipper ceiling", createLinearRange (-12.0f, 12.0f), -0.1f)),
      gain (master.tweakGain ("clipper_gain", "- master clipper gain", createLinearRange (-12.0f, 6.0f), 0.0f))
{
}

MasterEffectsParams::MasterEffectsParams()
    : MasterEffectsParams (ParamFactory { "", "" })
{
}

MasterEffectsParams::MasterEffectsParams (const ParamFactory& mixer)
    : filter (mixer.prefixed ("master_"), 1000.0f, { "- master filter lpf cutoff", "- master filter hpf cutoff", "- master filter resonance" }, &freqToText),
      limiter (mixer.prefixed ("master_")),
      clipper (mixer.prefixed ("master_"))
{
}

MixerParams::MixerParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, "", "", "Mixer")
{
}
} // namespace quenz::dsp
