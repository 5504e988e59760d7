#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/**
 * Text encodings of the state document and of the settings files.
 *
 * Written: UTF-16 little-endian, optionally after the byte-order mark FF FE. Characters beyond
 * the basic plane are written as surrogate pairs.
 * Read: a leading UTF-16 byte-order mark (FF FE or FE FF) selects UTF-16 in that byte order;
 * otherwise the bytes are UTF-8, a leading UTF-8 byte-order mark (EF BB BF) being skipped.
 */
namespace qlib::state::text
{
/**
 * UTF-8 text as UTF-16LE bytes, with FF FE first when withByteOrderMark is set.
 * Never throws for bad input: a malformed UTF-8 sequence is written as U+FFFD.
 */
[[nodiscard]] std::string utf8ToUtf16LE (std::string_view utf8, bool withByteOrderMark);

/**
 * Decodes stored bytes (see above) to UTF-8. UTF-8 input is returned as it is (the JSON parser
 * checks it). Throws std::runtime_error for malformed UTF-16: an odd number of bytes or a
 * surrogate without its partner.
 */
[[nodiscard]] std::string decodeToUtf8 (const void* data, std::size_t numBytes);
} // namespace qlib::state::text
