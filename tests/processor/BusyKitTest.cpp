// The whole kit under load: every voice hit on every 16th note for a minute, through its chain,
// the mixer, the reverb send and the bus chains, at the defaults and at random settings. Each
// case is its own test, so that ctest spreads them over the cores.
#include "AudioPathRig.h"

#include "support/AllocationGuard.h"
#include "support/BusyKit.h"

#include <processor/PluginFactory.h>
#include <processor/Quenz.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build runs the same cases, each over a few seconds of the pattern.
constexpr double patternSeconds = 3.0;
#else
constexpr double patternSeconds = 60.0;
#endif

constexpr double tailLimitSeconds = 30.0; // for every voice to fall idle once the notes stop

// A voice falls idle once its level stays below the activity level for a while. The verdict must
// hold with margin, not by a hair: in the tail every voice is kept sounding (its count of active
// samples held at 0) until its level has stayed below this share of the activity level for as
// long as the voice's own rule asks, and only then let go to fall idle. A tail that settles on a
// floor near the activity level, where another processor's or library's last bits would decide
// whether the voice ever stops, keeps its voice held to the limit on every machine.
constexpr float idleMargin = 0.1f;

/** How the host drives the plug-in in a case. */
struct HostPace
{
    const char* name;
    double sampleRate;
    int fixedBlockSize; // 0: block sizes drawn from 1 to maxBlockSize
    int maxBlockSize;
};

constexpr HostPace steadyHost { "Steady48k", 48000.0, 256, 256 };
constexpr HostPace jitteryHost { "Jittery44k1", 44100.0, 0, 4096 };

struct BusyCase
{
    HostPace host;
    int setting; // 0: the defaults; from 1 on: every parameter drawn at random from that seed
};

std::vector<BusyCase> allCases()
{
    std::vector<BusyCase> cases;
    for (const auto& host : { steadyHost, jitteryHost })
        for (int setting = 0; setting <= 20; ++setting)
            cases.push_back ({ host, setting });
    return cases;
}

/**
 * Whether a voice's frame output its last block as silence because the block went bad: the
 * voice sounded in the block (it was active before, or its trigger fired) and it comes out idle
 * with its count of active samples back at 0, which only the frame's recovery leaves behind.
 */
bool frameRejectedBlock (const quenz::dsp::DrumVoice& voice, bool wasActive, bool fired)
{
    return (wasActive || fired) && ! voice.active && voice.activeSamples == 0;
}

/** Each kind of fault a case found, with the time it first occurred. */
struct Faults
{
    std::map<std::string, double> found;

    void note (double seconds, const std::string& what) { found.try_emplace (what, seconds); }

    [[nodiscard]] std::string describe() const
    {
        std::ostringstream text;
        for (const auto& [what, seconds] : found)
            text << "\n  " << what << ", first at " << seconds << " s";
        return text.str();
    }
};

std::string nameOf (const BusyCase& c)
{
    return std::string (c.host.name) + (c.setting == 0 ? std::string ("Defaults") : "Random" + std::to_string (c.setting));
}

std::string caseName (const ::testing::TestParamInfo<BusyCase>& info)
{
    return nameOf (info.param);
}

/** What a failing case prints: its name rather than its bytes. */
[[maybe_unused]] void PrintTo (const BusyCase& c, std::ostream* os)
{
    *os << nameOf (c);
}

class BusyKit : public ::testing::TestWithParam<BusyCase>
{
};
} // namespace

TEST_P (BusyKit, StaysFiniteBoundedAndRealTimeSafeThenFallsIdle)
{
    const auto& [host, setting] = GetParam();

    std::unique_ptr<juce::AudioProcessor> plugin { quenz::createQuenzForHost() };
    auto& quenz = dynamic_cast<quenz::Quenz&> (*plugin);
    plugin->enableAllBuses();
    std::mt19937 random { 1000u + (unsigned) setting };
    if (setting > 0)
        quenz::test::randomiseKit (quenz, random);
    plugin->prepareToPlay (host.sampleRate, host.maxBlockSize);

    quenz::test::TestPlayHead playHead;
    plugin->setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), host.maxBlockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    const auto& voices = quenz.drumVoices.voices;
    const auto patternSamples = (juce::int64) (patternSeconds * host.sampleRate);
    const auto tailLimitSamples = (juce::int64) (tailLimitSeconds * host.sampleRate);
    quenz::test::BusyKitScore score { host.sampleRate, patternSamples };
    std::uniform_int_distribution<int> blockSizes { 1, host.maxBlockSize };

    Faults faults;
    std::array<bool, quenz::numVoices> wasActive {};
    std::array<bool, quenz::numVoices> held {};
    held.fill (true);
    std::array<juce::int64, quenz::numVoices> quietWithMargin {};
    const auto quietToLetGo = (juce::int64) (quenz::dsp::DrumVoice::quietSeconds * host.sampleRate);
    juce::int64 sample = 0;
    for (auto allIdle = false; ! allIdle && sample < patternSamples + tailLimitSamples;)
    {
        const auto n = host.fixedBlockSize > 0 ? host.fixedBlockSize : blockSizes (random);
        constexpr auto bpm = quenz::test::BusyKitScore::bpm;
        const auto ppq = (double) sample / host.sampleRate * bpm / 60.0;
        playHead.set (bpm, ppq, true, 4.0 * std::floor (ppq / 4.0));

        midi.clear();
        score.addNotes (midi, sample, n, random);

        const auto inTail = sample >= patternSamples;
        for (std::size_t v = 0; v < voices.size(); ++v)
        {
            wasActive[v] = voices[v]->active;
            voices[v]->triggered.store (false);
            if (inTail && held[v] && voices[v]->active)
                voices[v]->activeSamples = 0;
        }

        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        {
            const quenz::test::AllocationGuard guard { false };
            plugin->processBlock (buffer, midi);
            if (guard.getNumAllocations() > 0)
                faults.note ((double) sample / host.sampleRate, "a heap allocation on the audio thread");
        }

        const auto seconds = (double) sample / host.sampleRate;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const auto* x = buffer.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                if (! std::isfinite (x[i]))
                    faults.note (seconds, "a sample that is not finite on channel " + std::to_string (ch));
                else if (std::abs (x[i]) >= 100.0f)
                    faults.note (seconds, "a sample of magnitude 100 or more on channel " + std::to_string (ch));
                else if (std::fpclassify (x[i]) == FP_SUBNORMAL)
                    faults.note (seconds, "a subnormal sample on channel " + std::to_string (ch));
            }
        }

        allIdle = inTail;
        for (std::size_t v = 0; v < voices.size(); ++v)
        {
            const auto& voice = *voices[v];
            if (inTail && held[v])
            {
                quietWithMargin[v] = voice.peak.load() < idleMargin * quenz::dsp::DrumVoice::activeLevel ? quietWithMargin[v] + n : 0;
                held[v] = quietWithMargin[v] < quietToLetGo;
            }
            if (frameRejectedBlock (voice, wasActive[v], voice.triggered.load()))
                faults.note (seconds, "a block of " + std::string (voice.getName()) + " rejected by its frame");
            allIdle = allIdle && ! voice.active;
        }
        sample += n;
    }

    EXPECT_TRUE (faults.found.empty()) << faults.describe();

    // Once the notes stop, every voice falls idle within the limit and reports nothing sounding.
    std::ostringstream stillSounding;
    for (std::size_t v = 0; v < voices.size(); ++v)
        if (voices[v]->active)
            stillSounding << voices[v]->getName() << " (level " << voices[v]->peak.load()
                          << (held[v] ? ", never below a tenth of the activity level" : "") << ") ";
    EXPECT_TRUE (stillSounding.str().empty()) << "still sounding " << tailLimitSeconds << " s after the last note: " << stillSounding.str();

    buffer.setSize (buffer.getNumChannels(), host.maxBlockSize, false, false, true);
    midi.clear();
    plugin->processBlock (buffer, midi);
    for (const auto* voice : voices)
        EXPECT_EQ (voice->peak.load(), 0.0f) << voice->getName();
    for (const auto mask : quenz.drumVoices.stepMasks)
        EXPECT_EQ (mask, 0);

    plugin->setPlayHead (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Kit, BusyKit, ::testing::ValuesIn (allCases()), caseName);
