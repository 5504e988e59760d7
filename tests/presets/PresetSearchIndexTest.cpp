/*
 * Tests PresetSearchIndex: rebuild splits preset and pack names into lowercase terms with
 * per-preset occurrence lists, and searchPresets scores a query and fills results. FixtureDatabase
 * builds a PresetDatabase entirely inside its arena, with no scan. SearchFixture rebuilds the
 * index once; each query is then set on index.query before searchPresets runs, and the results are
 * read back by name. The last test checks that a query makes no allocation.
 */
#include "support/AllocationGuard.h"

#include <presets/PresetSearchIndex.h>

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using namespace quenz::presets;

struct FixturePack
{
    std::string name;
    std::vector<std::string> presets;
};

/** A database filled in memory, packs in the order given (the INIT pseudo-pack is the one named ""). */
class FixtureDatabase
{
public:
    // Lays pack records and then preset records into arena storage. Each preset points back to its
    // pack, and every name is copied into the arena, so the string_views stay valid for as long as
    // the database lives.
    explicit FixtureDatabase (const std::vector<FixturePack>& packs)
    {
        auto* records = database.arena.allocate<PresetDatabase::PackInfo> (packs.size());
        for (std::size_t p = 0; p < packs.size(); ++p)
        {
            // allocate hands back raw storage, so each record is constructed in place with
            // value-initialised fields.
            auto& pack = *::new (records + p) PresetDatabase::PackInfo {};
            pack.name = copy (packs[p].name);
            pack.numPresets = packs[p].presets.size();
            pack.presets = database.arena.allocate<PresetDatabase::PresetInfo> (packs[p].presets.size());
            for (std::size_t i = 0; i < packs[p].presets.size(); ++i)
            {
                auto& preset = *::new (pack.presets + i) PresetDatabase::PresetInfo {};
                preset.name = copy (packs[p].presets[i]);
                preset.pack = &pack;
            }
        }
        database.packs = records;
        database.numPacks = packs.size();
    }

    // Nothing of this database goes to disk.
    ~FixtureDatabase()
    {
        // Detaches the arena-built records, so the database's destructor sees zero packs.
        database.packs = nullptr;
        database.numPacks = 0;
    }

    PresetDatabase database;

private:
    // Allocates one byte more than the text; the returned view does not cover that byte.
    std::string_view copy (const std::string& text)
    {
        auto* chars = database.arena.allocate<char> (text.size() + 1);
        std::memcpy (chars, text.data(), text.size());
        return { chars, text.size() };
    }
};

/** An occurrence by its term's text, for reading. */
using Occurrence = std::tuple<std::string, int, int>;

// Turns an entry's occurrences into (term text, field, position) tuples so lists can be compared
// as readable values.
std::vector<Occurrence> occurrencesOf (const PresetSearchIndex& index, std::size_t entry)
{
    std::vector<Occurrence> list;
    for (const auto& o : index.entries[entry].occurrences.items())
        list.emplace_back (std::string (index.getTermText ((std::size_t) o.term)), o.field, o.position);
    return list;
}

// Checks that termMasks and termIds each have one slot per term, and that both agree with each
// term's text: its id and getLetterMask of it.
void expectTablesAgree (const PresetSearchIndex& index)
{
    ASSERT_EQ (index.termMasks.size(), index.getNumTerms());
    ASSERT_EQ (index.termIds.size(), index.getNumTerms());
    for (std::size_t t = 0; t < index.getNumTerms(); ++t)
    {
        const auto text = std::string (index.getTermText (t));
        EXPECT_EQ (index.termIds.at (text), t) << text;
        EXPECT_EQ (index.termMasks[t], getLetterMask (text)) << text;
    }
}

// Field 0 is the preset name and field 1 the pack name, with positions counted per field. Terms
// are numbered in first-seen order. Each expected list is ordered by term id, which is why "drums"
// in field 1 follows "dry".
TEST (PresetSearchIndex, RebuildFindsTheTermsOfEveryPresetAndPackName)
{
    // A 1000-byte single word, used for the case where splitting yields nothing.
    const std::string longName (1000, 'x');
    const struct
    {
        const char* label;
        std::vector<FixturePack> packs;
        std::vector<std::vector<Occurrence>> entries; // per preset, in database order
        std::vector<std::string> terms; // in index order
    } cases[] = {
        { "words of both names, brackets separating",
          { { "", {} }, { "Drums", { "Big Kick (Dry)" } } },
          { { { "big", 0, 0 }, { "kick", 0, 1 }, { "dry", 0, 2 }, { "drums", 1, 0 } } },
          { "big", "kick", "dry", "drums" } },
        { "a repeated word counts once, at its first position",
          { { "", { "Kick Kick" } } },
          { { { "kick", 0, 0 } } },
          { "kick" } },
        { "one term in both fields",
          { { "Factory", { "Factory Kick" } } },
          { { { "factory", 0, 0 }, { "factory", 1, 0 }, { "kick", 0, 1 } } },
          { "factory", "kick" } },
        { "upper and lower case share a term",
          { { "", { "Kick", "KICK" } } },
          { { { "kick", 0, 0 } }, { { "kick", 0, 0 } } },
          { "kick" } },
        { "the bytes of an accented letter separate words",
          { { "", { "Kick\xC3\xA9"
                    "boom",
                    "Caf\xC3\xA9" } } },
          { { { "kick", 0, 0 }, { "boom", 0, 1 } }, { { "caf", 0, 0 } } },
          { "kick", "boom", "caf" } },
        { "&, + and - belong to words",
          { { "", { "Kick-808", "808 & Bass+" } } },
          { { { "kick-808", 0, 0 } }, { { "808", 0, 0 }, { "&", 0, 1 }, { "bass+", 0, 2 } } },
          { "kick-808", "808", "&", "bass+" } },
        { "an empty name, and the nameless INIT pack",
          { { "", { "INIT" } }, { "Drums", { "" } } },
          { { { "init", 0, 0 } }, { { "drums", 1, 0 } } },
          { "init", "drums" } },
        { "a name too long to split gives no words, but an entry",
          { { "Drums", { longName } } },
          { { { "drums", 1, 0 } } },
          { "drums" } },
    };

    for (const auto& c : cases)
    {
        const FixtureDatabase fixture { c.packs };
        PresetSearchIndex index;
        index.rebuild (fixture.database);

        std::vector<std::string> terms;
        for (std::size_t t = 0; t < index.getNumTerms(); ++t)
            terms.emplace_back (index.getTermText (t));
        EXPECT_EQ (terms, c.terms) << c.label;
        expectTablesAgree (index);

        ASSERT_EQ (index.entries.size(), c.entries.size()) << c.label;
        // e counts presets across all packs in database order, which is the order of the index
        // entries.
        std::size_t e = 0;
        for (const auto& pack : c.packs)
            for (std::size_t i = 0; i < pack.presets.size(); ++i, ++e)
            {
                EXPECT_EQ (occurrencesOf (index, e), c.entries[e]) << c.label << ", preset " << e;
                EXPECT_EQ (index.entries[e].preset->name, pack.presets[i]) << c.label;
            }
    }
}

// Eleven repeated words give a single occurrence, yet the list is on the heap, so the move depends
// on the words read, not the occurrences kept. In entry 2, "two" through "eleven" take term ids 1
// to 10 and "one" takes 11, so by term order "eleven" sits at index 9 and the pack word comes
// last.
TEST (PresetSearchIndex, ElevenWordsMoveTheListToTheHeapWithTheSameResult)
{
    const FixtureDatabase fixture { { { "", { "Kick Kick Kick Kick Kick Kick Kick Kick Kick Kick Kick", "Kick" } },
                                      { "one", { "two three four five six seven eight nine ten eleven" } } } };
    PresetSearchIndex index;
    index.rebuild (fixture.database);

    EXPECT_TRUE (index.entries[0].occurrences.isOnHeap());
    EXPECT_FALSE (index.entries[1].occurrences.isOnHeap());
    EXPECT_EQ (occurrencesOf (index, 0), occurrencesOf (index, 1));

    // Eleven distinct words stay eleven.
    EXPECT_TRUE (index.entries[2].occurrences.isOnHeap());
    const auto last = occurrencesOf (index, 2);
    ASSERT_EQ (last.size(), 11u);
    EXPECT_EQ (last.back(), (Occurrence { "one", 1, 0 }));
    EXPECT_EQ (last[9], (Occurrence { "eleven", 0, 9 }));
}

//==============================================================================
/** A small library: the INIT preset, then "Factory" and "Drums", as a scan orders them. */
struct SearchFixture
{
    // The index is rebuilt once; each search then reuses it.
    SearchFixture() { index.rebuild (fixture.database); }

    /** The results of a query, by preset name. */
    std::vector<std::pair<std::string, float>> search (const std::string& query)
    {
        index.query = query;
        // ran keeps searchPresets' return value, which tells whether a search was run at all.
        ran = searchPresets (index);
        std::vector<std::pair<std::string, float>> found;
        for (std::uint64_t i = 0; i < index.numResults; ++i)
            found.emplace_back (std::string (index.results[i].preset->name), index.results[i].score);
        return found;
    }

    FixtureDatabase fixture { { { "", { "INIT" } },
                                { "Factory", { "Factory Kick", "Hat Loop" } },
                                { "Drums", { "Big Kick", "Kick Kick", "Snare Crack" } } } };
    PresetSearchIndex index;
    bool ran = false;
};

// Worked check of the formula: "Big Kick" in "Drums" has k = 3, so 1.0625 / 1.015 = 1.046798.
// "Kick Kick" keeps one "kick" occurrence, so k = 2 and 1.0625 / 1.01 = 1.05198. Equal scores keep
// database order, which puts "Factory Kick" ahead of "Big Kick".
TEST (PresetSearch, QueriesRankThePresetsThatPassTheThreshold)
{
    // An exact word scores (1 + 0.125 / 2) / (1 + 0.005 k) over k words of preset and pack name.
    const struct
    {
        const char* query;
        std::vector<std::pair<std::string, float>> results;
    } cases[] = {
        { "Kick", { { "Kick Kick", 1.0519803f }, { "Factory Kick", 1.0467980f }, { "Big Kick", 1.0467980f } } },
        { "kic", { { "Kick Kick", 1.0319538f }, { "Factory Kick", 1.0268703f }, { "Big Kick", 1.0268703f } } },
        { "kack", { { "Kick Kick", 0.8250145f }, { "Factory Kick", 0.8209503f }, { "Big Kick", 0.8209503f } } },
        { "big kick", { { "Big Kick", 1.0957860f } } },
        { "kick big", { { "Big Kick", 0.9961690f } } }, // one word out of order: divided by 1.1
        { "zzzz", {} },
    };
    SearchFixture search;
    for (const auto& c : cases)
    {
        const auto found = search.search (c.query);
        EXPECT_TRUE (search.ran) << c.query;
        ASSERT_EQ (found.size(), c.results.size()) << c.query;
        for (std::size_t i = 0; i < found.size(); ++i)
        {
            EXPECT_EQ (found[i].first, c.results[i].first) << c.query << " #" << i;
            EXPECT_NEAR (found[i].second, c.results[i].second, 1.0e-6f) << c.query << " #" << i;
        }
    }
}

// "!! _.'" holds no word characters, so it gives no words. The byte limit applies to the whole
// query, trailing spaces included: 100 bytes runs, 101 does not.
TEST (PresetSearch, AQueryWithoutWordsOrOverAHundredBytesRunsNoSearch)
{
    SearchFixture search;
    const struct
    {
        std::string query;
        bool runs;
    } cases[] = {
        { "", false },
        { "!! _.'", false },
        { "kick" + std::string (97, ' '), false }, // 101 bytes
        { "kick" + std::string (96, ' '), true }, // 100 bytes
    };
    for (const auto& c : cases)
    {
        const auto found = search.search (c.query);
        EXPECT_EQ (search.ran, c.runs) << '"' << c.query << '"';
        EXPECT_EQ (found.empty(), ! c.runs) << '"' << c.query << '"';
    }
}

TEST (PresetSearch, AQueryAllocatesNothing)
{
    SearchFixture search;
    for (const auto* query : { "kick", "kack big snare", "kick big", "zzzz", "!!" })
    {
        // The query is assigned before the guard exists, so only the searchPresets call falls
        // under the guard.
        search.index.query = query;
        const quenz::test::AllocationGuard guard;
        (void) searchPresets (search.index);
    }
}
} // namespace
