/*
 * Keeps one set's embedded files in a vector sorted by name and with no repeated names, so every
 * lookup is a binary search. The constructor establishes that order once. After that, open and
 * exists both go through find: open returns the bytes as a file, or throws when the name is
 * absent.
 */
#include "EmbeddedFilesystem.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace qlib::resources
{
embedded_filesystem::embedded_filesystem (std::vector<entry> filesToKeep)
    : files (std::move (filesToKeep))
{
    const auto byName = [] (const entry& a, const entry& b) { return a.name < b.name; };
    // The sort is stable, so entries with the same name keep their given order, and unique then
    // keeps the first of them. Example: b1, a, b2 sorts to a, b1, b2 and leaves a, b1.
    std::stable_sort (files.begin(), files.end(), byName);
    const auto sameName = [] (const entry& a, const entry& b) { return a.name == b.name; };
    files.erase (std::unique (files.begin(), files.end(), sameName), files.end());
}

const entry* embedded_filesystem::find (std::string_view name) const noexcept
{
    const auto at = std::lower_bound (files.begin(), files.end(), name, [] (const entry& e, std::string_view n) { return e.name < n; });
    // lower_bound gives the first name not below the one asked for, so equality is checked as
    // well: looking up "ab" may land on "abc".
    return at != files.end() && at->name == name ? &*at : nullptr;
}

file embedded_filesystem::open (std::string_view name) const
{
    if (const auto* found = find (name))
        return file { found->data, found->data + found->size };
    throw std::system_error (std::make_error_code (std::errc::no_such_file_or_directory), std::string (name));
}

bool embedded_filesystem::exists (std::string_view name) const noexcept
{
    return find (name) != nullptr;
}
} // namespace qlib::resources
