#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

/**
 * Signals and slots.
 *
 * A signal keeps an ordered list of slots. Emitting it calls every slot synchronously, in the
 * order they were connected. Emission allocates nothing (it only copies shared pointers), so a
 * signal may be emitted on the audio thread. Connecting allocates.
 *
 * A slot may connect or disconnect slots (itself included) while the signal is being emitted:
 * - a slot disconnected during an emission, and not called yet, is not called;
 * - a slot connected during an emission is first called by the next emission.
 * A slot may even destroy the signal; the emission then stops after that slot.
 *
 * A signal and its connections belong to one thread at a time: nothing here is locked.
 */
namespace qlib::signals
{
namespace detail
{
    /** What a connection handle refers to: one slot of one signal. */
    class slot_base
    {
    public:
        virtual ~slot_base() = default;
        virtual void disconnect() noexcept = 0;
        [[nodiscard]] virtual bool is_connected() const noexcept = 0;
    };
} // namespace detail

/** A handle to one connected slot. Copyable; it does not keep the slot connected. */
class connection
{
public:
    connection() noexcept = default;
    explicit connection (std::weak_ptr<detail::slot_base> slotToRefer) noexcept
        : slot (std::move (slotToRefer))
    {
    }

    /** True while the slot is connected to a signal that still exists. */
    [[nodiscard]] bool is_connected() const noexcept
    {
        const auto s = slot.lock();
        return s != nullptr && s->is_connected();
    }

    /** Disconnects the slot; harmless when it is already disconnected or the signal is gone. */
    void disconnect() noexcept
    {
        if (const auto s = slot.lock())
            s->disconnect();
        slot.reset();
    }

private:
    std::weak_ptr<detail::slot_base> slot;
};

/** A connection that disconnects its slot when it is destroyed or assigned over. Move-only. */
class scoped_connection : public connection
{
public:
    scoped_connection() noexcept = default;
    scoped_connection (connection c) noexcept // NOLINT(google-explicit-constructor)
        : connection (std::move (c))
    {
    }

    ~scoped_connection() { disconnect(); }

    scoped_connection (const scoped_connection&) = delete;
    scoped_connection& operator= (const scoped_connection&) = delete;

    scoped_connection (scoped_connection&& other) noexcept
        : connection (other.release())
    {
    }

    scoped_connection& operator= (scoped_connection&& other) noexcept
    {
        if (this != &other)
        {
            disconnect();
            connection::operator= (other.release());
        }
        return *this;
    }

    scoped_connection& operator= (connection c) noexcept
    {
        disconnect();
        connection::operator= (std::move (c));
        return *this;
    }

    /** Gives up the duty to disconnect: the slot stays connected. */
    [[nodiscard]] connection release() noexcept
    {
        connection c = *this;
        connection::operator= (connection {});
        return c;
    }
};

/** Keeps any number of connections and disconnects them all when it is destroyed. */
class scoped_connection_container
{
public:
    scoped_connection_container() = default;
    ~scoped_connection_container() { disconnect(); }

    scoped_connection_container (const scoped_connection_container&) = delete;
    scoped_connection_container& operator= (const scoped_connection_container&) = delete;
    scoped_connection_container (scoped_connection_container&&) noexcept = default;
    scoped_connection_container& operator= (scoped_connection_container&& other) noexcept
    {
        if (this != &other)
        {
            disconnect();
            connections = std::move (other.connections);
        }
        return *this;
    }

    void append (connection c) { connections.emplace_back (std::move (c)); }

    scoped_connection_container& operator+= (connection c)
    {
        append (std::move (c));
        return *this;
    }

    /** Disconnects every connection held, in the order they were added, and forgets them. */
    void disconnect() noexcept
    {
        auto held = std::move (connections);
        connections.clear();
        for (auto& c : held)
            c.disconnect();
    }

    [[nodiscard]] std::size_t size() const noexcept { return connections.size(); }
    [[nodiscard]] bool empty() const noexcept { return connections.empty(); }

private:
    std::vector<scoped_connection> connections;
};

template <typename Signature>
class signal;

/** A signal whose slots take Args. */
template <typename... Args>
class signal<void (Args...)>
{
public:
    using slot_type = std::function<void (Args...)>;

    signal()
        : core (std::make_shared<Core>())
    {
    }
    ~signal() { core->disconnect_all(); }

    signal (const signal&) = delete;
    signal& operator= (const signal&) = delete;

    /** The moved-from signal is left empty but usable. The connections move along. */
    signal (signal&& other)
        : core (std::exchange (other.core, std::make_shared<Core>()))
    {
    }
    signal& operator= (signal&& other)
    {
        if (this != &other)
        {
            core->disconnect_all();
            core = std::exchange (other.core, std::make_shared<Core>());
        }
        return *this;
    }

    /** Appends a slot. An empty slot is accepted and never called. */
    connection connect (slot_type slot)
    {
        auto node = std::make_shared<Node> (std::move (slot), core->nextId++, core.get());
        node->prev = core->tail;
        core->tail->next = node;
        core->tail = node.get();
        ++core->count;
        return connection { std::weak_ptr<detail::slot_base> { std::static_pointer_cast<detail::slot_base> (node) } };
    }

    /** Calls every connected slot in connection order. Allocation-free. */
    void operator() (Args... args) const
    {
        // Holding the core keeps the list alive even if a slot destroys this signal.
        const std::shared_ptr<Core> keep = core;
        const auto lastId = keep->nextId - 1;
        std::shared_ptr<Node> node = keep->head->next;
        while (node != nullptr && node->id <= lastId)
        {
            if (node->connected && node->slot)
                node->slot (args...);
            node = node->next;
        }
    }

    void disconnect_all() noexcept { core->disconnect_all(); }

    [[nodiscard]] std::size_t slot_count() const noexcept { return core->count; }
    [[nodiscard]] bool empty() const noexcept { return core->count == 0; }

private:
    struct Core;

    struct Node final : detail::slot_base
    {
        Node (slot_type s, std::uint64_t slotId, Core* ownerCore)
            : slot (std::move (s)),
              id (slotId),
              owner (ownerCore)
        {
        }

        void disconnect() noexcept override
        {
            if (connected && owner != nullptr)
                owner->unlink (this);
        }

        [[nodiscard]] bool is_connected() const noexcept override { return connected; }

        slot_type slot;
        std::uint64_t id;
        Core* owner;
        bool connected = true;
        // A node keeps its successor even after it is unlinked, so an emission standing on it
        // can walk on.
        std::shared_ptr<Node> next;
        Node* prev = nullptr;
    };

    struct Core
    {
        Core()
            : head (std::make_shared<Node> (slot_type {}, 0, nullptr))
        {
            head->connected = false;
            tail = head.get();
        }

        ~Core() { disconnect_all(); }

        void unlink (Node* node) noexcept
        {
            node->connected = false;
            node->owner = nullptr;
            node->prev->next = node->next;
            if (node->next != nullptr)
                node->next->prev = node->prev;
            else
                tail = node->prev;
            --count;
        }

        void disconnect_all() noexcept
        {
            std::shared_ptr<Node> node = std::move (head->next);
            head->next = nullptr;
            tail = head.get();
            count = 0;
            // Unhooked one by one, so a long list is not destroyed recursively; a node an
            // emission stands on keeps its successors until that emission is done.
            while (node != nullptr)
            {
                node->connected = false;
                node->owner = nullptr;
                std::shared_ptr<Node> following = node->next;
                if (node.use_count() == 1)
                    node->next = nullptr;
                node = std::move (following);
            }
        }

        std::shared_ptr<Node> head;
        Node* tail = nullptr;
        std::uint64_t nextId = 1;
        std::size_t count = 0;
    };

    std::shared_ptr<Core> core;
};
} // namespace qlib::signals
