#include "support/PulseVoice.h"
#include "support/VoiceRig.h"

#include "../effects/TestEffects.h"
#include "support/AllocationGuard.h"

#include <params/ParameterChanges.h>
#include <processor/PluginFactory.h>
#include <processor/Quenz.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>

using quenz::test::Hit;
using quenz::test::PulseVoice;
using quenz::test::VoiceRig;

namespace
{
/** A voice whose effect chain is one effect of type Effect, placed in an arena as voices place theirs. */
template <typename Effect, typename Params>
struct ChainedPulseVoice : PulseVoice
{
    explicit ChainedPulseVoice (quenz::test::PulseParams& voiceParams)
        : PulseVoice (voiceParams)
    {
        placeChain();
    }
    ChainedPulseVoice() { placeChain(); }

    void placeChain() { effects = quenz::dsp::placeEffectsChain<Chain> (objects, chainParams); }

    // The chain lives in this object's own arena, which goes before the base destructor runs.
    ~ChainedPulseVoice() override
    {
        effects->~VoiceEffect();
        effects = nullptr;
    }

    using Chain = quenz::dsp::FixedVoiceEffectsChain<Effect>;
    qlib::core::ArenaAllocator objects { 4096 };
    Params chainParams;
};

using VoiceWithChain = ChainedPulseVoice<quenz::test::RecordingEffect, quenz::test::RecordingEffectParams>;
template <typename Sample>
using VoiceWithPieceChain = ChainedPulseVoice<quenz::test::PieceTakingEffect<Sample>, quenz::test::PieceTakingEffectParams>;

juce::MidiBuffer noteOn (int sample, int note = 60)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), sample);
    return midi;
}

int count (const std::vector<std::string>& log, const std::string& line)
{
    return (int) std::count (log.begin(), log.end(), line);
}

/**
 * The whole kit at 48 kHz in blocks of 32, both output channels: every voice hit at the start,
 * new settings for every voice's main parameters at 3 s (when most voices are long idle), every
 * voice hit again at 5 s, 6 s in all. With refreshEveryBlock a parameter change is counted before
 * each block, so that nothing derived from parameters is ever taken as still current.
 */
std::vector<float> renderKitThroughIdleStretches (bool refreshEveryBlock)
{
    std::unique_ptr<juce::AudioProcessor> plugin { quenz::createQuenzForHost() };
    auto& kit = dynamic_cast<quenz::Quenz&> (*plugin);
    constexpr int idleKitBlock = 32;
    constexpr int idleKitBlocks = 6 * 48000 / idleKitBlock;
    plugin->prepareToPlay (48000.0, idleKitBlock);
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), idleKitBlock);
    juce::MidiBuffer midi;
    std::vector<float> rendered;
    for (int block = 0; block < idleKitBlocks; ++block)
    {
        midi.clear();
        if (block == 0 || block == idleKitBlocks * 5 / 6)
            for (int v = 0; v < (int) quenz::numVoices; ++v)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + v, (juce::uint8) 100), (v * 7) % idleKitBlock);
        if (block == idleKitBlocks / 2)
            for (auto* voice : kit.drumVoices.voices)
                for (auto* parameter : voice->getMainParameters())
                    if (parameter != nullptr)
                        parameter->setValueNotifyingHost (1.0f - 0.7f * parameter->getValue());
        if (refreshEveryBlock)
            qlib::params::ParameterChanges::note();
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            rendered.insert (rendered.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + idleKitBlock);
    }
    return rendered;
}
} // namespace

TEST (DrumVoice, IdleVoicesThatSkipUnchangedRefreshesRenderTheKitBitForBitAsRefreshingEveryBlock)
{
    const auto skipping = renderKitThroughIdleStretches (false);
    const auto refreshing = renderKitThroughIdleStretches (true);
    ASSERT_EQ (skipping.size(), refreshing.size());
    const auto differs = std::mismatch (skipping.begin(), skipping.end(), refreshing.begin(), [] (float a, float b) {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    });
    EXPECT_EQ (differs.first, skipping.end()) << "first difference at value " << (differs.first - skipping.begin()) << " of " << skipping.size();

    // The second hits, with the new settings, sound.
    const auto secondHits = skipping.begin() + (std::ptrdiff_t) (skipping.size() * 5 / 6);
    EXPECT_GT (*std::max_element (secondHits, skipping.end()), 0.01f);
}

TEST (DrumVoice, AQuietVoiceHoldsAQuarterSecondThenIdlesWithOneSoftResetAndAChainResetNext)
{
    std::vector<std::string> log;
    VoiceRig<VoiceWithChain> rig;
    rig.voice.gain = 1.0e-6f; // below the activity level from the first sample
    rig.voice.chainParams.log = &log;
    EXPECT_EQ (rig.voice.holdSamples, 12000);

    rig.block (512, noteOn (0), 7);
    EXPECT_TRUE (rig.lastReport.sounding);
    EXPECT_EQ (rig.lastReport.step, 7);

    // 12000 samples are reached in the 24th block of 512 (12288).
    for (int block = 2; block <= 24; ++block)
    {
        rig.block (512);
        EXPECT_TRUE (rig.lastReport.sounding) << block;
    }
    EXPECT_FALSE (rig.voice.active);
    EXPECT_EQ (rig.voice.numSoftResets, 1);
    EXPECT_EQ (rig.voice.numProcessVoiceCalls, 24);
    EXPECT_EQ (rig.lastReport.step, -1); // quiet and past the hold time
    EXPECT_EQ (count (log, "effect:reset"), 0);

    rig.block (512);
    EXPECT_FALSE (rig.lastReport.sounding);
    EXPECT_EQ (rig.lastReport.step, -1);
    EXPECT_EQ (rig.voice.peak.load(), 0.0f);
    EXPECT_EQ (count (log, "effect:reset"), 1);
    EXPECT_EQ (rig.voice.activeSamples, 0);

    rig.block (512);
    EXPECT_EQ (count (log, "effect:reset"), 1);
    EXPECT_EQ (count (log, "effect:process"), 24);
    EXPECT_EQ (rig.voice.numSoftResets, 1);
    EXPECT_EQ (rig.voice.numProcessVoiceCalls, 24);
}

/** Rings on at a low level after its first hit: 0, a, 0, −a, … (a quarter of the sample rate),
    or, with slowHz set, a sine of that frequency and amplitude a at 48 kHz. */
class RingingVoice final : public quenz::dsp::VoiceModel<quenz::Voice::Kick_A, RingingVoice, quenz::test::PulseParams>
{
public:
    using VoiceModel::VoiceModel;
    RingingVoice()
        : VoiceModel (noParameters)
    {
    }

    static quenz::MainParameters mainParametersOf (const quenz::test::PulseParams&) { return {}; }

    std::size_t prepareVoice (double, int) override { return 0; }
    void reset() override { ringing = false; }
    void idleRefresh (int, qlib::core::ArenaAllocatorView) override {}

    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView) override
    {
        auto* samples = block.getWritePointer (0);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            ringing = ringing || samples[i] != 0.0f;
            const float cycle[] { 0.0f, amplitude, 0.0f, -amplitude };
            const auto slow = [this] { return amplitude * (float) std::sin (2.0 * std::numbers::pi * slowHz * (double) phase / 48000.0); };
            if (! ringing)
            {
                samples[i] = 0.0f;
                continue;
            }
            samples[i] = slowHz > 0.0 ? slow() : cycle[phase % 4];
            ++phase;
        }
    }

    bool ringing = false;
    unsigned phase = 0;
    float amplitude = 0.001f;
    double slowHz = 0.0;

private:
    static inline quenz::test::PulseParams noParameters;
};

TEST (DrumVoice, ASoundingTailInTinyBlocksOutlastsTheHoldTime)
{
    // Neither tail has a quiet stretch that is the silence ending a hit: every other sample of the
    // first is exactly 0, and the second (20 Hz at -66 dBFS) stays below the activity level for 18
    // samples around each zero crossing. Blocks of 1 and of 2 keep the voice going as blocks of
    // 512 do.
    struct Tail
    {
        const char* what;
        float amplitude;
        double slowHz;
    };
    for (const auto& tail : { Tail { "alternating", 0.001f, 0.0 }, Tail { "slow", 5.0e-4f, 20.0 } })
    {
        for (const auto blockSize : { 1, 2, 512 })
        {
            VoiceRig<RingingVoice> rig;
            rig.voice.amplitude = tail.amplitude;
            rig.voice.slowHz = tail.slowHz;
            rig.block (blockSize, noteOn (0));
            for (int rendered = blockSize; rendered < 24000; rendered += blockSize)
                rig.block (blockSize);
            EXPECT_TRUE (rig.voice.active) << tail.what << ", blocks of " << blockSize;
            EXPECT_TRUE (rig.lastReport.sounding) << tail.what << ", blocks of " << blockSize;
        }
    }
}

TEST (DrumVoice, AVoiceRetriggeredEvery100MsNeverIdlesAndKeepsCountingFromItsFirstHit)
{
    VoiceRig<PulseVoice> rig;
    rig.voice.decay = 0.9995f; // audible for about half a second
    std::vector<Hit> hits;
    for (int sample = 0; sample < 48000 * 3; sample += 4800)
        hits.emplace_back (sample, 60);
    rig.render (48000 * 3, 480, hits);

    EXPECT_TRUE (rig.voice.active);
    EXPECT_EQ (rig.voice.numSoftResets, 0);
    EXPECT_EQ (rig.voice.activeSamples, 48000 * 3);
}

TEST (DrumVoice, TheLastHitStepLastsWhileTheVoiceIsLoudOrWithinItsHoldTime)
{
    VoiceRig<PulseVoice> rig;
    rig.voice.gain = 1.0f / 48.0f; // each pulse rings up to about 1
    rig.voice.decay = 0.9995f; // still above 0.0017821742 when the hold time ends
    rig.block (480, noteOn (0), 5);
    EXPECT_EQ (rig.lastReport.step, 5);

    auto previousPeak = rig.voice.peak.load();
    while (true)
    {
        rig.block (480, {}, 9);
        if (rig.lastReport.step != 5)
            break;
        previousPeak = rig.voice.peak.load();
    }
    EXPECT_EQ (rig.lastReport.step, -1);
    EXPECT_TRUE (rig.lastReport.sounding); // still active: only the step report ends
    EXPECT_TRUE (rig.voice.active);
    EXPECT_GE (rig.voice.activeSamples, rig.voice.holdSamples);
    EXPECT_GE (previousPeak, quenz::dsp::DrumVoice::lastHitLevel);
    EXPECT_LT (rig.voice.peak.load(), quenz::dsp::DrumVoice::lastHitLevel);
    EXPECT_GE (rig.voice.peak.load(), quenz::dsp::DrumVoice::activeLevel);
}

TEST (DrumVoice, TheSoundingFlagRisesWithAHitAndFallsOnAQuietBlockAfterTheHoldTime)
{
    const struct
    {
        const char* what;
        float decay; // per sample
        int blockSize;
    } cases[] {
        { "a click, quiet long before the hold time ends", 0.9f, 480 },
        { "a tail still loud when the hold time ends", 0.9995f, 480 },
        { "the same tail in small blocks", 0.9995f, 64 },
    };
    const auto peakOf = [] (const std::vector<float>& block) {
        auto peak = 0.0f;
        for (const auto sample : block)
            peak = std::max (peak, std::abs (sample));
        return peak;
    };

    for (const auto& c : cases)
    {
        VoiceRig<PulseVoice> rig;
        rig.voice.gain = 1.0f / 48.0f; // each pulse rings up to about 1
        rig.voice.decay = c.decay;
        EXPECT_FALSE (rig.voice.sounding.load()) << c.what;

        auto output = rig.block (c.blockSize, noteOn (0), 3);
        EXPECT_TRUE (rig.voice.sounding.load()) << c.what;
        EXPECT_GT (peakOf (output), 0.1f) << c.what;

        // It stays up while the hold time runs or the output is at least lastHitLevel, and
        // falls with the first block after both.
        auto rendered = c.blockSize;
        while (rig.voice.sounding.load() && rendered < 48000 * 4)
        {
            output = rig.block (c.blockSize);
            rendered += c.blockSize;
            if (rig.voice.sounding.load())
            {
                EXPECT_TRUE (rendered < rig.voice.holdSamples || peakOf (output) >= quenz::dsp::DrumVoice::lastHitLevel) << c.what << " at " << rendered;
            }
        }
        EXPECT_FALSE (rig.voice.sounding.load()) << c.what;
        EXPECT_GE (rendered, rig.voice.holdSamples) << c.what;
        EXPECT_LT (peakOf (output), quenz::dsp::DrumVoice::lastHitLevel) << c.what;
        EXPECT_EQ (rig.lastReport.step, -1) << c.what;

        // Silence keeps it down; the next hit raises it again.
        rig.block (c.blockSize);
        EXPECT_FALSE (rig.voice.sounding.load()) << c.what;
        rig.block (c.blockSize, noteOn (0));
        EXPECT_TRUE (rig.voice.sounding.load()) << c.what;
    }

    // A hit whose block blows up is output as silence: nothing sounds.
    VoiceRig<PulseVoice> rig;
    rig.voice.badSampleAt = 3;
    rig.voice.badValue = std::numeric_limits<float>::infinity();
    EXPECT_EQ (peakOf (rig.block (480, noteOn (0))), 0.0f);
    EXPECT_FALSE (rig.voice.sounding.load());
}

TEST (DrumVoice, ABadBlockIsOutputAsSilenceOfItsOwnLengthAndTheVoiceStartsAfresh)
{
    struct Case
    {
        float value;
        bool bad;
    };
    const Case cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), true },
        { std::numeric_limits<float>::infinity(), true },
        { -std::numeric_limits<float>::infinity(), true },
        { 100.0f, true },
        { -100.0f, true },
        { 99.99f, false },
    };
    for (const auto& c : cases)
    {
        VoiceRig<PulseVoice> rig;
        rig.voice.decay = 0.99f;
        rig.voice.badSampleAt = 30;
        rig.voice.badValue = c.value;
        rig.voice.getTrigger().pendingHit.exchange (-1);

        const auto output = rig.block (100, noteOn (10), 3);
        ASSERT_EQ (output.size(), 100u) << c.value;
        EXPECT_TRUE (rig.lastReport.sounding);
        if (! c.bad)
        {
            EXPECT_EQ (output[30], c.value);
            EXPECT_EQ (rig.voice.numResets, 0);
            EXPECT_EQ (rig.lastReport.step, 3);
            continue;
        }

        EXPECT_EQ (output, std::vector<float> (100, 0.0f)) << c.value;
        EXPECT_EQ (rig.voice.numResets, 1) << c.value;
        EXPECT_EQ (rig.lastReport.step, -1);
        EXPECT_EQ (rig.voice.peak.load(), 0.0f);
        EXPECT_FALSE (rig.voice.active);
        EXPECT_EQ (rig.voice.activeSamples, 0);

        // The rest of the bad hit is gone; the next block idles, and a new hit plays normally.
        EXPECT_EQ (rig.block (100), std::vector<float> (100, 0.0f));
        EXPECT_FALSE (rig.lastReport.sounding);
        const auto next = rig.block (100, noteOn (20));
        EXPECT_EQ (next[19], 0.0f);
        EXPECT_EQ (next[20], 1.0f);
        EXPECT_TRUE (rig.lastReport.sounding);
    }
}

TEST (DrumVoice, SettlingAVoiceThatStaysBadEndsAfterTheHoldTime)
{
    VoiceRig<PulseVoice> rig;
    rig.voice.badSampleAt = 0;
    rig.voice.badValue = std::numeric_limits<float>::quiet_NaN();
    rig.voice.alwaysBad = true;

    const auto output = rig.block (512, noteOn (0));
    EXPECT_EQ (output, std::vector<float> (512, 0.0f));
    // The bad block itself, then each of the 24 settle blocks (12000 samples in blocks of 512).
    EXPECT_EQ (rig.voice.numResets, 1 + 24);
    EXPECT_FALSE (rig.voice.active);
}

TEST (DrumVoice, PreparingReportsScratchNeedsAndWarmsUpIdle)
{
    std::vector<std::string> log;
    VoiceWithChain voice;
    voice.chainParams.log = &log;
    voice.bytesPerSample = 8;
    voice.chainParams.bytesPerSample = 12;
    voice.triggered.store (true);
    voice.peak.store (0.5f);

    EXPECT_EQ (voice.prepare (44100.0, 300), 4u * 300u + 12u * 300u);
    EXPECT_EQ (voice.holdSamples, 11025);
    EXPECT_EQ (voice.maxBlockSize, 300);
    EXPECT_FALSE (voice.active);
    EXPECT_FALSE (voice.triggered.load());
    EXPECT_EQ (voice.peak.load(), 0.0f);
    EXPECT_EQ (voice.lastHitStep, -1);
    EXPECT_EQ (voice.numIdleRefreshes, 1);
    EXPECT_EQ (log, (std::vector<std::string> { "effect:prepare", "effect:idleRefresh" }));
    EXPECT_EQ (voice.buffer.getNumSamples(), 0); // nothing points into the warm-up memory
    EXPECT_EQ (voice.getTrigger().pulseSamples, 44);
    EXPECT_EQ (voice.duck.ramp.getRampLengthInSteps(), 2205);
    EXPECT_EQ (voice.duck.ramp.getCurrentValue(), 0.0f);
    EXPECT_EQ (voice.duck.sampleRate, 44100.0);
}

TEST (DrumVoice, APadHitPendingWhilePreparingIsPlayedByTheWarmUpBlock)
{
    PulseVoice voice;
    voice.getTrigger().pendingHit.exchange (64);
    voice.prepare (48000.0, 256);

    EXPECT_EQ (voice.getTrigger().pendingHit.load(), -1);
    EXPECT_TRUE (voice.active);
    EXPECT_EQ (voice.activeSamples, 0);
    EXPECT_EQ (voice.lastHitStep, -1);
}

TEST (DrumVoice, ABadWarmUpBlockSettlesWithTheNewBlockSize)
{
    PulseVoice voice;
    voice.badSampleAt = 0;
    voice.badValue = 1000.0f;
    voice.getTrigger().pendingHit.exchange (64);
    EXPECT_EQ (voice.prepare (48000.0, 4800), 4u * 4800u);
    EXPECT_EQ (voice.numResets, 1);
    EXPECT_EQ (voice.numProcessVoiceCalls, 1 + 3); // the warm-up, then 12000 samples in blocks of 4800
    EXPECT_FALSE (voice.active);
}

TEST (DrumVoice, ANoteInABlockLongerThanPreparedSoundsAtItsOwnSample)
{
    // Prepared for 256: a call renders at most that much, the caller goes on with the rest of
    // the block, and the block's notes are handed over once, with the first call.
    for (const auto position : { 200, 280 })
    {
        VoiceRig<PulseVoice> rig;
        rig.prepare (48000.0, 256);

        auto output = rig.block (300, noteOn (position));
        ASSERT_EQ (output.size(), 256u) << position;
        const auto rest = rig.block (300 - 256);
        output.insert (output.end(), rest.begin(), rest.end());

        // The trigger's 1 ms pulse (48 samples), once, from the note's sample on.
        ASSERT_EQ (output.size(), 300u);
        std::vector<float> expected (300, 0.0f);
        std::fill (expected.begin() + position, expected.begin() + std::min (position + 48, 300), 1.0f);
        EXPECT_EQ (output, expected) << position;
        EXPECT_TRUE (rig.voice.active);
    }
}

TEST (DrumVoice, AnEmptyBlockChangesNothing)
{
    VoiceRig<PulseVoice> rig;
    rig.voice.decay = 1.0f; // rings forever
    rig.block (512, noteOn (0), 6);
    for (int block = 0; block < 30; ++block) // past the hold time
        rig.block (512, {}, 6);
    ASSERT_TRUE (rig.voice.active);

    rig.voice.triggered.store (false);
    rig.voice.getTrigger().pendingHit.exchange (64);
    const auto activeSamples = rig.voice.activeSamples;
    const auto peak = rig.voice.peak.load();

    EXPECT_TRUE (rig.block (0, noteOn (0), 9).empty());
    EXPECT_TRUE (rig.voice.active);
    EXPECT_EQ (rig.voice.activeSamples, activeSamples);
    EXPECT_EQ (rig.voice.peak.load(), peak);
    EXPECT_EQ (rig.voice.lastHitStep, 6);
    EXPECT_FALSE (rig.voice.triggered.load());
    EXPECT_EQ (rig.voice.getTrigger().pendingHit.load(), 64); // the pad hit waits for a real block
    EXPECT_EQ (rig.voice.numSoftResets, 0);
    EXPECT_TRUE (rig.lastReport.sounding);
    EXPECT_EQ (rig.lastReport.step, 6);
}

TEST (DrumVoice, ActiveSamplesSaturatesInsteadOfOverflowing)
{
    VoiceRig<PulseVoice> rig;
    rig.voice.decay = 1.0f; // rings forever
    rig.block (512, noteOn (0));
    rig.voice.activeSamples = std::numeric_limits<std::int32_t>::max() - 100;
    rig.block (512);
    EXPECT_EQ (rig.voice.activeSamples, std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE (rig.voice.active);
}

TEST (DrumVoice, ATooSmallArenaRendersNothingRatherThanWritingPastIt)
{
    VoiceRig<PulseVoice> rig;
    rig.arena.reset (64);
    const auto output = rig.block (512, noteOn (0));
    EXPECT_TRUE (output.empty());
    EXPECT_FALSE (rig.lastReport.sounding);
}

template <typename Sample>
void expectThreePiecesFitTheReportAtBlockSize17()
{
    // Pieces start on 16-byte boundaries: 17 floats take 80 bytes, the block buffer included.
    VoiceRig<VoiceWithPieceChain<Sample>> rig;
    rig.voice.getTrigger().pendingHit.exchange (64); // the warm-up block plays it through the chain
    rig.arena.reset (rig.voice.prepare (48000.0, 17)); // the report alone, without an owner's margin
    EXPECT_TRUE (rig.voice.active);
    EXPECT_EQ (rig.voice.chainParams.numStarvedBlocks, 0);

    // The pad hit's 1 ms pulse goes on through this block, halved by the chain.
    EXPECT_EQ (rig.block (17), std::vector<float> (17, 0.5f));
    EXPECT_EQ (rig.voice.chainParams.numStarvedBlocks, 0);
}

TEST (DrumVoice, EveryScratchPieceFitsTheReportAtABlockSizeOfSeventeen)
{
    expectThreePiecesFitTheReportAtBlockSize17<float>();
    expectThreePiecesFitTheReportAtBlockSize17<double>();
}

TEST (DrumVoice, EffectsRunOnlyWhenAskedAndReceiveTheScratchAfterTheVoiceBlock)
{
    std::vector<std::string> log;
    VoiceRig<VoiceWithChain> rig;
    rig.voice.chainParams.log = &log;
    rig.voice.chainParams.gain = 0.5f;
    rig.voice.prepare (48000.0, 512);

    auto output = rig.block (100, noteOn (0), 0, false);
    EXPECT_EQ (output[0], 1.0f);
    EXPECT_EQ (count (log, "effect:process"), 0);

    output = rig.block (100, noteOn (0), 0, true);
    EXPECT_EQ (output[0], 0.5f);
    ASSERT_EQ (rig.voice.chainParams.arenaLevelsAtEntry.size(), 1u);
    EXPECT_EQ (rig.voice.chainParams.arenaLevelsAtEntry[0], 400u); // right after the voice's 100 samples
    EXPECT_EQ (rig.arena.getBytesUsed(), 400u); // the chain's scratch was given back
}

TEST (DrumVoice, ProcessingAllocatesNothing)
{
    auto amount = quenz::test::makePercent ("humanize", 1.0f);
    auto spread = quenz::test::makePercent ("spread", 1.0f);
    auto main = quenz::test::makePercent ("main", 0.5f);
    quenz::HumanizeContext context;
    context.params = { amount.get(), spread.get(), spread.get(), spread.get() };
    context.sampleRate = 48000.0f;
    // Seeded as the processor seeds it, so the humanized hits fall the same way every run (some
    // seeds pile the rings up past the bad-block limit, which would reset the voice twice).
    context.random.setSeed (quenz::HumanizeContext::preparationSeed);

    quenz::test::PulseParams voiceParams { { main.get(), nullptr, nullptr, nullptr, nullptr } };
    VoiceRig<VoiceWithChain> rig { [&] (auto& arenas) { return arenas.objects.template construct<VoiceWithChain> (voiceParams); } };
    rig.voice.chainParams.bytesPerSample = 12;
    rig.voice.decay = 0.999f;
    rig.voice.humanize = &context;
    rig.arena.reset (rig.voice.prepare (48000.0, 512) + 64);

    std::vector<juce::MidiBuffer> blocks (40);
    blocks[0] = noteOn (3);
    blocks[1] = noteOn (500, 36);
    blocks[5].addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    quenz::dsp::StepReport report;
    rig.voice.chainParams.arenaLevelsAtEntry.reserve (100);

    const quenz::test::AllocationGuard guard;
    rig.voice.getTrigger().pendingHit.exchange (64);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        if (i == 10)
        {
            rig.voice.badSampleAt = 7; // recovery allocates nothing either
            rig.voice.badValue = std::numeric_limits<float>::infinity();
        }
        rig.voice.process (report, blocks[i], i % 2 == 0 ? 512 : 17, (int) i % 16, rig.arena, true);
    }
    EXPECT_EQ (rig.voice.numResets, 1);
}

TEST (DrumVoice, TheDestructorDestroysChainAndTriggerInPlace)
{
    struct CountingTrigger : quenz::dsp::BaseTrigger
    {
        explicit CountingTrigger (int& counter)
            : destroyed (counter)
        {
        }
        ~CountingTrigger() override { ++destroyed; }
        int& destroyed;
    };

    quenz::test::RecordingEffectParams params;
    qlib::core::ArenaAllocator objects { 4096 };
    int triggersDestroyed = 0;
    {
        PulseVoice voice;
        voice.effects = quenz::dsp::placeEffectsChain<quenz::dsp::FixedVoiceEffectsChain<quenz::test::RecordingEffect>> (objects, params);
        voice.emplaceTrigger<CountingTrigger> (triggersDestroyed);
        voice.emplaceTrigger<CountingTrigger> (triggersDestroyed);
        EXPECT_EQ (triggersDestroyed, 1); // replacing a trigger destroys the old one
    }
    EXPECT_EQ (triggersDestroyed, 2);
    EXPECT_EQ (params.numDestroyed, 1);
    EXPECT_GT (objects.getBytesUsed(), 0u); // destroyed in place: the arena keeps its memory
}

TEST (DrumVoice, RendersWithSubnormalsFlushedToZeroAsTheAudioThreadDoes)
{
    // A ring whose state falls below the smallest normal float right after the 1 ms pulse.
    VoiceRig<PulseVoice> rig;
    rig.voice.gain = 1.0e-37f;
    rig.voice.decay = 0.01f;
    ASSERT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());

    const auto output = rig.block (512, noteOn (0));
    ASSERT_EQ (output.size(), 512u);
    EXPECT_GT (output[0], 0.0f);
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_NE (std::fpclassify (output[i]), FP_SUBNORMAL) << i;
    EXPECT_EQ (output[100], 0.0f);
    EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled()); // the caller's mode comes back
}

TEST (DrumVoice, PitchSnapGoesToTheNearestEqualTemperedNote)
{
    const std::pair<double, double> cases[] = {
        { 50.0, 48.999429 }, // G1
        { 174.6, 174.614116 },
        { 100.0, 97.998859 },
        { 104.0, 103.826174 },
        { 800.0, 783.990872 },
        { 540.0, 554.365262 },
        { 440.0, 440.0 },
    };
    for (const auto& [frequency, snapped] : cases)
        EXPECT_NEAR (quenz::dsp::snapToSemitone (frequency), snapped, 1.0e-5) << frequency;
    EXPECT_EQ (quenz::dsp::snapToSemitone (0.0), 0.0);
    EXPECT_EQ (quenz::dsp::snapToSemitone (-5.0), -5.0);
}

TEST (AllocationGuard, CountsTheHeapAllocationsOfItsOwnThreadWhileItLives)
{
    if (! quenz::test::AllocationGuard::isCounting())
        GTEST_SKIP() << "allocations are not counted in this build";

    const quenz::test::AllocationGuard outer { false };
    auto first = std::make_unique<int> (1);
    {
        const quenz::test::AllocationGuard inner { false };
        auto second = std::make_unique<std::array<double, 64>>();
        std::vector<float> third (100);
        EXPECT_EQ (inner.getNumAllocations(), 2u);
    }
    EXPECT_EQ (outer.getNumAllocations(), 3u);
}

TEST (AllocationGuard, AlsoCountsTheCAllocationFunctionsAGrowingMidiBufferCalls)
{
    if (! quenz::test::AllocationGuard::isCounting())
        GTEST_SKIP() << "allocations are not counted in this build";

    {
        const quenz::test::AllocationGuard guard { false };
        // Through volatile pointers, so the compiler keeps every call.
        void* volatile a = std::malloc (16);
        void* volatile b = std::calloc (4, 4);
        a = std::realloc (a, 4096);
        std::free (a);
        std::free (b);
        EXPECT_EQ (guard.getNumAllocations(), 3u);
    }
    {
        // JUCE grows its heap blocks with realloc.
        juce::MidiBuffer midi;
        const quenz::test::AllocationGuard guard { false };
        for (int i = 0; i < 100; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);
        EXPECT_GT (guard.getNumAllocations(), 0u);
    }
}

