#include <core/StringLiteral.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace
{
using qlib::core::StringLiteral;
using namespace std::string_view_literals;

// Construction from a quoted text: capacity counts the NUL, size does not.
constexpr StringLiteral abc { "abc" };
static_assert (decltype (abc)::capacity == 4);
static_assert (abc.size() == 3);
static_assert (abc.view() == "abc"sv);
static_assert (abc == "abc"sv);
static_assert ("abc"sv == abc);
static_assert (abc[0] == 'a' && abc[2] == 'c' && abc[3] == '\0');

// Default is empty and NUL-terminated.
constexpr StringLiteral<8> none {};
static_assert (none.size() == 0 && none.empty() && none.data()[0] == '\0');
static_assert (none == ""sv);

// Joining: capacities add, counts add, result is NUL-terminated right after the count.
constexpr auto joined = abc + StringLiteral { "de" };
static_assert (decltype (joined)::capacity == 7);
static_assert (joined.size() == 5);
static_assert (joined == "abcde"sv);
static_assert (joined[5] == '\0');

constexpr auto withTextRight = abc + "_x";
static_assert (decltype (withTextRight)::capacity == 7);
static_assert (withTextRight == "abc_x"sv);

constexpr auto withTextLeft = "pre/" + abc;
static_assert (decltype (withTextLeft)::capacity == 9);
static_assert (withTextLeft.size() == 7);
static_assert (withTextLeft == "pre/abc"sv);

// Joining results join again, and empty pieces add nothing to the count.
constexpr auto chain = "a" + abc + "" + none + "z";
static_assert (chain == "aabcz"sv);
static_assert (chain.size() == 5);
static_assert (decltype (chain)::capacity == 2 + 4 + 1 + 8 + 2);

// Comparing literals of different capacities compares their texts only.
static_assert (StringLiteral { "ab" } + "c" == abc);
static_assert (! (StringLiteral { "ab" } == abc));

// Structural: usable as a template argument.
template <StringLiteral Id>
constexpr std::string_view idOf()
{
    return Id;
}
static_assert (idOf<StringLiteral { "gain" }>() == "gain"sv);

TEST (StringLiteral, RuntimeViewsMatchAndAreTerminated)
{
    const auto id = StringLiteral { "kick" } + "_" + StringLiteral { "level" };
    EXPECT_EQ (id.view(), "kick_level");
    EXPECT_EQ (std::string { id.data() }, "kick_level"); // relies on the NUL right after the count
    const std::string_view asView = id;
    EXPECT_EQ (asView.size(), id.size());
    EXPECT_EQ (std::string (id.begin(), id.end()), "kick_level");
}

TEST (StringLiteral, EmbeddedTextKeepsItsLength)
{
    // The count comes from the text's length, not from its first NUL.
    constexpr StringLiteral withNul { "a\0b" };
    EXPECT_EQ (withNul.size(), 3u);
    EXPECT_EQ (withNul.view(), std::string_view ("a\0b", 3));
}
} // namespace
