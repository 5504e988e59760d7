#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <utility>

namespace qlib::core
{
/**
 * A map fixed at compile time: the entries are sorted by key when the map is made (in a
 * constant expression, where a repeated key fails the build) and found by binary search.
 * `at` throws std::out_of_range with the text "unknown key" for a key it does not hold;
 * `find` answers null instead.
 */
template <typename Key, typename Value, std::size_t N, typename Less = std::less<>>
class ConstantMap
{
public:
    using Entry = std::pair<Key, Value>;

    constexpr explicit ConstantMap (std::array<Entry, N> entriesToHold)
        : entries (std::move (entriesToHold))
    {
        std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return Less {}(a.first, b.first); });
        for (std::size_t i = 1; i < N; ++i)
            if (! Less {}(entries[i - 1].first, entries[i].first))
                throw std::invalid_argument ("repeated key"); // a compile error where the map is constexpr
    }

    /** The value of a key, or null. */
    template <typename K>
    [[nodiscard]] constexpr const Value* find (const K& key) const noexcept
    {
        const auto found = std::lower_bound (entries.begin(), entries.end(), key, [] (const Entry& e, const K& k) { return Less {}(e.first, k); });
        if (found == entries.end() || Less {}(key, found->first))
            return nullptr;
        return &found->second;
    }

    template <typename K>
    [[nodiscard]] constexpr const Value& at (const K& key) const
    {
        if (const auto* value = find (key))
            return *value;
        throw std::out_of_range ("unknown key");
    }

    template <typename K>
    [[nodiscard]] constexpr bool contains (const K& key) const noexcept
    {
        return find (key) != nullptr;
    }

    [[nodiscard]] static constexpr std::size_t size() noexcept { return N; }
    [[nodiscard]] constexpr auto begin() const noexcept { return entries.begin(); }
    [[nodiscard]] constexpr auto end() const noexcept { return entries.end(); }

private:
    std::array<Entry, N> entries;
};

/** Deduces the size: make_constant_map<K, V> ({ { k, v }, ... }). */
template <typename Key, typename Value, std::size_t N>
constexpr ConstantMap<Key, Value, N> make_constant_map (const std::pair<Key, Value> (&entries)[N])
{
    return ConstantMap<Key, Value, N> { std::to_array (entries) };
}
} // namespace qlib::core
