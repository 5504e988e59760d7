#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>
#include <vector>

/**
 * Files compiled into the binary, looked up by their file names.
 *
 * Each set of files is one flat folder: every file sits at the root under the name it had on disk.
 * The build (qlib_add_resource_set in cmake/ResourceSet.cmake) turns a list of files into a set
 * with its own namespace and a get_filesystem() function, so two sets may hold different files
 * of the same name. A set is built on first use and is read-only afterwards, so any thread may
 * read it.
 */
namespace qlib::resources
{
/** The bytes of one embedded file; they live as long as the process. */
class file
{
public:
    file() = default;
    file (const char* firstByte, const char* pastLastByte) noexcept
        : first (firstByte),
          last (pastLastByte)
    {
    }

    const char* begin() const noexcept { return first; }
    const char* end() const noexcept { return last; }
    std::size_t size() const noexcept { return static_cast<std::size_t> (last - first); }

private:
    const char* first = nullptr;
    const char* last = nullptr;
};

/** One file of a set, as the generated code hands it over. */
struct entry
{
    std::string_view name;
    const char* data = nullptr;
    std::size_t size = 0;
};

class embedded_filesystem
{
public:
    /** Takes the set's files in any order. A name given twice keeps its first file. */
    explicit embedded_filesystem (std::vector<entry> files);

    /**
     * The file of that exact name (case counts). Throws std::system_error with
     * std::errc::no_such_file_or_directory, whose message names the file, when there is none.
     */
    file open (std::string_view name) const;

    bool exists (std::string_view name) const noexcept;

    std::size_t size() const noexcept { return files.size(); }

    /** Iterates the names of the set, in byte order. */
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view*;
        using reference = const std::string_view&;

        const_iterator() = default;
        explicit const_iterator (std::vector<entry>::const_iterator at)
            : position (at)
        {
        }

        reference operator*() const { return position->name; }
        pointer operator->() const { return &position->name; }
        const_iterator& operator++()
        {
            ++position;
            return *this;
        }
        const_iterator operator++ (int)
        {
            auto before = *this;
            ++position;
            return before;
        }
        bool operator== (const const_iterator&) const = default;

    private:
        std::vector<entry>::const_iterator position {};
    };

    const_iterator begin() const noexcept { return const_iterator { files.begin() }; }
    const_iterator end() const noexcept { return const_iterator { files.end() }; }

private:
    const entry* find (std::string_view name) const noexcept;

    std::vector<entry> files; // sorted by name
};
} // namespace qlib::resources
