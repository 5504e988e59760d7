#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace quenz
{
/**
 * A fixed-capacity list: N elements followed by the count in use. Returned by value from the
 * voices' and effects' parameter queries, so it never allocates. Appending beyond N is a
 * programming error: it asserts in debug builds and is ignored otherwise.
 */
template <typename T, std::size_t N>
struct Array
{
    std::array<T, N> items {};
    std::uint64_t count = 0;

    constexpr Array() noexcept = default;

    constexpr Array (std::initializer_list<T> values) noexcept
    {
        for (const auto& value : values)
            push_back (value);
    }

    static constexpr std::size_t capacity() noexcept { return N; }

    constexpr void push_back (const T& value) noexcept
    {
        assert (count < N);
        if (count < N)
            items[(std::size_t) count++] = value;
    }

    /** Appends every element of other, in order. */
    template <std::size_t M>
    constexpr void append (const Array<T, M>& other) noexcept
    {
        for (const auto& value : other)
            push_back (value);
    }

    [[nodiscard]] constexpr std::size_t size() const noexcept { return (std::size_t) count; }
    [[nodiscard]] constexpr bool empty() const noexcept { return count == 0; }

    constexpr T& operator[] (std::size_t index) noexcept { return items[index]; }
    constexpr const T& operator[] (std::size_t index) const noexcept { return items[index]; }

    constexpr T* begin() noexcept { return items.data(); }
    constexpr T* end() noexcept { return items.data() + count; }
    constexpr const T* begin() const noexcept { return items.data(); }
    constexpr const T* end() const noexcept { return items.data() + count; }
};
} // namespace quenz
