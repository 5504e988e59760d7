/*
 * Keeps a group's parameters and nested groups in an arena-allocated singly linked list, appended
 * at the tail, and tracks which entries the group still owns. The three constructors differ only
 * in where the arena comes from, and each copies the name into it. connectParametersToProcessor
 * first checks that the whole tree is owned, then registerWith walks it depth first, handing each
 * parameter to the processor and clearing its owned flag. The destructor deletes whatever is still
 * owned, so each parameter is deleted by the group or by the processor, not both.
 */
#include "ParamHolder.h"

#include <cstring>

namespace qlib::params
{
namespace
{
    // The whole plug-in's tree (about 1100 entries of 24 bytes plus names) fits in two blocks.
    constexpr std::size_t rootArenaBlockSize = 16384;

    // Empty text takes no arena space; the copy has no terminator, so the view's size is its only
    // end.
    std::string_view copyIntoArena (core::ChainedArenaAllocator& arena, std::string_view text)
    {
        if (text.empty())
            return {};
        auto* chars = arena.allocate<char> (text.size());
        std::memcpy (chars, text.data(), text.size());
        return { chars, text.size() };
    }
} // namespace

ParamHolder::ParamHolder (std::string_view groupName, bool isOwning)
    : ownArena (std::make_unique<core::ChainedArenaAllocator> (rootArenaBlockSize)),
      arena (ownArena.get()),
      owning (isOwning)
{
    // The name is copied, so the caller's string need not outlive the group.
    name = copyIntoArena (*arena, groupName);
}

ParamHolder::ParamHolder (ParamHolder* parent, std::string_view groupName, bool isOwning)
    : owning (isOwning)
{
    // Without a parent the group becomes a root with an arena of its own.
    if (parent == nullptr)
    {
        ownArena = std::make_unique<core::ChainedArenaAllocator> (rootArenaBlockSize);
        arena = ownArena.get();
    }
    else
    {
        arena = parent->arena;
    }
    name = copyIntoArena (*arena, groupName);
}

ParamHolder::ParamHolder (core::ChainedArenaAllocator& externalArena, std::string_view groupName, bool isOwning)
    : arena (&externalArena),
      owning (isOwning)
{
    name = copyIntoArena (*arena, groupName);
}

ParamHolder::~ParamHolder()
{
    // After connectParametersToProcessor nothing is owned here any more, and the list (which
    // lives in a shared arena) is not touched at all.
    if (numOwned == 0)
        return;

    for (auto* entry = first; entry != nullptr; entry = entry->next)
    {
        if (entry->owned)
        {
            deleteParameter (entry->kind, entry->object);
            entry->owned = false;
        }
    }
    numOwned = 0;
}

void ParamHolder::deleteParameter (Kind kind, void* object) noexcept
{
    switch (kind)
    {
        case Kind::floatParameter:
            // Each cast is to the class addItem stored as void*, so deletion goes through that
            // same pointer type.
            delete static_cast<FloatParameter*> (object);
            break;
        case Kind::choiceParameter:
            delete static_cast<ChoiceParameter*> (object);
            break;
        case Kind::boolParameter:
            delete static_cast<BoolParameter*> (object);
            break;
        case Kind::group:
            break; // groups are never owned by the list
    }
}

void ParamHolder::appendEntry (Kind kind, void* object, bool owned)
{
    // The arena allocation comes before any link or count changes, so if it throws, the list and
    // numOwned are untouched and addItem has not yet released its pointer.
    auto* entry = arena->allocate<Entry> (1);
    *entry = Entry { kind, owned, object, nullptr };

    if (last == nullptr)
        first = entry;
    else
        last->next = entry;
    last = entry;

    if (owned)
        ++numOwned;
}

void ParamHolder::addGroup (ParamHolder& group)
{
    if (group.container != nullptr)
        throw std::logic_error ("ParamHolder::add: the group is already part of another group");

    // The walk starts at this group: after a.add (b), calling b.add (a) finds a as b's container
    // and throws.
    for (const auto* ancestor = this; ancestor != nullptr; ancestor = ancestor->container)
        if (ancestor == &group)
            throw std::logic_error ("ParamHolder::add: a group cannot contain itself");

    appendEntry (Kind::group, static_cast<ParamHolder*> (&group), false);
    group.container = this;
}

int ParamHolder::count() const noexcept
{
    int total = 0;
    for (const auto* entry = first; entry != nullptr; entry = entry->next)
    {
        // Nested groups count their own parameters recursively; a group with none adds 0.
        if (entry->kind == Kind::group)
            total += static_cast<const ParamHolder*> (entry->object)->count();
        else
            ++total;
    }
    return total;
}

bool ParamHolder::allParametersOwned() const noexcept
{
    for (const auto* entry = first; entry != nullptr; entry = entry->next)
    {
        // A tree with no parameters counts as owned.
        if (entry->kind == Kind::group)
        {
            if (! static_cast<const ParamHolder*> (entry->object)->allParametersOwned())
                return false;
        }
        else if (! entry->owned)
        {
            return false;
        }
    }
    return true;
}

void ParamHolder::connectParametersToProcessor (juce::AudioProcessor& processor)
{
    // The whole tree is checked first, so a refusal registers nothing.
    if (! allParametersOwned())
        throw std::logic_error ("ParamHolder::connectParametersToProcessor: every parameter must be owned by its group "
                                "(non-owning group, or parameters already handed over)");

    registerWith (processor);
}

void ParamHolder::registerWith (juce::AudioProcessor& processor)
{
    for (auto* entry = first; entry != nullptr; entry = entry->next)
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        switch (entry->kind)
        {
            case Kind::floatParameter:
                parameter = static_cast<FloatParameter*> (entry->object);
                break;
            case Kind::choiceParameter:
                parameter = static_cast<ChoiceParameter*> (entry->object);
                break;
            case Kind::boolParameter:
                parameter = static_cast<BoolParameter*> (entry->object);
                break;
            case Kind::group:
                static_cast<ParamHolder*> (entry->object)->registerWith (processor);
                continue;
        }

        // The processor owns the parameter from the moment addParameter takes it, even if that
        // call throws, so the group gives it up first.
        entry->owned = false;
        // Once every entry has been registered, numOwned is 0 and the destructor returns early.
        --numOwned;
        processor.addParameter (parameter);
    }
}

void ParamHolder::applyVersionStreaming (const core::Version& version) const
{
    // A parent runs its callback before any nested group's.
    if (versionStreamingCallback)
        versionStreamingCallback (version);

    for (const auto* entry = first; entry != nullptr; entry = entry->next)
        if (entry->kind == Kind::group)
            static_cast<const ParamHolder*> (entry->object)->applyVersionStreaming (version);
}
} // namespace qlib::params
