/*
 * Builds the in-memory catalogue of packs and presets from the presets root, and keeps pack user
 * tags and preset colour tags in a JSON metadata file keyed by full path. A scan saves pending
 * tags, reads the metadata back and lists the pack folders. It then builds pack and preset records
 * in the database's arena, sorts them, links them both ways, writes the metadata again and signals
 * databaseUpdated. Slot 0 of the pack array is a pseudo-pack holding the settings folder's INIT
 * preset; real packs start at index 1. PackImages resolves each pack's thumbnail and copies a
 * stock image when none exists.
 */
#include "PresetDatabase.h"

#include "PackFolderNames.h"
#include "FolderListing.h"
#include "PresetFile.h"

#include <state/FileAccess.h>
#include <state/SettingsFolder.h>

#include <plugin/Logger.h>
#include <state/JsonParsing.h>
#include <state/TextCodec.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenz::presets
{
namespace
{
    // Held weakly, so the shared instance lives only while some caller keeps its shared_ptr. The
    // spin lock guards the check-and-create in getSharedInstance.
    std::weak_ptr<PresetDatabase> sharedDatabase;
    juce::SpinLock sharedDatabaseLock;

    // Indexed by the numeric value of PresetColourTag; these words are what the metadata file
    // stores.
    constexpr std::array<std::string_view, 4> colourTagTexts { "grey", "yellow", "orange", "red" };

    /** Far beyond any real catalogue (a hundred thousand presets take a few megabytes). */
    constexpr std::size_t maxMetadataBytes = std::size_t { 64 } << 20;



    // sizeInBytes counts the terminating zero, hence the -1. The copy lives in the arena, so the
    // view stays valid as long as the arena's memory does.
    std::string_view copyPath (qlib::core::ChainedArenaAllocator& arena, const juce::String& text)
    {
        const auto utf8 = text.toUTF8();
        return qlib::core::copyText (arena, std::string_view { utf8.getAddress(), utf8.sizeInBytes() - 1 });
    }

    /** The metadata as an object; anything unreadable is logged and counts as empty. */
    nlohmann::json loadMetadata()
    {
        try
        {
            const auto bytes = readFileBounded (PresetDatabase::getMetadataFile(), maxMetadataBytes);
            // Decoding to UTF-8 before parsing lets the UTF-16LE file written by saveMetadata be
            // read back.
            auto document = qlib::state::parseJson (qlib::state::text::decodeToUtf8 (bytes.data(), bytes.size()));
            if (document.is_object())
                return document;
            // A null document falls back silently, while any other non-object type is logged
            // first; both give the empty object.
            if (! document.is_null())
                qlib::plugin::log ("Error loading preset metadata: the document is {}, not an object", document.type_name());
        }
        catch (const std::exception& e)
        {
            qlib::plugin::log ("Error loading preset metadata: {}", e.what());
        }
        return nlohmann::json::object();
    }

    /** metadata[key], or null when there is no such entry. */
    const nlohmann::json& metadataEntry (const nlohmann::json& metadata, std::string_view key)
    {
        // A static null value lets a missing key return a reference that outlives the call.
        static const nlohmann::json none;
        const auto found = metadata.find (key);
        return found == metadata.end() ? none : *found;
    }

    bool readPackUserTag (const nlohmann::json& entry)
    {
        if (! entry.is_object())
            return false;
        const auto flag = entry.find ("pack_user_tag");
        // Only a real boolean true counts; a missing flag, a string or a number reads as false.
        return flag != entry.end() && flag->is_boolean() && flag->get<bool>();
    }

    /** "Factory" before every other pack, the others by the bytes of their names. */
    bool packComesFirst (const PresetDatabase::PackInfo& a, const PresetDatabase::PackInfo& b)
    {
        const bool aFactory = a.name == factoryPackName;
        const bool bFactory = b.name == factoryPackName;
        if (aFactory != bFactory)
            return aFactory;
        return a.name < b.name; // std::string_view compares bytes as unsigned
    }

    bool presetComesFirst (const PresetDatabase::PresetInfo& a, const PresetDatabase::PresetInfo& b)
    {
        // Equal names fall back to the path, so duplicate names in one pack sort the same way on
        // every scan.
        if (a.name != b.name)
            return a.name < b.name;
        return a.path < b.path;
    }

    template <typename Record>
    void link (Record* records, std::size_t count)
    {
        // Neighbours are linked both ways; the first record's previous and the last record's next
        // are left as constructed.
        for (std::size_t i = 0; i + 1 < count; ++i)
        {
            records[i].next = records + i + 1;
            records[i + 1].previous = records + i;
        }
    }

    /** The images of the thumbnails folder, and the copying of the stock image for new packs. */
    class PackImages
    {
    public:
        PackImages()
            : folder (getSettingsFolder().getChildFile ("thumbnails"))
        {
            // A sorted set keeps one stem's files together, for example every name starting
            // "Drums.", for the case-insensitive search.
            for (const auto& entry : listFolder (folder))
                if (! entry.isFolder && entry.validName)
                    names.insert (entry.name);
        }

        /**
         * The image for a pack: its name with ".png", ".jpeg" or ".jpg", in this order, the
         * extension in any letter case (the exact case first); else a copy of the stock image
         * made under the ".png" name, whose path counts whether or not the copy succeeded.
         */
        juce::String find (std::string_view packName)
        {
            for (const auto extension : { std::string_view { "png" }, std::string_view { "jpeg" }, std::string_view { "jpg" } })
                if (const auto found = findWithExtension (packName, extension); ! found.empty())
                    return getChildByName (folder, found).getFullPathName();

            // Recording the name means a second lookup of the same pack finds the file and does
            // not copy again, even if the copy failed.
            const auto name = std::string (packName) + ".png";
            const auto target = getChildByName (folder, name);
            copyStockImage (target);
            names.insert (name);
            return target.getFullPathName();
        }

    private:
        std::string_view findWithExtension (std::string_view packName, std::string_view extension) const
        {
            auto exact = std::string (packName);
            exact += '.';
            const auto stemLength = exact.size();
            exact += extension;
            if (const auto found = names.find (exact); found != names.end())
                return *found;

            // Other letter cases of the extension: they sort right after the stem and its dot.
            for (auto it = names.lower_bound (exact.substr (0, stemLength)); it != names.end(); ++it)
            {
                const std::string_view candidate { *it };
                if (candidate.substr (0, stemLength) != std::string_view { exact }.substr (0, stemLength))
                    break;
                if (equalsIgnoringAsciiCase (candidate.substr (stemLength), extension))
                    return candidate;
            }
            return {};
        }

        void copyStockImage (const juce::File& target)
        {
            try
            {
                if (! stockImageRead)
                {
                    // The flag is set before reading, so a missing or unreadable stock image is
                    // tried once per PackImages. stockImage then stays empty, and each later copy
                    // logs "the stock image is missing".
                    stockImageRead = true;
                    stockImage = readFileBounded (folder.getChildFile ("_DEFAULT.png"), maxImageBytes);
                }
                if (stockImage.empty())
                    throw std::runtime_error ("the stock image is missing");
                replaceFileAtomically (target, stockImage);
            }
            catch (const std::exception& e)
            {
                qlib::plugin::log ("Unable to copy the stock pack image to {}: {}", target.getFullPathName().toStdString(), e.what());
            }
        }

        // 16 shifted left by 20 is 16,777,216 bytes.
        static constexpr std::size_t maxImageBytes = std::size_t { 16 } << 20;

        juce::File folder;
        std::set<std::string, std::less<>> names;
        std::string stockImage;
        bool stockImageRead = false;
    };
} // namespace

std::string_view getColourTagText (PresetColourTag tag) noexcept
{
    const auto index = static_cast<std::uint32_t> (tag);
    // An out-of-range tag reads as "grey", the first text.
    return index < colourTagTexts.size() ? colourTagTexts[index] : colourTagTexts[0];
}

PresetColourTag readColourTag (const nlohmann::json& entry, PresetColourTag fallback) noexcept
{
    if (! entry.is_object())
        return fallback;
    const auto member = entry.find ("colour_tag");
    if (member == entry.end() || ! member->is_string())
        return fallback;

    const auto& text = member->get_ref<const std::string&>();
    for (std::size_t i = 0; i < colourTagTexts.size(); ++i)
        if (text == colourTagTexts[i])
            return static_cast<PresetColourTag> (i);
    // A string that names no known colour gives grey, not the fallback; the fallback covers only a
    // missing or non-string member.
    return PresetColourTag::grey;
}

PresetDatabase::PresetDatabase() = default;

PresetDatabase::~PresetDatabase()
{
    // Tags set since the last scan are written before the signal's slots are dropped; nothing is
    // written if no scan ever ran.
    saveMetadata();
    presetUpdated.disconnect_all();
}

std::shared_ptr<PresetDatabase> PresetDatabase::getSharedInstance()
{
    const juce::SpinLock::ScopedLockType lock { sharedDatabaseLock };
    // A live instance is returned as is. Once every holder has released it, the next call builds a
    // new, empty database.
    if (auto existing = sharedDatabase.lock())
        return existing;

    auto created = std::make_shared<PresetDatabase>();
    sharedDatabase = created;
    return created;
}

juce::File PresetDatabase::getMetadataFile()
{
    return getSettingsFolder().getChildFile ("custom_tags/presets_metadata.json");
}

void PresetDatabase::rescan()
{
    scanFolder (getPresetsRoot());
}

void PresetDatabase::scanFolder (const juce::File& root)
{
    // Tags set in memory since the last scan go to the file first, which this scan reads back.
    if (numPacks > 0)
        saveMetadata();
    const auto metadata = loadMetadata();

    // The pack folders, in the order the file system lists them.
    std::vector<std::string> packNames;
    for (auto& entry : listFolder (root))
    {
        if (! entry.isFolder || entry.name == voicePresetsFolderName)
            continue;
        if (! entry.validName)
        {
            qlib::plugin::log ("Skipping a folder whose name is not valid UTF-8: {}", entry.printablePath);
            continue;
        }
        packNames.push_back (std::move (entry.name));
    }

    // One slot more than the folders because slot 0 is the INIT pseudo-pack, so three pack folders
    // give four records.
    const auto numNewPacks = packNames.size() + 1;
    auto* newPacks = arena.allocate<PackInfo> (numNewPacks);
    for (std::size_t i = 0; i < numNewPacks; ++i)
        new (newPacks + i) PackInfo {};

    PackImages images;
    for (std::size_t i = 0; i < packNames.size(); ++i)
    {
        auto& pack = newPacks[i + 1];
        const auto folder = getChildByName (root, packNames[i]);
        pack.name = qlib::core::copyText (arena, packNames[i]);
        pack.path = copyPath (arena, folder.getFullPathName());
        // The stored flag is looked up by the pack's full folder path, not its name, and is
        // overwritten below for every pack except Factory.
        pack.pack_user_tag = readPackUserTag (metadataEntry (metadata, pack.path));
        pack.thumbnail = copyPath (arena, images.find (pack.name));
    }

    // Sorting starts at index 1 so the INIT slot stays first; Factory then leads the real packs.
    std::sort (newPacks + 1, newPacks + numNewPacks, packComesFirst);
    link (newPacks, numNewPacks);
    packs = newPacks;
    numPacks = numNewPacks;

    // The INIT pseudo-pack: the one preset of the settings folder, when it exists.
    if (const auto initFile = getSettingsFolder().getChildFile ("INIT.vesk"); initFile.existsAsFile())
    {
        auto* init = arena.allocate<PresetInfo> (1);
        new (init) PresetInfo {};
        init->pack = packs;
        init->path = copyPath (arena, initFile.getFullPathName());
        packs[0].presets = init;
        packs[0].numPresets = 1;
        try
        {
            readPresetFileHeader (initFile, *init, arena);
        }
        catch (const std::exception& e)
        {
            // The INIT preset stays listed, nameless: it is the one preset every kit starts from.
            qlib::plugin::log ("Failed to scan corrupt preset file: {}, Error: {}", initFile.getFullPathName().toStdString(), e.what());
        }
        init->colourTag = readColourTag (metadataEntry (metadata, init->path), PresetColourTag::grey);
    }
    else
    {
        qlib::plugin::log ("WARNING: INIT preset is missing!");
    }

    std::vector<PresetInfo> found;
    for (std::size_t p = 1; p < numPacks; ++p)
    {
        auto& pack = packs[p];
        // The pack path was copied from getFullPathName, so it turns back into the same File here.
        const auto folder = juce::File (juce::String::fromUTF8 (pack.path.data(), (int) pack.path.size()));

        found.clear();
        for (const auto& entry : listFolder (folder))
        {
            if (entry.isFolder || ! hasPresetExtension (entry.name))
                continue;
            if (! entry.validName)
            {
                qlib::plugin::log ("Skipping a preset file whose name is not valid UTF-8: {}", entry.printablePath);
                continue;
            }

            PresetInfo preset;
            preset.pack = &pack;
            const auto file = getChildByName (folder, entry.name);
            preset.path = copyPath (arena, file.getFullPathName());
            try
            {
                // Unlike INIT, a preset whose header cannot be read is left out of the pack.
                readPresetFileHeader (file, preset, arena);
            }
            catch (const std::exception& e)
            {
                qlib::plugin::log ("Failed to scan corrupt preset file: {}, Error: {}", file.getFullPathName().toStdString(), e.what());
                continue;
            }
            preset.colourTag = readColourTag (metadataEntry (metadata, preset.path), PresetColourTag::grey);
            found.push_back (preset);
        }

        std::sort (found.begin(), found.end(), presetComesFirst);
        if (! found.empty())
        {
            // The sorted presets are copied into arena memory and linked. An empty pack keeps its
            // presets pointer as constructed, with a count of 0.
            pack.presets = arena.allocate<PresetInfo> (found.size());
            for (std::size_t i = 0; i < found.size(); ++i)
                new (pack.presets + i) PresetInfo { found[i] };
            link (pack.presets, found.size());
        }
        pack.numPresets = found.size();
    }

    // Only "Factory" keeps the flag the metadata stores for it.
    for (std::size_t p = 1; p < numPacks; ++p)
        if (packs[p].name != factoryPackName)
            packs[p].pack_user_tag = true;

    // Saving after the scan writes the tags as this scan now holds them, including the forced user
    // tags.
    saveMetadata();
    databaseUpdated();
}

void PresetDatabase::saveMetadata()
{
    // Before the first scan there is nothing to write, which also keeps the file from being
    // overwritten by an empty catalogue.
    if (numPacks == 0 || packs == nullptr)
        return;

    try
    {
        // The whole object is rebuilt from memory, so entries for paths no longer scanned drop out
        // of the file.
        auto object = nlohmann::json::object();
        for (std::size_t p = 0; p < numPacks; ++p)
        {
            const auto& pack = packs[p];
            object[std::string (pack.path)] = { { "pack_user_tag", pack.pack_user_tag } };
            for (std::size_t i = 0; i < pack.numPresets; ++i)
            {
                const auto& preset = pack.presets[i];
                object[std::string (preset.path)] = { { "colour_tag", std::string (getColourTagText (preset.colourTag)) } };
            }
        }

        // dump indents by four spaces and replaces invalid UTF-8 instead of throwing.
        const auto text = object.dump (4, ' ', false, nlohmann::json::error_handler_t::replace);
        // The file is written as UTF-16LE through replaceFileAtomically; failures here are only
        // logged.
        replaceFileAtomically (getMetadataFile(), qlib::state::text::utf8ToUtf16LE (text, true));
    }
    catch (const std::exception& e)
    {
        qlib::plugin::log ("Error saving preset metadata: {}", e.what());
    }
}
} // namespace quenz::presets
