/*
 * Tests a holder that builds an object of a derived type inside its own fixed storage and reaches
 * it through a base pointer. fits decides at compile time whether a type's size allows that.
 * Logged writes +id when built and -id when destroyed, so the log records the exact order of
 * lifetimes.
 */
#include <core/LocalPointer.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using qlib::core::LocalPointer;

struct Base
{
    virtual ~Base() = default;
    virtual int id() const = 0;
};

/** Logs its construction and destruction by id. */
struct Logged : Base
{
    Logged (std::vector<int>& logToUse, int idToUse)
        : log (logToUse),
          identity (idToUse)
    {
        log.push_back (identity);
    }
    ~Logged() override { log.push_back (-identity); }
    int id() const override { return identity; }

    std::vector<int>& log;
    int identity;
};

struct Large : Base
{
    int id() const override { return 0; }
    std::array<char, 64> bytes {};
};

static_assert (LocalPointer<Base>::fits<Logged>);
static_assert (! LocalPointer<Base>::fits<Large>, "64 bytes of storage: the vtable pointer makes it 72");
} // namespace

TEST (LocalPointer, ReplacingOrResettingDestroysTheHeldObjectOnce)
{
    std::vector<int> log;
    {
        LocalPointer<Base> slot;
        EXPECT_FALSE (slot);
        slot.emplace<Logged> (log, 1);
        EXPECT_EQ (slot->id(), 1);
        slot.emplace<Logged> (log, 2);
        EXPECT_EQ (slot->id(), 2);
        slot.reset();
        EXPECT_FALSE (slot);
        slot.reset();
        slot.emplace<Logged> (log, 3);
    }
    // Each id appears once positive and once negative, in order: emplacing 2 destroys 1 first, the
    // second reset on an empty slot adds nothing, and leaving the scope destroys 3.
    EXPECT_EQ (log, (std::vector<int> { 1, -1, 2, -2, 3, -3 }));
}
