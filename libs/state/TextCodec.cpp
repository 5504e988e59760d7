/*
 * Converts the state document's text between UTF-8 and UTF-16LE. Saving runs UTF-8 through
 * nextCodePoint, which turns each bad byte into U+FFFD, so encoding never throws. Loading picks
 * the encoding from a leading byte-order mark: UTF-16 in either byte order is decoded strictly and
 * throws std::runtime_error on broken surrogates or an odd byte count, while UTF-8, with or
 * without its mark, is passed through unchecked.
 */
#include "TextCodec.h"

#include <cstdint>
#include <stdexcept>

namespace qlib::state::text
{
namespace
{
    constexpr char32_t replacementCharacter = 0xfffd;

    void appendUnitLE (std::string& out, std::uint16_t unit)
    {
        // Low byte first, so the mark 0xfeff comes out as FF FE, the bytes decodeToUtf8 looks for.
        out.push_back (static_cast<char> (unit & 0xff));
        out.push_back (static_cast<char> (unit >> 8));
    }

    void appendUtf8 (std::string& out, char32_t c)
    {
        if (c < 0x80)
        {
            out.push_back (static_cast<char> (c));
        }
        else if (c < 0x800)
        {
            // Two-byte form, e.g. U+00E9: 0xe9 >> 6 = 3 gives C3, and 0xe9 & 0x3f = 0x29 gives A9.
            out.push_back (static_cast<char> (0xc0 | (c >> 6)));
            out.push_back (static_cast<char> (0x80 | (c & 0x3f)));
        }
        else if (c < 0x10000)
        {
            out.push_back (static_cast<char> (0xe0 | (c >> 12)));
            out.push_back (static_cast<char> (0x80 | ((c >> 6) & 0x3f)));
            out.push_back (static_cast<char> (0x80 | (c & 0x3f)));
        }
        else
        {
            // Callers pass at most U+10FFFF (a surrogate pair tops out there), so four bytes
            // always suffice.
            out.push_back (static_cast<char> (0xf0 | (c >> 18)));
            out.push_back (static_cast<char> (0x80 | ((c >> 12) & 0x3f)));
            out.push_back (static_cast<char> (0x80 | ((c >> 6) & 0x3f)));
            out.push_back (static_cast<char> (0x80 | (c & 0x3f)));
        }
    }

    /**
     * Reads one code point at text[i] and advances i. Overlong forms, surrogates, values beyond
     * U+10FFFF and truncated sequences give U+FFFD, consuming one byte.
     */
    char32_t nextCodePoint (std::string_view text, std::size_t& i)
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        if (lead < 0x80)
        {
            ++i;
            return lead;
        }

        // The lead byte's high bits give the length and its payload bits; a stray continuation
        // byte (80–BF) or F8–FF falls to the else branch.
        int length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if ((lead & 0xe0) == 0xc0)
        {
            length = 2;
            c = lead & 0x1f;
            minimum = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            length = 3;
            c = lead & 0x0f;
            minimum = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            length = 4;
            c = lead & 0x07;
            minimum = 0x10000;
        }
        else
        {
            ++i;
            return replacementCharacter;
        }

        // A sequence cut off by the end of the text is replaced rather than read past the buffer.
        if (i + static_cast<std::size_t> (length) > text.size())
        {
            ++i;
            return replacementCharacter;
        }

        for (int k = 1; k < length; ++k)
        {
            const auto byte = static_cast<unsigned char> (text[i + static_cast<std::size_t> (k)]);
            if ((byte & 0xc0) != 0x80)
            {
                // Only the lead byte is consumed, so the byte that broke the sequence is read
                // again as a lead of its own.
                ++i;
                return replacementCharacter;
            }
            c = (c << 6) | (byte & 0x3f);
        }

        // Rejects overlong forms (C0 80 decodes to 0, below the 0x80 minimum) and encoded
        // surrogates (ED A0 80 decodes to 0xD800).
        if (c < minimum || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        {
            ++i;
            return replacementCharacter;
        }

        i += static_cast<std::size_t> (length);
        return c;
    }

    std::string utf16ToUtf8 (const unsigned char* bytes, std::size_t numBytes, bool littleEndian)
    {
        if (numBytes % 2 != 0)
            throw std::runtime_error ("malformed UTF-16 text: odd number of bytes");

        const auto unitAt = [&] (std::size_t index) -> char32_t {
            const auto first = bytes[2 * index];
            const auto second = bytes[2 * index + 1];
            return littleEndian ? static_cast<char32_t> (first | (second << 8))
                                : static_cast<char32_t> ((first << 8) | second);
        };

        const auto numUnits = numBytes / 2;
        std::string out;
        // Each unit yields at least one UTF-8 byte, so this is a lower bound.
        out.reserve (numUnits);
        for (std::size_t i = 0; i < numUnits; ++i)
        {
            const auto unit = unitAt (i);
            if (unit >= 0xd800 && unit <= 0xdbff)
            {
                if (i + 1 >= numUnits)
                    throw std::runtime_error ("malformed UTF-16 text: high surrogate at the end");
                const auto low = unitAt (i + 1);
                if (low < 0xdc00 || low > 0xdfff)
                    throw std::runtime_error ("malformed UTF-16 text: high surrogate without low surrogate");
                // E.g. D83D DE00: (0x3d << 10) + 0x200 + 0x10000 = U+1F600.
                appendUtf8 (out, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
                // Skips the low surrogate already consumed.
                ++i;
            }
            else if (unit >= 0xdc00 && unit <= 0xdfff)
            {
                throw std::runtime_error ("malformed UTF-16 text: low surrogate without high surrogate");
            }
            else
            {
                appendUtf8 (out, unit);
            }
        }
        return out;
    }
} // namespace

std::string utf8ToUtf16LE (std::string_view utf8, bool withByteOrderMark)
{
    std::string out;
    // Each UTF-8 byte becomes at most two output bytes (four bytes give one pair, a bad byte one
    // U+FFFD), plus two for the mark.
    out.reserve (2 * utf8.size() + 2);
    if (withByteOrderMark)
        appendUnitLE (out, 0xfeff);

    for (std::size_t i = 0; i < utf8.size();)
    {
        const auto c = nextCodePoint (utf8, i);
        if (c >= 0x10000)
        {
            // E.g. U+1F600: v = 0xF600, v >> 10 = 0x3D gives D83D, v & 0x3ff = 0x200 gives DE00.
            const auto v = c - 0x10000;
            appendUnitLE (out, static_cast<std::uint16_t> (0xd800 + (v >> 10)));
            appendUnitLE (out, static_cast<std::uint16_t> (0xdc00 + (v & 0x3ff)));
        }
        else
        {
            appendUnitLE (out, static_cast<std::uint16_t> (c));
        }
    }
    return out;
}

std::string decodeToUtf8 (const void* data, std::size_t numBytes)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    // Null or empty input gives an empty string.
    if (bytes == nullptr || numBytes == 0)
        return {};

    // The mark is stripped before decoding; what follows must be whole units.
    if (numBytes >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe)
        return utf16ToUtf8 (bytes + 2, numBytes - 2, true);
    if (numBytes >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff)
        return utf16ToUtf8 (bytes + 2, numBytes - 2, false);
    if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        return { reinterpret_cast<const char*> (bytes + 3), numBytes - 3 };
    // No mark: the bytes are taken as UTF-8 without validation.
    return { reinterpret_cast<const char*> (bytes), numBytes };
}
} // namespace qlib::state::text
