#pragma once

#include <cstddef>
#include <string_view>

namespace qlib::core
{
/**
 * A string of fixed capacity that lives entirely in constant expressions.
 *
 * The capacity counts the terminating NUL, so a quoted text of n characters
 * makes a StringLiteral<n + 1> holding n characters. Joining two strings gives
 * a capacity equal to the sum of both capacities, which always leaves room for
 * the joined characters plus the NUL; the character count is tracked
 * separately, so the spare capacity never shows up in size() or view().
 *
 * The members are public on purpose: that keeps the type structural, so a
 * StringLiteral can be used as a non-type template argument.
 */
template <std::size_t N>
class StringLiteral
{
public:
    static_assert (N >= 1, "the capacity includes the terminating NUL, so it is at least 1");

    static constexpr std::size_t capacity = N;

    constexpr StringLiteral() noexcept = default;

    constexpr StringLiteral (const char (&text)[N]) noexcept // NOLINT(google-explicit-constructor)
    {
        for (std::size_t i = 0; i + 1 < N; ++i)
            chars[i] = text[i];
        count = N - 1;
        chars[count] = '\0';
    }

    [[nodiscard]] constexpr std::size_t size() const noexcept { return count; }
    [[nodiscard]] constexpr bool empty() const noexcept { return count == 0; }
    [[nodiscard]] constexpr const char* data() const noexcept { return chars; }
    [[nodiscard]] constexpr const char* c_str() const noexcept { return chars; }
    [[nodiscard]] constexpr std::string_view view() const noexcept { return { chars, count }; }
    constexpr operator std::string_view() const noexcept { return view(); } // NOLINT(google-explicit-constructor)

    [[nodiscard]] constexpr const char* begin() const noexcept { return chars; }
    [[nodiscard]] constexpr const char* end() const noexcept { return chars + count; }

    /** Reading past size() yields the NUL or spare (zeroed) capacity, never other memory. */
    constexpr char operator[] (std::size_t index) const { return chars[index]; }

    /** Appends characters; used by the joining operators, which size the result so it always fits. */
    constexpr void append (const char* text, std::size_t length) noexcept
    {
        for (std::size_t i = 0; i < length && count + 1 < N; ++i)
            chars[count++] = text[i];
        chars[count] = '\0';
    }

    friend constexpr bool operator== (const StringLiteral& lhs, std::string_view rhs) noexcept
    {
        return lhs.view() == rhs;
    }

    template <std::size_t M>
    friend constexpr bool operator== (const StringLiteral& lhs, const StringLiteral<M>& rhs) noexcept
    {
        return lhs.view() == rhs.view();
    }

    char chars[N] {};
    std::size_t count = 0;
};

template <std::size_t N, std::size_t M>
constexpr StringLiteral<N + M> operator+ (const StringLiteral<N>& lhs, const StringLiteral<M>& rhs) noexcept
{
    StringLiteral<N + M> result;
    result.append (lhs.data(), lhs.size());
    result.append (rhs.data(), rhs.size());
    return result;
}

template <std::size_t N, std::size_t M>
constexpr StringLiteral<N + M> operator+ (const StringLiteral<N>& lhs, const char (&rhs)[M]) noexcept
{
    return lhs + StringLiteral<M> { rhs };
}

template <std::size_t N, std::size_t M>
constexpr StringLiteral<N + M> operator+ (const char (&lhs)[N], const StringLiteral<M>& rhs) noexcept
{
    return StringLiteral<N> { lhs } + rhs;
}
} // namespace qlib::core
