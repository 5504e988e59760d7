/*
 * Tests the signal/slot library. A signal calls its slots in connection order. Connection handles
 * disconnect one slot and report whether it is still connected, while scoped_connection and
 * scoped_connection_container disconnect on destruction, and handles stay usable after their
 * signal is gone. Further cases cover emissions in which slots disconnect others, connect new ones
 * or destroy the signal, as well as moving a signal and tearing down a very long slot list.
 */
#include <signals/Signals.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using qlib::signals::connection;
using qlib::signals::scoped_connection;
using qlib::signals::scoped_connection_container;
using qlib::signals::signal;

TEST (Signals, EmitsToEverySlotInConnectionOrderWithTheArguments)
{
    signal<void (int, const std::string&)> sig;
    std::vector<std::string> calls;
    // Each call is recorded as slot letter, int and string, so "a7x" is slot a called with 7 and
    // "x".
    const auto record = [&calls] (char slot, int i, const std::string& s) {
        std::string entry (1, slot);
        entry += std::to_string (i);
        entry += s;
        calls.push_back (entry);
    };
    sig.connect ([&] (int i, const std::string& s) { record ('a', i, s); });
    sig.connect ([&] (int i, const std::string& s) { record ('b', i, s); });
    sig.connect ([&] (int i, const std::string& s) { record ('c', i, s); });

    sig (7, "x");
    EXPECT_EQ (calls, (std::vector<std::string> { "a7x", "b7x", "c7x" }));
    EXPECT_EQ (sig.slot_count(), 3u);
}

TEST (Signals, DisconnectedSlotsAreNotCalledAndHandlesReportIt)
{
    signal<void()> sig;
    int a = 0, b = 0;
    auto ca = sig.connect ([&] { ++a; });
    auto cb = sig.connect ([&] { ++b; });
    EXPECT_TRUE (ca.is_connected());

    ca.disconnect();
    ca.disconnect(); // twice is harmless
    sig();
    EXPECT_EQ (a, 0);
    EXPECT_EQ (b, 1);
    EXPECT_FALSE (ca.is_connected());
    EXPECT_TRUE (cb.is_connected());
    EXPECT_EQ (sig.slot_count(), 1u);

    // disconnect_all also makes every remaining handle report disconnected.
    sig.disconnect_all();
    sig();
    EXPECT_EQ (b, 1);
    EXPECT_FALSE (cb.is_connected());
}

TEST (Signals, ScopedConnectionsDisconnectWhenTheyGo)
{
    signal<void()> sig;
    int calls = 0;
    {
        scoped_connection c = sig.connect ([&] { ++calls; });
        sig();
        // Moving empties the source, so only the moved-to handle disconnects at the closing brace;
        // calls reaches 2 after two emissions, not 3.
        scoped_connection moved = std::move (c);
        EXPECT_FALSE (c.is_connected());
        EXPECT_TRUE (moved.is_connected());
        sig();
    }
    sig();
    EXPECT_EQ (calls, 2);

    scoped_connection kept = sig.connect ([&] { ++calls; });
    // release hands the slot to a plain connection, so resetting kept leaves it connected and the
    // next emission makes calls 3.
    connection released = kept.release();
    kept = scoped_connection {};
    sig();
    EXPECT_EQ (calls, 3);
    EXPECT_TRUE (released.is_connected());

    // Assigning a new connection disconnects the old one.
    scoped_connection reassigned = sig.connect ([&] { calls += 100; });
    reassigned = sig.connect ([&] { calls += 1000; });
    sig();
    // 3 from before, plus 1 from the released slot, plus 1000; the +100 slot was disconnected by
    // the reassignment.
    EXPECT_EQ (calls, 3 + 1 + 1000);
}

TEST (Signals, ContainerDisconnectsEverythingItHolds)
{
    signal<void()> sig;
    int calls = 0;
    {
        scoped_connection_container container;
        container += sig.connect ([&] { ++calls; });
        container.append (sig.connect ([&] { ++calls; }));
        EXPECT_EQ (container.size(), 2u);
        sig();
    }
    sig();
    EXPECT_EQ (calls, 2);
    // Both slots left with the container, so the signal holds none.
    EXPECT_TRUE (sig.empty());
}

TEST (Signals, HandlesOutliveTheSignal)
{
    connection c;
    scoped_connection scoped;
    {
        signal<void()> sig;
        c = sig.connect ([] {});
        scoped = sig.connect ([] {});
    }
    // The signal's destruction disconnected every handle, and disconnecting again afterwards must
    // do nothing.
    EXPECT_FALSE (c.is_connected());
    c.disconnect();
    // scoped goes out of scope here without a signal: must not touch freed memory.
}

TEST (Signals, SlotsMayChangeTheConnectionsDuringEmission)
{
    signal<void()> sig;
    std::vector<std::string> calls;
    connection second, fourth;
    std::optional<scoped_connection> addedLater;

    sig.connect ([&] {
        calls.push_back ("1");
        fourth.disconnect(); // not yet called: skipped in this emission
        if (! addedLater)
            addedLater.emplace (sig.connect ([&] { calls.push_back ("new"); }));
    });
    second = sig.connect ([&] {
        calls.push_back ("2");
        second.disconnect(); // itself
    });
    sig.connect ([&] { calls.push_back ("3"); });
    fourth = sig.connect ([&] { calls.push_back ("4"); });

    // First emission: slot 1 runs, disconnects four and adds "new"; two runs and removes itself;
    // three runs; four is skipped. Second emission: 1 (addedLater is set, so nothing is added), 3,
    // new.
    sig();
    // A slot connected during an emission waits for the next one.
    EXPECT_EQ (calls, (std::vector<std::string> { "1", "2", "3" }));

    calls.clear();
    sig();
    EXPECT_EQ (calls, (std::vector<std::string> { "1", "3", "new" }));
}

TEST (Signals, DisconnectingTheNextSlotsWhileStandingOnARemovedOne)
{
    signal<void()> sig;
    std::vector<int> calls;
    connection c1, c2, c3;
    c1 = sig.connect ([&] {
        calls.push_back (1);
        // While slot 1 runs it removes itself and then c2, so the emission must step from one
        // removed slot past another to reach slot 3.
        c1.disconnect();
        c2.disconnect();
    });
    c2 = sig.connect ([&] { calls.push_back (2); });
    c3 = sig.connect ([&] { calls.push_back (3); });
    sig();
    EXPECT_EQ (calls, (std::vector<int> { 1, 3 }));
}

TEST (Signals, ASlotMayDestroyTheSignal)
{
    auto sig = std::make_unique<signal<void()>>();
    int after = 0;
    // The first slot destroys the signal mid-emission; the emission must stop without calling the
    // second slot.
    sig->connect ([&] { sig.reset(); });
    sig->connect ([&] { ++after; });
    (*sig)();
    EXPECT_EQ (sig, nullptr);
    EXPECT_EQ (after, 0);
}

TEST (Signals, MovingASignalTakesItsSlotsAlong)
{
    signal<void()> a;
    int calls = 0;
    auto c = a.connect ([&] { ++calls; });
    signal<void()> b = std::move (a);
    // The moved-from signal is empty but usable. It emits nothing, and c now refers to the slot in
    // b. A slot connected to a later runs only there, so calls goes from 1 to 11.
    a();
    b();
    EXPECT_EQ (calls, 1);
    c.disconnect();
    b();
    EXPECT_EQ (calls, 1);
    a.connect ([&] { calls += 10; });
    a();
    EXPECT_EQ (calls, 11);
}

TEST (Signals, ManySlotsAreTornDownWithoutRecursion)
{
    signal<void()> sig;
    std::vector<connection> handles;
    // With 200000 slots, disconnect_all must release them without a recursion as deep as the list.
    for (int i = 0; i < 200000; ++i)
        handles.push_back (sig.connect ([] {}));
    sig.disconnect_all();
    EXPECT_FALSE (handles.back().is_connected());
}
} // namespace
