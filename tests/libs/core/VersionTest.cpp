/*
 * Tests a three-part version number: its lexicographic ordering, its text form, and an integer
 * hint packing the parts as major * 10000 + minor * 100 + patch, saturated to the int32 range. It
 * also tests two parsers. fromLegacyString drops non-digit characters, reads empty pieces as 0,
 * saturates overlong numbers and leaves the patch at 0 when there are more than three pieces.
 * fromPresetString needs one or two points and gives all zeros otherwise. It throws
 * invalid_argument for a digitless piece or a number outside int32.
 */
#include <core/Version.h>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

// Lets failures print versions as text.
namespace qlib::core
{
// gtest finds PrintTo by argument-dependent lookup, so it has to live in Version's own namespace.
inline void PrintTo (const Version& v, std::ostream* os) { *os << v.toString(); }
} // namespace qlib::core

namespace
{
using qlib::core::Version;

static_assert (Version {} == Version { 0, 0, 0 });
// 1 * 10000 + 0 * 100 + 0 = 10000, and splitting 10000 the same way gives 1.0.0 back.
static_assert (Version { 1, 0, 0 }.getVersionHint() == 10000);
static_assert (Version::fromVersionHint (10000) == Version { 1, 0, 0 });

TEST (Version, OrderingIsLexicographic)
{
    const Version threshold { 0, 2, 23 };
    EXPECT_LT ((Version { 0, 2, 22 }), threshold);
    EXPECT_LT ((Version { 0, 1, 99 }), threshold);
    EXPECT_LT ((Version {}), threshold);
    EXPECT_FALSE ((Version { 0, 2, 23 }) < threshold);
    EXPECT_GT ((Version { 0, 3, 0 }), threshold);
    EXPECT_GT ((Version { 1, 0, 0 }), threshold);
    // The major part decides first, however large minor and patch are.
    EXPECT_GT ((Version { 1, 0, 0 }), (Version { 0, 99, 99 }));
    EXPECT_EQ ((Version { 0, 2, 23 }), threshold);
    EXPECT_NE ((Version { 0, 2, 24 }), threshold);
}

TEST (Version, TextAndHintForms)
{
    EXPECT_EQ ((Version { 1, 0, 0 }).toString(), "1.0.0");
    EXPECT_EQ ((Version { 0, 2, 23 }).toString(), "0.2.23");
    EXPECT_EQ ((Version { 12, 345, 6 }).toString(), "12.345.6");

    EXPECT_EQ ((Version { 0, 2, 23 }).getVersionHint(), 223);
    EXPECT_EQ ((Version { 3, 4, 5 }).getVersionHint(), 30405);

    // Reading a hint back truncates toward zero in every piece.
    EXPECT_EQ (Version::fromVersionHint (223), (Version { 0, 2, 23 }));
    EXPECT_EQ (Version::fromVersionHint (30405), (Version { 3, 4, 5 }));
    EXPECT_EQ (Version::fromVersionHint (0), Version {});
    // -10203 / 10000 = -1 with remainder -203, then -203 / 100 = -2 with remainder -3, so every
    // part comes out negative.
    EXPECT_EQ (Version::fromVersionHint (-10203), (Version { -1, -2, -3 }));

    // Absurd records saturate instead of overflowing.
    EXPECT_EQ ((Version { 2000000, 0, 0 }).getVersionHint(), INT32_MAX);
    // 2000000 * 10000 is far beyond int32, so the hint clamps to INT32_MAX, and its negative
    // clamps to INT32_MIN.
    EXPECT_EQ ((Version { -2000000, 0, 0 }).getVersionHint(), INT32_MIN);
}

struct ParseCase
{
    std::string_view text;
    Version expected;
};

class LegacyParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (LegacyParse, Reads)
{
    // The text goes into the failure message so a failing case can be told apart among the
    // instantiated values.
    EXPECT_EQ (Version::fromLegacyString (GetParam().text), GetParam().expected) << "text: \"" << GetParam().text << "\"";
}

// Each ParseCase runs once through Reads; the last shows an overlong major part saturating to
// INT32_MAX instead of wrapping.
INSTANTIATE_TEST_SUITE_P (
    Version,
    LegacyParse,
    ::testing::Values (
        ParseCase { "1.0.0", { 1, 0, 0 } },
        ParseCase { "0.2.23", { 0, 2, 23 } },
        ParseCase { "release 0.2.22 beta", { 0, 2, 22 } },
        ParseCase { "0.2.23.1", { 0, 2, 0 } }, // four pieces: no patch
        ParseCase { "1.0", { 1, 0, 0 } },
        ParseCase { "7", { 7, 0, 0 } },
        ParseCase { "", { 0, 0, 0 } },
        ParseCase { "beta", { 0, 0, 0 } },
        ParseCase { ".", { 0, 0, 0 } },
        ParseCase { "1..2", { 1, 0, 2 } }, // empty pieces count and read as 0
        ParseCase { ".5.6", { 0, 5, 6 } },
        ParseCase { "v1.x2.-3", { 1, 2, 3 } }, // characters are dropped wherever they stand
        ParseCase { "1 2.3", { 12, 3, 0 } },
        ParseCase { "99999999999.1.2", { INT32_MAX, 1, 2 } }));

// Ordering is constexpr, so the relation the next test depends on is also checked at compile time.
static_assert (Version { 0, 2, 22 } < Version { 0, 2, 23 });

TEST (Version, LegacyTextsAroundTheMigrationThreshold)
{
    const auto threshold = Version::fromPresetString ("0.2.23");
    EXPECT_EQ (threshold, (Version { 0, 2, 23 }));
    EXPECT_LT (Version::fromLegacyString ("release 0.2.22 beta"), threshold);
    EXPECT_LT (Version::fromLegacyString ("0.2.23.1"), threshold);
    EXPECT_GE (Version::fromLegacyString ("1.0"), threshold);
}

class PresetParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (PresetParse, Reads)
{
    EXPECT_EQ (Version::fromPresetString (GetParam().text), GetParam().expected) << "text: \"" << GetParam().text << "\"";
}

// A negative part is read only when "-" touches the piece's first digit; exactly INT32_MIN is
// accepted.
INSTANTIATE_TEST_SUITE_P (
    Version,
    PresetParse,
    ::testing::Values (
        ParseCase { "1.0.0", { 1, 0, 0 } },
        ParseCase { "0.2.23", { 0, 2, 23 } },
        ParseCase { "1.0", { 1, 0, 0 } },
        ParseCase { "1.0.0.0", { 0, 0, 0 } }, // three points
        ParseCase { "10", { 0, 0, 0 } }, // no point
        ParseCase { "", { 0, 0, 0 } },
        ParseCase { "....", { 0, 0, 0 } },
        ParseCase { "v1.2b.3rc", { 1, 2, 3 } }, // other characters are ignored
        ParseCase { "1.2-3.4", { 1, 2, 4 } }, // a piece ends at the end of its first run of digits
        ParseCase { "-1.-2.x-3", { -1, -2, -3 } }, // a "-" right before the first digit
        ParseCase { "- 1.2.3", { 1, 2, 3 } }, // ...but not one further away
        ParseCase { "1.2.-2147483648", { 1, 2, INT32_MIN } }));

TEST (Version, PresetTextWithADigitlessPieceIsAnError)
{
    // Each text has one or two points but a piece with no digit, which throws here instead of
    // reading as 0 as the legacy parser would.
    for (std::string_view text : { "1..0", ".1.0", "1.0.", "1.", ".", "..", "a.b", "1.x.2", "1.0.beta" })
        EXPECT_THROW ((void) Version::fromPresetString (text), std::invalid_argument) << "text: \"" << text << "\"";
}

TEST (Version, PresetNumbersBeyondInt32AreAnInvalidArgument)
{
    // 2147483648 is one past INT32_MAX: the preset parser throws where the legacy parser
    // saturates.
    EXPECT_THROW ((void) Version::fromPresetString ("1.2.2147483648"), std::invalid_argument);
    EXPECT_THROW ((void) Version::fromPresetString ("99999999999999999999.0"), std::invalid_argument);
    // INT32_MAX itself still reads.
    EXPECT_EQ (Version::fromPresetString ("2147483647.0"), (Version { INT32_MAX, 0, 0 }));
}
} // namespace
