#include <dsp/voices/DrumVoices.h>
#include <dsp/voices/Trigger_Counters.h>

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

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
        EXPECT_EQ (voice.getName(), quenz::getName ((quenz::Voice) i));
        EXPECT_EQ (voice.index, (int) i);
        EXPECT_EQ (voice.humanize, &context);
        EXPECT_TRUE (voice.getTrigger().midiEnabled);
    }
    EXPECT_EQ (&drumVoices[quenz::Voice::Rimshot], &drumVoices.rim);
    EXPECT_EQ (quenz::getNoteName (quenz::Voice::Tom_Low), "tom l");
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
