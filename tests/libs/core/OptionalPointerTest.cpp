/*
 * Tests a pointer that either owns its target, deleting it when replaced or destroyed, or only
 * borrows it. Tracked counts live and destroyed instances in static counters. The fixture zeroes
 * these counters before each test and checks them after, so a leak fails TearDown and a double
 * delete shows in destroyed. The tests cover each way of taking ownership, retargeting, release
 * and moves, including self-move.
 */
#include <core/OptionalPointer.h>

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace
{
using qlib::core::OptionalPointer;

// Counts live instances and destructions so double or missing deletes show up.
struct Tracked
{
    // Shared by all instances and all tests, so they are meaningful only because SetUp zeroes them
    // before each test.
    static inline int alive = 0;
    static inline int destroyed = 0;

    explicit Tracked (int v = 0)
        : value (v)
    {
        ++alive;
    }
    // With copying deleted, every Tracked is built explicitly, so no hidden copy can inflate the
    // counts.
    Tracked (const Tracked&) = delete;
    ~Tracked()
    {
        --alive;
        ++destroyed;
    }

    int value;
};

class OptionalPointerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tracked::alive = 0;
        Tracked::destroyed = 0;
    }
    // alive must be back at 0 here: every object built in the test has been deleted by now,
    // including any the test deletes itself.
    void TearDown() override { EXPECT_EQ (Tracked::alive, 0) << "an owned object leaked"; }
};

static_assert (! std::is_copy_constructible_v<OptionalPointer<Tracked>>);
static_assert (! std::is_copy_assignable_v<OptionalPointer<Tracked>>);
static_assert (std::is_nothrow_move_constructible_v<OptionalPointer<Tracked>>);
static_assert (std::is_nothrow_move_assignable_v<OptionalPointer<Tracked>>);

TEST_F (OptionalPointerTest, DefaultIsNullAndNotOwner)
{
    OptionalPointer<Tracked> p;
    EXPECT_FALSE (p);
    EXPECT_EQ (p.get(), nullptr);
    EXPECT_FALSE (p.isOwner());
}

TEST_F (OptionalPointerTest, OwnedObjectsAreDeletedOnceFromEveryOrigin)
{
    {
        OptionalPointer<Tracked> inPlace { std::in_place, 7 };
        // The bool chooses ownership: true makes the pointer delete the object, while false (as in
        // the next test) leaves it alone.
        OptionalPointer<Tracked> fromRaw { new Tracked { 8 }, true };
        OptionalPointer<Tracked> fromUnique { std::make_unique<Tracked> (9) };
        EXPECT_TRUE (inPlace.isOwner() && fromRaw.isOwner() && fromUnique.isOwner());
        EXPECT_EQ (inPlace->value, 7);
        EXPECT_EQ ((*fromRaw).value, 8);
        EXPECT_EQ (fromUnique->value, 9);
        EXPECT_EQ (Tracked::alive, 3);
    }
    EXPECT_EQ (Tracked::destroyed, 3);
}

TEST_F (OptionalPointerTest, NonOwningNeverDeletes)
{
    Tracked local { 3 };
    {
        OptionalPointer<Tracked> p { &local, false };
        EXPECT_EQ (p.get(), &local);
        EXPECT_FALSE (p.isOwner());
        OptionalPointer<Tracked> q;
        q.setNonOwning (&local);
        EXPECT_EQ (q->value, 3);
    }
    EXPECT_EQ (Tracked::destroyed, 0);
}

TEST_F (OptionalPointerTest, RetargetingDeletesThePreviousOwnedObject)
{
    Tracked local;
    OptionalPointer<Tracked> p { std::in_place, 1 };
    p.setOwning (new Tracked { 2 });
    EXPECT_EQ (Tracked::destroyed, 1);
    EXPECT_EQ (p->value, 2);

    p.setNonOwning (&local);
    EXPECT_EQ (Tracked::destroyed, 2);
    EXPECT_FALSE (p.isOwner());

    p.setOwning (new Tracked { 3 });
    EXPECT_EQ (Tracked::destroyed, 2); // the borrowed object stays alive
    EXPECT_TRUE (p.isOwner());
}

TEST_F (OptionalPointerTest, ResettingToTheSameOwnedObjectKeepsItAlive)
{
    OptionalPointer<Tracked> p { std::in_place, 5 };
    auto* raw = p.get();
    // Giving the pointer its own current target must not delete that target first, or p would
    // point at a freed object.
    p.setOwning (raw);
    EXPECT_EQ (Tracked::destroyed, 0);
    EXPECT_EQ (p->value, 5);

    // Switching the owned object to borrowed hands ownership out instead of leaving p dangling.
    p.setNonOwning (raw);
    EXPECT_EQ (Tracked::destroyed, 0);
    EXPECT_FALSE (p.isOwner());
    EXPECT_EQ (p->value, 5);
    // After setNonOwning, nothing owns raw, so the test deletes it itself; otherwise TearDown
    // would report a leak.
    delete raw;
}

TEST_F (OptionalPointerTest, ReleaseGivesUpOwnershipButKeepsPointing)
{
    std::unique_ptr<Tracked> taken;
    {
        OptionalPointer<Tracked> p { std::in_place, 4 };
        auto* raw = p.get();
        // release hands the object to the unique_ptr while p keeps its address as a borrowed
        // pointer, so only taken deletes it.
        taken.reset (p.release());
        EXPECT_EQ (taken.get(), raw);
        EXPECT_EQ (p.get(), raw);
        EXPECT_FALSE (p.isOwner());
    }
    EXPECT_EQ (Tracked::destroyed, 0);
    EXPECT_EQ (taken->value, 4);
}

TEST_F (OptionalPointerTest, MovesTransferOwnershipAndDeleteOnce)
{
    OptionalPointer<Tracked> a { std::in_place, 1 };
    OptionalPointer<Tracked> b { std::move (a) };
    EXPECT_FALSE (a); // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE (a.isOwner());
    EXPECT_TRUE (b.isOwner());

    OptionalPointer<Tracked> c { std::in_place, 2 };
    c = std::move (b);
    // Move-assigning into c deletes c's own object (value 2) and takes over the object a started
    // with (value 1) via b.
    EXPECT_EQ (Tracked::destroyed, 1); // c's old object
    EXPECT_EQ (c->value, 1);

    auto& self = c;
    // Self move-assignment must neither delete the held object nor drop ownership, so destroyed
    // stays at 1.
    c = std::move (self);
    EXPECT_EQ (Tracked::destroyed, 1);
    EXPECT_EQ (c->value, 1);
}

struct Pointee
{
    virtual ~Pointee() = default;
    virtual int id() const { return 0; }
};
struct DerivedPointee : Pointee
{
    int id() const override { return 1; }
};

TEST_F (OptionalPointerTest, TakesDerivedUniquePointers)
{
    // A unique_ptr to the derived type converts to one for the base, and the virtual destructor
    // makes deleting through Pointee destroy a DerivedPointee completely.
    OptionalPointer<Pointee> p { std::make_unique<DerivedPointee>() };
    EXPECT_TRUE (p.isOwner());
    EXPECT_EQ (p->id(), 1);
}
} // namespace
