#include "support/PulseVoice.h"
#include "support/VoiceRig.h"

#include <parameters/ParameterRanges.h>

#include <gtest/gtest.h>

#include <limits>

using namespace quenz::test;

TEST (VoiceRig, WritesTheOwnersSettingsIntoTheVoiceAndPreparesIt)
{
    VoiceRig<PulseVoice> rig { { .voiceIndex = 7, .sampleRate = 44100.0, .maxBlockSize = 300, .velocityMode = 1, .minLevel = 0.4f } };
    EXPECT_EQ (rig.voice.index, 7);
    EXPECT_TRUE (rig.voice.getTrigger().midiEnabled);
    EXPECT_EQ (rig.voice.velocityMode, 1);
    EXPECT_EQ (rig.voice.minLevel, 0.4f);
    EXPECT_EQ (rig.voice.maxLevel, 1.0f);
    EXPECT_EQ (rig.voice.maxBlockSize, 300);
    EXPECT_EQ (rig.voice.holdSamples, 11025);
    EXPECT_EQ (rig.arena.getTotalNumBytes(), 4u * 300u + 64u);
    EXPECT_EQ (rig.samples (0.5), 22050);

    // Note 67 (60 + 7) at sample 10, a velocity-127 hit at full level; 44 samples of pulse at 44.1 kHz.
    const auto output = rig.render (600, 300, { { 10, 67, 127 } });
    EXPECT_EQ (output[9], 0.0f);
    EXPECT_EQ (output[10], 1.0f);
    EXPECT_EQ (output[53], 1.0f);
    EXPECT_EQ (output[54], 0.0f);
}

TEST (VoiceRig, RendersUntilTheVoiceIsIdleOnceEveryHitIsIn)
{
    VoiceRig<PulseVoice> rig;
    rig.voice.gain = 1.0e-6f; // below the activity level: idle as soon as the hold time ends

    // The hold time of 12000 samples ends in the 24th block; the 25th finds the voice idle.
    auto output = rig.renderUntilIdle (48000, 512, { { 0, 60 } });
    EXPECT_EQ (output.size(), 25u * 512u);
    EXPECT_TRUE (rig.isIdle());

    // An idle stretch before a later hit does not end the render.
    output = rig.renderUntilIdle (48000, 512, { { 20000, 36 } });
    EXPECT_EQ (output.size(), (20000u / 512u + 25u) * 512u);

    // Without a hit the first block ends it; a voice that never idles renders to the end.
    EXPECT_EQ (rig.renderUntilIdle (48000, 512).size(), 512u);
    rig.voice.gain = 0.5f;
    rig.voice.decay = 1.0f;
    EXPECT_EQ (rig.renderUntilIdle (30000, 512, { { 0, 60 } }).size(), 30000u);
    EXPECT_FALSE (rig.isIdle());
}

TEST (VoiceRig, CountsTheBlocksTheFrameRejected)
{
    VoiceRig<PulseVoice> rig;
    rig.voice.decay = 0.999f;
    rig.render (48000, 512, { { 0, 60 } });
    EXPECT_EQ (rig.numRejectedBlocks, 0); // sounding, then quiet and idle: nothing rejected

    rig.voice.badSampleAt = 3;
    rig.voice.badValue = std::numeric_limits<float>::quiet_NaN();
    rig.render (2048, 512, { { 0, 60 } });
    EXPECT_EQ (rig.numRejectedBlocks, 1);
    EXPECT_EQ (rig.numBlocks, 94 + 4);
}

TEST (VoiceRig, SettingsGoThroughTheHostsNormalisedValue)
{
    quenz::FreqParameter tone { juce::ParameterID { "tone", 1 }, "tone", quenz::createCentredRange (20.0f, 20000.0f, 2000.0f), 1000.0f };
    auto level = makePercent ("level", 0.5f);
    applySettings ({ { &tone, 1234.5f }, { level.get(), 2.0f } });
    EXPECT_NEAR (tone.get(), 1234.5f, 0.01f);
    EXPECT_EQ (level->get(), 1.0f); // limited to the range
}

TEST (VoiceRig, AFactoryThatMakesNoVoiceIsAnErrorNotACrash)
{
    // As a clone of a model that does not override clone gives.
    const VoiceFactory<> none = [] (VoiceArenas&) -> quenz::dsp::DrumVoice* { return nullptr; };
    EXPECT_THROW (VoiceRig<> { none }, std::runtime_error);
}
