// A host's reset (AudioProcessor::reset, on the audio thread) and a restart (releaseResources,
// then prepareToPlay) end everything that sounds: the next block is exact silence, and the next
// note renders bit for bit as it does in a fresh instance. Every voice is played after a busy
// kit, through its chain, the mixer, the reverb send and the master chain.
#include <processor/PluginFactory.h>
#include <processor/Quenz.h>

#include "support/AllocationGuard.h"
#include "support/ProcessorRenders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double resetTestRate = 48000.0;
constexpr int resetTestBlock = 480;
constexpr int noteBlocks = 30; // 0.3 s of a note: past every voice's hold time
constexpr std::uint32_t reverbLengthSeed = 58;

/** Prepares as a host does; the reverb's line lengths drawn from a fixed seed, so that two
    preparations build the same reverb. */
void prepareQuenz (quenz::Quenz& plugin)
{
    plugin.mixer.getSendRack().getReverb().fixLengthSeeds (reverbLengthSeed);
    plugin.setRateAndBufferSizeDetails (resetTestRate, resetTestBlock);
    plugin.prepareToPlay (resetTestRate, resetTestBlock);
}

std::unique_ptr<quenz::Quenz> makePreparedQuenz()
{
    std::unique_ptr<quenz::Quenz> plugin { dynamic_cast<quenz::Quenz*> (quenz::createQuenzForHost()) };
    plugin->enableAllBuses();
    // Every voice feeds the reverb, so that its tail is there to be cleared.
    for (auto* voice : plugin->drumVoices.voices)
        voice->mixerParams->send.level->setValueNotifyingHost (0.8f);
    prepareQuenz (*plugin);
    return plugin;
}

/** Renders blocks, every channel of every bus one after the other; notes go into the first block. */
std::vector<float> renderQuenzBlocks (quenz::Quenz& plugin, const std::vector<int>& notes, int blocks)
{
    return quenz::test::renderProcessorBlocks (plugin, notes, blocks, resetTestBlock);
}

float peakOf (const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const auto s : samples)
        peak = std::max (peak, std::abs (s));
    return peak;
}

enum class Restart
{
    reset, // the host's reset on the audio thread
    prepareAgain, // releaseResources and prepareToPlay
};

void restart (quenz::Quenz& plugin, Restart how)
{
    if (how == Restart::reset)
    {
        const quenz::test::AllocationGuard guard;
        plugin.reset();
    }
    else
    {
        plugin.releaseResources();
        prepareQuenz (plugin);
    }
}
} // namespace

TEST (ProcessorReset, EndsTheSoundAndTheNextNoteIsAFreshInstancesForEveryVoice)
{
    auto used = makePreparedQuenz();
    for (int voice = 0; voice < (int) quenz::numVoices; ++voice)
    {
        // A fresh instance: one block of silence, then the note.
        auto fresh = makePreparedQuenz();
        ASSERT_EQ (peakOf (renderQuenzBlocks (*fresh, {}, 1)), 0.0f);
        const auto expected = renderQuenzBlocks (*fresh, { 60 + voice }, noteBlocks);
        EXPECT_GT (peakOf (expected), 0.001f);

        for (const auto how : { Restart::reset, Restart::prepareAgain })
        {
            SCOPED_TRACE (std::string (how == Restart::reset ? "reset" : "prepared again") + ", voice " + std::to_string (voice));
            // The whole kit, and a tenth of a second of it: everything sounds.
            ASSERT_GT (peakOf (renderQuenzBlocks (*used, quenz::test::everyVoiceUpperNote(), 10)), 0.1f);

            restart (*used, how);
            EXPECT_EQ (peakOf (renderQuenzBlocks (*used, {}, 1)), 0.0f);
            const auto played = renderQuenzBlocks (*used, { 60 + voice }, noteBlocks);
            EXPECT_GT (peakOf (played), 0.001f);
            EXPECT_EQ (quenz::test::firstDifferentSample (played, expected), -1) << "peak " << peakOf (played) << ", fresh " << peakOf (expected);
        }
    }
}

TEST (ProcessorReset, KeepsTheParameters)
{
    auto plugin = makePreparedQuenz();
    auto& gain = *plugin->drumVoices.voices[0]->mixerParams->gain;
    gain.setValueNotifyingHost (0.25f);
    renderQuenzBlocks (*plugin, quenz::test::everyVoiceUpperNote(), 2);
    plugin->reset();
    EXPECT_EQ (gain.getValue(), 0.25f);
}
