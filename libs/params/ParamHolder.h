#pragma once

#include "BoolParameter.h"
#include "ChoiceParameter.h"
#include "FloatParameter.h"

#include <core/ChainedArenaAllocator.h>
#include <core/OptionalPointer.h>
#include <core/Version.h>

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <ranges>
#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace qlib::params
{
class ParamHolder;

namespace detail
{
    template <typename T>
    struct IsOptionalPointer : std::false_type
    {
    };

    template <typename T>
    struct IsOptionalPointer<core::OptionalPointer<T>> : std::true_type
    {
        using Pointee = T;
    };

    template <typename T>
    concept HeldParameter = std::derived_from<T, FloatParameter>
                            || std::derived_from<T, ChoiceParameter>
                            || std::derived_from<T, BoolParameter>;

    template <typename T>
    concept ParameterPointer = IsOptionalPointer<T>::value && HeldParameter<typename IsOptionalPointer<T>::Pointee>;

    template <typename T>
    concept GroupPointer = IsOptionalPointer<T>::value
                           && std::derived_from<typename IsOptionalPointer<T>::Pointee, ParamHolder>;

    template <typename T>
    concept ParameterPointerRange = std::ranges::range<T> && ParameterPointer<std::ranges::range_value_t<T>>;
} // namespace detail

/**
 * A named group of parameters: float, choice and bool parameters and nested groups, kept in
 * one list in the order they were added. That order is the host's order: connecting the root
 * group to the processor walks the tree depth first, each nested group complete at the place
 * where it was added.
 *
 * Ownership of a parameter moves in two steps. A definition makes it into an owning
 * core::OptionalPointer member; add() on an owning group takes the ownership over (the member
 * keeps pointing at the parameter); connectParametersToProcessor() hands it to the processor.
 * Each parameter is therefore deleted exactly once, by whoever owns it last. A non-owning group
 * only refers to its parameters.
 *
 * Storage: the list and the name live in an arena. A root group owns one; a nested group
 * shares its parent's, so the parent must outlive it (as it does when the nested group is a
 * member of the structure that begins with the parent). A group may also draw on an arena
 * its owner provides.
 *
 * Groups are neither copyable nor movable: nested groups keep their parent's address, parents
 * list their children's addresses, and structures built on a group hand out pointers to their
 * members. Everything here runs on the message thread.
 */
class ParamHolder
{
public:
    /** A root group with an arena of its own. */
    explicit ParamHolder (std::string_view name = {}, bool isOwning = true);

    /** A nested group: it draws on parent's arena. parent must outlive it. */
    explicit ParamHolder (ParamHolder* parent, std::string_view name = {}, bool isOwning = true);

    /** A group drawing on an arena its owner provides, which must outlive the group. */
    explicit ParamHolder (core::ChainedArenaAllocator& arena, std::string_view name = {}, bool isOwning = true);

    virtual ~ParamHolder();

    ParamHolder (const ParamHolder&) = delete;
    ParamHolder& operator= (const ParamHolder&) = delete;
    ParamHolder (ParamHolder&&) = delete;
    ParamHolder& operator= (ParamHolder&&) = delete;

    /**
     * Appends, in argument order:
     * - a parameter held in a core::OptionalPointer member: an owning group takes over the
     *   pointer's ownership, if it has it; the pointer keeps pointing at the parameter;
     * - a nested group (a ParamHolder, or an OptionalPointer to one): listed by reference;
     *   whoever holds the group keeps it;
     * - a range of OptionalPointer members (an array, a struct with begin() and end()), each
     *   appended in range order as above.
     * Throws std::logic_error when a group would be added twice or into itself (directly or
     * through a nested group), which would register its parameters twice.
     * Only the arena can fail to allocate; then nothing of the failing item has changed hands.
     */
    template <typename... Items>
    void add (Items&... items)
    {
        (addItem (items), ...);
    }

    /** Number of parameters reachable from this group, nested groups included. */
    [[nodiscard]] int count() const noexcept;

    [[nodiscard]] std::string_view getName() const noexcept { return name; }
    [[nodiscard]] bool isOwning() const noexcept { return owning; }
    [[nodiscard]] core::ChainedArenaAllocator& getArena() const noexcept { return *arena; }

    /**
     * Calls fn (parameter, index) for every parameter reachable from this group, depth first
     * in insertion order, with index counting from 0. The parameter comes as the most specific
     * of FloatParameter&, ChoiceParameter& or BoolParameter&, so fn may be generic or take
     * a juce::RangedAudioParameter&.
     */
    template <typename Fn>
    void doForAllParameters (Fn&& fn) const
    {
        std::size_t index = 0;
        visitParameters (fn, index);
    }

    /**
     * Calls fn (parameter, index) for the parameters added to this group itself, in insertion
     * order, with index counting them from 0; nested groups are passed over, not entered. The
     * parameter comes as in doForAllParameters.
     */
    template <typename Fn>
    void doForOwnParameters (Fn&& fn) const
    {
        std::size_t index = 0;
        for (auto* entry = first; entry != nullptr; entry = entry->next)
            if (entry->kind != Kind::group)
                visitParameter (*entry, fn, index);
    }

    /**
     * Registers every parameter reachable from this group with the processor, depth first in
     * insertion order; each gets as its index the number of parameters the processor had before
     * it, and the processor becomes its owner (the groups keep referring to it).
     * Every parameter must be owned by its group at this point: a parameter the tree only refers
     * to belongs to someone else, and handing it to the processor would delete it twice. In that
     * case std::logic_error is thrown before anything is registered.
     */
    void connectParametersToProcessor (juce::AudioProcessor& processor);

    /** Run by applyVersionStreaming with the version of the state being loaded. */
    std::function<void (const core::Version&)> versionStreamingCallback;

    /** Runs this group's versionStreamingCallback (if any), then the nested groups' in entry order. */
    void applyVersionStreaming (const core::Version& version) const;

private:
    enum class Kind : unsigned char
    {
        floatParameter,
        choiceParameter,
        boolParameter,
        group
    };

    struct Entry
    {
        Kind kind;
        bool owned;
        void* object; // the most specific of FloatParameter, ChoiceParameter, BoolParameter, ParamHolder
        Entry* next;
    };

    template <typename T>
    static constexpr Kind kindOf()
    {
        if constexpr (std::derived_from<T, FloatParameter>)
            return Kind::floatParameter;
        else if constexpr (std::derived_from<T, ChoiceParameter>)
            return Kind::choiceParameter;
        else
            return Kind::boolParameter;
    }

    template <typename T>
    void addItem (core::OptionalPointer<T>& pointer)
        requires detail::HeldParameter<T>
    {
        if (pointer.get() == nullptr)
            throw std::logic_error ("ParamHolder::add: empty parameter pointer");

        using Base = std::conditional_t<kindOf<T>() == Kind::floatParameter,
                                        FloatParameter,
                                        std::conditional_t<kindOf<T>() == Kind::choiceParameter, ChoiceParameter, BoolParameter>>;
        auto* parameter = static_cast<Base*> (pointer.get());
        const bool takeOwnership = owning && pointer.isOwner();
        appendEntry (kindOf<T>(), parameter, takeOwnership);
        if (takeOwnership)
            (void) pointer.release();
    }

    template <typename G>
    void addItem (core::OptionalPointer<G>& pointer)
        requires std::derived_from<G, ParamHolder>
    {
        if (pointer.get() == nullptr)
            throw std::logic_error ("ParamHolder::add: empty group pointer");
        addGroup (*pointer);
    }

    template <typename G>
    void addItem (G& group)
        requires std::derived_from<G, ParamHolder>
    {
        addGroup (group);
    }

    template <typename R>
    void addItem (R& range)
        requires detail::ParameterPointerRange<R>
    {
        for (auto& pointer : range)
            addItem (pointer);
    }

    void addGroup (ParamHolder& group);
    void appendEntry (Kind kind, void* object, bool owned);
    static void deleteParameter (Kind kind, void* object) noexcept;
    bool allParametersOwned() const noexcept;

    template <typename Fn>
    void visitParameters (Fn& fn, std::size_t& index) const
    {
        for (auto* entry = first; entry != nullptr; entry = entry->next)
        {
            if (entry->kind == Kind::group)
                static_cast<const ParamHolder*> (entry->object)->visitParameters (fn, index);
            else
                visitParameter (*entry, fn, index);
        }
    }

    /** Calls fn with the parameter of a parameter entry, as its most specific class. */
    template <typename Fn>
    static void visitParameter (const Entry& entry, Fn& fn, std::size_t& index)
    {
        switch (entry.kind)
        {
            case Kind::floatParameter:
                fn (*static_cast<FloatParameter*> (entry.object), index++);
                break;
            case Kind::choiceParameter:
                fn (*static_cast<ChoiceParameter*> (entry.object), index++);
                break;
            case Kind::boolParameter:
                fn (*static_cast<BoolParameter*> (entry.object), index++);
                break;
            case Kind::group:
                break;
        }
    }

    void registerWith (juce::AudioProcessor& processor);

    std::unique_ptr<core::ChainedArenaAllocator> ownArena;
    core::ChainedArenaAllocator* arena = nullptr;
    std::string_view name;
    bool owning = true;
    const ParamHolder* container = nullptr; // the group this one was added to
    Entry* first = nullptr;
    Entry* last = nullptr;
    int numOwned = 0; // owned entries: the destructor reads the arena only when this is not 0
};
} // namespace qlib::params
