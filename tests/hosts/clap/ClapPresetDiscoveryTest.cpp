// Quenz.clap's preset discovery as a host's indexer drives it: the factory and its provider,
// the declared file type and locations, each file's metadata (good files and hostile ones),
// crawls that find every preset once and load them, crawls on several threads at once, and a
// crawl that leaves every folder as it was.
#include <gtest/gtest.h>

#include "ClapModule.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace
{
using namespace quenz::test::clap;
namespace fs = std::filesystem;

// The only id that factory.create accepts, character for character.
constexpr char providerId[] = "com.veskaudio.quenz.user-presets";
// 16 << 20 = 16,777,216 bytes. The metadata cases expect a file of exactly this size to be read
// and one byte more to give no calls.
constexpr std::size_t presetSizeLimit = std::size_t { 16 } << 20;

/** An environment variable set (or unset, for null) while this lives. */
class ScopedEnvironment
{
public:
    // Saves any current value before changing it, so the destructor can put it back; the final
    // argument 1 makes setenv overwrite.
    ScopedEnvironment (const char* nameToUse, const char* value)
        : name (nameToUse)
    {
        // getenv's pointer may be invalidated by the setenv that follows, so the value is copied
        // into a std::string first.
        if (const char* old = std::getenv (name))
            previous = old;
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }
    ~ScopedEnvironment()
    {
        // A variable that did not exist before is removed rather than left as an empty string.
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }
    // A copy would restore the variable a second time when it was destroyed.
    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    // Held as given, not copied, so the string must outlive this object; each use in this file
    // passes a literal.
    const char* name;
    std::optional<std::string> previous;
};

/** A fresh machine-wide and per-user data folder, which the module finds through XDG_DATA_HOME and XDG_CONFIG_HOME. */
class DataFolders
{
public:
    // createTempFile picks an unused name in the temp folder; createDirectory then builds that top
    // folder along with "data" and "config".
    DataFolders()
        : top (juce::File::createTempFile ("clap-discovery"))
    {
        data().createDirectory();
        config().createDirectory();
    }
    // Removes the whole tree, including anything the module wrote under it.
    ~DataFolders() { top.deleteRecursively(); }

    juce::File data() const { return top.getChildFile ("data"); }
    juce::File config() const { return top.getChildFile ("config"); }
    // The preset root under the data folder; the init test expects its subfolders to be declared
    // as locations.
    juce::File root() const { return data().getChildFile ("VESK Audio/presets/Quenz"); }
    std::string rootPath() const { return root().getFullPathName().toStdString(); }

private:
    juce::File top;
    // These members are declared after top, so data() and config() can use it while they are
    // built. The destructor body deletes the folders first, and only then are the old values
    // restored.
    ScopedEnvironment dataVariable { "XDG_DATA_HOME", data().getFullPathName().toRawUTF8() };
    ScopedEnvironment configVariable { "XDG_CONFIG_HOME", config().getFullPathName().toRawUTF8() };
};

// Builds a four-space-indented JSON preset. A vendor is added only when given, so std::nullopt
// leaves the key out, while a number or an object gives a vendor of the wrong type.
std::string presetText (const std::string& name, std::optional<nlohmann::json> vendor = "User")
{
    nlohmann::json document { { "name", name },
                              { "plugin", "quenz" },
                              { "preset_id", "0123456789abcdef0123456789abcdef" },
                              { "state", { { "kick_a_decay", 0.5 } } },
                              { "version", "1.0.0" },
                              { "voice_pitch_state", 0 } };
    if (vendor.has_value())
        document["vendor"] = *vendor;
    return document.dump (4);
}

/** Writes a file, creating its folders (an empty one too, which juce::File::replaceWithData would delete). */
juce::File write (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    // An ofstream writes the bytes exactly, and an empty string still leaves an empty file. The
    // temporary stream closes at the end of this statement, before the file is returned.
    std::ofstream { file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc } << bytes;
    return file;
}

/** The tree a host finds: four packs, the voice presets and a file beside them. The preset files' full paths. */
std::set<std::string> writeFixtureTree (const juce::File& root)
{
    // Only the six .vesk files inside pack folders are recorded; the three files written
    // afterwards are left out on purpose.
    std::set<std::string> presets;
    const auto preset = [&] (const char* folder, const char* file, const char* name) {
        presets.insert (write (root.getChildFile (folder).getChildFile (file), presetText (name)).getFullPathName().toStdString());
    };
    preset ("Factory", "Deep Kit.vesk", "Deep Kit");
    preset ("Factory", "Bright Room.vesk", "Bright Room");
    preset ("User", "Mine.vesk", "Mine");
    preset ("Session Kits", "Groove.vesk", "Groove");
    preset ("Session Kits", "Late Night.vesk", "Late Night");
    preset ("Café Crème", "Écume.vesk", "Écume");
    // Wrong extension in a pack folder, so a crawl skips it.
    write (root.getChildFile ("Factory/notes.txt"), "not a preset");
    // Voice Presets is declared as a location, but it holds only this other extension, so a crawl
    // finds nothing there.
    write (root.getChildFile ("Voice Presets/Kick_A/init.quenzvoicepreset"), "{}");
    // Lies directly under the root, outside every pack folder, so no crawl walks over it.
    write (root.getChildFile ("Stray.vesk"), presetText ("Stray"));
    return presets;
}

const clap_preset_discovery_factory& discoveryFactory (const ClapModule& module)
{
    const auto* factory = module.library.entry->get_factory (CLAP_PRESET_DISCOVERY_FACTORY_ID);
    // Throwing lets helpers used outside an assertion still stop the test when the factory is
    // missing.
    if (factory == nullptr)
        throw std::runtime_error ("no preset-discovery factory");
    return *static_cast<const clap_preset_discovery_factory*> (factory);
}

/** A provider made for an indexer, destroyed with this. */
class Provider
{
public:
    Provider (const clap_preset_discovery_factory& factory, const TestIndexer& indexer)
        : provider (factory.create (&factory, indexer.get(), providerId))
    {
        // If the constructor throws, the destructor never runs, so destroy is never called on a
        // null provider.
        if (provider == nullptr)
            throw std::runtime_error ("no provider");
    }
    ~Provider() { provider->destroy (provider); }
    Provider (const Provider&) = delete;
    Provider& operator= (const Provider&) = delete;

    bool init() const { return provider->init (provider); }
    // Defaults to the file kind, which is what a crawl passes.
    bool metadata (const char* location, TestReceiver& receiver, std::uint32_t kind = CLAP_PRESET_DISCOVERY_LOCATION_FILE) const
    {
        return provider->get_metadata (provider, kind, location, receiver.get());
    }

    const clap_preset_discovery_provider* provider;
};

/** What one crawl reported: every file's calls, by the file's path. */
using CrawlReport = std::map<std::string, std::vector<TestReceiver::Call>>;

/** A crawl as a host does it: init, then every file of the declared type in every declared location. */
CrawlReport crawl (const clap_preset_discovery_factory& factory)
{
    // A fresh indexer and provider on each call, so crawls on several threads share only the
    // factory.
    TestIndexer indexer;
    const Provider provider { factory, indexer };
    // Exactly one file type must be declared; its extension decides which files are offered.
    if (! provider.init() || indexer.fileTypes.size() != 1)
        throw std::runtime_error ("init failed");
    // For example, "vesk" becomes ".vesk".
    const auto extension = "." + indexer.fileTypes[0].extension;

    CrawlReport report;
    for (const auto& location : indexer.locations)
    {
        std::error_code error;
        // The error_code overloads report a folder that cannot be read instead of throwing.
        for (fs::recursive_directory_iterator it { location.location, error }, end; it != end; it.increment (error))
        {
            const auto name = it->path().filename().string();
            // Regular files whose name ends with the extension in any case, so "Kit.VESK" would be
            // offered as well.
            if (! it->is_regular_file() || name.size() < extension.size()
                || ! juce::String (name).endsWithIgnoreCase (juce::String (extension)))
                continue;
            TestReceiver receiver;
            // A file of the declared type that get_metadata refuses ends the crawl with an
            // exception.
            if (! provider.metadata (it->path().c_str(), receiver))
                throw std::runtime_error ("get_metadata refused " + it->path().string());
            // Keyed by path in a std::map, so reports are ordered by path and compare equal
            // whatever order the folders were walked in.
            report[it->path().string()] = receiver.calls;
        }
    }
    return report;
}

/** The names of the presets a crawl reported (each begin_preset), in order. */
std::vector<std::string> reportedPresets (const CrawlReport& report)
{
    // begin_preset's first argument is taken as the name; the metadata test shows it is the file's
    // path, so this gives paths in report order.
    std::vector<std::string> names;
    for (const auto& [path, calls] : report)
        for (const auto& call : calls)
            if (call.function == "begin_preset")
                names.push_back (call.arguments[0]);
    return names;
}

// Checks that the final and draft ids give the same factory, that the plug-in factory id still
// gives the plug-in factory, and that near misses give nothing.
TEST (ClapPresetDiscovery, BothIdsGiveTheFactoryAndNothingElseDoes)
{
    ClapModule module;
    const auto& entry = *module.library.entry;
    const auto* discovery = entry.get_factory ("clap.preset-discovery-factory/2");
    ASSERT_NE (discovery, nullptr);
    EXPECT_EQ (entry.get_factory ("clap.preset-discovery-factory/draft-2"), discovery);
    EXPECT_EQ (entry.get_factory ("clap.plugin-factory"), module.factory);

    // A change of case, a trailing space, an extra digit, a suffix, a missing version and an empty
    // string all miss, so ids are matched exactly.
    for (const auto* id : { "Clap.preset-discovery-factory/2", "clap.preset-discovery-factory/2 ", "clap.preset-discovery-factory/22",
                            "clap.preset-discovery-factory/draft-2x", "clap.preset-discovery-factory", "clap.plugin-factory/2", "" })
        EXPECT_EQ (entry.get_factory (id), nullptr) << '"' << id << '"';
}

TEST (ClapPresetDiscovery, OneDescriptorAndProvidersByItsExactIdOnly)
{
    ClapModule module;
    const auto& factory = discoveryFactory (module);
    ASSERT_EQ (factory.count (&factory), 1u);
    EXPECT_EQ (factory.get_descriptor (&factory, 1), nullptr);
    const auto* descriptor = factory.get_descriptor (&factory, 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_EQ (descriptor->clap_version.major, 1u);
    EXPECT_EQ (descriptor->clap_version.minor, 2u);
    EXPECT_EQ (descriptor->clap_version.revision, 0u);
    EXPECT_STREQ (descriptor->id, providerId);
    EXPECT_STREQ (descriptor->name, "Quenz Presets");
    EXPECT_STREQ (descriptor->vendor, "VESK Audio");

    TestIndexer indexer;
    // Only the exact provider id works: another id, a trailing space, a changed case, an empty
    // string and null all give no provider.
    for (const auto* id : { "com.veskaudio.quenz", "com.veskaudio.quenz.user-presets ", "Com.veskaudio.quenz.user-presets", "", (const char*) nullptr })
        EXPECT_EQ (factory.create (&factory, indexer.get(), id), nullptr) << (id != nullptr ? id : "null");
    // create also refuses when no indexer is given.
    EXPECT_EQ (factory.create (&factory, nullptr, providerId), nullptr) << "no indexer";

    const auto* provider = factory.create (&factory, indexer.get(), providerId);
    ASSERT_NE (provider, nullptr);
    EXPECT_EQ (provider->desc, descriptor);
    // Metadata before init is refused; init declares; no extensions.
    TestReceiver receiver;
    EXPECT_FALSE (provider->get_metadata (provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/none.vesk", receiver.get()));
    // A refused get_metadata declared nothing to the indexer; declarations come from init.
    EXPECT_TRUE (indexer.fileTypes.empty());
    ASSERT_TRUE (provider->init (provider));
    EXPECT_EQ (provider->get_extension (provider, "clap.preset-discovery-factory/2"), nullptr);
    // This provider was not wrapped in Provider, so it is destroyed by hand.
    provider->destroy (provider);
}

TEST (ClapPresetDiscovery, InitDeclaresTheFileTypeAndEveryPackFolder)
{
    ClapModule module;
    const auto& factory = discoveryFactory (module);
    // Name, description and extension of the one file type expected.
    const TestIndexer::FileType fileType { "Quenz Preset", "Preset filetype for VESK Audio Quenz", "vesk" };

    {
        DataFolders folders;
        writeFixtureTree (folders.root());
        // Paths are joined with '/' onto the root's full path.
        const auto at = [&] (const std::string& name) { return folders.rootPath() + "/" + name; };
        // Listed by name. The indexer's list is sorted the same way before the comparison, so the
        // order of declaration is not tested. Only User is user content.
        const std::vector<TestIndexer::Location> expected {
            { CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Quenz Presets: Café Crème", CLAP_PRESET_DISCOVERY_LOCATION_FILE, at ("Café Crème") },
            { CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Quenz Presets: Factory", CLAP_PRESET_DISCOVERY_LOCATION_FILE, at ("Factory") },
            { CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Quenz Presets: Session Kits", CLAP_PRESET_DISCOVERY_LOCATION_FILE, at ("Session Kits") },
            { CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, "Quenz Presets: User", CLAP_PRESET_DISCOVERY_LOCATION_FILE, at ("User") },
            { CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Quenz Presets: Voice Presets", CLAP_PRESET_DISCOVERY_LOCATION_FILE, at ("Voice Presets") },
        };
        // An indexer that refuses every declaration gets them all the same.
        for (const bool answer : { true, false })
        {
            TestIndexer indexer;
            // With answer false, every declare call on this indexer returns false.
            indexer.answer = answer;
            const Provider provider { factory, indexer };
            ASSERT_TRUE (provider.init());
            EXPECT_EQ (indexer.fileTypes, std::vector { fileType });
            auto locations = indexer.locations;
            std::sort (locations.begin(), locations.end(), [] (const auto& a, const auto& b) { return a.name < b.name; });
            EXPECT_EQ (locations, expected) << answer;
            // No sound packs are declared in either case.
            EXPECT_EQ (indexer.soundPacks, 0);
        }
    }

    // No presets root: the file type alone.
    DataFolders empty;
    TestIndexer indexer;
    const Provider provider { factory, indexer };
    ASSERT_TRUE (provider.init());
    EXPECT_EQ (indexer.fileTypes, std::vector { fileType });
    EXPECT_TRUE (indexer.locations.empty());
    // init must not create the root it looks for.
    EXPECT_FALSE (empty.root().exists());
}

/** UTF-16 little-endian with its byte-order mark. */
std::string utf16WithByteOrderMark (const std::string& utf8)
{
    const auto text = juce::String::fromUTF8 (utf8.c_str());
    // The two mark bytes come first, then each UTF-16 unit low byte first; a character beyond the
    // basic plane takes two units.
    std::string bytes { "\xff\xfe" };
    for (auto p = text.toUTF16(); ! p.isEmpty(); ++p)
    {
        // For example, 'Ü' (0x00DC) adds the bytes 0xDC then 0x00.
        const auto unit = (std::uint16_t) *p.getAddress();
        bytes += (char) (unit & 0xff);
        bytes += (char) (unit >> 8);
    }
    return bytes;
}

/** A good preset padded with blanks to exactly `size` bytes. */
std::string paddedPreset (std::size_t size)
{
    auto text = presetText ("Padded", "Big");
    // resize only pads here, so size must be at least the preset's length; JSON allows trailing
    // spaces after the object.
    text.resize (size, ' ');
    return text;
}

// Runs get_metadata over a table of files and locations, checking its result, the receiver calls
// in order, and the first three calls' arguments.
TEST (ClapPresetDiscovery, MetadataOfEachKindOfLocation)
{
    ClapModule module;
    const auto& factory = discoveryFactory (module);
    DataFolders folders;
    const auto table = folders.data().getChildFile ("table");
    const auto file = [&] (const char* name, const std::string& bytes) { return write (table.getChildFile (name), bytes).getFullPathName().toStdString(); };

    const auto good = file ("Good.vesk", presetText ("Good", "VESK Audio"));
    const auto pipe = table.getChildFile ("Pipe.vesk").getFullPathName().toStdString();
    // Opening a FIFO for reading waits for a writer, and nothing ever writes to this one; the case
    // expects the pipe to be refused.
    ASSERT_EQ (mkfifo (pipe.c_str(), 0600), 0);
    const auto missing = table.getChildFile ("Missing.vesk").getFullPathName().toStdString();
    const auto folder = table.getChildFile ("Folder.vesk");
    folder.createDirectory();
    const auto folderPath = folder.getFullPathName().toStdString();

    // The calls a fully read preset produces, in this order.
    const std::vector<std::string> whole { "begin_preset", "add_plugin_id", "add_creator", "set_timestamps" };
    struct Case
    {
        const char* what;
        std::optional<std::string> location; // none: a null location
        bool result;
        std::vector<std::string> functions;
        // The expected argument of add_creator.
        std::string creator = {};
        std::uint32_t kind = CLAP_PRESET_DISCOVERY_LOCATION_FILE;
        // Whether the receiver accepts begin_preset; when false, no further calls may follow it.
        bool accept = true;
    };
    // Bad contents still return true, with fewer calls or none, while an unusable location returns
    // false. A vendor of the wrong type drops both add_creator and set_timestamps.
    const Case cases[] {
        { "a good file", good, true, whole, "VESK Audio" },
        { "no vendor", file ("NoVendor.vesk", presetText ("NoVendor", std::nullopt)), true, whole, "" },
        { "a vendor that is a number", file ("Number.vesk", presetText ("Number", 42)), true, { "begin_preset", "add_plugin_id" } },
        { "a vendor that is an object", file ("Object.vesk", presetText ("Object", nlohmann::json::object())), true, { "begin_preset", "add_plugin_id" } },
        { "invalid JSON", file ("Invalid.vesk", presetText ("Invalid").substr (0, 100)), true, {} },
        { "UTF-16 with a byte-order mark", file ("Wide.vesk", utf16WithByteOrderMark (presetText ("Wide", "Ünïcode Ltd"))), true, whole, "Ünïcode Ltd" },
        { "an empty file", file ("Empty.vesk", ""), true, {} },
        { "JSON that is no object", file ("Array.vesk", "[\"vendor\", \"User\"]"), true, {} },
        { "nesting a hundred thousand deep", file ("Deep.vesk", std::string (100000, '[') + std::string (100000, ']')), true, {} },
        { "16 MiB", file ("Limit.vesk", paddedPreset (presetSizeLimit)), true, whole, "Big" },
        { "a byte over 16 MiB", file ("Huge.vesk", paddedPreset (presetSizeLimit + 1)), true, {} },
        { "a receiver that refuses the preset", good, true, { "begin_preset" }, "", CLAP_PRESET_DISCOVERY_LOCATION_FILE, false },
        { "a missing file", missing, false, {} },
        { "a folder", folderPath, false, {} },
        { "a pipe", pipe, false, {} },
        { "an empty path", "", false, {} },
        { "a relative path", "table/Good.vesk", false, {} },
        { "a path that is not UTF-8", table.getFullPathName().toStdString() + "/\xff.vesk", false, {} },
        { "a null location", std::nullopt, false, {} },
        { "the plug-in kind", good, false, {}, "", CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN },
    };

    TestIndexer indexer;
    const Provider provider { factory, indexer };
    ASSERT_TRUE (provider.init());
    for (const auto& c : cases)
    {
        TestReceiver receiver;
        receiver.acceptPresets = c.accept;
        // A missing location is passed as a null pointer, not as an empty string.
        EXPECT_EQ (provider.metadata (c.location.has_value() ? c.location->c_str() : nullptr, receiver, c.kind), c.result) << c.what;
        // Stops the case when the call list differs, before arguments are compared against the
        // wrong list.
        ASSERT_EQ (receiver.functions(), c.functions) << c.what;
        const auto& calls = receiver.calls;
        // The name is the file's path, not the one inside; no load key.
        const std::vector<std::vector<std::string>> arguments { { c.location.value_or (""), "" }, { "clap", "com.veskaudio.quenz" }, { c.creator } };
        // Only the first three calls have fixed arguments; set_timestamps is checked in the next
        // test.
        for (std::size_t i = 0; i < std::min<std::size_t> (calls.size(), 3); ++i)
            EXPECT_EQ (calls[i].arguments, arguments[i]) << c.what << ", " << calls[i].function;
    }
}

/** The file's birth in seconds since 1970 as its file system records it, if it records it. */
std::optional<std::uint64_t> birthTime (const std::string& path)
{
    struct statx facts
    {
    };
    // STATX_BTIME asks for the birth time. If the call fails, or the file system leaves that bit
    // unset in stx_mask, the time is unknown.
    if (statx (AT_FDCWD, path.c_str(), 0, STATX_BTIME, &facts) != 0 || (facts.stx_mask & STATX_BTIME) == 0)
        return std::nullopt;
    return (std::uint64_t) facts.stx_btime.tv_sec;
}

// Gives a file a known modification time and checks set_timestamps: the first stamp is the file's
// birth, the second its modification, both in whole seconds.
TEST (ClapPresetDiscovery, TimeStampsAreTheFilesOwn)
{
    ClapModule module;
    const auto& factory = discoveryFactory (module);
    DataFolders folders;

    const auto file = write (folders.data().getChildFile ("Stamped.vesk"), presetText ("Stamped"));
    // 2001-09-09 01:46:40 UTC, a second boundary.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time (std::int64_t { 1000000000 } * 1000)));
    const auto path = file.getFullPathName().toStdString();

    TestIndexer indexer;
    const Provider provider { factory, indexer };
    ASSERT_TRUE (provider.init());
    TestReceiver receiver;
    ASSERT_TRUE (provider.metadata (path.c_str(), receiver));
    // set_timestamps is the last call for a good file.
    ASSERT_EQ (receiver.functions().back(), "set_timestamps");
    const auto& stamps = receiver.calls.back().arguments;
    // The time set above, 1000000000 × 1000 milliseconds, comes back as 1000000000 seconds.
    EXPECT_EQ (stamps[1], "1000000000");
    const auto creation = std::stoull (stamps[0]);
    // The birth is the file system's own clock, which on a mounted or virtual file system need
    // not agree with this process's clock to the second; so it is compared with what the file
    // system says, and the modification time above shows it is not the other stamp.
    if (const auto birth = birthTime (path))
        EXPECT_EQ (creation, *birth);
    else
        EXPECT_EQ (creation, 0u) << "no birth time: unknown";
}

TEST (ClapPresetDiscovery, ACrawlFindsEveryPresetOnceAndEachLoads)
{
    ClapModule module;
    DataFolders folders;
    // The six preset paths, sorted, since std::set orders them.
    const auto presets = writeFixtureTree (folders.root());

    const auto report = crawl (discoveryFactory (module));
    auto names = reportedPresets (report);
    std::sort (names.begin(), names.end());
    // Both lists are sorted by std::string order, so equality shows each preset was reported
    // exactly once: a duplicate or a miss would change the list.
    EXPECT_EQ (names, std::vector<std::string> (presets.begin(), presets.end()));
    for (const auto& [path, calls] : report)
        EXPECT_EQ (path.find ("Voice Presets"), std::string::npos) << path;

    // Loading what was found: the instance takes each one.
    TestHost host;
    ClapInstance instance { module, host };
    const auto* presetLoad = instance.extension<clap_plugin_preset_load> (CLAP_EXT_PRESET_LOAD);
    ASSERT_NE (presetLoad, nullptr);
    for (const auto& name : names)
    {
        // The empty load key matches the one begin_preset reported.
        ASSERT_TRUE (presetLoad->from_location (instance.plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE, name.c_str(), "")) << name;
        const auto saved = instance.save();
        // The saved state is read as UTF-16, skipping its first two bytes (the byte-order mark),
        // and then parsed as JSON.
        const auto text = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (saved.data() + 2)),
                                        juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (saved.data() + saved.size())));
        const auto document = nlohmann::json::parse (text.toStdString());
        // For example, ".../Factory/Deep Kit.vesk" must give "Deep Kit", the file's name without
        // its extension.
        EXPECT_EQ (document["non-params"]["preset_state"]["name"], juce::File (name).getFileNameWithoutExtension().toStdString()) << name;
    }
}

TEST (ClapPresetDiscovery, FourCrawlsAtOnceReportTheSame)
{
    ClapModule module;
    DataFolders folders;
    writeFixtureTree (folders.root());
    const auto& factory = discoveryFactory (module);
    // A single crawl gives the reference report of six presets.
    const auto alone = crawl (factory);
    ASSERT_EQ (reportedPresets (alone).size(), 6u);

    // Five rounds of four threads, each crawling through the one shared factory.
    for (int round = 0; round < 5; ++round)
    {
        std::array<CrawlReport, 4> reports;
        std::vector<std::thread> threads;
        for (auto& report : reports)
            threads.emplace_back ([&factory, &report] { report = crawl (factory); });
        for (auto& thread : threads)
            thread.join();
        // Map equality compares every path and every call, so a thread that saw different calls,
        // or calls in a different order, fails.
        for (const auto& report : reports)
            EXPECT_EQ (report, alone) << round;
    }
}

/** Every file and folder below a folder, with sizes and modification times. */
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> listing (const juce::File& folder)
{
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> entries;
    // Records each path's size (0 for folders) and last write time, so a new, removed, resized or
    // rewritten entry changes the map.
    for (const auto& entry : fs::recursive_directory_iterator (folder.getFullPathName().toStdString()))
        entries[entry.path().string()] = { entry.is_regular_file() ? entry.file_size() : 0, entry.last_write_time() };
    return entries;
}

TEST (ClapPresetDiscovery, ACrawlWithoutAnInstanceWritesNothing)
{
    DataFolders folders;
    writeFixtureTree (folders.root());
    // Snapshots are taken before the module is loaded.
    const auto data = listing (folders.data());
    const auto config = listing (folders.config());
    ASSERT_FALSE (data.empty());

    {
        // The crawl runs with DISPLAY unset, and the old value comes back when the block ends.
        const ScopedEnvironment noDisplay { "DISPLAY", nullptr };
        // The module is loaded and unloaded inside this block, so anything written on load, during
        // the crawl or on unload shows up in the listings after it.
        ClapModule module;
        EXPECT_EQ (reportedPresets (crawl (discoveryFactory (module))).size(), 6u);
    }
    // Both folders must have the same entries, sizes and write times as before.
    EXPECT_EQ (listing (folders.data()), data);
    EXPECT_EQ (listing (folders.config()), config);
}
} // namespace
