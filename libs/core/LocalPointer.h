#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace qlib::core
{
/**
 * Holds at most one object of type T (or of a type derived from it) in storage of its own, so
 * a widget can carry a replaceable helper without a heap allocation per binding. The object
 * is built in place with emplace and destroyed by reset, by the next emplace or with the
 * pointer. A type that does not fit the storage is refused at compile time. Not copyable or
 * movable: the object may refer back to its owner.
 */
template <typename T, std::size_t StorageBytes = 64>
class LocalPointer
{
public:
    static constexpr std::size_t storage_bytes = StorageBytes;

    /** Whether an object of type U can live here. */
    template <typename U>
    static constexpr bool fits = sizeof (U) <= StorageBytes && alignof (U) <= alignof (std::max_align_t);

    LocalPointer() noexcept = default;
    ~LocalPointer() { reset(); }

    LocalPointer (const LocalPointer&) = delete;
    LocalPointer& operator= (const LocalPointer&) = delete;

    /** Destroys the current object, if any, then builds a U from the arguments. */
    template <typename U = T, typename... Args>
    U& emplace (Args&&... args)
    {
        static_assert (std::is_base_of_v<T, U> || std::is_same_v<T, U>, "U must be a T");
        static_assert (fits<U>, "the object does not fit the local storage");
        reset();
        auto* object = new (storage) U (std::forward<Args> (args)...);
        pointer = object;
        return *object;
    }

    /** Destroys the object, leaving the pointer empty. */
    void reset() noexcept
    {
        if (pointer == nullptr)
            return;
        // Cleared first: the destructor may look at its owner, which may look at this pointer.
        auto* object = std::exchange (pointer, nullptr);
        object->~T();
    }

    [[nodiscard]] T* get() const noexcept { return pointer; }
    T* operator->() const noexcept { return pointer; }
    T& operator*() const noexcept { return *pointer; }
    explicit operator bool() const noexcept { return pointer != nullptr; }

private:
    alignas (std::max_align_t) std::byte storage[StorageBytes];
    T* pointer = nullptr;
};
} // namespace qlib::core
