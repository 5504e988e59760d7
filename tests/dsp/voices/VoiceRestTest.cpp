#include "support/VoiceParamsTree.h"

#include <dsp/common/FlushDenormals.h>
#include <dsp/voices/DrumVoices.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <string>

// Between hits every voice model comes to rest at silence, or as near it as its own decay
// allows. A rest that sits a hair off zero is harmless alone, but a voice that multiplies it by
// something that runs for ever (noise, oscillators, a resonator) or feeds it round a loop makes a
// floor that never decays: the chain can lift that floor over the level at which a voice stops,
// and then whether it ever stops hangs on the last bits of a processor's arithmetic.
TEST (EveryVoice, FallsSilentOnceItsHitsHavePassedAtAnySettingAndRate)
{
    const quenz::dsp::FlushDenormals flush;
    constexpr double seconds = 20.0;
    constexpr float silence = 1.0e-9f; // 80 dB below the level at which a voice stops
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
            const int hits[] = { (int) (0.1 * rate), (int) (0.6 * rate) };
            const auto fiveSeconds = (int) (5.0 * rate);
            const auto end = (int) (seconds * rate);

            for (auto* voice : kit.voices)
            {
                voice->velocityMode = 2;
                quenz::dsp::StepReport report;
                float level = 0.0f, earlier = 0.0f, last = 0.0f; // peaks of the whole render's last 10 to 5 s and last 5 s
                for (int s = 0; s < end; s += 512)
                {
                    juce::MidiBuffer midi;
                    for (const int hit : hits)
                        if (hit >= s && hit < s + 512)
                            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + voice->index, (juce::uint8) 127), hit - s);
                    if (s > hits[1])
                        voice->activeSamples = 0; // kept sounding past the point where it would stop
                    voice->process (report, midi, 512, 0, kit.voiceArena, false);
                    level = 0.0f;
                    for (int i = 0; i < voice->buffer.getNumSamples(); ++i)
                        level = std::max (level, std::abs (voice->buffer.getReadPointer (0)[i]));
                    if (s >= end - 2 * fiveSeconds)
                        (s >= end - fiveSeconds ? last : earlier) = std::max (s >= end - fiveSeconds ? last : earlier, level);
                }
                // Silent by the end, or still decaying (by more than 6 dB over the last 5 s) where
                // a long setting rings on: a floor does neither.
                EXPECT_TRUE (last < silence || last < 0.5f * earlier)
                    << voice->getName() << " at " << rate << " Hz, setting " << setting << ": " << earlier << " then " << last << " after " << seconds << " s";
            }
        }
    }
}
