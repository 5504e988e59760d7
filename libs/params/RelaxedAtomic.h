#pragma once

#include <atomic>

namespace qlib::params
{
/**
 * A value written on one thread and read on another where only the value itself
 * matters, never the order relative to other memory. Relaxed loads and stores compile
 * to plain moves on x86, yet reading a value while it is being written is no data race.
 * (Parameter offsets use CountedOffset, which also counts their changes.)
 *
 * Assigning and reading look like a plain value: `x = 1.0f;`, `float y = x;`.
 */
template <typename T>
class RelaxedAtomic
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "a relaxed value must be lock-free on the audio thread");

    constexpr RelaxedAtomic() noexcept = default;
    constexpr RelaxedAtomic (T initial) noexcept
        : value (initial)
    {
    } // NOLINT(google-explicit-constructor)

    RelaxedAtomic (const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator= (const RelaxedAtomic&) = delete;

    RelaxedAtomic& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    operator T() const noexcept { return load(); } // NOLINT(google-explicit-constructor)

    [[nodiscard]] T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value {};
};
} // namespace qlib::params
