#include <gtest/gtest.h>

#include <plugin/MessageThreadCheck.h>

#include "support/LockCounter.h"

#include <juce_events/juce_events.h>

#include <optional>
#include <thread>

using qlib::plugin::MessageThreadCheck;

namespace
{
/** Asks the check on a new thread; also counts the locks the asking took there. */
std::pair<bool, std::size_t> askOnAnotherThread (MessageThreadCheck& check)
{
    std::pair<bool, std::size_t> answer;
    std::thread other ([&] {
        const quenz::test::LockCounter locks;
        answer.first = check.isMessageThread();
        answer.second = locks.getNumLocks();
    });
    other.join();
    return answer;
}
} // namespace

TEST (MessageThreadCheck, TellsTheMessageThreadAndAnswersOthersWithoutALock)
{
    ASSERT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
    MessageThreadCheck check; // made on the message thread: remembered

    EXPECT_TRUE (check.isMessageThread());
    const auto [yes, locks] = askOnAnotherThread (check);
    EXPECT_FALSE (yes);
    if (quenz::test::LockCounter::isCounting())
    {
        EXPECT_EQ (locks, 0u);
    }
}

TEST (MessageThreadCheck, MadeOnAnotherThreadItSaysNoUntilTheMessageThreadIsRemembered)
{
    std::optional<MessageThreadCheck> check;
    std::thread host ([&] { check.emplace(); });
    host.join();

    EXPECT_FALSE (check->isMessageThread());
    check->rememberCurrentThread();
    EXPECT_TRUE (check->isMessageThread());
}

TEST (MessageThreadCheck, AStaleThreadIsNeverTakenForTheMessageThread)
{
    // A thread remembered as the message thread that no longer is (the message thread moved,
    // or a new thread took over an ended one's id) is confirmed with JUCE, told no, and
    // forgotten: asking again there takes no lock.
    MessageThreadCheck check;
    std::pair<bool, bool> answers;
    std::size_t locksOnSecondAsk = 0;
    std::thread stale ([&] {
        check.rememberCurrentThread();
        answers.first = check.isMessageThread();
        const quenz::test::LockCounter locks;
        answers.second = check.isMessageThread();
        locksOnSecondAsk = locks.getNumLocks();
    });
    stale.join();

    EXPECT_FALSE (answers.first);
    EXPECT_FALSE (answers.second);
    if (quenz::test::LockCounter::isCounting())
    {
        EXPECT_EQ (locksOnSecondAsk, 0u);
    }

    // The message thread is found again the next time it is remembered.
    check.rememberIfMessageThread();
    EXPECT_TRUE (check.isMessageThread());
}
