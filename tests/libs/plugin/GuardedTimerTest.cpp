/*
 * Starts a GuardedTimer whose callback sleeps 30 ms, waits until a callback is inside, then calls
 * shutDown from the test thread. shutDown is expected to return only after that callback has
 * finished and to refuse any later guarded work. No callback may run after the timer is deleted
 * off the message thread.
 */
#include <gtest/gtest.h>

#include <plugin/GuardedTimer.h>

#include "support/MessageLoopThread.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using qlib::plugin::GuardedTimer;

TEST (GuardedTimer, ShutDownOnAnotherThreadWaitsForTheRunningCallbackAndStopsTheRest)
{
    // JUCE timer callbacks need a running message loop, which this thread provides.
    const quenz::test::MessageLoopThread messageLoop;

    std::atomic<bool> inside { false };
    std::atomic<int> calls { 0 };
    auto timer = std::make_unique<GuardedTimer> ([&] {
        inside = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
        ++calls;
        inside = false;
    });
    timer->startTimer (1);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    // Spins for up to five seconds until a callback has started.
    while (! inside && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    ASSERT_TRUE (inside.load());

    timer->shutDown();
    EXPECT_FALSE (inside.load());
    const auto callsAtShutDown = calls.load();
    EXPECT_GE (callsAtShutDown, 1);
    // After shutDown, runGuarded returns false without running its work.
    EXPECT_FALSE (timer->runGuarded ([] { FAIL() << "guarded work ran after the shut-down"; }));

    // Deleted off the message thread: the message thread lets the timer go later.
    timer.reset();
    // 40 ms is longer than one 30 ms callback on a 1 ms timer, so any callback still running or
    // newly started would have raised calls.
    std::this_thread::sleep_for (std::chrono::milliseconds (40));
    EXPECT_EQ (calls.load(), callsAtShutDown);
}
