// A voice's level does not follow the host's sample rate where its model sums, saturates or feeds
// back per sample: each such step is scaled by the rate, so a hit at 96 kHz is as loud as the
// same hit at 48 kHz.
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
    // The tonal voice's modes integrate the shaped pulse sample by sample; kick a's resonator and
    // the block's states saturate once per sample; the congas feed their output back into their
    // circuit. The congas' pulse circuit (a time constant of some 30 µs, little more than a sample at
    // 48 kHz) is resolved more finely at higher rates: 0.5 dB of their level at 96 kHz is that.
    struct RateCase
    {
        Voice voice;
        double toleranceDb;
    };
    constexpr RateCase cases[] {
        { Voice::Tonal, 0.3 },
        { Voice::Kick_A, 0.3 },
        { Voice::Block, 0.3 },
        { Voice::Conga_Low, 0.7 },
    };

    test::VoiceParamsTree tree;
    dsp::DrumVoices voices { tree.voices };
    for (const auto& c : cases)
    {
        const auto reference = hitLevelDbAtRate (voices[c.voice], c.voice, 48000.0);
        for (const auto rate : { 44100.0, 96000.0, 192000.0 })
            EXPECT_NEAR (hitLevelDbAtRate (voices[c.voice], c.voice, rate), reference, c.toleranceDb)
                << std::string (getVoiceFacts (c.voice).displayName) << " at " << rate << " Hz against 48 kHz";
    }
}
