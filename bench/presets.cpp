// The preset folder scan: 2,000 preset files of full size (the INIT preset's text under other
// names) in 50 packs, with pack images to find and a metadata file to read and write, as a
// large user library gives it. Each iteration is one whole scan, metadata saves included.
//
// The preset search over a library of the same size held in memory: rebuilding the index, and
// queries of one and three words, which the browser runs at every key stroke.
#include <benchmark/benchmark.h>

#include <presets/FactoryFiles.h>
#include <presets/PresetDatabase.h>
#include <presets/PresetSearchIndex.h>
#include <state/SettingsFolder.h>

#include <plugin/Paths.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
constexpr int numPacks = 50;
constexpr int presetsPerPack = 40;

/** A data folder of its own, filled once for every benchmark of this file and removed at exit. */
class PresetLibrary
{
public:
    PresetLibrary()
        : folder (juce::File::createTempFile ("quenz-bench-presets"))
    {
        folder.createDirectory();
        qlib::plugin::paths::setCommonApplicationDataDirectoryOverride (folder);
        quenz::presets::installFactoryFiles();

        const auto init = std::string (quenz::presets::findEmbeddedFile ("INIT.vesk"));
        const auto nameAt = init.find ("\"INIT\"");
        for (int p = 0; p < numPacks; ++p)
        {
            const auto pack = quenz::getPresetsRoot().getChildFile ("Pack " + juce::String (p));
            pack.createDirectory();
            for (int i = 0; i < presetsPerPack; ++i)
            {
                // Names in an order other than the files' order, so the sort has work to do.
                const auto name = "Kit " + std::to_string ((i * 17) % presetsPerPack) + " of pack " + std::to_string (p);
                auto text = init;
                text.replace (nameAt, 6, "\"" + name + "\"");
                pack.getChildFile ("preset" + juce::String (i) + ".vesk").replaceWithData (text.data(), text.size());
            }
        }
    }

    ~PresetLibrary()
    {
        qlib::plugin::paths::setCommonApplicationDataDirectoryOverride ({});
        folder.deleteRecursively();
    }

private:
    juce::File folder;
};

PresetLibrary& getLibrary()
{
    static PresetLibrary library;
    return library;
}

void BM_ScanPresetFolders (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    getLibrary();
    quenz::presets::PresetDatabase database;
    database.scanFolder (quenz::getPresetsRoot()); // the first scan writes the pack images

    for (auto _ : state)
        database.scanFolder (quenz::getPresetsRoot());

    std::size_t numPresets = 0;
    for (std::size_t p = 0; p < database.numPacks; ++p)
        numPresets += database.packs[p].numPresets;
    state.counters["presets"] = (double) numPresets;
    state.counters["presets_per_second"] = benchmark::Counter ((double) numPresets, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (BM_ScanPresetFolders)->Unit (benchmark::kMillisecond);

/**
 * 2,000 presets in 50 packs, named as people name them: two to four words each, drawn from
 * drum words and made-up words, so that the index holds a few thousand terms.
 */
class SearchLibrary
{
public:
    SearchLibrary()
    {
        static constexpr const char* drumWords[] = {
            "Kick",
            "Snare",
            "Hat",
            "Open",
            "Closed",
            "Crash",
            "Ride",
            "Tom",
            "Clap",
            "Rim",
            "Perc",
            "Shaker",
            "Deep",
            "Punchy",
            "Dry",
            "Room",
            "Tape",
            "Vintage",
            "808",
            "909",
            "Low",
            "High",
            "Dark",
            "Bright",
            "Warm",
            "Dusty",
            "Lo-Fi",
            "Hard",
            "Soft",
            "Boom",
            "Trap",
            "House",
            "Techno",
            "Acid",
            "Break",
            "Dub",
        };
        static constexpr const char* syllables[] = { "ka", "lo", "mi", "ru", "ze", "ta", "vo", "ni", "gra", "pel", "sun", "dro" };

        std::uint32_t random = 12345;
        const auto next = [&random] (std::uint32_t range) {
            random = random * 196314165u + 907633515u;
            return (random >> 8) % range;
        };
        const auto word = [&] {
            if (next (3) == 0)
                return std::string (drumWords[next (std::size (drumWords))]);
            std::string made;
            for (auto n = 2 + next (2); n > 0; --n)
                made += syllables[next (std::size (syllables))];
            made[0] = (char) (made[0] - 'a' + 'A');
            return made;
        };

        auto* packs = database.arena.allocate<quenz::presets::PresetDatabase::PackInfo> (numPacks + 1);
        for (int p = 0; p <= numPacks; ++p)
        {
            auto& pack = *::new (packs + p) quenz::presets::PresetDatabase::PackInfo {};
            pack.name = p == 0 ? std::string_view {} : copy (word() + " " + std::to_string (p));
            pack.numPresets = p == 0 ? 1 : presetsPerPack;
            pack.presets = database.arena.allocate<quenz::presets::PresetDatabase::PresetInfo> (pack.numPresets);
            for (std::uint64_t i = 0; i < pack.numPresets; ++i)
            {
                auto& preset = *::new (pack.presets + i) quenz::presets::PresetDatabase::PresetInfo {};
                std::string name = p == 0 ? "INIT" : word();
                for (auto n = 1 + next (3); n > 0; --n)
                {
                    name += ' ';
                    name += word();
                }
                preset.name = copy (name);
                preset.pack = &pack;
            }
        }
        database.packs = packs;
        database.numPacks = numPacks + 1;
    }

    // The records are the benchmark's own: nothing goes to the metadata file.
    ~SearchLibrary()
    {
        database.packs = nullptr;
        database.numPacks = 0;
    }

    quenz::presets::PresetDatabase database;

private:
    std::string_view copy (const std::string& text)
    {
        auto* chars = database.arena.allocate<char> (text.size() + 1);
        std::memcpy (chars, text.data(), text.size());
        return { chars, text.size() };
    }
};

SearchLibrary& getSearchLibrary()
{
    static SearchLibrary library;
    return library;
}

void BM_RebuildSearchIndex (benchmark::State& state)
{
    const auto& database = getSearchLibrary().database;
    quenz::presets::PresetSearchIndex index;
    index.rebuild (database);

    for (auto _ : state)
        index.rebuild (database);

    state.counters["presets"] = (double) index.entries.size();
    state.counters["terms"] = (double) index.getNumTerms();
}
BENCHMARK (BM_RebuildSearchIndex)->Unit (benchmark::kMillisecond);

void runSearch (benchmark::State& state, const std::string& query)
{
    quenz::presets::PresetSearchIndex index;
    index.rebuild (getSearchLibrary().database);
    index.query = query;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (quenz::presets::searchPresets (index));
        benchmark::DoNotOptimize (index.numResults);
    }

    state.counters["results"] = (double) index.numResults;
    state.counters["terms"] = (double) index.getNumTerms();
}

void BM_SearchOneWord (benchmark::State& state)
{
    runSearch (state, "kick");
}
BENCHMARK (BM_SearchOneWord)->Unit (benchmark::kMicrosecond);

/** Three words of a name in the middle of the library, the last one cut short as while typing. */
void BM_SearchThreeWords (benchmark::State& state)
{
    const auto& database = getSearchLibrary().database;
    std::string query;
    for (std::uint64_t p = numPacks / 2; p < database.numPacks && query.empty(); ++p)
        for (std::uint64_t i = 0; i < database.packs[p].numPresets && query.empty(); ++i)
        {
            const auto name = std::string (database.packs[p].presets[i].name);
            if (std::count (name.begin(), name.end(), ' ') >= 2)
                query = name.substr (0, name.find (' ', name.find (' ') + 1) + 4);
        }
    runSearch (state, query);
    state.SetLabel (query);
}
BENCHMARK (BM_SearchThreeWords)->Unit (benchmark::kMicrosecond);
} // namespace
