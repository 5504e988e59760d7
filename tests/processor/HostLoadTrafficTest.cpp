// A host's load made on the host's own thread while the JUCE message loop runs on another (JUCE
// 7's Linux wrappers with no editor open): the load is applied later on the message thread. A
// host wrapper takes a parameter change it hears of on the message thread for the user's edit
// (VST3's performEdit, VST2's automate), which the host plays back to the plug-in or writes as
// automation. Two loads in a row, with busy cores and such a host, must each end with exactly the
// document's values and must not mark the preset as edited.
#include <gtest/gtest.h>

#include "support/MessageLoopThread.h"
#include "support/PluginInstance.h"
#include "support/TestFolders.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
/**
 * The host's side of the wrappers: every change reported on the message thread is recorded as
 * the user's edit, to be played back; changes the host makes itself, on its own thread, are not.
 */
class EditRecordingHost final : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread())
            return;
        const std::scoped_lock lock { mutex };
        edits.emplace_back (index, value);
        ++editCount;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> takeEdits()
    {
        const std::scoped_lock lock { mutex };
        return std::exchange (edits, {});
    }

    std::atomic<int> editCount { 0 };

private:
    std::mutex mutex;
    std::vector<std::pair<int, float>> edits;
};

/** Threads that spin while they live, competing for the cores with the message thread. */
class BusyCores
{
public:
    explicit BusyCores (int count)
    {
        for (int i = 0; i < count; ++i)
            spinners.emplace_back ([this] {
                volatile unsigned sink = 0;
                while (! stop.load (std::memory_order_relaxed))
                    sink = sink + 1;
            });
    }
    ~BusyCores()
    {
        stop = true;
        for (auto& spinner : spinners)
            spinner.join();
    }

private:
    std::atomic<bool> stop { false };
    std::vector<std::thread> spinners;
};

/** A saved state with every parameter at a value of its own (seeded), the preset not edited. */
juce::MemoryBlock scatteredDocument (unsigned seed)
{
    auto plugin = quenz::test::createQuenz();
    std::mt19937 random { seed };
    std::uniform_real_distribution<float> unit { 0.0f, 1.0f };
    for (auto* parameter : plugin->getParameters())
        parameter->setValueNotifyingHost (unit (random));
    plugin->getState().nonParams.preset_dirty_state.set (false);
    juce::MemoryBlock document;
    plugin->getStateInformation (document);
    return document;
}

/** Where two saved states part, as text (the document is UTF-16: its ASCII bytes). */
std::string whereTheyPart (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const auto asText = [] (const juce::MemoryBlock& block) {
        std::string text;
        for (size_t i = 0; i < block.getSize(); ++i)
            if (const auto c = static_cast<char> (block[i]); c > 0)
                text.push_back (c);
        return text;
    };
    const auto textA = asText (a), textB = asText (b);
    const auto at = (size_t) (std::mismatch (textA.begin(), textA.end(), textB.begin(), textB.end()).first - textA.begin());
    const auto from = at > 60 ? at - 60 : 0;
    return "saved ..." + textA.substr (from, 120) + "\nloaded ..." + textB.substr (from, 120);
}

/** Runs a call on the message thread after every load queued so far, and waits for it. */
template <typename Call>
auto afterQueuedLoads (quenz::Quenz& plugin, Call call)
{
    std::packaged_task<decltype (call())()> task { std::move (call) };
    auto result = task.get_future();
    plugin.getState().callOnMainThread ([&task] { task(); });
    return result.get();
}
} // namespace

TEST (HostLoadTraffic, EveryLoadOfAPairEndsWithTheDocumentsValuesAndReportsNoEdits)
{
    const quenz::test::ScopedTestDataFolders folders { juce::File ("/dev/shm") };
    const auto first = scatteredDocument (57);
    const auto second = scatteredDocument (58);
    ASSERT_NE (first, second);

    auto plugin = quenz::test::createQuenz();
    EditRecordingHost host;
    plugin->addListener (&host);

    {
        const quenz::test::MessageLoopThread messageLoop;
        const BusyCores busy { 4 };
        ASSERT_FALSE (juce::MessageManager::existsAndIsCurrentThread());

        for (int pair = 0; pair < 200; ++pair)
        {
            plugin->setStateInformation (first.getData(), (int) first.getSize());
            plugin->setStateInformation (second.getData(), (int) second.getSize());
            afterQueuedLoads (*plugin, [] { return 0; });

            // The host plays back what it took for edits, as it would from a lane in write mode.
            for (const auto& [index, value] : host.takeEdits())
                plugin->getParameters()[index]->setValueNotifyingHost (value);

            const auto saved = afterQueuedLoads (*plugin, [&plugin] {
                plugin->getState().getParameterListeners()->updateBroadcastersFromMessageThread();
                juce::MemoryBlock document;
                plugin->getStateInformation (document);
                return document;
            });
            ASSERT_TRUE (saved == second) << "pair " << pair << ", after " << host.editCount.load() << " edits reported\n"
                                          << whereTheyPart (saved, second);
        }
    }

    EXPECT_EQ (host.editCount.load(), 0);
    plugin->removeListener (&host);
}
