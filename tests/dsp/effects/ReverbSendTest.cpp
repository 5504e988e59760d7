// The reverb send, measured on its rendered return: pre-delay timing, the random line lengths,
// the decay below and above the crossover, the activity rule, width and level, and the block
// rules every effect keeps. Every block runs under the allocation guard.

#include <dsp/StateVariableFilter.h>
#include <dsp/effects/ReverbSend.h>
#include <parameters/MixerParams.h>
#include <params/ParamHolder.h>

#include <support/AllocationGuard.h>
#include <support/AudioAnalysis.h>
#include <support/ParamSetters.h>
#include <support/TestSignals.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace
{
using namespace quenz;
using namespace quenz::test;

struct RenderSettings
{
    double tempo = 120.0;
    int blockSize = 512;
    bool sendEveryBlock = false; // raise the active flag in every block, not only where the input sounds
};

/** A reverb on the plug-in's mixer parameters, at 0 dB return level, with its length draw seeded. */
struct ReverbRig
{
    explicit ReverbRig (std::optional<std::uint32_t> seed = 1)
    {
        root.add (mixer);
        if (seed.has_value())
            reverb->fixLengthSeeds (*seed);
        setPlain (params.level, 0.0f);
    }

    void prepare (double sampleRate = testRate, int maxBlockSize = 512) { reverb->prepare (sampleRate, maxBlockSize); }

    void sync (bool on) { params.preDelaySync->setValueNotifyingHost (on ? 1.0f : 0.0f); }

    /**
     * Sends signal into both channels block by block and returns the return. A block with any
     * sound in it raises the active flag, as the send that fed it would.
     */
    Stereo render (const std::vector<float>& signal, const RenderSettings& settings = {})
    {
        Stereo out { signal, signal };
        for (std::size_t start = 0; start < signal.size(); start += (std::size_t) settings.blockSize)
        {
            const auto n = (int) std::min ((std::size_t) settings.blockSize, signal.size() - start);
            float* channels[] { out.left.data() + start, out.right.data() + start };
            const qlib::dsp::BufferView<float> bus { channels, 2, n };
            reverb->active = settings.sendEveryBlock || peak (bus.getReadSpan (0)) > 0.0f;
            const AllocationGuard guard;
            reverb->process (bus, settings.tempo);
        }
        return out;
    }

    /** Silence block by block until the reverb stops processing (at most 20 s); the return goes to tail. */
    bool renderUntilIdle (std::vector<float>& tail, const RenderSettings& settings = {})
    {
        for (int done = 0; done < (int) (20.0 * testRate); done += settings.blockSize)
        {
            const auto block = render (std::vector<float> ((std::size_t) settings.blockSize), settings);
            tail.insert (tail.end(), block.left.begin(), block.left.end());
            if (! reverb->isProcessing())
                return true;
        }
        return false;
    }

    qlib::params::ParamHolder root;
    dsp::MixerParams mixer { root };
    dsp::ReverbParams& params = mixer.sendEffects.reverb;
    std::unique_ptr<dsp::ReverbSend> reverb = std::make_unique<dsp::ReverbSend> (params);
};

/** The signal from startSeconds on, for lengthSeconds. */
std::vector<float> cut (const std::vector<float>& signal, double startSeconds, double lengthSeconds)
{
    const auto part = segment (signal, testRate, startSeconds, lengthSeconds);
    return { part.begin(), part.end() };
}

double relativeDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> difference (a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        difference[i] = a[i] - b[i];
    return rms (difference) / rms (b);
}

/** The part of signal between lowHz and highHz (either 0 for none), through fourth-order Butterworth-like slopes. */
std::vector<float> band (std::vector<float> signal, float lowHz, float highHz)
{
    using namespace qlib::dsp;
    StateVariableFilter<float, StateVariableFilterType::highpass> highPass[2];
    StateVariableFilter<float, StateVariableFilterType::lowpass> lowPass[2];
    for (int i = 0; i < 2; ++i)
    {
        highPass[i].prepare ((float) testRate);
        highPass[i].setCutoffFrequency (lowHz);
        lowPass[i].prepare ((float) testRate);
        lowPass[i].setCutoffFrequency (highHz);
        if (lowHz > 0.0f)
            highPass[i].process (signal.data(), (int) signal.size());
        if (highHz > 0.0f)
            lowPass[i].process (signal.data(), (int) signal.size());
    }
    return signal;
}
} // namespace

TEST (ReverbSend, ASyncedEighthAt120BpmDelaysTheReturnByAQuarterSecond)
{
    ReverbRig synced, free;
    synced.sync (true);
    setPlain (synced.params.preDelayRhythm, 4.0f); // "1/8"
    synced.prepare();
    free.prepare();

    // A pre-delay of 0 still passes one sample of line, so the free one hears the click one
    // sample before the quarter second.
    const auto n = (std::size_t) (1.0 * testRate);
    const auto viaPreDelay = synced.render (impulse (n, 0), { .sendEveryBlock = true });
    const auto sentLater = free.render (impulse (n, 11999), { .sendEveryBlock = true });
    ASSERT_GT (peak (viaPreDelay.left), 0.01f);
    EXPECT_EQ (viaPreDelay.left, sentLater.left);
    EXPECT_EQ (viaPreDelay.right, sentLater.right);
}

TEST (ReverbSend, AFreePreDelayDelaysA1kHzSineByTheSetTimeFractionsIncluded)
{
    // The network is linear, so a delayed sine going in gives the same return as the same sine
    // sent already delayed. A delay off by e samples would leave a difference of ω e.
    constexpr double f = 1000.0;
    const auto n = (std::size_t) (1.5 * testRate);
    for (const float ms : { 0.37f, 3.3333f, 127.01f, 330.0f })
    {
        ReverbRig delayed, reference;
        for (auto* rig : { &delayed, &reference })
            setPlain (rig->params.decay, 300.0f); // the start has died away by the measurement
        setPlain (delayed.params.preDelay, ms);
        delayed.prepare();
        reference.prepare();

        const auto delaySamples = (double) delayed.params.preDelay->getHumanizedValue() * 0.001 * testRate - 1.0;
        std::vector<float> alreadyDelayed (n);
        for (std::size_t i = 0; i < n; ++i)
            alreadyDelayed[i] = (double) i >= delaySamples ? (float) std::sin (2.0 * std::numbers::pi * f * ((double) i - delaySamples) / testRate) : 0.0f;

        const auto a = delayed.render (sine (f, testRate, n), { .sendEveryBlock = true });
        const auto b = reference.render (alreadyDelayed, { .sendEveryBlock = true });
        const auto allowed = 2.0 * std::numbers::pi * f / testRate * 0.01;
        EXPECT_LT (relativeDifference (cut (a.left, 0.7, 0.8), cut (b.left, 0.7, 0.8)), allowed) << ms;
        EXPECT_LT (relativeDifference (cut (a.right, 0.7, 0.8), cut (b.right, 0.7, 0.8)), allowed) << ms;
    }
}

TEST (ReverbSend, ATempoThatIsNotFiniteOrNotPositiveCountsAs120Bpm)
{
    const auto render = [] (double tempo) {
        ReverbRig rig;
        rig.sync (true);
        rig.prepare();
        return rig.render (noiseBurst (48000, 0, 480), { .tempo = tempo }).left;
    };
    const auto at120 = render (120.0);
    for (const auto tempo : { std::numeric_limits<double>::quiet_NaN(), 0.0, -90.0, std::numeric_limits<double>::infinity() })
    {
        const auto output = render (tempo);
        for (const auto x : output)
            ASSERT_TRUE (std::isfinite (x)) << tempo;
        EXPECT_EQ (output, at120) << tempo;
    }
}

TEST (ReverbSend, EveryPrepareDrawsNewLineLengthsUnlessTheDrawIsSeeded)
{
    const auto click = impulse (24000);

    ReverbRig random { std::nullopt };
    random.prepare();
    const auto first = random.render (click).left;
    random.prepare();
    EXPECT_NE (random.render (click).left, first);

    ReverbRig seeded { 7 }, again { 7 };
    seeded.prepare();
    again.prepare();
    const auto reproducible = seeded.render (click).left;
    EXPECT_EQ (again.render (click).left, reproducible);
    seeded.reverb->fixLengthSeeds (7);
    seeded.prepare();
    EXPECT_EQ (seeded.render (click).left, reproducible);
}

TEST (ReverbSend, DampingShortensTheDecayAboveTheCrossoverOnly)
{
    // A first-order shelf reaches its gains only far from its pivot: the bands are measured a
    // long way below and above a 4 kHz crossover.
    const struct
    {
        float damp;
        double highOverLow;
    } cases[] = { { 0.0f, 1.0 }, { 1.0f, 0.1 } };
    for (const auto& c : cases)
    {
        ReverbRig rig;
        setPlain (rig.params.decay, 5000.0f);
        setPlain (rig.params.transFreq, 4000.0f);
        setPlain (rig.params.dampAmount, c.damp);
        rig.prepare();
        const auto tail = rig.render (impulse ((std::size_t) (4.5 * testRate))).left;

        const auto low = t60Seconds (band (tail, 50.0f, 120.0f), testRate, -5.0, -25.0);
        const auto high = t60Seconds (band (tail, 17500.0f, 0.0f), testRate, -5.0, -25.0);
        EXPECT_NEAR (low, 5.0, 0.5) << c.damp;
        EXPECT_NEAR (high / low, c.highOverLow, 0.1 * c.highOverLow) << c.damp;
    }
}

TEST (ReverbSend, ProcessingLastsAtLeastTheHoldThenUntilTheReturnHasDiedAway)
{
    // A send too quiet to be heard keeps the reverb going for the 0.35 s hold; a loud one until
    // the return has fallen below -100 dB. Idle, the return is exactly silent.
    for (const float height : { 1.0e-7f, 1.0f })
    {
        ReverbRig rig;
        setPlain (rig.params.decay, 300.0f);
        rig.prepare();
        std::vector<float> tail = rig.render (impulse (512, 0, height)).left;
        ASSERT_TRUE (rig.renderUntilIdle (tail));

        const auto idleAt = (double) tail.size() / testRate; // the end of the first idle block
        EXPECT_GT (idleAt, 0.35) << height;
        if (height < 1.0f)
            EXPECT_LT (idleAt, 0.35 + 2 * 512 / testRate);
        else
            EXPECT_GT (peak (segment (tail, testRate, idleAt - 0.1, 0.05)), 1.0e-5f);
        EXPECT_LT (peak (segment (tail, testRate, idleAt - 2 * 512 / testRate)), 1.0e-5f) << height;
        EXPECT_EQ (peak (segment (tail, testRate, idleAt - 512 / testRate)), 0.0f) << height;
    }
}

TEST (ReverbSend, ASoundSentBeforeAnIdleStretchNeverComesBack)
{
    const struct
    {
        const char* what;
        double tempo, rhythm; // of the first sound
        double tempoWhileIdle, rhythmWhileIdle;
        double quietSeconds; // how long the next sound takes to come through
    } cases[] = {
        // "1/8 D" at 60 bpm: 0.75 s, far beyond the hold.
        { "a long pre-delay", 60.0, 5.0, 60.0, 5.0, 0.75 },
        // "1/32" at 120 bpm, then "1/8 D" at 30 bpm (the whole line): the first sound's tail is
        // shorter than the line, so the longer pre-delay would reach back to it.
        { "a pre-delay raised while idle", 120.0, -1.0, 30.0, 5.0, 1.3 },
    };
    for (const auto& c : cases)
    {
        ReverbRig rig;
        setPlain (rig.params.decay, 300.0f);
        rig.sync (true);
        setPlain (rig.params.preDelayRhythm, (float) c.rhythm);
        rig.prepare();

        const RenderSettings first { .tempo = c.tempo };
        auto tail = rig.render (noiseBurst (4800, 0, 480, 5, 0.5), first).left;
        ASSERT_TRUE (rig.renderUntilIdle (tail, first)) << c.what;
        const auto firstSound = std::find_if (tail.begin(), tail.end(), [] (float x) { return x != 0.0f; });
        ASSERT_NE (firstSound, tail.end()) << c.what;
        // The pre-delay and then the shortest line, 8 to 16 ms.
        const auto heardAt = (double) (firstSound - tail.begin()) / testRate;
        EXPECT_NEAR (heardAt, 60.0 / c.tempo * dsp::preDelayRhythms[(std::size_t) (c.rhythm + 1)].beats + 0.012, 0.005) << c.what;

        // Idle for a while, then the next sound: nothing is heard until it comes through.
        setPlain (rig.params.preDelayRhythm, (float) c.rhythmWhileIdle);
        const RenderSettings idle { .tempo = c.tempoWhileIdle };
        EXPECT_EQ (peak (rig.render (std::vector<float> (24000), idle).left), 0.0f) << c.what;
        const auto next = rig.render (noiseBurst ((std::size_t) ((c.quietSeconds + 0.3) * testRate), 0, 480, 9, 0.5), idle).left;
        EXPECT_LT (peak (segment (next, testRate, 0.0, c.quietSeconds)), 1.0e-5f) << c.what;
        EXPECT_GT (peak (next), 0.01f) << c.what;
    }
}

TEST (ReverbSend, AReturnLevelOfMinus60DbSilencesTheReturnWhileTheNetworkRuns)
{
    ReverbRig muted, open;
    setPlain (muted.params.level, -60.0f);
    muted.prepare();
    open.prepare();
    const auto burst = noiseBurst (24000, 0, 480, 2, 0.5);
    EXPECT_EQ (peak (muted.render (burst).left), 0.0f);
    EXPECT_TRUE (muted.reverb->isProcessing());
    open.render (burst);

    // Opened in the tail, the return fades in over 0.05 s to what it would have been.
    setPlain (muted.params.level, 0.0f);
    const auto fadedIn = muted.render (std::vector<float> (4800)).left;
    const auto reference = open.render (std::vector<float> (4800)).left;
    EXPECT_LT (peak (segment (fadedIn, testRate, 0.0, 0.001)), 0.05f * peak (segment (reference, testRate, 0.0, 0.001)));
    EXPECT_EQ (cut (fadedIn, 0.06, 0.03), cut (reference, 0.06, 0.03));
}

TEST (ReverbSend, WidthBlendsTheSidesFromTheirOwnLinesToTheirMonoSum)
{
    const auto burst = noiseBurst (24000, 0, 480, 4, 0.5);
    ReverbRig wide, mono;
    setPlain (wide.params.dampWidth, 1.0f);
    setPlain (mono.params.dampWidth, 0.0f);
    wide.prepare();
    mono.prepare();
    const auto w = wide.render (burst);
    const auto m = mono.render (burst);

    EXPECT_EQ (m.left, m.right);
    std::vector<float> sum (w.left.size());
    for (std::size_t i = 0; i < sum.size(); ++i)
        sum[i] = std::sqrt (0.5f) * (w.left[i] + w.right[i]);
    EXPECT_LT (relativeDifference (m.left, sum), 1.0e-5);
    EXPECT_GT (relativeDifference (w.left, w.right), 0.5); // the sides hear different lines
}

TEST (ReverbSend, ABlockLongerThanPreparedRunsInPiecesAndEmptyBlocksChangeNothing)
{
    const auto burst = noiseBurst (4096, 0, 480, 6, 0.5);
    ReverbRig pieces, blocks;
    pieces.prepare (testRate, 512);
    blocks.prepare (testRate, 512);
    const auto expected = blocks.render (burst).left;

    const auto whole = pieces.render (burst, { .blockSize = 4096 }).left;
    EXPECT_EQ (whole, expected);

    // Empty blocks between the blocks: no samples, no channels.
    ReverbRig interrupted;
    interrupted.prepare (testRate, 512);
    float dummy = 0.0f;
    float* dummyChannels[] { &dummy, &dummy };
    std::vector<float> output;
    for (std::size_t start = 0; start < burst.size(); start += 512)
    {
        interrupted.reverb->active = true;
        interrupted.reverb->process (qlib::dsp::BufferView<float> { dummyChannels, 2, 0 }, 120.0);
        interrupted.reverb->process (qlib::dsp::BufferView<float> { dummyChannels, 0, 512 }, 120.0);
        const auto part = interrupted.render ({ burst.begin() + (long) start, burst.begin() + (long) start + 512 }).left;
        output.insert (output.end(), part.begin(), part.end());
    }
    EXPECT_EQ (output, expected);
    EXPECT_EQ (dummy, 0.0f);
}

TEST (ReverbSend, AtEveryRateTheReturnStaysFiniteAndDies)
{
    // The crossover beyond what 8 kHz can hold, and at 768 kHz the longest lines beyond the
    // line memory: both are limited.
    for (const double rate : { 8000.0, 22050.0, 96000.0, 192000.0, 768000.0 })
    {
        ReverbRig rig;
        setPlain (rig.params.transFreq, 4000.0f);
        rig.prepare (rate, 512);
        const auto tail = rig.render (noiseBurst ((std::size_t) (3.0 * rate), 0, (std::size_t) (0.01 * rate), 3, 1.0)).left;
        for (const auto x : tail)
            ASSERT_TRUE (std::isfinite (x)) << rate;
        const auto early = rms (segment (tail, rate, 0.1, 0.2));
        EXPECT_GT (early, 1.0e-3) << rate;
        EXPECT_LT (rms (segment (tail, rate, 2.6, 0.2)), 0.01 * early) << rate;
    }
}

TEST (ReverbSend, BeforeItIsPreparedTheReturnIsSilent)
{
    ReverbRig rig;
    EXPECT_EQ (peak (rig.render (noiseBurst (1024, 0, 480)).left), 0.0f);
}
