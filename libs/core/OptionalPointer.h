#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <utility>

namespace qlib::core
{
/**
 * A pointer that either owns its object or merely refers to one owned elsewhere.
 *
 * Lets a class accept an object from its caller (borrowed) or make its own
 * (owned) without two code paths. An owned object is deleted exactly once:
 * when the pointer is destroyed, re-targeted, or moved-over. Move-only.
 */
template <typename T>
class OptionalPointer
{
public:
    OptionalPointer() noexcept = default;

    OptionalPointer (T* p, bool owning) noexcept
    {
        if (owning)
            setOwning (p);
        else
            setNonOwning (p);
    }

    template <typename... Args>
    explicit OptionalPointer (std::in_place_t, Args&&... args)
        : owned (std::make_unique<T> (std::forward<Args> (args)...)),
          pointer (owned.get())
    {
    }

    template <typename U>
        requires std::convertible_to<U*, T*>
    OptionalPointer (std::unique_ptr<U>&& p) noexcept // NOLINT(google-explicit-constructor)
        : owned (std::move (p)),
          pointer (owned.get())
    {
    }

    OptionalPointer (const OptionalPointer&) = delete;
    OptionalPointer& operator= (const OptionalPointer&) = delete;

    OptionalPointer (OptionalPointer&& other) noexcept
        : owned (std::move (other.owned)),
          pointer (std::exchange (other.pointer, nullptr))
    {
    }

    OptionalPointer& operator= (OptionalPointer&& other) noexcept
    {
        if (this != &other)
        {
            owned = std::move (other.owned);
            pointer = std::exchange (other.pointer, nullptr);
        }
        return *this;
    }

    ~OptionalPointer() = default;

    /** Takes ownership of p, deleting any object owned before (unless it is p itself). */
    void setOwning (T* p) noexcept
    {
        if (p != owned.get())
            owned.reset (p);
        pointer = p;
    }

    /**
     * Refers to p without owning it, deleting any object owned before.
     * If p is the very object owned now, ownership passes to the caller as with
     * release(): deleting it here would leave this pointer dangling.
     */
    void setNonOwning (T* p) noexcept
    {
        if (p != nullptr && p == owned.get())
            (void) owned.release();
        else
            owned.reset();
        pointer = p;
    }

    /** Gives up ownership (the caller must delete the object) but keeps pointing at it. */
    [[nodiscard]] T* release() noexcept
    {
        (void) owned.release();
        return pointer;
    }

    /** Deletes the owned object, if any, and becomes null. */
    void reset() noexcept
    {
        owned.reset();
        pointer = nullptr;
    }

    [[nodiscard]] T* get() const noexcept { return pointer; }
    T* operator->() const noexcept { return pointer; }
    T& operator*() const noexcept { return *pointer; }
    explicit operator bool() const noexcept { return pointer != nullptr; }
    [[nodiscard]] bool isOwner() const noexcept { return owned != nullptr; }

    friend bool operator== (const OptionalPointer& p, std::nullptr_t) noexcept { return p.pointer == nullptr; }
    friend bool operator== (const OptionalPointer& p, const T* other) noexcept { return p.pointer == other; }

private:
    std::unique_ptr<T> owned;
    T* pointer = nullptr;
};
} // namespace qlib::core
