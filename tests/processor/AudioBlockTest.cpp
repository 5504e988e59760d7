#include "AudioPathRig.h"

#include "support/AllocationGuard.h"

#include <dsp/voices/DrumVoices.h>
#include <dsp/common/FastMath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
using quenz::test::AudioPathRig;
using quenz::test::setParam;
using quenz::test::sqrtTwo;
using quenz::test::TestPlayHead;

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

/** Left and right gain of the pan law at a pan position, as the strip computes them. */
std::pair<float, float> panGains (float pan)
{
    const auto q = (pan + 1.0f) * 0.5f;
    return { std::sqrt (1.0f - q) * sqrtTwo, std::sqrt (q) * sqrtTwo };
}

/** Buses with any signal in the last block. */
std::vector<int> audibleBuses (const AudioPathRig& rig)
{
    std::vector<int> buses;
    for (int b = 0; b < rig.processor.getBusCount (false); ++b)
        if (rig.busLevel (b) > 0.0f)
            buses.push_back (b);
    return buses;
}
} // namespace

TEST (AudioBlock, SilenceRendersThroughTheWholePathOnEveryBus)
{
    // The processor's own voice slots, every channel muted: they are triggered and report their
    // steps, and nothing reaches a bus (models that are not built yet render silence anyway).
    quenz::test::BusLayoutProcessor processor;
    processor.enableAllBuses();
    ASSERT_EQ (processor.getTotalNumOutputChannels(), 34);

    qlib::params::ParamHolder root;
    quenz::DrumVoicesParams voiceParams { root };
    quenz::dsp::MixerParams mixerParams { root };
    quenz::SwingParams swing { root };
    setParam (*swing.swing_amount, 0.5f);
    qlib::params::ChoiceParameter velocityMode { juce::ParameterID { "velocity_mode", 1 }, "velocity_mode", { "On", "Off" }, 0 };
    quenz::PercentParameter lowTrigger { juce::ParameterID { "velocity_low_trigger", 1 }, "low", 0.2f };
    quenz::BlockSettings::PitchStates pitchStates { "voice_pitch_states", 0u };
    std::atomic<bool> editorOpen { true };
    std::atomic<double> hostTempo { 120.0 };
    quenz::HumanizeContext humanize;
    quenz::MidiSwing midiSwing { swing };
    quenz::dsp::DrumVoices drumVoices { voiceParams, &humanize };
    quenz::dsp::Mixer mixer { processor, mixerParams, drumVoices.voices, nullptr, editorOpen };
    quenz::AudioBlock block { hostTempo, humanize, midiSwing, quenz::VoiceBank::of (drumVoices), mixer,
                              quenz::BlockSettings { velocityMode, lowTrigger, pitchStates } };
    for (auto* voice : drumVoices.voices)
        setParam (*voice->mixerParams->mute, 1.0f);
    block.prepare (48000.0, 256);
    EXPECT_EQ (drumVoices.sampleRate, 48000.0);

    TestPlayHead playHead;
    juce::AudioBuffer<float> buffer (34, 256);
    juce::MidiBuffer midi;
    for (int b = 0; b < 40; ++b)
    {
        playHead.set (128.0, b * 256 / 48000.0 * 128.0 / 60.0, true);
        buffer.clear();
        midi.clear();
        if (b % 4 == 0)
            for (int note = 36; note < 54; ++note)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), note);
        block.process (buffer, midi, &playHead);
        ASSERT_EQ (buffer.getMagnitude (0, 256), 0.0f) << b;
        EXPECT_EQ (midi.getNumEvents(), 0);
    }
    EXPECT_EQ (hostTempo.load(), 128.0);
    EXPECT_EQ (humanize.tempo, 128.0);
    EXPECT_EQ (mixer.outputLevelDb.load(), -60.0f);
    // Every slot sounded (unheard) and reported its hit's step.
    auto all = 0;
    for (const auto mask : drumVoices.stepMasks)
        all |= mask;
    EXPECT_EQ (all, (1 << 18) - 1);
}

TEST (AudioBlock, RoutingFollowsTheBusesTheHostEnabled)
{
    const struct
    {
        const char* what;
        int numAuxBuses;
        bool enableBus3;
        std::vector<int> heardOn;
    } cases[] = {
        { "bus 3 enabled: heard only there", 16, true, { 3 } },
        { "bus 3 disabled: not heard", 16, false, {} },
        { "bus 3 does not exist: main bus", 2, false, { 0 } },
    };
    for (const auto& c : cases)
    {
        AudioPathRig rig { c.numAuxBuses };
        for (int b = 1; b <= c.numAuxBuses; ++b)
            rig.enableBus (b, b != 3 || c.enableBus3);
        setParam (*rig.channel (4).bus, 3);
        rig.prepare();
        rig.hit (4, 10);
        rig.render (512);
        rig.render (512);
        EXPECT_EQ (audibleBuses (rig), c.heardOn) << c.what;
        EXPECT_EQ (rig.mixer.getVoicesOnBus (c.heardOn.empty() || c.heardOn[0] == 3 ? 3 : 0), 1) << c.what;
    }
}

TEST (AudioBlock, MuteAndSolo)
{
    const struct
    {
        const char* what;
        std::vector<int> muted;
        std::vector<int> soloed;
        std::vector<int> heard; // of voices 0, 1, 2 (on buses 1, 2, 3)
    } cases[] = {
        { "nothing set", {}, {}, { 1, 2, 3 } },
        { "a muted voice is silent", { 1 }, {}, { 1, 3 } },
        { "a solo silences the others", {}, { 2 }, { 3 } },
        { "soloed and muted is heard", { 0 }, { 0 }, { 1 } },
        { "two solos", {}, { 0, 2 }, { 1, 3 } },
    };
    for (const auto& c : cases)
    {
        AudioPathRig rig;
        for (int v = 0; v < 3; ++v)
        {
            rig.enableBus (v + 1);
            setParam (*rig.channel (v).bus, v + 1);
        }
        for (const auto v : c.muted)
            setParam (*rig.channel (v).mute, true);
        for (const auto v : c.soloed)
            setParam (*rig.channel (v).solo, true);
        rig.prepare();
        for (int v = 0; v < 3; ++v)
            rig.hit (v);
        rig.renderFor (4096);
        EXPECT_EQ (audibleBuses (rig), c.heard) << c.what;
    }
}

TEST (AudioBlock, ChannelSettingsChangedWhileTheKitPlaysAreHeardAfterTheirRamps)
{
    // The strip keeps what it read from the channel's parameters until one changes; each change
    // below comes while voice 0 sounds on the main bus and voice 1 on bus 3 and must show within
    // the strip's ramps (at most 0.05 s).
    const struct
    {
        const char* what;
        void (*change) (AudioPathRig&);
        std::vector<int> heard;
        float mainRightLevel; // where the main bus's right channel settles
    } cases[] = {
        { "nothing", [] (AudioPathRig&) {}, { 0, 3 }, AudioPathRig::settled (0.5f) },
        { "mute", [] (AudioPathRig& rig) { setParam (*rig.channel (0).mute, true); }, { 3 }, 0.0f },
        { "solo of the other voice", [] (AudioPathRig& rig) { setParam (*rig.channel (1).solo, true); }, { 3 }, 0.0f },
        { "gain to -inf", [] (AudioPathRig& rig) { setParam (*rig.channel (0).gain, -36.0f); }, { 3 }, 0.0f },
        { "pan hard left", [] (AudioPathRig& rig) { setParam (*rig.channel (0).pan, -1.0f); }, { 0, 3 }, 0.0f },
        { "to bus 2", [] (AudioPathRig& rig) { setParam (*rig.channel (0).bus, 2.0f); }, { 2, 3 }, 0.0f },
        { "ducked under the other voice",
          [] (AudioPathRig& rig) {
              setParam (*rig.channel (0).duck.sources[1], true);
              setParam (*rig.channel (0).duck.duckGain, 1.0f);
          },
          { 0, 3 },
          AudioPathRig::settled (0.5f * 0.000977f) },
    };
    for (const auto& c : cases)
    {
        AudioPathRig rig;
        rig.enableBus (2);
        rig.enableBus (3);
        setParam (*rig.channel (1).bus, 3.0f);
        rig.prepare();
        rig.hit (0);
        rig.hit (1);
        rig.renderFor (2048);
        c.change (rig);
        rig.renderFor (4096);
        EXPECT_EQ (audibleBuses (rig), c.heard) << c.what;
        EXPECT_NEAR (rig.busChannel (0, 1).back(), c.mainRightLevel, 1.0e-6f) << c.what;
    }
}

TEST (AudioBlock, EqualPowerPan)
{
    for (const auto pan : { -1.0f, -0.5f, 0.0f, 0.3f, 1.0f })
    {
        AudioPathRig rig;
        setParam (*rig.channel (0).pan, pan);
        rig.voices[0].level = 0.25f;
        rig.prepare();
        rig.hit (0);
        rig.render (512);
        const auto [left, right] = panGains (pan);
        EXPECT_NEAR (left * left + right * right, 2.0f, 1.0e-6f) << pan;
        EXPECT_FLOAT_EQ (rig.busChannel (0, 0).back(), AudioPathRig::settled (0.25f * left)) << pan;
        EXPECT_FLOAT_EQ (rig.busChannel (0, 1).back(), AudioPathRig::settled (0.25f * right)) << pan;
    }
    const auto [left, right] = panGains (-1.0f);
    EXPECT_EQ (left, sqrtTwo);
    EXPECT_EQ (right, 0.0f);
    EXPECT_NEAR (panGains (0.0f).first, 1.0f, 1.0e-7f);
}

TEST (AudioBlock, PanMovesSmoothlyWhileAVoiceSounds)
{
    AudioPathRig rig;
    rig.prepare();
    rig.hit (0);
    rig.render (512);
    setParam (*rig.channel (0).pan, -1.0f);
    rig.render (512);
    const auto right = rig.busChannel (0, 1);
    // A 50 ms ramp (2400 samples): one block covers about a fifth of the way to 0.
    EXPECT_LT (right.back(), right.front());
    EXPECT_GT (right.back(), 0.5f * 0.7f);
    rig.renderFor (2400);
    EXPECT_EQ (rig.busChannel (0, 1).back(), 0.0f);
}

TEST (AudioBlock, EachVoiceIsTrimmedByItsOwnGain)
{
    const auto centre = panGains (0.0f).first;
    for (int v = 0; v < (int) quenz::numVoices; ++v)
    {
        AudioPathRig rig;
        rig.prepare();
        rig.hit (v);
        rig.render (256);
        EXPECT_FLOAT_EQ (rig.busChannel (0, 0).back(), AudioPathRig::settled (0.5f * quenz::voiceTable[(std::size_t) v].trimGain * centre)) << v;
    }
}

TEST (AudioBlock, AVoiceHitInTheFirstBlockAfterPreparationIsNotFadedIn)
{
    AudioPathRig rig;
    rig.prepare();
    rig.hit (0, 0);
    rig.render (64);
    // Settled as soon as the clipper's filters are, a few samples in, not over the pan's 50 ms.
    const auto left = rig.busChannel (0, 0);
    EXPECT_FLOAT_EQ (left[16], AudioPathRig::settled (0.5f));
    EXPECT_FLOAT_EQ (left.back(), AudioPathRig::settled (0.5f));
}

TEST (AudioBlock, FaderChangesRampOverTwentyMilliseconds)
{
    AudioPathRig rig;
    rig.prepare();
    rig.hit (0);
    rig.render (480);
    const auto before = rig.busChannel (0, 0).back();
    setParam (*rig.channel (0).gain, -36.0f);
    rig.render (480); // half of the 960-sample ramp
    const auto left = rig.busChannel (0, 0);
    EXPECT_NEAR (left[0], before, 0.01f);
    EXPECT_NEAR (left.back(), before * 0.5f, 0.01f);
    rig.render (480);
    // The ramp's end, one sample late through the clipper, whose filters die away a few samples on.
    EXPECT_NEAR (rig.busChannel (0, 0).back(), 0.0f, 0.001f);
    rig.render (480);
    EXPECT_EQ (rig.busChannel (0, 0).back(), 0.0f);
    rig.render (480);
    EXPECT_EQ (rig.busLevel (0), 0.0f);
}

TEST (AudioBlock, AVoiceIsDuckedByAnEarlierVoiceInTheSameBlock)
{
    AudioPathRig rig;
    rig.enableBus (1);
    setParam (*rig.channel (1).bus, 1);
    setParam (*rig.channel (1).duck.duckGain, 1.0f);
    setParam (*rig.channel (1).duck.sources[0], true);
    rig.prepare();
    rig.hit (1);
    rig.render (512);
    const auto undisturbed = 0.5f * quenz::voiceTable[1].trimGain * panGains (0.0f).first; // the voice, trimmed and centred
    EXPECT_NEAR (rig.busChannel (1, 0).back(), AudioPathRig::settled (undisturbed), 1.0e-6f); // ducking under silence leaves a float's residue
    rig.hit (0);
    rig.renderFor (2048); // past the channel gain's 20 ms ramp
    EXPECT_NEAR (rig.busLevel (1), AudioPathRig::settled (undisturbed * 0.000977f), undisturbed * 0.00001f);

    // Once the source stops, the 40 ms release brings the voice back.
    rig.voices[0].level = 0.0f;
    rig.renderFor (48000 / 4 + 4096);
    EXPECT_NEAR (rig.busLevel (1), AudioPathRig::settled (undisturbed), 1.0e-6f);
}

TEST (AudioBlock, BypassFadesOnlyTheMainBus)
{
    AudioPathRig rig;
    rig.enableBus (2);
    setParam (*rig.channel (1).bus, 2);
    rig.prepare();
    rig.hit (0);
    rig.hit (1);
    rig.render (480);
    rig.render (480); // settled
    const auto main = rig.busLevel (0);
    const auto aux = rig.busLevel (2);
    ASSERT_GT (main, 0.0f);

    setParam (*rig.mixerParams.bypass, true);
    for (int b = 0; b < 3; ++b)
        rig.render (400);
    EXPECT_NEAR (rig.busChannel (0, 0).back(), main * 0.5f, 0.01f); // half of the 50 ms ramp
    for (int b = 0; b < 4; ++b)
        rig.render (400);
    EXPECT_EQ (rig.busLevel (0), 0.0f);
    EXPECT_EQ (rig.busLevel (2), aux);

    setParam (*rig.mixerParams.bypass, false);
    setParam (*rig.mixerParams.masterGain, -25.0f);
    rig.renderFor (4800);
    EXPECT_EQ (rig.busLevel (0), 0.0f);
    setParam (*rig.mixerParams.masterGain, 6.0f);
    rig.renderFor (4800);
    EXPECT_FLOAT_EQ (rig.busLevel (0), main * quenz::fastDecibelsToGain (6.0f));
}

TEST (AudioBlock, SwingDelaysNotesOnTheWayToTheVoices)
{
    AudioPathRig rig;
    setParam (*rig.swing.swing_amount, 1.0f);
    setParam (*rig.swing.swing_rhythm, 0); // "1/8"
    rig.prepare();

    TestPlayHead playHead;
    std::vector<float> left;
    for (int start = 0; start < 24576; start += 512)
    {
        playHead.set (120.0, start / 24000.0, true);
        if (start == 11776)
            rig.hit (0, 12000 - start);
        rig.render (512, &playHead);
        const auto block = rig.busChannel (0, 0);
        left.insert (left.end(), block.begin(), block.end());
    }
    const auto first = std::find_if (left.begin(), left.end(), [] (float x) { return x != 0.0f; });
    EXPECT_EQ (first - left.begin(), 18188);
}

TEST (AudioBlock, ALoopJumpOrAResetDropsTheNoteTheSwingCarries)
{
    // As above, the offbeat at 12000 is carried towards 18188; the host loops back to the song
    // start at sample 12288, or resets the processor there.
    for (const bool loop : { true, false })
    {
        AudioPathRig rig;
        setParam (*rig.swing.swing_amount, 1.0f);
        setParam (*rig.swing.swing_rhythm, 0); // "1/8"
        rig.prepare();

        TestPlayHead playHead;
        auto heard = 0.0f;
        for (int start = 0; start < 24576; start += 512)
        {
            const auto songPosition = loop && start >= 12288 ? start - 12288 : start;
            playHead.set (120.0, songPosition / 24000.0, true);
            if (start == 11776)
                rig.hit (0, 12000 - start);
            if (! loop && start == 12288)
                rig.audioBlock.reset();
            rig.render (512, &playHead);
            heard = std::max (heard, rig.busLevel (0));
        }
        EXPECT_EQ (heard, 0.0f) << (loop ? "loop" : "reset");
    }
}

TEST (AudioBlock, StepMasksRecordTheStepOfEachHit)
{
    AudioPathRig rig;
    rig.prepare();
    TestPlayHead playHead;

    // Playing at 120 bpm from beat 1 of a bar: the end of a 512-sample block lies on step 4.
    playHead.set (120.0, 1.0, true);
    rig.hit (2);
    rig.hit (5);
    rig.render (512, &playHead);
    std::array<std::int32_t, 16> expected {};
    expected[4] = (1 << 2) | (1 << 5);
    EXPECT_EQ (rig.stepMasks, expected);

    // Still sounding a block later: the voices keep the step they were hit on.
    playHead.set (120.0, 1.0 + 512 / 24000.0, true);
    rig.render (512, &playHead);
    EXPECT_EQ (rig.stepMasks, expected);

    // A bar start further on shifts the steps.
    playHead.set (120.0, 7.5, true, 4.0);
    rig.hit (9);
    rig.render (512, &playHead);
    EXPECT_EQ (rig.stepMasks[14], 1 << 9);

    // Stopped, or without a host position: step 0.
    for (const bool withPlayHead : { true, false })
    {
        AudioPathRig stopped;
        stopped.prepare();
        playHead.set (120.0, 2.5, false);
        stopped.hit (17);
        stopped.render (512, withPlayHead ? &playHead : nullptr);
        std::array<std::int32_t, 16> onZero {};
        onZero[0] = 1 << 17;
        EXPECT_EQ (stopped.stepMasks, onZero);
    }
}

namespace
{
/**
 * Runs one block of n samples through the mixer itself with voice 0 sounding, and puts value
 * into the output buffer at a channel and position before the bus chains run. Returns whether
 * the mixer kept the block; the buffer is left in `buffer`.
 */
bool poisonedBlock (AudioPathRig& rig, juce::AudioBuffer<float>& buffer, int n, int channel, int position, float value)
{
    buffer.setSize (rig.processor.getTotalNumOutputChannels(), n, false, false, true);
    buffer.clear();
    rig.mixer.beginBlock (buffer, n);
    for (int v = 0; v < (int) quenz::numVoices; ++v)
        rig.mixer.processVoice (v, v == 0);
    buffer.setSample (channel, position, value);
    return rig.mixer.endBlock (120.0);
}
} // namespace

TEST (AudioBlock, AnUnsafeBlockIsSilencedOnEveryBusAndTheNextIsClean)
{
    // A NaN on bus 5, which voice 0 feeds; voice 1 sounds on the main bus. Every bus chain that
    // carried it starts again from silence, so bus 5 is clean in the next block.
    AudioPathRig rig;
    rig.enableAllBuses();
    setParam (*rig.channel (0).bus, 5);
    rig.editorOpen = true;
    rig.prepare();
    rig.hit (0);
    rig.hit (1);
    rig.render (512);
    ASSERT_GT (rig.busLevel (5), 0.0f);

    juce::AudioBuffer<float> buffer;
    const auto bus5Left = rig.processor.getChannelIndexInProcessBlockBuffer (false, 5, 0);
    EXPECT_FALSE (poisonedBlock (rig, buffer, 512, bus5Left, 300, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (rig.mixer.outputLevelDb.load(), -60.0f);

    rig.render (512);
    EXPECT_GT (rig.busLevel (5), 0.4f);
    EXPECT_LT (rig.outputLevel(), 100.0f);
    EXPECT_GT (rig.busLevel (0), 0.0f);
    EXPECT_GT (rig.mixer.outputLevelDb.load(), -60.0f);
    EXPECT_EQ (rig.midi.getNumEvents(), 0);
}

TEST (AudioBlock, ANonFiniteSampleSilencesTheBlockAndLeavesNothingBehind)
{
    // Poisoned between the voices and the bus chains: a non-finite sample gets through them and
    // silences the block; a finite one, however loud, is brought under the clipper's ceiling.
    const struct
    {
        float value;
        bool unsafe;
    } cases[] = { { std::numeric_limits<float>::quiet_NaN(), true },
                  { std::numeric_limits<float>::infinity(), true },
                  { -std::numeric_limits<float>::infinity(), true },
                  { 100.0f, false },
                  { -100.0f, false } };
    for (const auto& c : cases)
    {
        AudioPathRig rig;
        rig.enableAllBuses();
        rig.editorOpen = true;
        setParam (*rig.channel (0).pan, -1.0f); // all on the channel that gets poisoned
        rig.prepare();
        rig.hit (0);
        rig.render (512);

        juce::AudioBuffer<float> buffer;
        EXPECT_EQ (poisonedBlock (rig, buffer, 512, 0, 100, c.value), ! c.unsafe) << c.value;
        if (c.unsafe)
            EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f) << c.value;
        else
            EXPECT_LE (buffer.getMagnitude (0, 512), quenz::dbGain (AudioPathRig::clipperCeilingDb)) << c.value;

        // After a kept block the limiter is still releasing from the loud sample.
        rig.render (512);
        EXPECT_GT (rig.busLevel (0), c.unsafe ? 0.4f : 0.0f) << c.value;
        EXPECT_FALSE (std::isnan (rig.mixer.outputLevelDb.load())) << c.value;
        EXPECT_GT (rig.mixer.outputLevelDb.load(), -60.0f) << c.value;
    }
}

TEST (AudioBlock, TheSafetyTestFindsABadSampleAnywhereOnTheBusesTheBlockWrote)
{
    // Every kind of bad and good sample, at the first, a middle and the last sample of blocks whose
    // lengths leave every remainder of a vector width, on the main bus and on a bus a voice fed.
    // They go in before the bus chains: what is not finite stays so and silences the block; what
    // is finite, however large, leaves the clipper under its ceiling and is kept.
    struct Value
    {
        float sample;
        bool unsafe;
    };
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const Value values[] = { { nan, true }, { -nan, true }, { inf, true }, { -inf, true }, { 100.0f, false }, { -100.0f, false }, { 3.0e38f, false }, { 99.99999f, false }, { -99.99999f, false }, { std::numeric_limits<float>::denorm_min(), false }, { -0.0f, false } };
    const auto ceiling = quenz::dbGain (AudioPathRig::clipperCeilingDb);

    for (const auto n : { 1, 3, 17, 64, 509 })
    {
        AudioPathRig rig;
        rig.enableAllBuses();
        setParam (*rig.channel (0).bus, 5);
        rig.prepare();
        rig.hit (0);
        rig.render (n); // voice 0 sounds from here on, into bus 5

        const auto mainLeft = 0, mainRight = 1;
        const auto bus5Right = rig.processor.getChannelIndexInProcessBlockBuffer (false, 5, 1);
        juce::AudioBuffer<float> buffer;
        for (const auto channel : { mainLeft, mainRight, bus5Right })
        {
            for (const auto position : { 0, n / 2, n - 1 })
            {
                for (const auto& value : values)
                {
                    const auto kept = poisonedBlock (rig, buffer, n, channel, position, value.sample);
                    ASSERT_EQ (rig.mixer.getVoicesOnBus (5), 1);
                    ASSERT_EQ (kept, ! value.unsafe) << value.sample << " on channel " << channel << " at " << position << " of " << n;
                    if (value.unsafe)
                        ASSERT_EQ (buffer.getMagnitude (0, n), 0.0f);
                    else
                        ASSERT_LE (buffer.getMagnitude (0, n), ceiling);
                }
            }
        }
    }
}

namespace
{
/** The output meter by its definition: a peak follower over every sample of each main bus channel. */
struct ReferenceMeter
{
    explicit ReferenceMeter (float sampleRate)
        : attack (1.0f - std::exp (-1.0f / (sampleRate * 0.001f))),
          release (1.0f - std::exp (-1.0f / (sampleRate * 20.0f * 0.001f)))
    {
    }

    float process (const std::vector<float>& left, const std::vector<float>& right)
    {
        auto peak = 0.0f;
        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            for (const auto sample : ch == 0 ? left : right)
            {
                const auto x = std::abs (sample);
                auto& y = envelope[ch];
                y = y + (x - y) * (x > y ? attack : release);
                peak = std::max (peak, y);
            }
        }
        peak = std::min (peak, 1.0f);
        return peak > 0.0f ? std::max (quenz::fastLog2 (peak) * 6.02059984f, -60.0f) : -60.0f;
    }

    float attack, release;
    std::array<float, 2> envelope {};
};
} // namespace

TEST (AudioBlock, TheMeterReadsEveryBlockAsItsPeakFollowersDefineIt)
{
    // Through a sound on one channel, on both, their fall into silence and the long silence
    // after, with denormals flushed as on the audio thread and without.
    for (const auto flushDenormals : { true, false })
    {
        for (const auto n : { 512, 17 })
        {
            std::optional<juce::ScopedNoDenormals> noDenormals;
            if (flushDenormals)
                noDenormals.emplace();

            AudioPathRig rig;
            rig.editorOpen = true;
            setParam (*rig.channel (0).pan, -1.0f); // only on the left
            rig.prepare();
            ReferenceMeter reference { (float) AudioPathRig::sampleRate };

            const auto expectReading = [&] (const char* stage, int blocks) {
                for (int b = 0; b < blocks; ++b)
                {
                    rig.render (n);
                    const auto expected = reference.process (rig.busChannel (0, 0), rig.busChannel (0, 1));
                    ASSERT_EQ (rig.mixer.outputLevelDb.load(), expected) << stage << ", block " << b << " of " << n;
                }
            };

            expectReading ("silence", 3);
            rig.voices[0].level = 0.3f;
            rig.hit (0, n / 2);
            expectReading ("left", 40);
            EXPECT_NEAR (rig.mixer.outputLevelDb.load(), quenz::fastGainToDecibels (AudioPathRig::settled (0.3f * sqrtTwo)), 0.01f);
            rig.voices[1].level = 0.05f;
            rig.hit (1);
            expectReading ("both", 40);
            rig.voices[0].level = 0.0f;
            rig.voices[1].level = 0.0f;
            expectReading ("falling and silent", 100000 / n);
            EXPECT_EQ (rig.mixer.outputLevelDb.load(), -60.0f);
        }
    }
}

TEST (AudioBlock, MeterRunsOnlyWhileTheEditorIsOpen)
{
    AudioPathRig rig;
    rig.prepare();
    EXPECT_EQ (rig.mixer.outputLevelDb.load(), -100.0f);

    rig.hit (0);
    rig.render (512);
    EXPECT_EQ (rig.mixer.outputLevelDb.load(), -60.0f);

    rig.editorOpen = true;
    rig.renderFor (4800);
    // 0.5 on both channels of the main bus, the envelope settled on it.
    EXPECT_NEAR (rig.mixer.outputLevelDb.load(), quenz::fastGainToDecibels (AudioPathRig::settled (0.5f)), 0.01f);

    rig.voices[0].level = 4.0f; // over full scale: the meter stops at 0 dB
    rig.renderFor (4800);
    EXPECT_NEAR (rig.mixer.outputLevelDb.load(), 0.0f, 1.0e-5f);

    rig.editorOpen = false;
    rig.render (512);
    EXPECT_EQ (rig.mixer.outputLevelDb.load(), -60.0f);
    rig.prepare();
    EXPECT_EQ (rig.mixer.outputLevelDb.load(), -100.0f);
}

TEST (AudioBlock, PreparationResetsTheRandomSeedAndLogsTheArenas)
{
    CapturedLog log;
    AudioPathRig rig;
    EXPECT_TRUE (log.lines.contains ("Mixer Allocator: used " + juce::String (rig.mixer.getObjectArena().getBytesUsed()) + " out of 4220000 bytes"));

    rig.humanize.random.nextInt();
    rig.prepare();
    EXPECT_TRUE (log.lines.contains ("Mixer DSP arena allocated: 18560"));
    EXPECT_EQ (rig.humanize.sampleRate, 48000.0f);
    juce::Random reference { 9001 };
    EXPECT_EQ (rig.humanize.random.nextInt(), reference.nextInt());
    EXPECT_EQ (rig.midiSwing.getSampleRate(), 48000.0);
}

TEST (AudioBlock, ProcessingAllocatesNothing)
{
    AudioPathRig rig;
    rig.enableAllBuses();
    setParam (*rig.swing.swing_amount, 0.6f);
    rig.editorOpen = true;
    for (int v = 0; v < (int) quenz::numVoices; ++v)
    {
        setParam (*rig.channel (v).bus, v);
        setParam (*rig.channel (v).duck.duckGain, 0.5f);
        setParam (*rig.channel (v).duck.sources[(std::size_t) ((v + 1) % 18)], true);
        setParam (*rig.channel (v).send.level, v % 3 == 0 ? -12.0f : -45.0f); // the reverb runs
    }
    rig.prepare();

    TestPlayHead playHead;
    juce::AudioBuffer<float> buffer (rig.processor.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    midi.ensureSize (2048);
    for (int b = 0; b < 100; ++b)
    {
        playHead.set (120.0, b * 512 / 24000.0, true);
        midi.clear();
        if (b % 8 == 0)
            for (int v = 0; v < (int) quenz::numVoices; ++v)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + v, (juce::uint8) 100), 20 * v);
        if (b == 50)
            setParam (*rig.channel (3).pan, 0.7f);
        const quenz::test::AllocationGuard guard;
        rig.audioBlock.process (buffer, midi, &playHead);
    }
    EXPECT_GT (buffer.getMagnitude (0, 512), 0.0f);
}

TEST (AudioBlock, ANoteInABlockLongerThanPreparedSoundsAtItsOwnSample)
{
    for (const auto position : { 200, 280 })
    {
        AudioPathRig rig { 16, 256 };
        rig.prepare();
        rig.hit (0, position);
        rig.render (300);

        const auto left = rig.busChannel (0, 0);
        ASSERT_EQ (left.size(), 300u);
        const auto level = 0.5f * panGains (0.0f).first; // LevelVoice's level through the centred pan
        // Silent up to the note's sample and sounding from it on, settled on the clipper's curve
        // a few samples later.
        EXPECT_EQ (left[(size_t) position - 1], 0.0f) << position;
        EXPECT_GT (left[(size_t) position], 0.0f) << position;
        EXPECT_FLOAT_EQ (left[299], AudioPathRig::settled (level)) << position;
        EXPECT_GT (rig.voices[0].peak.load(), 0.0f);
    }
}

TEST (AudioBlock, TheMeterOfABlockInPiecesShowsItsLoudestPiece)
{
    // A hit that fades out within the first piece of a block three pieces long: the meter
    // reads as it would had the block been prepared for in one piece.
    auto meterAfterFadingHit = [] (int preparedSize) {
        AudioPathRig rig { 16, preparedSize };
        rig.editorOpen = true;
        rig.prepare();
        rig.voices[0].fade = 0.97f;
        rig.hit (0, 0);
        rig.render (768);
        return rig.mixer.outputLevelDb.load();
    };
    const auto whole = meterAfterFadingHit (768);
    EXPECT_GT (whole, -20.0f);
    EXPECT_NEAR (meterAfterFadingHit (256), whole, 0.01f);
}

TEST (AudioBlock, ABlockWithoutSamplesOrChannelsChangesNothing)
{
    AudioPathRig rig;
    rig.prepare();
    TestPlayHead playHead;
    playHead.set (120.0, 1.0, true);
    rig.hit (3);
    rig.render (512, &playHead);
    rig.renderFor (48000); // past the hold time, still sounding
    rig.render (512, &playHead);
    const auto masks = rig.stepMasks;
    const auto activeSamples = rig.voices[3].activeSamples;
    const auto peak = rig.voices[3].peak.load();
    ASSERT_TRUE (rig.voices[3].active);
    rig.voices[3].triggered.store (false);

    juce::AudioBuffer<float> noChannels (0, 512);
    for (auto* buffer : { &rig.output, &noChannels })
    {
        if (buffer == &rig.output)
            rig.output.setSize (rig.processor.getTotalNumOutputChannels(), 0);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + 3, (juce::uint8) 100), 0);
        rig.audioBlock.process (*buffer, midi, &playHead);

        EXPECT_TRUE (midi.isEmpty()); // the plug-in sends no MIDI
        EXPECT_TRUE (rig.voices[3].active);
        EXPECT_FALSE (rig.voices[3].triggered.load());
        EXPECT_EQ (rig.voices[3].activeSamples, activeSamples);
        EXPECT_EQ (rig.voices[3].peak.load(), peak);
        EXPECT_EQ (rig.stepMasks, masks);
    }
}

TEST (AudioBlock, BlocksLongerThanPreparedRunInPiecesAndNeverOverrun)
{
    // Hosts should not, but some do: the scratch memory was sized for 256 samples.
    AudioPathRig rig { 16, 256 };
    rig.enableAllBuses();
    setParam (*rig.channel (0).pan, 0.4f);
    rig.prepare();
    rig.hit (0);
    rig.render (256);
    setParam (*rig.channel (0).pan, -0.4f);
    for (const auto n : { 300, 1024, 4096 })
    {
        rig.hit (1);
        rig.render (n);
        EXPECT_LT (rig.outputLevel(), 100.0f);
        for (int ch = 0; ch < rig.output.getNumChannels(); ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (std::isfinite (rig.output.getSample (ch, i)));
    }
    rig.render (256);
    EXPECT_GT (rig.busLevel (0), 0.0f);
}
