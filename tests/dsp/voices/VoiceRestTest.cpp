#include "support/VoiceParamsTree.h"

#include <dsp/common/FlushDenormals.h>
#include <dsp/voices/DrumVoices.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

// Between hits every voice model comes to rest at silence, or as near it as its own decay
// allows. A rest that sits a hair off zero is harmless alone, but a voice that multiplies it by
// something that runs for ever (noise, oscillators, a resonator) or feeds it round a loop makes a
// floor that never decays: the chain can lift that floor over the level at which a voice stops,
// and then whether it ever stops hangs on the last bits of a processor's arithmetic.
namespace
{
constexpr double restSeconds = 20.0;
constexpr float restSilence = 1.0e-9f; // 80 dB below the level at which a voice stops

/** The peaks of a voice's last 10 to 5 s and last 5 s, after two hits, kept sounding past the point where it would stop. */
struct Tail
{
    float earlier = 0.0f, last = 0.0f;

    /** Silent by the end, or still decaying (by more than 6 dB over the last 5 s) where a long setting rings on: a floor does neither. */
    [[nodiscard]] bool fallsSilent() const noexcept { return last < restSilence || last < 0.5f * earlier; }
};

Tail renderTail (quenz::dsp::DrumVoices& kit, quenz::dsp::DrumVoice& voice, double rate)
{
    voice.velocityMode = 2;
    const int hits[] = { (int) (0.1 * rate), (int) (0.6 * rate) };
    const auto fiveSeconds = (int) (5.0 * rate);
    const auto end = (int) (restSeconds * rate);
    quenz::dsp::StepReport report;
    Tail tail;
    for (int s = 0; s < end; s += 512)
    {
        juce::MidiBuffer midi;
        for (const int hit : hits)
            if (hit >= s && hit < s + 512)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + voice.index, (juce::uint8) 127), hit - s);
        if (s > hits[1])
            voice.activeSamples = 0;
        voice.process (report, midi, 512, 0, kit.voiceArena, false);
        float level = 0.0f;
        for (int i = 0; i < voice.buffer.getNumSamples(); ++i)
            level = std::max (level, std::abs (voice.buffer.getReadPointer (0)[i]));
        if (s >= end - 2 * fiveSeconds)
            (s >= end - fiveSeconds ? tail.last : tail.earlier) = std::max (s >= end - fiveSeconds ? tail.last : tail.earlier, level);
    }
    return tail;
}

/** Settings of snare b's model (its sixteen parameters, normalised) at which it once never fell silent. */
struct SnareBSetting
{
    const char* name;
    double rate;
    // noise level, noise decay, frequency, body, repitch, noise cutoff, sizzle, noise attack, noise low
    // cut, pulse width, pulse attack, pulse decay, pitch-mod decay, pitch-mod scale, tone damp, tone low cut
    std::vector<float> values;
};

void applySnareBSetting (quenz::dsp::SnareBParams& p, const std::vector<float>& values)
{
    juce::RangedAudioParameter* const model[] { p.noise_level.get(), p.noise_decay.get(), p.snare_freq.get(), p.snare_decay.get(),
                                                p.repitchParams.repitch.get(), p.noise_cutoff.get(), p.noise_sizzle.get(), p.noise_attack.get(),
                                                p.noise_low_cut.get(), p.pulse_width.get(), p.pulse_attack.get(), p.pulse_decay.get(),
                                                p.pitchmod_decay.get(), p.pitchmod_scale.get(), p.tone_damp.get(), p.tone_low_cut.get() };
    ASSERT_EQ (values.size(), std::size (model));
    for (std::size_t i = 0; i < values.size(); ++i)
        model[i]->setValue (values[i]);
}
} // namespace

TEST (EveryVoice, FallsSilentOnceItsHitsHavePassedAtAnySettingAndRate)
{
    const quenz::dsp::FlushDenormals flush;
#if defined(__SANITIZE_ADDRESS__)
    const std::initializer_list<double> rates { 44100.0 }; // the sanitizer build checks one rate
#else
    const std::initializer_list<double> rates { 44100.0, 96000.0 };
#endif
    for (const auto rate : rates)
    {
        for (std::uint32_t setting = 1; setting <= 3; ++setting)
        {
            quenz::test::VoiceParamsTree tree;
            std::mt19937 random { setting };
            tree.voices.doForAllParameters ([&random] (juce::RangedAudioParameter& parameter, std::size_t) {
                if (const auto options = parameter.getNumSteps(); options <= 64)
                    parameter.setValue ((float) std::uniform_int_distribution<int> { 0, options - 1 }(random) / (float) (options - 1));
                else
                    parameter.setValue (std::uniform_real_distribution<float> { 0.0f, 1.0f }(random));
            });
            quenz::dsp::DrumVoices kit { tree.voices };
            kit.prepare (rate, 512);
            for (auto* voice : kit.voices)
            {
                const auto tail = renderTail (kit, *voice, rate);
                EXPECT_TRUE (tail.fallsSilent())
                    << voice->getName() << " at " << rate << " Hz, setting " << setting << ": " << tail.earlier << " then " << tail.last << " after " << restSeconds << " s";
            }
        }
    }

    // Snare b at 96 kHz, where its body's loop sits closest to the edge. At the first setting
    // the rounding of the saturator's argument to a float near 1 kept a tone near 1.5 kHz going
    // (-88 dBFS from the model alone); at the second the damping filter, designed in single precision, put a pole
    // outside the unit circle and the loop ran away.
    const SnareBSetting snareBSettings[] {
        { "a quiet tone for ever", 96000.0, { 0.6711f, 0.8843f, 0.7316f, 0.2412f, 0.9808f, 0.9472f, 0.2431f, 0.0141f, 0.779f, 0.7588f, 0.3484f, 0.3332f, 0.9609f, 0.2479f, 0.3027f, 0.9193f } },
        { "a runaway", 96000.0, { 0.3010f, 0.4737f, 0.2471f, 0.7614f, 0.9263f, 0.1942f, 0.8916f, 0.7626f, 0.6833f, 0.3190f, 0.5669f, 0.0361f, 0.5470f, 0.7397f, 0.2104f, 0.1832f } },
    };
    for (const auto& setting : snareBSettings)
    {
        quenz::test::VoiceParamsTree tree;
        applySnareBSetting (tree.voices.snareB, setting.values);
        quenz::dsp::DrumVoices kit { tree.voices };
        kit.prepare (setting.rate, 512);
        const auto tail = renderTail (kit, kit[quenz::Voice::Snare_B], setting.rate);
        EXPECT_TRUE (tail.fallsSilent()) << "snare b, " << setting.name << ": " << tail.earlier << " then " << tail.last << " after " << restSeconds << " s";
    }
}
