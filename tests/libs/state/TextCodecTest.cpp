/*
 * Tests the text conversions behind saved state and the strict JSON parser. It checks UTF-8 to
 * UTF-16 little-endian output, with or without a mark, and decoding of UTF-8, UTF-16 little-endian
 * and big-endian chosen by the leading mark. Malformed UTF-8 must become replacement characters
 * and malformed UTF-16 must throw. parseJson must accept exactly one whole value and refuse
 * nesting beyond maxJsonNestingDepth.
 */
#include <state/JsonParsing.h>
#include <state/TextCodec.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace qlib::state;

// Narrows each int to char, so byte tables can hold values above 0x7f.
std::string bytes (std::initializer_list<int> values)
{
    std::string s;
    for (auto v : values)
        s.push_back (static_cast<char> (v));
    return s;
}

std::string decode (const std::string& s) { return text::decodeToUtf8 (s.data(), s.size()); }

TEST (TextCodec, WritesUtf16LittleEndianWithSurrogatePairs)
{
    // "a", "é" (U+00E9), "€" (U+20AC), "𝄞" (U+1D11E, outside the basic plane).
    const std::string utf8 = "a\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e";
    // The output is the mark, then each character as two bytes, low byte first; the character
    // outside the basic plane takes a surrogate pair, four bytes.
    EXPECT_EQ (text::utf8ToUtf16LE (utf8, true),
               bytes ({ 0xff, 0xfe, 'a', 0, 0xe9, 0, 0xac, 0x20, 0x34, 0xd8, 0x1e, 0xdd }));
    // With false, no mark is written.
    EXPECT_EQ (text::utf8ToUtf16LE ("{}", false), bytes ({ '{', 0, '}', 0 }));
    EXPECT_EQ (decode (text::utf8ToUtf16LE (utf8, true)), utf8);
}

TEST (TextCodec, MalformedUtf8IsWrittenAsReplacementCharacters)
{
    // A lone continuation byte, a truncated sequence, an encoded surrogate, an overlong "/".
    const std::string bad = bytes ({ 0x80, 'x', 0xe2, 0x82, 0xed, 0xa0, 0x80, 0xc0, 0xaf });
    const auto written = text::utf8ToUtf16LE (bad, false);
    ASSERT_EQ (written.size() % 2, 0u);
    const auto back = decode (bytes ({ 0xff, 0xfe }) + written);
    // x at byte 3 of the decoded UTF-8 means the whole malformed run before it became a single
    // replacement character.
    EXPECT_EQ (back.find ('x'), 3u); // one U+FFFD (3 bytes in UTF-8) before it
}

TEST (TextCodec, ReadsEveryEncodingByItsMark)
{
    const std::string text = "{\"k\":\"\xc3\xa9\"}";
    // Text with no mark is read as UTF-8.
    EXPECT_EQ (decode (text), text);
    EXPECT_EQ (decode (bytes ({ 0xef, 0xbb, 0xbf }) + text), text);
    EXPECT_EQ (decode (text::utf8ToUtf16LE (text, true)), text);

    std::string bigEndian = bytes ({ 0xfe, 0xff });
    for (const char16_t c : std::u16string (u"{\"k\":\"\u00e9\U0001D11E\"}"))
    {
        // Writes the high byte first, giving big-endian UTF-16 under the FE FF mark.
        bigEndian.push_back (static_cast<char> (c >> 8));
        bigEndian.push_back (static_cast<char> (c & 0xff));
    }
    EXPECT_EQ (decode (bigEndian), "{\"k\":\"\xc3\xa9\xf0\x9d\x84\x9e\"}");
    // An empty input decodes to an empty string.
    EXPECT_EQ (decode (""), "");
}

TEST (TextCodec, MalformedUtf16IsAnError)
{
    const std::vector<std::string> cases {
        bytes ({ 0xff, 0xfe, 'a', 0, 'b' }), // odd number of bytes
        bytes ({ 0xff, 0xfe, 0x34, 0xd8 }), // high surrogate at the end
        bytes ({ 0xff, 0xfe, 0x34, 0xd8, 'a', 0 }), // high surrogate without low
        bytes ({ 0xff, 0xfe, 0x1e, 0xdd, 'a', 0 }), // low surrogate alone
    };
    for (const auto& c : cases)
        EXPECT_THROW ((void) decode (c), std::runtime_error);
}

TEST (JsonParsing, AcceptsExactlyOneWholeValue)
{
    EXPECT_EQ (parseJson (" {\"a\": [1, 2.5, true, null]} "), nlohmann::json::parse (R"({"a":[1,2.5,true,null]})"));
    // Each string must throw, whether it is empty, unclosed, has trailing content or a trailing
    // comma, holds a comment or nan, or is a string that is not valid UTF-8.
    for (const char* bad : { "", "{", "{\"a\":1", "{} {}", "{\"a\":1,}", "// c\n{}", "nan", "[1] x", "\"\xff\"" })
        EXPECT_THROW ((void) parseJson (bad), std::exception) << bad;
}

TEST (JsonParsing, RefusesNestingDeeperThanTheLimit)
{
    const auto nested = [] (int depth) { return std::string (static_cast<std::size_t> (depth), '[') + std::string (static_cast<std::size_t> (depth), ']'); };
    // Nesting exactly at the limit parses; one level deeper throws.
    EXPECT_NO_THROW ((void) parseJson (nested (maxJsonNestingDepth)));
    EXPECT_THROW ((void) parseJson (nested (maxJsonNestingDepth + 1)), std::runtime_error);
    // Deep enough to overflow the stack when copied, compared or printed.
    EXPECT_THROW ((void) parseJson (nested (500000)), std::runtime_error);
}
} // namespace
