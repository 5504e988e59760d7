/*
 * Reads version text in two ways. fromLegacyString accepts any text and saturates large numbers.
 * fromPresetString splits the text at its dots and hands each piece to readPresetPiece, which
 * throws std::invalid_argument for a piece without digits or out of range. toString writes the
 * dotted decimal form back.
 */
#include "Version.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace qlib::core
{
namespace
{
    constexpr bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    constexpr std::int64_t int32Limit = std::numeric_limits<std::int32_t>::max();

    std::int32_t readPresetPiece (std::string_view piece)
    {
        const auto first = std::find_if (piece.begin(), piece.end(), isDigit);
        if (first == piece.end())
            throw std::invalid_argument ("version text has a piece without digits");

        // Only a "-" directly before the first digit makes the piece negative, so "v-3" reads -3
        // but "- 3" reads 3.
        const bool negative = first != piece.begin() && *(first - 1) == '-';

        // One beyond the int32 range still fits, so that -2147483648 reads correctly.
        std::int64_t value = 0;
        for (auto it = first; it != piece.end() && isDigit (*it); ++it)
        {
            value = value * 10 + (*it - '0');
            // Checked inside the loop so a long run of digits stops before the 64-bit value can
            // overflow.
            if (value > int32Limit + 1)
                throw std::invalid_argument ("version number out of range");
        }

        if (negative)
            value = -value;
        // After negation only a positive 2147483648 is still above the limit, and it is rejected.
        if (value > int32Limit)
            throw std::invalid_argument ("version number out of range");
        return static_cast<std::int32_t> (value);
    }
} // namespace

std::string Version::toString() const
{
    return std::to_string (major) + "." + std::to_string (minor) + "." + std::to_string (patch);
}

Version Version::fromLegacyString (std::string_view text) noexcept
{
    // Works on the fly, without building the filtered text: characters other than digits and
    // "." simply do not exist for this reader, so "1 2.3" reads as "12.3".
    std::size_t numPieces = 0;
    std::int64_t values[3] {};

    for (auto c : text)
    {
        if (c == '.')
        {
            // A dot before any digit still closes an empty first piece, so ".5" gives the pieces
            // "" and "5" and reads as 0.5.0.
            numPieces = numPieces == 0 ? 2 : numPieces + 1;
        }
        else if (isDigit (c))
        {
            if (numPieces == 0)
                numPieces = 1;
            // Digits past the third piece are dropped, but their dots still raise numPieces, which
            // then makes patch 0.
            if (const auto index = numPieces - 1; index < 3)
                values[index] = std::min (values[index] * 10 + (c - '0'), int32Limit);
        }
    }

    const auto piece = [&values] (std::size_t index) { return static_cast<std::int32_t> (values[index]); };
    return { piece (0), piece (1), numPieces == 3 ? piece (2) : 0 };
}

Version Version::fromPresetString (std::string_view text)
{
    const auto numDots = std::count (text.begin(), text.end(), '.');
    // With no dot, or three or more dots, the result is 0.0.0 and nothing is thrown.
    if (numDots == 0 || numDots > 2)
        return {};

    const auto firstDot = text.find ('.');
    const auto majorText = text.substr (0, firstDot);
    auto afterFirst = text.substr (firstDot + 1);

    if (numDots == 1)
        return { readPresetPiece (majorText), readPresetPiece (afterFirst), 0 };

    const auto secondDot = afterFirst.find ('.');
    return { readPresetPiece (majorText),
             readPresetPiece (afterFirst.substr (0, secondDot)),
             readPresetPiece (afterFirst.substr (secondDot + 1)) };
}
} // namespace qlib::core
