/*
 * Builds and queries a fuzzy word index over preset names and pack names. rebuild splits each
 * preset's name (field 0) and its pack's name (field 1) into lower-case words. It interns each
 * distinct word once as a term and keeps, per preset, one occurrence per term and field.
 * searchPresets scores each query word against every term, folds those scores into a score per
 * preset, multiplies them across words, and keeps presets at or above threshold raised to the word
 * count. Both share the scratch arena, where the results live.
 */
#include "PresetSearchIndex.h"

#include <algorithm>
#include <cstring>

namespace quenz::presets
{
namespace
{
    /** Scratch memory of a rebuild until the tables are known; enough to split about 960 bytes of name. */
    constexpr std::size_t rebuildScratchBytes = 16384;

    /** Terms the tables are reserved for at each rebuild, so a typical library reallocates nothing. */
    constexpr std::size_t rebuildTermCapacity = 10000;

    /**
     * Lower-cases `text` in place and lists its words in `words` (room for one per byte is
     * always enough). Returns the number of words.
     */
    std::size_t splitWords (char* text, std::size_t size, std::string_view* words) noexcept
    {
        // A word is a maximal run of word bytes, and words are separated by at least one other
        // byte. So n bytes hold at most (n + 1) / 2 words; for example, 5 bytes alternating word
        // and other bytes give 3.
        std::size_t numWords = 0;
        std::size_t i = 0;
        while (i < size)
        {
            if (! isSearchWordByte (static_cast<unsigned char> (text[i])))
            {
                ++i;
                continue;
            }
            const auto begin = i;
            for (; i < size && isSearchWordByte (static_cast<unsigned char> (text[i])); ++i)
                text[i] = toLowerAscii (text[i]);
            words[numWords++] = { text + begin, i - begin };
        }
        return numWords;
    }

    // Occurrences with equal term and field end up adjacent, the smallest position first, which
    // sortAndMerge relies on.
    bool occurrenceOrder (const TermOccurrence& a, const TermOccurrence& b) noexcept
    {
        if (a.term != b.term)
            return a.term < b.term;
        if (a.field != b.field)
            return a.field < b.field;
        return a.position < b.position;
    }
} // namespace

//==============================================================================
void TermOccurrenceList::push_back (const TermOccurrence& occurrence)
{
    // Occurrences stay in the inline array until it is full; the next one moves all of them to the
    // heap vector, after which count and the heap's size stay equal.
    if (! spilled && count < inlineCapacity)
    {
        local[count++] = occurrence;
        return;
    }
    if (! spilled)
    {
        heap.reserve (2 * inlineCapacity);
        heap.assign (local.begin(), local.begin() + static_cast<std::ptrdiff_t> (count));
        spilled = true;
    }
    heap.push_back (occurrence);
    ++count;
}

void TermOccurrenceList::sortAndMerge()
{
    auto* first = data();
    std::sort (first, first + count, occurrenceOrder);
    // Sorted by position within a pair, so the one kept is the first occurrence.
    const auto* last = std::unique (first, first + count, [] (const TermOccurrence& a, const TermOccurrence& b) {
        return a.term == b.term && a.field == b.field;
    });
    count = static_cast<std::size_t> (last - first);
    if (spilled)
        heap.resize (count);
}

//==============================================================================
void PresetSearchIndex::reset (std::size_t entryCapacity, std::size_t termCapacity)
{
    termText.clear();
    termMasks.clear();
    termSpans.clear();
    termIds.clear();
    entries.clear();
    // Results point into the scratch arena, which is reset below.
    results = nullptr;
    numResults = 0;

    fieldWeights = { 1.0f, 1.0f };
    threshold = 0.1f;

    entries.reserve (entryCapacity);
    termText.reserve (8 * termCapacity);
    termMasks.reserve (termCapacity);
    termSpans.reserve (termCapacity);
    termIds.reserve (termCapacity);

    scratch.reset (rebuildScratchBytes);
}

void PresetSearchIndex::rebuild (const PresetDatabase& database)
{
    std::size_t numPresets = 0;
    for (std::uint64_t p = 0; p < database.numPacks; ++p)
        numPresets += static_cast<std::size_t> (database.packs[p].numPresets);

    reset (numPresets, rebuildTermCapacity);
    threshold = 0.8f;
    fieldWeights = { 1.0f, 1.0f };

    for (std::uint64_t p = 0; p < database.numPacks; ++p)
    {
        const auto& pack = database.packs[p];
        for (std::uint64_t i = 0; i < pack.numPresets; ++i)
        {
            const auto& preset = pack.presets[i];
            // The entry points at the database's record, which stays readable while the database
            // lives.
            SearchEntry entry { &preset, {} };
            // Every preset of a pack also gets the pack's words; the INIT pseudo-pack's empty name
            // adds none.
            addField (entry.occurrences, preset.name, 0);
            addField (entry.occurrences, pack.name, 1);
            entry.occurrences.sortAndMerge();
            entries.push_back (std::move (entry));
        }
    }

    // Only now are the numbers of terms and entries known, so the arena is resized for queries.
    scratch.reset (getQueryScratchBytes());
}

std::size_t PresetSearchIndex::getQueryScratchBytes() const noexcept
{
    // 4 bytes per term hold its score, 32 per entry hold its working values and result, and 3072
    // cover the query copy and word list; for example, 1000 terms and 500 entries need 4000 +
    // 16000 + 3072 = 23072 bytes.
    return 4 * getNumTerms() + 32 * entries.size() + 3072;
}

void PresetSearchIndex::addField (TermOccurrenceList& list, std::string_view text, std::int32_t field)
{
    if (text.empty())
        return;

    // The copy and word list are taken inside a frame scoped to this call, so each field reuses
    // the rebuild scratch.
    const auto frame = scratch.createFrame();
    auto* copy = scratch.allocate<char> (text.size());
    auto* words = scratch.allocate<std::string_view> (text.size(), 8);
    if (copy == nullptr || words == nullptr)
        return; // a name too long to split contributes no words

    std::memcpy (copy, text.data(), text.size());
    const auto numWords = splitWords (copy, text.size(), words);
    for (std::size_t k = 0; k < numWords; ++k)
        list.push_back ({ static_cast<std::int32_t> (findOrAddTerm (words[k])), field, static_cast<std::int32_t> (k) });
}

std::uint32_t PresetSearchIndex::findOrAddTerm (std::string_view word)
{
    // A word seen before, in any preset or field, keeps its first id.
    if (const auto known = termIds.find (word); known != termIds.end())
        return known->second;

    const auto index = static_cast<std::uint32_t> (termSpans.size());
    const auto begin = static_cast<std::uint32_t> (termText.size());
    termText.insert (termText.end(), word.begin(), word.end());
    termMasks.push_back (getLetterMask (word));
    termSpans.emplace_back (begin, static_cast<std::uint32_t> (termText.size()));
    // The key is an owned copy because word points into scratch that the next field reuses.
    termIds.emplace (std::string (word), index);
    return index;
}

//==============================================================================
namespace
{
    /** 0 at the start, 0.02 at the very end, 0.06 anywhere in between. */
    float placePenalty (std::size_t position, std::size_t lastPosition) noexcept
    {
        if (position == 0)
            return 0.0f;
        return position == lastPosition ? 0.02f : 0.06f;
    }

    /** Edit distance with unit costs; both texts at most 15 characters. */
    std::size_t levenshtein (std::string_view a, std::string_view b) noexcept
    {
        // Two rows of 16 cover texts of up to 15 characters; scoreByEdits cuts both texts to 15
        // before calling.
        std::array<std::size_t, 16> previous {}, current {};
        for (std::size_t j = 0; j <= b.size(); ++j)
            previous[j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i)
        {
            current[0] = i;
            for (std::size_t j = 1; j <= b.size(); ++j)
            {
                const auto substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
                current[j] = std::min ({ previous[j] + 1, current[j - 1] + 1, substitution });
            }
            previous = current;
        }
        return previous[b.size()];
    }

    /** Near misses of similar length: the edit distance after the common prefix and suffix, weighed down by them. */
    float scoreByEdits (std::string_view word, std::string_view term) noexcept
    {
        std::size_t prefix = 0;
        while (prefix < word.size() && prefix < term.size() && word[prefix] == term[prefix])
            ++prefix;
        auto wordRest = word.substr (prefix);
        auto termRest = term.substr (prefix);

        std::size_t suffix = 0;
        // The suffix is sought only in what follows the prefix, so the two never overlap.
        while (suffix < wordRest.size() && suffix < termRest.size()
               && wordRest[wordRest.size() - 1 - suffix] == termRest[termRest.size() - 1 - suffix])
            ++suffix;
        wordRest.remove_suffix (suffix);
        termRest.remove_suffix (suffix);

        std::size_t distance = 0;
        if (wordRest.empty())
            distance = termRest.size();
        else if (termRest.empty())
            distance = wordRest.size();
        else
            distance = levenshtein (wordRest.substr (0, 15), termRest.substr (0, 15));

        // Rejected when the edits are at least as many as the word's bytes.
        if (distance >= word.size())
            return 0.0f;

        // Example: "snere" against "snare" has a prefix of 2 and a suffix of 2, leaving "e" and
        // "a" at distance 1. The weighting gives 1 × 4/4.5 × 4/4.25 ≈ 0.837, and the score is 1 −
        // 0.837/5 ≈ 0.833.
        auto d = static_cast<float> (distance);
        if (prefix > 0)
            d *= 4.0f / (4.0f + 0.25f * static_cast<float> (prefix));
        if (suffix > 0)
            d *= 4.0f / (4.0f + 0.125f * static_cast<float> (suffix));

        const auto length = static_cast<float> (term.size());
        if (2.0f * d > length)
            return 0.0f;
        return 1.0f - d / length;
    }

    /** A query word's working values for one entry. */
    struct EntryWork
    {
        float score; // product of the per-word scores so far
        std::int32_t position; // the smallest best-match position so far
        std::int32_t outOfOrder; // words whose best match came before an earlier word's
        std::uint32_t entry; // the entry's index, once the matches are gathered
    };

    static_assert (sizeof (EntryWork) <= 16 && sizeof (SearchResult) <= 16, "a query's scratch holds 32 bytes per entry");
} // namespace

float scoreSearchTerm (std::string_view word, std::string_view term, const std::array<std::uint32_t, 32>& pairs) noexcept
{
    const auto q = word.size();
    const auto t = term.size();

    // Bit d of pairs[c] is set when the word has letter class c followed by class d; this counts
    // the term's adjacent pairs that the word also has.
    const auto pairHits = [&] {
        std::size_t hits = 0;
        for (std::size_t i = 0; i + 1 < t; ++i)
            hits += (pairs[getLetterClass (term[i])] >> getLetterClass (term[i + 1])) & 1u;
        return hits;
    };

    // Short words and much longer terms: the word must occur in the term.
    if (q <= 3 || t > q + 3)
    {
        if (t < q)
            return 0.0f;
        // A match of q bytes inside the term brings q − 1 of its pairs, so fewer than q − 1 hits
        // rule the term out before any search. A one-byte term has no pairs.
        const auto joined = t < 2 ? 1 : pairHits() + 1;
        if (joined < q)
            return 0.0f;
        const auto at = term.find (word);
        if (at == std::string_view::npos)
            return 0.0f;
        // Example: "kick" in "hardkick" sits at 4, the last possible place, giving 1 / (1 + 0.08 +
        // 0.02) ≈ 0.909. At the start of "kickdrum" it gives 1 / 1.08 ≈ 0.926.
        return 1.0f / (1.0f + 0.02f * static_cast<float> (t - q) + placePenalty (at, t - q));
    }

    // Much shorter terms: the term must occur in the word, and counts for less.
    if (t + 1 < q)
    {
        // Two-byte terms count only inside words shorter than 6 bytes, and longer terms only
        // inside words at most 8 bytes longer. One-byte terms never count here.
        if (! ((t == 2 && q < 6) || (t >= 3 && q <= t + 8)))
            return 0.0f;
        if (pairHits() + 1 < t)
            return 0.0f;
        const auto at = word.find (term);
        if (at == std::string_view::npos)
            return 0.0f;
        const auto weight = t < 4 ? 0.6f : 0.7f;
        // Example: the term "kick" at the start of the word "kickdrum" gives 0.7 / 1.08 ≈ 0.648.
        return weight / (1.0f + 0.02f * static_cast<float> (q - t) + placePenalty (at, q - t));
    }

    // Similar lengths: equal, or a few edits apart.
    const auto hits = pairHits();
    // Too few shared pairs for the word's length rule the term out before any edit distance is
    // computed.
    if (q > hits + 4)
        return 0.0f;
    if (t == q && hits + 1 == q && word == term)
        return 1.0f;
    return scoreByEdits (word, term);
}

bool searchPresets (PresetSearchIndex& index)
{
    // Cleared first, so every false return leaves no results.
    index.results = nullptr;
    index.numResults = 0;

    const std::string_view query = index.query;
    if (query.empty() || query.size() > maxSearchQueryBytes)
        return false;

    // A rebuild sizes the arena for this; only an index that was never rebuilt can fall short.
    auto& scratch = index.scratch;
    if (scratch.getTotalNumBytes() < index.getQueryScratchBytes())
        scratch.reset (index.getQueryScratchBytes());
    // Clearing frees the previous query's results, which lived in this arena.
    scratch.clear();

    const auto numTerms = index.getNumTerms();
    const auto numEntries = index.entries.size();

    auto* text = scratch.allocate<char> (query.size());
    // Room for the most words that n bytes can split into.
    auto* words = scratch.allocate<std::string_view> ((query.size() + 1) / 2, 8);
    auto* termScores = scratch.allocate<float> (numTerms);
    auto* work = scratch.allocate<EntryWork> (numEntries);
    auto* found = scratch.allocate<SearchResult> (numEntries);
    // An arena too small for these allocations gives no results.
    if (text == nullptr || words == nullptr || termScores == nullptr || work == nullptr || found == nullptr)
        return false;

    std::memcpy (text, query.data(), query.size());
    const auto numWords = splitWords (text, query.size(), words);
    // A query holding only separators and no word bytes gives false.
    if (numWords == 0)
        return false;

    for (std::size_t w = 0; w < numWords; ++w)
    {
        const auto word = words[w];
        const auto wordMask = getLetterMask (word);
        std::array<std::uint32_t, 32> pairs {};
        for (std::size_t i = 0; i + 1 < word.size(); ++i)
            pairs[getLetterClass (word[i])] |= std::uint32_t { 1 } << getLetterClass (word[i + 1]);

        for (std::size_t t = 0; t < numTerms; ++t)
            termScores[t] = (index.termMasks[t] & wordMask) != 0 ? scoreSearchTerm (word, index.getTermText (t), pairs) : 0.0f;

        for (std::size_t e = 0; e < numEntries; ++e)
        {
            auto& state = work[e];
            // The first word writes every entry below, so the work array needs no initialising;
            // later words skip entries already knocked out.
            if (w > 0 && state.score < 0.001f)
                continue; // out since an earlier word

            const auto occurrences = index.entries[e].occurrences.items();
            float best = -1.0f, total = 0.0f;
            std::int32_t bestPosition = 0;
            for (const auto& occurrence : occurrences)
            {
                const auto termScore = termScores[occurrence.term];
                if (! (termScore > 0.0f))
                    continue;
                const auto value = termScore * index.fieldWeights[static_cast<std::size_t> (occurrence.field)];
                if (value > best)
                {
                    best = value;
                    bestPosition = occurrence.position;
                }
                total += value;
            }

            auto entryScore = 0.0f;
            if (total >= 0.001f)
            {
                // Example: one matched occurrence scoring 1 gives 1 + 0.125 × 1/2 = 1.0625. In an
                // entry of three occurrences, say two name words and one pack word, that becomes
                // 1.0625 / 1.015 ≈ 1.047.
                entryScore = best + 0.125f * total / (total + 1.0f);
                // Many words: a match explains less of the preset.
                if (occurrences.size() > 1)
                    entryScore /= 1.0f + 0.005f * static_cast<float> (occurrences.size());
            }

            if (w == 0)
            {
                state = { entryScore, bestPosition, 0, 0 };
            }
            else if (entryScore < 0.001f)
            {
                state.score = 0.0f;
            }
            else
            {
                // A word whose best match lies before the smallest position seen so far counts as
                // out of order and lowers that position.
                if (bestPosition < state.position)
                {
                    ++state.outOfOrder;
                    state.position = bestPosition;
                }
                state.score *= entryScore;
            }
        }
    }

    auto needed = 1.0f;
    // Example: with threshold 0.8, one word needs 0.8 and two words need 0.64.
    for (std::size_t w = 0; w < numWords; ++w)
        needed *= index.threshold;

    // The passing entries, gathered in place at the front, then ranked best first; equal scores
    // keep database order, so a query always lists the same order.
    std::size_t numFound = 0;
    for (std::size_t e = 0; e < numEntries; ++e)
    {
        auto state = work[e];
        if (numWords > 1 && state.outOfOrder > 0)
            state.score /= 1.0f + 0.1f * static_cast<float> (state.outOfOrder);
        if (state.score >= needed)
            work[numFound++] = { state.score, 0, 0, static_cast<std::uint32_t> (e) };
    }
    std::sort (work, work + numFound, [] (const EntryWork& a, const EntryWork& b) {
        return a.score != b.score ? a.score > b.score : a.entry < b.entry;
    });

    // The results point into the scratch arena and stay valid only until the next search, reset or
    // rebuild.
    for (std::size_t i = 0; i < numFound; ++i)
        found[i] = { index.entries[work[i].entry].preset, work[i].score };
    index.results = found;
    index.numResults = numFound;
    return true;
}
} // namespace quenz::presets
