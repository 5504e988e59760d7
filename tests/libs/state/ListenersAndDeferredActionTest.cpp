/*
 * Tests ParameterListeners and DeferredAction. Message-thread listeners run at once for a change
 * made on the message thread and on the listeners' timer otherwise. Audio-thread listeners wait
 * for callAudioThreadBroadcasters, with at most one pending call per parameter, and neither the
 * drain nor a setter on the audio thread may allocate. DeferredAction runs an action at once on
 * the message thread and otherwise on a later tick; callAndWait reports whether it ran in time.
 * The tests run on the message thread and pump messages so timers fire.
 */
#include "StateTestSupport.h"

#include <state/DeferredAction.h>
#include <state/ParameterListeners.h>

#include "support/AllocationGuard.h"
#include "support/LockCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

namespace
{
using namespace qlib::state;
using namespace qlib::state::test;

// params are connected before the listeners are built from them. unique_ptr lets a test destroy
// the listeners midway.
struct ParameterListenersTest : ::testing::Test
{
    TestProcessor processor;
    TestParams params;
    std::unique_ptr<ParameterListeners> listeners;

    ParameterListenersTest()
    {
        params.connectParametersToProcessor (processor);
        listeners = std::make_unique<ParameterListeners> (params);
    }
};

TEST_F (ParameterListenersTest, AChangeOnTheMessageThreadIsHandledBeforeTheSetterReturns)
{
    int messageCalls = 0, audioCalls = 0;
    float seen = -1.0f;
    // Handles are kept alive for the whole test: dropping one disconnects its listener, as
    // ADisconnectedListenerIsNotCalled shows.
    const auto m = listeners->addParameterListener (*params.linear, ParameterListenerThread::MessageThread, [&] {
        ++messageCalls;
        seen = params.linear->get();
    });
    const auto a = listeners->addParameterListener (*params.linear, ParameterListenerThread::AudioThread, [&] { ++audioCalls; });

    // On the message thread the listener already sees the new value, while the audio listener
    // waits for a block.
    params.linear->setValueNotifyingHost (0.8f);
    EXPECT_EQ (messageCalls, 1);
    EXPECT_EQ (seen, 0.8f);
    EXPECT_EQ (audioCalls, 0);

    listeners->callAudioThreadBroadcasters(); // the next block
    EXPECT_EQ (audioCalls, 1);
    // A second drain finds nothing pending, so each change is delivered once.
    listeners->callAudioThreadBroadcasters();
    EXPECT_EQ (audioCalls, 1);

    // Other parameters' listeners are not called.
    params.toggle->setValueNotifyingHost (1.0f);
    listeners->callAudioThreadBroadcasters();
    EXPECT_EQ (messageCalls, 1);
    EXPECT_EQ (audioCalls, 1);
}

TEST_F (ParameterListenersTest, AChangeFromAnotherThreadArrivesWithTheTimer)
{
    int messageCalls = 0, audioCalls = 0;
    const auto m = listeners->addParameterListener (*params.skewed, ParameterListenerThread::MessageThread, [&] { ++messageCalls; });
    const auto a = listeners->addParameterListener (*params.skewed, ParameterListenerThread::AudioThread, [&] { ++audioCalls; });

    std::thread host ([&] { params.skewed->setValueNotifyingHost (0.9f); });
    host.join();
    EXPECT_EQ (messageCalls, 0); // not handled on the host's thread

    ASSERT_TRUE (pumpMessagesUntil ([&] { return messageCalls == 1; }));
    listeners->callAudioThreadBroadcasters();
    EXPECT_EQ (audioCalls, 1);
    // More timer ticks must not report the same change again.
    pumpMessagesFor (3 * ParameterListeners::timerIntervalMilliseconds); // three more ticks
    EXPECT_EQ (messageCalls, 1); // reported once
}

TEST_F (ParameterListenersTest, AChangeOnTheAudioThreadAddsNoLockAndNoAllocationToTheSetter)
{
    // Host automation: the host's audio thread sets the parameter. What JUCE's setter takes by
    // itself is measured once the listeners are gone; theirs must add nothing to it.
    const auto a = listeners->addParameterListener (*params.linear, ParameterListenerThread::AudioThread, [] {});
    // Each measurement runs on a fresh thread, with the counters alive only around the setter.
    const auto setOnAudioThread = [&] (float value) {
        std::size_t locks = 0, allocations = 0;
        std::thread audio ([&] {
            const quenz::test::LockCounter lockCounter;
            const quenz::test::AllocationGuard allocationCounter { false };
            params.linear->setValueNotifyingHost (value);
            locks = lockCounter.getNumLocks();
            allocations = allocationCounter.getNumAllocations();
        });
        audio.join();
        return std::pair { locks, allocations };
    };

    // A tick has passed: the message thread is known the way it is while a host runs.
    pumpMessagesFor (2 * ParameterListeners::timerIntervalMilliseconds + 20);
    const auto heard = setOnAudioThread (0.25f);
    // With the listeners gone, the second measurement counts only what JUCE's setter takes by
    // itself.
    listeners.reset();
    const auto unheard = setOnAudioThread (0.75f);

    // Allocations must be zero. Locks are compared with the baseline, and only where the lock
    // counter is active.
    EXPECT_EQ (heard.second, 0u);
    if (quenz::test::LockCounter::isCounting())
    {
        EXPECT_EQ (heard.first, unheard.first);
    }
}

TEST_F (ParameterListenersTest, TheAudioQueueNeverOverflowsWhileNoBlockRuns)
{
    int audioCalls = 0;
    const auto a = listeners->addParameterListener (*params.linear, ParameterListenerThread::AudioThread, [&] { ++audioCalls; });
    const auto b = listeners->addParameterListener (*params.choice, ParameterListenerThread::AudioThread, [&] { ++audioCalls; });
    // 20000 changes with no block in between still yield one call per listened parameter, so a
    // long stop of the audio blocks cannot fill the queue.
    for (int i = 0; i < 10000; ++i)
    {
        params.linear->setValueNotifyingHost ((float) (i % 100) / 100.0f);
        params.choice->setValueNotifyingHost ((float) (i % 4) / 3.0f);
    }
    listeners->callAudioThreadBroadcasters();
    EXPECT_EQ (audioCalls, 2); // one pending call per parameter
}

TEST_F (ParameterListenersTest, TheAudioThreadDrainsWithoutAllocating)
{
    int audioCalls = 0;
    const auto a = listeners->addParameterListener (*params.linear, ParameterListenerThread::AudioThread, [&] { ++audioCalls; });
    // Two listeners on linear plus a change to toggle, which nobody listens to: the drain runs
    // only linear's two listeners, and the guard expects no allocation.
    const auto b = listeners->addParameterListener (*params.linear, ParameterListenerThread::AudioThread, [&] { ++audioCalls; });
    params.linear->setValueNotifyingHost (0.6f);
    params.toggle->setValueNotifyingHost (1.0f);
    {
        const quenz::test::AllocationGuard guard;
        listeners->callAudioThreadBroadcasters();
    }
    EXPECT_EQ (audioCalls, 2);
}

TEST_F (ParameterListenersTest, CompareNowReportsEveryChangeOnce)
{
    int calls = 0;
    const auto m = listeners->addParameterListener (*params.inner.inner_gain, ParameterListenerThread::MessageThread, [&] { ++calls; });
    std::thread host ([&] { params.inner.inner_gain->setValueNotifyingHost (0.1f); });
    host.join();
    listeners->updateBroadcastersFromMessageThread();
    // The second compare finds nothing new, so the change is reported once.
    listeners->updateBroadcastersFromMessageThread();
    EXPECT_EQ (calls, 1);
}

TEST_F (ParameterListenersTest, ADisconnectedListenerIsNotCalled)
{
    int calls = 0;
    {
        const auto m = listeners->addParameterListener (*params.linear, ParameterListenerThread::MessageThread, [&] { ++calls; });
    }
    params.linear->setValueNotifyingHost (0.3f);
    EXPECT_EQ (calls, 0);

    juce::AudioParameterFloat stranger { juce::ParameterID { "x", 1 }, "x", 0.0f, 1.0f, 0.0f };
    // A parameter not in params is rejected with std::invalid_argument.
    EXPECT_THROW ((void) listeners->addParameterListener (stranger, ParameterListenerThread::MessageThread, [] {}), std::invalid_argument);
}

TEST (DeferredAction, RunsAtOnceOnTheMessageThreadAndAtTheNextTickFromOthers)
{
    DeferredAction action;
    int ranHere = 0;
    // On the message thread the action runs before call returns.
    action.call ([&] { ++ranHere; });
    EXPECT_EQ (ranHere, 1);

    std::atomic<int> ranLater { 0 };
    std::atomic<bool> onMessageThread { false };
    std::thread other ([&] {
        action.call ([&] {
            onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            ++ranLater;
        });
    });
    other.join();
    // From another thread the action waits for the message loop, so it has not run yet.
    EXPECT_EQ (ranLater.load(), 0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ranLater.load() == 1; }));
    EXPECT_TRUE (onMessageThread.load());
}

TEST (DeferredAction, CallAndWaitReturnsOnceTheMessageThreadHasRunTheAction)
{
    DeferredAction action;
    int ranHere = 0;
    EXPECT_TRUE (action.callAndWait ([&] { ++ranHere; }, std::chrono::seconds (60)));
    EXPECT_EQ (ranHere, 1);

    // From another thread, while this one (the message thread) serves its messages.
    int ran = 0; // written on the message thread, read by the caller once its call returned
    std::atomic<bool> onMessageThread { false }, returned { false };
    bool answered = false;
    int ranWhenItReturned = -1;
    std::thread other ([&] {
        answered = action.callAndWait (
            [&] {
                onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                ++ran;
            },
            std::chrono::seconds (60));
        // Read right after callAndWait returned: 1 proves the action finished before the return.
        ranWhenItReturned = ran;
        returned = true;
    });
    // Pumping lets the message thread run the action while the other thread blocks in callAndWait.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return returned.load(); }, 60000));
    other.join();
    EXPECT_TRUE (answered);
    EXPECT_EQ (ranWhenItReturned, 1);
    EXPECT_TRUE (onMessageThread.load());
}

TEST (DeferredAction, ACallThatWaitsInVainLeavesTheActionQueued)
{
    DeferredAction action;
    std::atomic<int> ran { 0 };
    bool answered = true;
    // This thread, the message thread, serves nothing until the caller has given up.
    std::thread other ([&] { answered = action.callAndWait ([&] { ++ran; }, std::chrono::milliseconds (50)); });
    other.join();
    EXPECT_FALSE (answered);
    EXPECT_EQ (ran.load(), 0);
    // The action stays queued and runs once messages are pumped.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ran.load() == 1; }));
}

TEST (DeferredAction, QueuedActionsAreDroppedWhenItGoes)
{
    auto ran = std::make_shared<std::atomic<int>> (0);
    {
        DeferredAction action;
        // The shared counter is copied into the action so it would still exist if the action ran
        // after the scope.
        std::thread other ([&] { action.call ([ran] { ++*ran; }); });
        other.join();
    }
    pumpMessagesFor (40); // four of the actions' 10 ms ticks
    EXPECT_EQ (ran->load(), 0);
}

TEST (DeferredAction, AnActionThatThrowsIsLoggedNotPropagated)
{
    const ScopedLogCapture log;
    DeferredAction action;
    // The exception is caught and logged as "Deferred action failed: " followed by its message.
    EXPECT_NO_THROW (action.call ([] { throw std::runtime_error ("boom"); }));
    EXPECT_TRUE (log.contains ("Deferred action failed: boom"));
}
} // namespace
