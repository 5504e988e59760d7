#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

namespace qlib::params
{
/**
 * The last argument and result of a pure float function, kept together in one 64-bit atomic
 * word, so that a repeated call with the same argument costs one load and one comparison.
 *
 * Any thread may call get at any time: whichever call stores last, the word always pairs an
 * argument with its own result, so a reader never sees a result of another argument, and no
 * ordering with other memory is needed (relaxed loads and stores; plain moves on x86-64).
 * Arguments are compared by their bits, so +0 and -0 are different arguments and a NaN matches
 * only the same NaN.
 */
class LastResult
{
public:
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "read on the audio thread");

    /** Starts out holding argument and its result. */
    LastResult (float argument, float result) noexcept
        : word (pack (argument, result))
    {
    }

    LastResult (const LastResult&) = delete;
    LastResult& operator= (const LastResult&) = delete;

    /** function (argument), computed only when argument differs from the last one. */
    template <typename Function>
    [[nodiscard]] float get (float argument, Function&& function) const noexcept
    {
        const auto last = word.load (std::memory_order_relaxed);
        if ((std::uint32_t) (last >> 32) == std::bit_cast<std::uint32_t> (argument))
            return std::bit_cast<float> ((std::uint32_t) last);

        const auto result = function (argument);
        word.store (pack (argument, result), std::memory_order_relaxed);
        return result;
    }

private:
    static std::uint64_t pack (float argument, float result) noexcept
    {
        return ((std::uint64_t) std::bit_cast<std::uint32_t> (argument) << 32) | std::bit_cast<std::uint32_t> (result);
    }

    mutable std::atomic<std::uint64_t> word;
};
} // namespace qlib::params
