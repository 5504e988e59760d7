#pragma once

#include <atomic>

namespace qlib::params
{
/**
 * A value written on one thread and read on another where only the value itself
 * matters, never the order relative to other memory: the humanize offset and the
 * host modulation amount. Relaxed loads and stores compile to plain moves on x86,
 * yet reading a value while it is being written is no data race.
 *
 * Assigning and reading look like a plain float, so code can keep writing
 * `param.humanizeOffset = x;`.
 */
template <typename T>
class RelaxedAtomic
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "a relaxed value must be lock-free on the audio thread");

    constexpr RelaxedAtomic() noexcept = default;
    constexpr RelaxedAtomic (T initial) noexcept : value (initial) {} // NOLINT(google-explicit-constructor)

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
