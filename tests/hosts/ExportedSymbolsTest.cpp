// What each built module exports, as `nm -D --defined-only` lists it: its entry points and
// nothing else. A host that loads plug-ins with global visibility would otherwise let one plug-in
// bind to another's copy of a library (our own, nlohmann, spdlog, moodycamel...).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace
{
/** The names of the module's defined dynamic symbols. */
std::set<std::string> exportedSymbolsOf (const std::string& path)
{
    std::set<std::string> names;
    const auto command = "nm -D --defined-only '" + path + "'";
    const std::unique_ptr<FILE, int (*) (FILE*)> listing (popen (command.c_str(), "r"), pclose);
    if (listing == nullptr)
        return names;
    char line[4096];
    while (fgets (line, sizeof (line), listing.get()) != nullptr)
    {
        // "address type name"
        std::istringstream fields (line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            names.insert (name);
    }
    return names;
}
} // namespace

TEST (ExportedSymbols, EachModuleExportsItsEntryPointsAlone)
{
    struct Case
    {
        const char* path;
        std::set<std::string> entryPoints;
    };
    for (const auto& c : {
             Case { QUENZ_VST3_MODULE, { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
             Case { QUENZ_VST2_MODULE, { "VSTPluginMain", "main" } },
             Case { QUENZ_CLAP_MODULE, { "clap_entry" } },
         })
    {
        const auto exported = exportedSymbolsOf (c.path);
        EXPECT_EQ (exported, c.entryPoints) << c.path << ": " << exported.size() << " symbols";
    }
}
