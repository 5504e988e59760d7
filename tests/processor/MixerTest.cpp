#include "AudioPathRig.h"

#include <dsp/common/FastMath.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using quenz::test::AudioPathRig;
using quenz::test::setParam;
using quenz::test::sqrtTwo;

/** A prepared rig whose mixer is inside a block of blockSize samples, so the mappings can run. */
struct MappingRig : AudioPathRig
{
    explicit MappingRig (int blockSize = 64)
    {
        prepare();
        buffer.setSize (processor.getTotalNumOutputChannels(), blockSize);
        mixer.beginBlock (buffer, blockSize);
    }

    float envelope (int voice) const { return voices[(std::size_t) voice].duck.ramp.getCurrentValue(); }

    juce::AudioBuffer<float> buffer;
};
} // namespace

TEST (Mixer, ChannelGainFollowsTheFaderWithMinusInfinityAtTheBottom)
{
    MappingRig rig;
    const struct
    {
        float db;
        float gain;
    } cases[] = {
        { -36.0f, 0.0f }, // the range start shows "-inf" and is silence
        { 0.0f, 1.0f },
        { 12.0f, 3.9816957f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (rig.mixer.channelGainMapping (2, c.db), c.gain) << c.db;
    EXPECT_EQ (rig.mixer.channelGainMapping (2, 0.0f), 1.0f);
    EXPECT_GT (rig.mixer.channelGainMapping (2, -35.9f), 0.0f);
}

namespace
{
/**
 * With a duck gain above 0 and nothing to duck under, the approximate log of 1 is a hair below
 * 0: the voice sits 0.00001 dB low.
 */
constexpr float unducked = 2.0e-6f;
} // namespace

TEST (Mixer, DuckingExamples)
{
    const struct
    {
        const char* what;
        float sourcePeak;
        float duckGain;
        float factor;
        float tolerance;
    } cases[] = {
        { "half-scale source, full duck", 0.5f, 1.0f, 0.000977f, 0.000002f },
        { "half-scale source, half duck", 0.5f, 0.5f, 0.0450f, 0.0001f },
        { "duck gain 0 leaves the voice alone", 0.5f, 0.0f, 1.0f, 0.0f },
        { "a silent source leaves the voice (all but) alone", 0.0f, 1.0f, 1.0f, unducked },
        { "full-scale source silences", 1.0f, 1.0f, 0.0f, 0.0f },
        { "a source above full scale ducks as one at full scale", 3.0f, 1.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        MappingRig rig;
        setParam (*rig.channel (7).duck.duckGain, c.duckGain);
        setParam (*rig.channel (7).duck.sources[3], true);
        rig.voices[3].peak.store (c.sourcePeak);
        EXPECT_NEAR (rig.mixer.channelGainMapping (7, 0.0f), c.factor, c.tolerance) << c.what;
    }
}

TEST (Mixer, OnlyFlaggedOtherVoicesDuck)
{
    MappingRig rig;
    setParam (*rig.channel (7).duck.duckGain, 1.0f);
    setParam (*rig.channel (7).duck.sources[7], true); // its own switch
    rig.voices[7].peak.store (0.9f);
    rig.voices[4].peak.store (0.9f); // loud, but not a source
    EXPECT_NEAR (rig.mixer.channelGainMapping (7, 0.0f), 1.0f, unducked);

    // The loudest of several sources counts.
    setParam (*rig.channel (7).duck.sources[2], true);
    setParam (*rig.channel (7).duck.sources[9], true);
    rig.voices[2].peak.store (0.1f);
    rig.voices[9].peak.store (0.5f);
    EXPECT_NEAR (rig.mixer.channelGainMapping (7, 0.0f), 0.000977f, 0.000002f);
}

TEST (Mixer, DuckEnvelopeRisesAtOnceAndFallsOverTheReleaseTime)
{
    MappingRig rig { 64 };
    setParam (*rig.channel (7).duck.duckGain, 1.0f);
    setParam (*rig.channel (7).duck.sources[0], true);

    rig.voices[0].peak.store (0.5f);
    (void) rig.mixer.channelGainMapping (7, 0.0f);
    EXPECT_EQ (rig.envelope (7), 0.5f);

    // duck_release 40 ms at 48 kHz: 1920 samples, so 30 blocks of 64 down to 0.
    rig.voices[0].peak.store (0.0f);
    auto previousGain = 0.0f;
    for (int block = 1; block <= 30; ++block)
    {
        const auto gain = rig.mixer.channelGainMapping (7, 0.0f);
        EXPECT_NEAR (rig.envelope (7), 0.5f * (1.0f - (float) block / 30.0f), 1.0e-5f) << block;
        EXPECT_GT (gain, previousGain);
        previousGain = gain;
    }
    EXPECT_EQ (rig.envelope (7), 0.0f);
    EXPECT_NEAR (rig.mixer.channelGainMapping (7, 0.0f), 1.0f, unducked);
}

TEST (Mixer, ChangingDuckReleaseEndsAFallAtOnce)
{
    MappingRig rig { 64 };
    setParam (*rig.channel (7).duck.duckGain, 1.0f);
    setParam (*rig.channel (7).duck.sources[0], true);
    rig.voices[0].peak.store (0.8f);
    (void) rig.mixer.channelGainMapping (7, 0.0f);
    rig.voices[0].peak.store (0.0f);
    (void) rig.mixer.channelGainMapping (7, 0.0f);
    ASSERT_GT (rig.envelope (7), 0.7f);

    // The change reaches the audio thread through the listeners' queue, before the next block.
    setParam (*rig.mixerParams.duckRelease, 100.0f);
    rig.listeners.callAudioThreadBroadcasters();

    EXPECT_EQ (rig.envelope (7), 0.0f);
    const auto seconds = (double) rig.mixerParams.duckRelease->getHumanizedValue() * 0.001;
    EXPECT_EQ (rig.voices[7].duck.ramp.getRampLengthInSteps(), (int) std::floor (48000.0 * seconds));
    EXPECT_NEAR (rig.mixer.channelGainMapping (7, 0.0f), 1.0f, unducked);
}

TEST (Mixer, MutedVoiceKeepsItsDuckEnvelopeMoving)
{
    MappingRig rig;
    setParam (*rig.channel (7).mute, true);
    setParam (*rig.channel (7).duck.duckGain, 1.0f);
    setParam (*rig.channel (7).duck.sources[0], true);
    rig.voices[0].peak.store (0.5f);
    EXPECT_EQ (rig.mixer.channelGainMapping (7, 0.0f), 0.0f);
    EXPECT_EQ (rig.envelope (7), 0.5f);
}

TEST (Mixer, MasterGainHonoursBypassAndMinusInfinity)
{
    MappingRig rig;
    EXPECT_EQ (rig.mixer.masterGainMapping (0.0f), 1.0f);
    EXPECT_EQ (rig.mixer.masterGainMapping (-25.0f), 0.0f);
    EXPECT_EQ (rig.mixer.masterGainMapping (6.0f), quenz::fastDecibelsToGain (6.0f));
    setParam (*rig.mixerParams.bypass, true);
    EXPECT_EQ (rig.mixer.masterGainMapping (0.0f), 0.0f);
}

TEST (Mixer, TrimGainsAreTheTable)
{
    constexpr std::uint32_t bits[] = {
        0x3F800000,
        0x3EB5C91B,
        0x3F800000,
        0x3FA0DF71,
        0x3F0F9361,
        0x3F3558BA,
        0x3FCB5814,
        0x3F800000,
        0x3F800000,
        0x3EA1A6A1,
        0x3F800000,
        0x3F800000,
        0x3F800000,
        0x3F0F9361,
        0x3F800000,
        0x3F2B0108,
        0x3F8F3C92,
        0x3EE540F8,
    };
    for (std::size_t i = 0; i < quenz::numVoices; ++i)
        EXPECT_EQ (std::bit_cast<std::uint32_t> (quenz::voiceTable[i].trimGain), bits[i]) << i;
}

TEST (Mixer, PreparationSizesTheScratchArenaAndResetsTheMeter)
{
    AudioPathRig rig;
    EXPECT_EQ (rig.mixer.getObjectArena().getTotalNumBytes(), 4220000u);
    EXPECT_GT (rig.mixer.getObjectArena().getBytesUsed(), 0u);

    rig.audioBlock.prepare (48000.0, 512);
    // The chains claim at most 16 bytes per sample: 20 × 512 + 16 × 512 + 128.
    EXPECT_EQ (rig.mixer.getDspArena().getTotalNumBytes(), 18560u);
    EXPECT_EQ (rig.mixer.getDspArena().getBytesUsed(), 0u);
    EXPECT_EQ (rig.mixer.outputLevelDb.load(), -100.0f);

    rig.render (512);
    rig.audioBlock.prepare (48000.0, 512);
    EXPECT_EQ (rig.mixer.getDspArena().getTotalNumBytes(), 18560u);
    EXPECT_EQ (rig.mixer.getDspArena().getBytesUsed(), 0u);

    rig.audioBlock.prepare (44100.0, 256);
    EXPECT_EQ (rig.mixer.getDspArena().getTotalNumBytes(), 36u * 256u + 128u);
    EXPECT_EQ (rig.voices[0].duck.ramp.getRampLengthInSteps(), (int) std::floor (44100.0 * (double) rig.mixerParams.duckRelease->getHumanizedValue() * 0.001));
}

namespace
{
/**
 * The master chains on their own, on the rig's master parameters: what the mixer's buses must
 * come out as for a known input.
 */
template <typename Chain>
struct ReferenceChain
{
    template <typename... Blocks>
    explicit ReferenceChain (Blocks&... blocks)
        : chain (objects, blocks...)
    {
        scratch.reset ((std::size_t) chain.prepare (AudioPathRig::sampleRate, 512) + 64);
    }

    /** A block of n samples of constant left and right through the chain. */
    std::pair<std::vector<float>, std::vector<float>> process (float left, float right, int n)
    {
        std::vector<float> l ((std::size_t) n, left), r ((std::size_t) n, right);
        float* channels[] { l.data(), r.data() };
        scratch.clear();
        chain.process ({ channels, 2, n }, scratch);
        return { l, r };
    }

    qlib::core::ArenaAllocator objects { Chain::placedEffectBytes };
    Chain chain;
    qlib::core::ArenaAllocator scratch;
};

/** Master settings under which every effect of the chains changes a steady level. */
void workTheMasterChains (quenz::dsp::MasterEffectsParams& master)
{
    master.filter.lpfFreqHz->setPlainValueExact (2000.0f);
    master.filter.hpfFreqHz->setPlainValueExact (50.0f);
    master.filter.resonance->setPlainValueExact (0.7f);
    master.limiter.drive->setPlainValueExact (9.0f);
    master.limiter.knee->setPlainValueExact (4.0f);
    master.limiter.hpf->setPlainValueExact (10.0f);
    master.clipper.gain->setPlainValueExact (3.0f);
    master.clipper.ceiling->setPlainValueExact (-6.0f);
}
} // namespace

TEST (Mixer, TheMainBusRunsFilterLimiterAndClipperOnTheMasterSettings)
{
    // Voice 0 at 0.5, hard left: 0.5 × √2 on the left of the main bus from its first sample.
    AudioPathRig rig;
    auto& master = rig.mixerParams.masterEffects;
    workTheMasterChains (master);
    setParam (*rig.channel (0).pan, -1.0f);
    rig.prepare();
    ReferenceChain<quenz::dsp::Mixer::MainChain> reference { master.filter, master.limiter, master.clipper };

    rig.hit (0);
    for (int b = 0; b < 8; ++b)
    {
        rig.render (512);
        const auto [left, right] = reference.process (0.5f * sqrtTwo, 0.0f, 512);
        ASSERT_EQ (rig.busChannel (0, 0), left) << b;
        ASSERT_EQ (rig.busChannel (0, 1), right) << b;
    }
    EXPECT_LE (rig.busLevel (0), quenz::dbGain (-6.0f));
}

TEST (Mixer, AFedAuxiliaryBusRunsLimiterAndClipperAndAnUnfedOneIsReset)
{
    AudioPathRig rig;
    auto& master = rig.mixerParams.masterEffects;
    workTheMasterChains (master);
    rig.enableBus (2);
    setParam (*rig.channel (0).bus, 2);
    setParam (*rig.channel (0).pan, -1.0f);
    rig.voices[0].level = 2.0f;
    rig.prepare();
    ReferenceChain<quenz::dsp::Mixer::AuxChain> reference { master.limiter, master.clipper };

    rig.hit (0);
    for (int b = 0; b < 4; ++b)
    {
        rig.render (512);
        const auto [left, right] = reference.process (2.0f * sqrtTwo, 0.0f, 512);
        ASSERT_EQ (rig.busChannel (2, 0), left) << b;
        ASSERT_EQ (rig.busChannel (2, 1), right) << b;
        ASSERT_EQ (rig.busLevel (0), 0.0f) << b;
    }

    // A block with the voice on the main bus leaves bus 2 unfed: its chain forgets the loud
    // passage (the limiter's envelope, the clipper's history) and starts again as a fresh one.
    setParam (*rig.channel (0).bus, 0);
    rig.render (512);
    EXPECT_EQ (rig.mixer.getVoicesOnBus (2), 0);
    setParam (*rig.channel (0).bus, 2);
    rig.voices[0].level = 0.5f;
    reference.chain.reset();
    for (int b = 0; b < 4; ++b)
    {
        rig.render (512);
        const auto [left, right] = reference.process (0.5f * sqrtTwo, 0.0f, 512);
        ASSERT_EQ (rig.busChannel (2, 0), left) << b;
    }
}

TEST (Mixer, AVoiceOnADisabledBusFeedsAChainWithoutChannels)
{
    // The bus has no channels, but a voice was routed to it, so its chain runs on an empty view.
    AudioPathRig rig;
    workTheMasterChains (rig.mixerParams.masterEffects);
    rig.enableBus (2, false);
    setParam (*rig.channel (0).bus, 2);
    rig.prepare();
    rig.hit (0);
    rig.hit (1);
    rig.renderFor (2048);
    EXPECT_EQ (rig.mixer.getVoicesOnBus (2), 1);
    EXPECT_GT (rig.busLevel (0), 0.0f);
    EXPECT_LT (rig.outputLevel(), 1.0f);
}

// The chains and the reverb (whose delay memory takes all but about 25 kB) fit the object arena
// the mixer was laid out for; were they to outgrow it, the arena would grow with them.
static_assert (quenz::dsp::Mixer::placedBytes <= quenz::dsp::Mixer::defaultObjectArenaBytes);
static_assert (quenz::dsp::Mixer::objectArenaBytes == 4220000);

TEST (Mixer, TheReverbReturnsOnlyIntoTheMainBusAndOnlyWhatTheSendsFedIt)
{
    const struct
    {
        const char* what;
        float sendDb, returnDb;
        bool returnHeard, reverbRuns;
    } cases[] = {
        { "a send at 0 dB", 0.0f, 0.0f, true, true },
        { "the return at -60 dB", 0.0f, -60.0f, false, true },
        { "a send at the bottom of its range", -45.0f, 0.0f, false, false },
    };
    for (const auto& c : cases)
    {
        AudioPathRig rig;
        rig.enableAllBuses();
        setParam (*rig.channel (2).bus, 3);
        setParam (*rig.channel (2).send.level, c.sendDb);
        setParam (*rig.mixerParams.sendEffects.reverb.level, c.returnDb);
        rig.prepare();
        rig.hit (2);

        auto mainBus = 0.0f;
        for (int block = 0; block < 40; ++block)
        {
            rig.render (512);
            mainBus = std::max (mainBus, rig.busLevel (0));
            for (int bus = 1; bus <= 16; ++bus)
            {
                if (bus == 3)
                    continue;
                ASSERT_EQ (rig.busLevel (bus), 0.0f) << c.what << ", bus " << bus;
            }
            ASSERT_GT (rig.busLevel (3), 0.4f) << c.what; // the voice itself, dry
        }
        EXPECT_EQ (mainBus > 1.0e-4f, c.returnHeard) << c.what;
        if (! c.returnHeard)
        {
            EXPECT_EQ (mainBus, 0.0f) << c.what;
        }
        EXPECT_EQ (rig.mixer.getSendRack().getReverb().isProcessing(), c.reverbRuns) << c.what;
    }
}
