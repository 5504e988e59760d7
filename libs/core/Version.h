#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace qlib::core
{
/**
 * A version number: major.minor.patch, ordered lexicographically.
 *
 * Stored things record the version that wrote them, either as text or as the
 * compact integer "hint" (major * 10000 + minor * 100 + patch).
 *
 * Note: <sys/sysmacros.h> may define function-like macros called major() and
 * minor(), so this file never writes those names directly before "(".
 */
struct Version
{
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t patch = 0;

    constexpr Version() noexcept = default;
    constexpr Version (std::int32_t majorNumber, std::int32_t minorNumber, std::int32_t patchNumber) noexcept
        : major { majorNumber },
          minor { minorNumber },
          patch { patchNumber }
    {
    }

    friend constexpr bool operator== (const Version&, const Version&) noexcept = default;
    friend constexpr std::strong_ordering operator<=> (const Version&, const Version&) noexcept = default;

    /**
     * major * 10000 + minor * 100 + patch. Computed in 64 bits and saturated to the int range,
     * so absurd numbers read from a file cannot overflow.
     */
    [[nodiscard]] constexpr int getVersionHint() const noexcept
    {
        const auto hint = std::int64_t { major } * 10000 + std::int64_t { minor } * 100 + std::int64_t { patch };
        if (hint > INT32_MAX)
            return INT32_MAX;
        if (hint < INT32_MIN)
            return INT32_MIN;
        return static_cast<int> (hint);
    }

    /** Reads a hint back; C++ integer division truncates toward zero, as the hint's readers expect. */
    [[nodiscard]] static constexpr Version fromVersionHint (int hint) noexcept
    {
        return { hint / 10000, (hint % 10000) / 100, hint % 100 };
    }

    /** "major.minor.patch" in decimal, e.g. "1.0.0". */
    [[nodiscard]] std::string toString() const;

    /**
     * Reads the version text of the old array form of the plug-in state. Never fails:
     * 1. every character other than the digits and "." is dropped, wherever it stands;
     * 2. the rest is split at each "." (empty pieces count; an empty text has no pieces);
     * 3. major and minor are the first and second pieces (missing or empty pieces read 0);
     * 4. patch is the third piece only when there are exactly three pieces, otherwise 0.
     * So "release 0.2.22 beta" is 0.2.22, "0.2.23.1" is 0.2.0 and "1.0" is 1.0.0.
     * Numbers too large for 32 bits saturate at the int32 maximum.
     */
    [[nodiscard]] static Version fromLegacyString (std::string_view text) noexcept;

    /**
     * Reads the version text of preset files.
     * With no "." or more than two the result is 0.0.0. Otherwise major is the text before the
     * first ".", minor the text after it (up to a second "."), patch the text after a second "."
     * (0 with only one). Each piece is read from its first digit to the end of that run of
     * digits, negative when a "-" stands right before it; other characters are ignored.
     * Throws std::invalid_argument for a piece without any digit (e.g. "1..0"), and for a
     * number that does not fit in 32 bits, so callers need to catch only one kind of error.
     */
    [[nodiscard]] static Version fromPresetString (std::string_view text);
};
} // namespace qlib::core
