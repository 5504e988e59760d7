#include "../effects/TestEffects.h"

#include <dsp/voices/DrumVoices.h>
#include <dsp/voices/Trigger_Counters.h>

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace
{
/** Collects the process-wide log lines while it lives. */
struct CapturedLog : juce::Logger
{
    CapturedLog() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~CapturedLog() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::Logger* previous;
    juce::StringArray lines;
};

/** An effect with the kind of bulk a reverb's delay memory has. */
template <std::size_t Bytes>
struct BulkyEffect : quenz::test::RecordingEffect
{
    using RecordingEffect::RecordingEffect;
    std::array<std::byte, Bytes> memory {};
};

/** A voice model that places a chain of two bulky effects while it is built, as the models do, and says so. */
struct BulkyVoice : quenz::dsp::DrumVoice
{
    using Chain = quenz::dsp::FixedVoiceEffectsChain<BulkyEffect<20000>, BulkyEffect<12345>>;
    static constexpr std::size_t placedObjectBytes = quenz::dsp::placedChainBytes<Chain>;

    BulkyVoice (qlib::core::ArenaAllocator& objects, quenz::test::RecordingEffectParams& block)
    {
        effects = quenz::dsp::tryPlaceEffectsChain<Chain> (objects, block, block);
    }
};
} // namespace

TEST (DrumVoices, EighteenSlotsInVoiceIndexOrderWiredToTheirOwner)
{
    quenz::HumanizeContext context;
    CapturedLog log;
    quenz::dsp::DrumVoices drumVoices { &context };

    EXPECT_TRUE (log.lines.contains ("Drum Voice Allocator: used 0 out of 108000 bytes"));
    ASSERT_EQ (drumVoices.voices.size(), 18u);
    for (std::size_t i = 0; i < drumVoices.voices.size(); ++i)
    {
        const auto& voice = *drumVoices.voices[i];
        EXPECT_EQ (voice.getName(), quenz::voiceTable[i].displayName);
        EXPECT_EQ (voice.index, (int) i);
        EXPECT_EQ (voice.humanize, &context);
        EXPECT_TRUE (voice.getTrigger().midiEnabled);
    }
    EXPECT_EQ (&drumVoices[quenz::Voice::Rimshot], &drumVoices.rim);
}

TEST (DrumVoices, PreparingLogsEveryVoiceAndSizesTheArenaForTheLargest)
{
    quenz::dsp::DrumVoices drumVoices;
    CapturedLog log;
    EXPECT_EQ (drumVoices.prepare (48000.0, 512), 4u * 512u + 64u);

    ASSERT_EQ (log.lines.size(), 19);
    EXPECT_EQ (log.lines[0], "Voice kick a needs arena bytes: 2048");
    EXPECT_EQ (log.lines[17], "Voice crash needs arena bytes: 2048");
    EXPECT_EQ (log.lines[18], "Drum voices arena allocated: 2112");
    EXPECT_EQ (drumVoices.voiceArena.getTotalNumBytes(), 2112u);
    EXPECT_EQ (drumVoices.voiceArena.getBytesUsed(), 0u);
    EXPECT_EQ (drumVoices.sampleRate, 48000.0);
}

TEST (DrumVoices, AVoiceNotBuiltYetSoundsSilentlyForItsHoldTime)
{
    quenz::dsp::DrumVoices drumVoices;
    drumVoices.prepare (48000.0, 512);
    auto& hatB = drumVoices[quenz::Voice::High_Hat_Closed_B];
    hatB.velocityMode = 2;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 41, (juce::uint8) 100), 5);
    quenz::dsp::StepReport report;
    hatB.process (report, midi, 512, 3, drumVoices.voiceArena, true);

    EXPECT_TRUE (report.sounding);
    EXPECT_EQ (report.step, 3);
    EXPECT_TRUE (hatB.triggered.load());
    EXPECT_EQ (qlib::dsp::getMagnitude (hatB.buffer), 0.0f);

    quenz::dsp::DrumVoice* copy = nullptr;
    qlib::core::ChainedArenaAllocator objects { 4096 };
    copy = hatB.clone (objects, nullptr);
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getName(), "hat b");
    copy->~DrumVoice();
}

TEST (Trigger_Counters, EachTickCountsTheVoicesTriggeredSinceTheLastAndSignalsOnce)
{
    quenz::dsp::DrumVoices drumVoices;
    quenz::Trigger_Counters counters { drumVoices.voices };
    EXPECT_EQ (counters.getTimerInterval(), 33);

    int signals = 0;
    qlib::signals::scoped_connection connection = counters.changed.connect ([&] { ++signals; });

    drumVoices[quenz::Voice::Kick_A].triggered.store (true);
    drumVoices[quenz::Voice::Crash].triggered.store (true);
    counters.timerCallback();
    EXPECT_EQ (counters.counters[0], 1u);
    EXPECT_EQ (counters.counters[17], 1u);
    EXPECT_EQ (counters.counters[1], 0u);
    EXPECT_FALSE (drumVoices[quenz::Voice::Kick_A].triggered.load());
    EXPECT_EQ (signals, 1);

    counters.timerCallback(); // nothing new: no count, still a signal
    EXPECT_EQ (counters.counters[0], 1u);
    EXPECT_EQ (signals, 2);

    drumVoices[quenz::Voice::Kick_A].triggered.store (true);
    counters.timerCallback();
    EXPECT_EQ (counters.counters[0], 2u);
}

TEST (DrumVoices, TheObjectArenaHoldsEverythingItsVoiceModelsPlace)
{
    using quenz::dsp::objectArenaBytesFor;

    // Today's slots place nothing: the arena keeps the size the kit was laid out for.
    quenz::dsp::DrumVoices drumVoices;
    EXPECT_EQ (drumVoices.objectArena.getTotalNumBytes(), 108000u);
    EXPECT_EQ ((objectArenaBytesFor<quenz::dsp::SilentVoice, quenz::dsp::SilentVoice>), 108000u);

    // Models that outgrow it get an arena sized from what they place, and every chain is placed.
    constexpr auto bytes = objectArenaBytesFor<BulkyVoice, BulkyVoice, BulkyVoice, quenz::dsp::SilentVoice, BulkyVoice>;
    static_assert (bytes > 4 * (20000 + 12345) && bytes > 108000);
    quenz::test::RecordingEffectParams block;
    qlib::core::ArenaAllocator objects { bytes };
    BulkyVoice a { objects, block }, b { objects, block }, c { objects, block }, d { objects, block };
    for (const auto* voice : { &a, &b, &c, &d })
        EXPECT_NE (voice->effects, nullptr);
    EXPECT_LE (objects.getBytesUsed(), bytes);

    // Had they not said what they place, the last would have gone without its chain rather than
    // throwing out of the constructor.
    quenz::test::RecordingEffectParams other;
    qlib::core::ArenaAllocator tooSmall { 108000 };
    BulkyVoice e { tooSmall, other }, f { tooSmall, other }, g { tooSmall, other }, h { tooSmall, other };
    EXPECT_NE (g.effects, nullptr);
    EXPECT_EQ (h.effects, nullptr);
}
