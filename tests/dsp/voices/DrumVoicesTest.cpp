#include "../effects/TestEffects.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/DrumVoices.h>
#include <dsp/voices/SilentVoice.h>
#include <dsp/voices/Trigger_Counters.h>

#include <gtest/gtest.h>

#include <string>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
/** Collects the process-wide log lines while it lives. */
struct CapturedLog : juce::Logger
{
    CapturedLog()
        : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }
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

/** What a BulkyVoice is built over: the blocks of its two effects. */
struct BulkyParams
{
    struct
    {
        quenz::test::RecordingEffectParams first, second;
    } chainParams;
};

/** A voice model that places a chain of two bulky effects while it is built, as the models do. */
struct BulkyVoice final : quenz::dsp::VoiceModel<quenz::Voice::Ride, BulkyVoice, BulkyParams, quenz::dsp::FixedVoiceEffectsChain<BulkyEffect<20000>, BulkyEffect<12345>>>
{
    using VoiceModel::VoiceModel;

    static quenz::MainParameters mainParametersOf (const BulkyParams&) { return {}; }
    std::size_t prepareVoice (double, int) override { return 0; }
    void reset() override {}
    void processVoice (const qlib::dsp::BufferView<float>&, qlib::core::ArenaAllocatorView) override {}
    void idleRefresh (int, qlib::core::ArenaAllocatorView) override {}
};
} // namespace

TEST (DrumVoices, EighteenSlotsInVoiceIndexOrderWiredToTheirOwner)
{
    quenz::test::VoiceParamsTree tree;
    quenz::HumanizeContext context;
    CapturedLog log;
    quenz::dsp::DrumVoices drumVoices { tree.voices, &context };

    EXPECT_GT (drumVoices.objectArena.getBytesUsed(), 0u); // the effect chains of the voices built so far
    EXPECT_TRUE (log.lines.contains (juce::String ("Drum Voice Allocator: used ") + juce::String ((juce::int64) drumVoices.objectArena.getBytesUsed())
                                     + " out of " + juce::String ((juce::int64) drumVoices.objectArena.getTotalNumBytes()) + " bytes"));
    ASSERT_EQ (drumVoices.voices.size(), 18u);
    for (std::size_t i = 0; i < drumVoices.voices.size(); ++i)
    {
        const auto& voice = *drumVoices.voices[i];
        EXPECT_EQ (voice.index, (int) i);
        EXPECT_EQ (voice.humanize, &context);
        EXPECT_TRUE (voice.getTrigger().midiEnabled);
        // Its own group's channel, which carries the voice's name.
        ASSERT_NE (voice.mixerParams, nullptr);
        EXPECT_EQ (static_cast<const qlib::params::ParamHolder&> (*voice.mixerParams).getName(), quenz::voiceTable[i].displayName);
    }
    EXPECT_EQ (&drumVoices[quenz::Voice::Rimshot], &drumVoices.rim);

    // Members in construction order, so that they are destroyed in its reverse.
    for (std::size_t position = 1; position < quenz::numVoices; ++position)
        EXPECT_TRUE (std::less<const void*> {}(&drumVoices[quenz::voiceConstructionOrder[position - 1]],
                                               &drumVoices[quenz::voiceConstructionOrder[position]]))
            << position;
}

TEST (DrumVoices, PreparingLogsEveryVoiceAndSizesTheArenaForTheLargest)
{
    quenz::test::VoiceParamsTree tree;
    quenz::dsp::DrumVoices drumVoices { tree.voices };
    CapturedLog log;
    const auto total = drumVoices.prepare (48000.0, 512);

    // One line per voice in index order, each voice's need at least its 512-sample block.
    ASSERT_EQ (log.lines.size(), 19);
    std::size_t largest = 0;
    for (std::size_t i = 0; i < quenz::numVoices; ++i)
    {
        const auto prefix = "Voice " + std::string (drumVoices.voices[i]->getName()) + " needs arena bytes: ";
        ASSERT_TRUE (log.lines[(int) i].startsWith (prefix)) << i;
        const auto bytes = (std::size_t) log.lines[(int) i].substring ((int) prefix.size()).getLargeIntValue();
        EXPECT_GE (bytes, 4u * 512u) << "every voice's block";
        largest = std::max (largest, bytes);
    }
    EXPECT_EQ (total, largest + 64u);
    EXPECT_EQ (log.lines[18], "Drum voices arena allocated: " + juce::String ((juce::int64) total));
    EXPECT_EQ (drumVoices.voiceArena.getTotalNumBytes(), total);
    EXPECT_EQ (drumVoices.voiceArena.getBytesUsed(), 0u);
    EXPECT_EQ (drumVoices.sampleRate, 48000.0);
}

// Every member of the kit: named by the voice table; a clone plays the same notes bit for bit
// like the voice itself; the sound stays bounded and ends, the voice idle, once the hold time
// has passed.
TEST (DrumVoices, EverySlotIsNamedClonesIntoTheSameSoundAndFallsIdle)
{
    constexpr int blockSize = 512;
    constexpr int maxSamples = 5 * 48000;

    quenz::test::VoiceParamsTree tree;
    quenz::dsp::DrumVoices drumVoices { tree.voices };
    drumVoices.prepare (48000.0, blockSize);

    for (std::size_t i = 0; i < quenz::numVoices; ++i)
    {
        const auto& facts = quenz::voiceTable[i];
        SCOPED_TRACE (std::string { facts.displayName });
        auto& voice = *drumVoices.voices[i];
        EXPECT_EQ (voice.getName(), facts.displayName);

        // Both notes, the second soft: levels follow velocity.
        const std::vector<quenz::test::Hit> hits { { 0, facts.upperNote, 120 }, { 7000, facts.lowerNote, 30 } };
        voice.velocityMode = 1;
        voice.minLevel = 0.25f;
        voice.maxLevel = 1.0f;

        quenz::test::VoiceRig<> copy { [&] (quenz::test::VoiceArenas& arenas) { return voice.clone (arenas.objects, arenas.chains); },
                                       { .voiceIndex = (int) i, .maxBlockSize = blockSize, .velocityMode = 1, .minLevel = 0.25f } };
        EXPECT_NE (&copy.voice, &voice);
        EXPECT_EQ (copy.voice.getName(), facts.displayName);
        const auto copied = copy.renderUntilIdle (maxSamples, blockSize, hits);
        ASSERT_TRUE (copy.isIdle()) << "still sounding after " << maxSamples << " samples";
        EXPECT_GE ((int) copied.size(), voice.holdSamples); // counted from the first hit
        EXPECT_EQ (copy.numRejectedBlocks, 0);

        // The kit's own voice, driven as the processor drives it, over the same length.
        std::vector<float> original;
        quenz::dsp::StepReport report;
        for (int start = 0; start < (int) copied.size(); start += blockSize)
        {
            const auto n = std::min (blockSize, (int) copied.size() - start);
            juce::MidiBuffer midi;
            for (const auto& hit : hits)
                if (hit.sample >= start && hit.sample < start + n)
                    midi.addEvent (hit.message, hit.sample - start);
            voice.process (report, midi, n, 0, drumVoices.voiceArena, true);
            original.insert (original.end(), voice.buffer.getReadPointer (0), voice.buffer.getReadPointer (0) + n);
        }
        EXPECT_FALSE (report.sounding);
        EXPECT_EQ (original, copied);

        auto peak = 0.0f;
        for (const auto x : copied)
            peak = std::isfinite (x) ? std::max (peak, std::abs (x)) : std::numeric_limits<float>::infinity();
        // +18 dBFS, well below the frame's bad-block limit of 100. At their defaults the chains
        // lift voices that stay within ±1 on their own to about 4 at most (the compressors'
        // make-up); a hit from idle must not pass its attack at the compressor's full gain.
        EXPECT_LT (peak, 8.0f);
    }
}

TEST (Trigger_Counters, EachTickCountsTheVoicesTriggeredSinceTheLastAndSignalsOnce)
{
    quenz::test::VoiceParamsTree tree;
    quenz::dsp::DrumVoices drumVoices { tree.voices };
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
    using Silent = quenz::dsp::SilentVoice<quenz::Voice::Kick_A>;

    // The kit's eighteen chains fit the size it was laid out for, and every voice got its chain.
    quenz::test::VoiceParamsTree tree;
    quenz::dsp::DrumVoices drumVoices { tree.voices };
    EXPECT_EQ (drumVoices.objectArena.getTotalNumBytes(), 108000u);
    EXPECT_LE (drumVoices.objectArena.getBytesUsed(), drumVoices.objectArena.getTotalNumBytes());
    for (const auto* voice : drumVoices.voices)
        EXPECT_NE (voice->effects, nullptr) << voice->getName();
    EXPECT_EQ ((objectArenaBytesFor<Silent, Silent>), 108000u);

    // Models that outgrow it get an arena sized from what they place, and every chain is placed.
    constexpr auto bytes = objectArenaBytesFor<BulkyVoice, BulkyVoice, BulkyVoice, Silent, BulkyVoice>;
    static_assert (bytes > 4 * (20000 + 12345) && bytes > 108000);
    BulkyParams params;
    qlib::core::ArenaAllocator objects { bytes };
    BulkyVoice a { params, objects }, b { params, objects }, c { params, objects }, d { params, objects };
    for (const auto* voice : { &a, &b, &c, &d })
        EXPECT_NE (voice->effects, nullptr);
    EXPECT_LE (objects.getBytesUsed(), bytes);

    // Had they not said what they place, the last would have gone without its chain rather than
    // throwing out of the constructor.
    BulkyParams other;
    qlib::core::ArenaAllocator tooSmall { 108000 };
    BulkyVoice e { other, tooSmall }, f { other, tooSmall }, g { other, tooSmall }, h { other, tooSmall };
    EXPECT_NE (g.effects, nullptr);
    EXPECT_EQ (h.effects, nullptr);
}
