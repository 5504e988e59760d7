#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

namespace qlib::params
{
/**
 * A process-wide count of changes to what parameters read: every parameter of this library adds
 * one after it stores a new value, modulation amount or offset (from any thread).
 *
 * State derived from parameters alone (an idle effect's smoothers snapped to its parameters) need
 * not be derived again while the count stays where it was when it was last derived. A reader
 * loads the count before reading the parameters; a change stored after that load shows as a new
 * count the next time, so the state is derived again then. Loads acquire and additions release,
 * so a reader that sees a count also sees every store counted in it.
 *
 * The count is shared by every parameter of the process (every plug-in instance): a change
 * anywhere only makes readers derive their state once more.
 */
class ParameterChanges
{
public:
    [[nodiscard]] static std::uint64_t count() noexcept { return changes.load (std::memory_order_acquire); }

    /** Counts one change; call it after the change is stored. */
    static void note() noexcept { changes.fetch_add (1, std::memory_order_release); }

private:
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "read on the audio thread");
    inline static std::atomic<std::uint64_t> changes { 0 };
};

/**
 * A float that parameter readings add in (an offset in the normalised domain) and that any
 * thread may write: relaxed loads and stores, and a store that changes the value counts as a
 * parameter change. Reads and writes like a plain float (`offset = x;`, `float y = offset;`).
 */
class CountedOffset
{
public:
    constexpr CountedOffset (float initial = 0.0f) noexcept
        : value (initial)
    {
    } // NOLINT(google-explicit-constructor)

    CountedOffset (const CountedOffset&) = delete;
    CountedOffset& operator= (const CountedOffset&) = delete;

    CountedOffset& operator= (float newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    operator float() const noexcept { return load(); } // NOLINT(google-explicit-constructor)

    [[nodiscard]] float load() const noexcept { return value.load (std::memory_order_relaxed); }

    void store (float newValue) noexcept
    {
        // Compared by bits, so that storing the same value again (the humanizer writes offsets of
        // 0 on every hit while it is off) is no change, and anything else is.
        const auto old = value.exchange (newValue, std::memory_order_relaxed);
        if (std::bit_cast<std::uint32_t> (old) != std::bit_cast<std::uint32_t> (newValue))
            ParameterChanges::note();
    }

private:
    std::atomic<float> value;
};
} // namespace qlib::params
