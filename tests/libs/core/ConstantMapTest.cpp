/*
 * Checks a compile-time map from string views to ints. Lookups by at, find and contains are tested
 * in static_asserts and at run time. Unknown keys must give a null find and an out_of_range from
 * at. Iteration must visit keys in ascending order, whatever order they were written in.
 */
#include <core/ConstantMap.h>

#include <gtest/gtest.h>

#include <string_view>

namespace
{
using namespace std::string_view_literals;

// The empty string is an ordinary key here, so no lookup may treat it as a missing key.
constexpr auto colours = qlib::core::make_constant_map<std::string_view, int> ({
    { "red", 1 },
    { "green", 2 },
    { "blue", 3 },
    { "", 4 },
});

// Found in a constant expression, whatever the order the entries were written in.
static_assert (colours.at ("green"sv) == 2);
static_assert (colours.size() == 4);
static_assert (colours.find ("grey"sv) == nullptr);
} // namespace

TEST (ConstantMap, FindsEveryKeyAndRefusesOthersWithUnknownKey)
{
    for (const auto& [key, value] : { std::pair { "red"sv, 1 }, { "green"sv, 2 }, { "blue"sv, 3 }, { ""sv, 4 } })
    {
        EXPECT_EQ (colours.at (key), value) << key;
        EXPECT_TRUE (colours.contains (key)) << key;
    }
    // Near misses: a case change, a prefix, an extension, an unrelated word and a lone space; none
    // may match.
    for (const auto key : { "Red"sv, "re"sv, "reds"sv, "yellow"sv, " "sv })
    {
        EXPECT_EQ (colours.find (key), nullptr) << key;
        try
        {
            (void) colours.at (key);
            ADD_FAILURE() << key;
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ (e.what(), "unknown key");
        }
    }
}

TEST (ConstantMap, IteratesInKeyOrder)
{
    std::string_view previous;
    bool first = true;
    for (const auto& [key, value] : colours)
    {
        EXPECT_TRUE (first || previous < key) << key;
        previous = key;
        first = false;
    }
}
