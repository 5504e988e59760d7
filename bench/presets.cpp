// The preset folder scan: 2,000 preset files of full size (the INIT preset's text under other
// names) in 50 packs, with pack images to find and a metadata file to read and write, as a
// large user library gives it. Each iteration is one whole scan, metadata saves included.
#include <benchmark/benchmark.h>

#include <presets/FactoryFiles.h>
#include <presets/PresetDatabase.h>
#include <processor/SettingsFolder.h>

#include <plugin/Paths.h>

#include <juce_events/juce_events.h>

#include <string>

namespace
{
constexpr int numPacks = 50;
constexpr int presetsPerPack = 40;

/** A data folder of its own, filled once for every benchmark of this file and removed at exit. */
class PresetLibrary
{
public:
    PresetLibrary() : folder (juce::File::createTempFile ("quenz-bench-presets"))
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
} // namespace
