// A voice's level does not follow the host's sample rate where its model sums per sample: the
// sum is scaled by the rate, so a hit at 96 kHz is as loud as the same hit at 48 kHz.
#include "support/AudioAnalysis.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/DrumVoices.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace quenz;

/** The level of the first 500 ms of a velocity-127 hit at a sample rate, through the voice's chain. */
double hitLevelDbAtRate (dsp::DrumVoice& prototype, Voice voice, double sampleRate)
{
    test::VoiceRig<> rig { [&prototype] (test::VoiceArenas& a) { return prototype.clone (a.objects, a.chains); },
                           { .voiceIndex = (int) toIndex (voice), .sampleRate = sampleRate, .maxBlockSize = 512 } };
    const auto out = rig.render (rig.samples (0.5), 512, { { 0, getVoiceFacts (voice).upperNote, 127 } });
    return test::gainToDb (test::rms (out));
}
} // namespace

TEST (VoiceSampleRate, AHitIsAsLoudAtEveryRate)
{
    // The tonal voice's modes integrate the shaped pulse sample by sample.
    struct RateCase
    {
        Voice voice;
        double rate;
        double toleranceDb;
    };
    constexpr RateCase cases[] { { Voice::Tonal, 96000.0, 0.3 }, { Voice::Tonal, 44100.0, 0.3 }, { Voice::Tonal, 192000.0, 0.3 } };

    test::VoiceParamsTree tree;
    dsp::DrumVoices voices { tree.voices };
    for (const auto& c : cases)
    {
        const auto reference = hitLevelDbAtRate (voices[c.voice], c.voice, 48000.0);
        EXPECT_NEAR (hitLevelDbAtRate (voices[c.voice], c.voice, c.rate), reference, c.toleranceDb)
            << std::string (getVoiceFacts (c.voice).displayName) << " at " << c.rate << " Hz against 48 kHz";
    }
}
