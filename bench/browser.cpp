// The preset browser's costs with 2,000 presets in 50 packs (in a temporary data folder):
// building the browser's state as an editor opens (rescan, index, first list), one rebuild of the
// preset list per keystroke of a search, and one paint of the window with the browser open at
// the design size.
//
// Goals: building under about 250 ms, a rebuild under about 16 ms, a paint under about 8 ms.
#include <benchmark/benchmark.h>

#include "EditorBench.h"

#include <gui/Context.h>
#include <gui/CreateEditor.h>
#include <gui/Quenz_Editor.h>
#include <gui/Rescaled_Editor.h>
#include <gui/presets/PackList.h>
#include <gui/presets/PresetList.h>
#include <presets/PresetFile.h>
#include <presets/PresetsUIState.h>
#include <state/SettingsFolder.h>
#include <processor/Quenz.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace
{
using EditorPtr = std::unique_ptr<juce::AudioProcessorEditor>;

constexpr const char* words[] { "Deep", "Kick", "Tape", "Velvet", "Room", "Dusty", "Bright", "Snare", "Crunch", "Tom", "Zebra", "Groove", "Metal", "Soft", "Punch", "Vinyl" };

/** Points the data folders at a new temporary folder and fills it once per process. */
struct BenchFolders
{
    BenchFolders()
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quenz-browser-bench", "");
        setenv ("XDG_DATA_HOME", root.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", root.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        const auto presets = root.getChildFile ("data/VESK Audio/presets/Quenz");
        const auto thumbnails = quenz::getSettingsFolder().getChildFile ("thumbnails");
        thumbnails.createDirectory();
        int n = 0;
        for (int p = 0; p < 50; ++p)
        {
            const auto pack = presets.getChildFile ("Pack " + juce::String (p).paddedLeft ('0', 2));
            pack.createDirectory();
            // Each pack its own 512 x 512 image, with noise so that it compresses as a picture does.
            juce::Image image { juce::Image::RGB, 512, 512, false };
            juce::Random random { p };
            for (int y = 0; y < 512; ++y)
                for (int x = 0; x < 512; ++x)
                    image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x / 2 + p), (juce::uint8) (y / 2), (juce::uint8) random.nextInt (256)));
            juce::FileOutputStream out { thumbnails.getChildFile (pack.getFileName() + ".png") };
            juce::PNGImageFormat().writeImageToStream (image, out);
            for (int i = 0; i < 40; ++i, ++n)
            {
                const auto name = juce::String (words[n % 16]) + " " + words[(n / 16) % 16] + " " + juce::String (i);
                const auto id = juce::String::toHexString (n).paddedLeft ('0', 32).toStdString();
                const auto text = quenz::presets::getPresetFileText ({ { "name", name.toStdString() }, { "plugin", "quenz" }, { "preset_id", id }, { "state", nlohmann::json::object() }, { "vendor", "User" }, { "version", "1.0.0" }, { "voice_pitch_state", 0 } });
                pack.getChildFile (name + ".vesk").replaceWithText (text);
            }
        }
    }
    ~BenchFolders() { root.deleteRecursively(); }
    juce::File root;
};

BenchFolders& folders()
{
    static BenchFolders instance;
    return instance;
}

void BM_BrowserStateBuild (benchmark::State& state)
{
    folders();
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    juce::Component parent;
    for (auto _ : state)
    {
        quenz::presets::PresetsUIState ui { plugin.getState(), &parent };
        quenz::gui::presets::ScrollablePresetsList list { ui };
        list.setBounds (0, 0, 788, 934);
        quenz::gui::presets::updatePresetsList (&list, ui);
        benchmark::DoNotOptimize (list.numCells);
    }
}
BENCHMARK (BM_BrowserStateBuild)->Unit (benchmark::kMillisecond)->Iterations (10);

/** The packs column rebuilt after a rescan, its images already decoded once. */
void BM_PackListRebuild (benchmark::State& state)
{
    folders();
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    juce::Component parent;
    quenz::presets::PresetsUIState ui { plugin.getState(), &parent };
    quenz::gui::presets::ScrollablePacksList list;
    list.setBounds (0, 0, 204, 896);
    quenz::gui::presets::updatePacksList (&list, ui);
    for (auto _ : state)
    {
        quenz::gui::presets::updatePacksList (&list, ui);
        benchmark::DoNotOptimize (list.numCells);
    }
}
BENCHMARK (BM_PackListRebuild)->Unit (benchmark::kMillisecond);

/** The packs column's first build: every image decoded. */
void BM_PackListFirstBuild (benchmark::State& state)
{
    folders();
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    juce::Component parent;
    quenz::presets::PresetsUIState ui { plugin.getState(), &parent };
    for (auto _ : state)
    {
        quenz::gui::presets::ScrollablePacksList list;
        list.setBounds (0, 0, 204, 896);
        quenz::gui::presets::updatePacksList (&list, ui);
        benchmark::DoNotOptimize (list.numCells);
    }
}
BENCHMARK (BM_PackListFirstBuild)->Unit (benchmark::kMillisecond)->Iterations (5);

void BM_BrowserListRebuildPerKeystroke (benchmark::State& state)
{
    folders();
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    const EditorPtr editor { plugin.createEditor() };
    auto& context = quenz::bench::context_of (*editor);
    auto& ui = *context.presets_ui_state;
    const char* typed[] { "d", "de", "dee", "deep", "deep k", "deep ki", "deep kic", "deep kick" };
    int k = 0;
    for (auto _ : state)
    {
        ui.searchIndex.query = typed[k++ % 8];
        ui.packsStateChanged();
    }
}
BENCHMARK (BM_BrowserListRebuildPerKeystroke)->Unit (benchmark::kMillisecond);

void BM_BrowserPaint (benchmark::State& state)
{
    folders();
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    const EditorPtr editor { plugin.createEditor() };
    editor->setSize (1822, 1098);
    auto& context = quenz::bench::context_of (*editor);
    context.presets_ui_state->isShowingBrowser.set (true);
    juce::Image image { juce::Image::ARGB, 1822, 1098, true };
    for (auto _ : state)
    {
        juce::Graphics g { image };
        editor->paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_BrowserPaint)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
/** The browser's own part: the backdrop with the window, painted alone at the design size. */
void BM_BrowserPaintOverlayOnly (benchmark::State& state)
{
    folders();
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    const EditorPtr editor { plugin.createEditor() };
    auto& context = quenz::bench::context_of (*editor);
    context.presets_ui_state->isShowingBrowser.set (true);
    auto& overlay = *context.presets_overlay;
    juce::Image image { juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true };
    for (auto _ : state)
    {
        juce::Graphics g { image };
        overlay.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_BrowserPaintOverlayOnly)->Unit (benchmark::kMillisecond);
} // namespace
