#pragma once

#include "PresetDatabase.h"

#include <core/ArenaAllocator.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quenz::presets
{
/**
 * Words, for the search: maximal runs of ASCII digits, ASCII letters, "&", "+" and "-". Every
 * other byte separates words, every byte from 0x80 up included, so an accented letter splits a
 * word in two.
 */
[[nodiscard]] constexpr bool isSearchWordByte (unsigned char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '&' || c == '+' || c == '-';
}

/** ASCII lower case; every other byte stays. */
[[nodiscard]] constexpr char toLowerAscii (char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char> (c - 'A' + 'a') : c;
}

/** The letter-set class of a byte of a lower-cased word: 0 to 25 for "a" to "z", 31 for any other. */
[[nodiscard]] constexpr unsigned getLetterClass (char c) noexcept
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned> (c - 'a') : 31u;
}

/** The letter set of a lower-cased word: bit k for the letter "a" + k, bit 31 for any other character. */
[[nodiscard]] constexpr std::uint32_t getLetterMask (std::string_view word) noexcept
{
    std::uint32_t mask = 0;
    for (const auto c : word)
        mask |= std::uint32_t { 1 } << getLetterClass (c);
    return mask;
}

/** One term in one field of a preset: the term's index, the field (0 preset name, 1 pack name) and its first word position there. */
struct TermOccurrence
{
    std::int32_t term = 0;
    std::int32_t field = 0;
    std::int32_t position = 0;

    friend bool operator== (const TermOccurrence&, const TermOccurrence&) = default;
};

/**
 * A preset's occurrence list: ten elements inside the list itself, the heap only for a list that
 * outgrew them while it was built (and it stays there once merged back below ten).
 */
class TermOccurrenceList
{
public:
    static constexpr std::size_t inlineCapacity = 10;

    void push_back (const TermOccurrence& occurrence);

    /** Sorts by term, then field, then position, and keeps the first of each (term, field) pair. */
    void sortAndMerge();

    [[nodiscard]] std::span<const TermOccurrence> items() const noexcept
    {
        return { spilled ? heap.data() : local.data(), count };
    }

    [[nodiscard]] std::size_t size() const noexcept { return count; }
    [[nodiscard]] bool isOnHeap() const noexcept { return spilled; }

private:
    [[nodiscard]] TermOccurrence* data() noexcept { return spilled ? heap.data() : local.data(); }

    std::array<TermOccurrence, inlineCapacity> local {};
    std::vector<TermOccurrence> heap;
    std::size_t count = 0;
    bool spilled = false;
};

/** One preset as the search sees it. */
struct SearchEntry
{
    const PresetDatabase::PresetInfo* preset = nullptr;
    TermOccurrenceList occurrences;
};

/** A preset that matched a query, with its score. */
struct SearchResult
{
    const PresetDatabase::PresetInfo* preset = nullptr;
    float score = 0.0f;
};

/**
 * What the preset search needs that does not depend on the query: the distinct lower-cased words
 * (terms) of every preset name and pack name, each term's letter set, and per preset the terms of
 * its two names (field 0 its own name, field 1 its pack's name) with the first word position of
 * each. Terms are numbered in order of first appearance, presets in database order.
 *
 * The index also owns the scratch arena every query works in, sized at each rebuild so that a
 * query needs no other memory. Message thread only; the index refers to the database's records,
 * which stay valid until the database goes.
 */
class PresetSearchIndex
{
public:
    /** Empty: no terms, no entries, weights 1 and 1, threshold 0.1, no scratch memory. */
    PresetSearchIndex() = default;

    PresetSearchIndex (const PresetSearchIndex&) = delete;
    PresetSearchIndex& operator= (const PresetSearchIndex&) = delete;

    /**
     * Empties the index and prepares it for about that many entries and terms: tables reserved,
     * weights 1 and 1, threshold 0.1, a scratch arena of 16,384 bytes, no results.
     */
    void reset (std::size_t entryCapacity, std::size_t termCapacity);

    /**
     * Replaces the content with the terms and entries of the database's packs and presets, sets
     * the threshold to 0.8, and sizes the scratch arena for one query. A name longer than the
     * scratch arena can split (about 960 bytes) contributes no words; its preset still has an
     * entry. Allocation failures propagate (std::bad_alloc).
     */
    void rebuild (const PresetDatabase& database);

    [[nodiscard]] std::size_t getNumTerms() const noexcept { return termSpans.size(); }

    /** The text of term t. */
    [[nodiscard]] std::string_view getTermText (std::size_t t) const noexcept
    {
        const auto [begin, end] = termSpans[t];
        return { termText.data() + begin, end - begin };
    }

    /** The scratch bytes one query needs: 4 per term, 32 per entry and 3,072 for the query's words. */
    [[nodiscard]] std::size_t getQueryScratchBytes() const noexcept;

    struct TermHash
    {
        using is_transparent = void;
        std::size_t operator() (std::string_view text) const noexcept { return std::hash<std::string_view> {}(text); }
    };

    /** Every term's text, lower case, end to end. */
    std::vector<char> termText;
    /** Per term, its letter set (getLetterMask). */
    std::vector<std::uint32_t> termMasks;
    /** Per term, the begin and end of its text in termText; a term's index is its place here. */
    std::vector<std::pair<std::uint32_t, std::uint32_t>> termSpans;
    /** Each term's text to its index. */
    std::unordered_map<std::string, std::uint32_t, TermHash, std::equal_to<>> termIds;
    /** One per preset, in database order. */
    std::vector<SearchEntry> entries;
    /** The weights of a match in a preset's name and in its pack's name. */
    std::array<float, 2> fieldWeights { 1.0f, 1.0f };
    /** The score each query word must reach (a query of n words: threshold^n). */
    float threshold = 0.1f;
    /** The transient word lists of a rebuild and all working memory of a query. */
    qlib::core::ArenaAllocator scratch;
    /** The last search's matches, best first, in scratch; valid until the next search or rebuild. */
    SearchResult* results = nullptr;
    std::uint64_t numResults = 0;
    /** The search text, UTF-8, as the browser's search field holds it. */
    std::string query;

private:
    void addField (TermOccurrenceList& list, std::string_view text, std::int32_t field);
    std::uint32_t findOrAddTerm (std::string_view word);
};

/** The longest query that is searched; a longer one lists every preset, as an empty one does. */
inline constexpr std::size_t maxSearchQueryBytes = 100;

/**
 * Runs the index's query against it and fills `results` and `numResults` with the presets that
 * pass the threshold, best first; presets of equal score keep database order. Returns whether a
 * search ran: it does not for a query without words or longer than 100 bytes, and then the result
 * list is empty, meaning no filtering. (A search that ran may also match nothing.)
 *
 * Allocates nothing once the index has been rebuilt: all working memory comes from its scratch
 * arena, which the rebuild sized.
 */
bool searchPresets (PresetSearchIndex& index);

/**
 * How well one lower-cased query word matches one term, from 0 (not at all) to 1 (the same
 * word), given the word's pair table: bit k(b) of pairs[k(a)] set for every adjacent pair (a, b)
 * of the word, k being getLetterClass. Prefixes, words inside longer terms and near misses by a
 * few edits score in between. The caller tests the letter masks first.
 */
[[nodiscard]] float scoreSearchTerm (std::string_view word, std::string_view term, const std::array<std::uint32_t, 32>& pairs) noexcept;
} // namespace quenz::presets
