#pragma once

// Wave digital filter building blocks: the common port state, the link from a port to the node
// above it, and deferred impedance propagation.
//
// Conventions used by every element and adaptor of this library:
// - a port has a resistance R (conductance G = 1 / R), an incident wave a (travelling into the
//   element) and a reflected wave b (travelling out of it); its voltage is (a + b) / 2 and the
//   current into its positive terminal is (a - b) / (2 R);
// - a tree is evaluated in two passes: reflected() runs from the leaves up to the root, then the
//   root computes its own reflection and incident() carries the waves back down to the leaves;
// - nodes are wired by reference at construction and never copied or moved, so a whole tree is
//   one object graph whose per-sample calls the compiler can inline.

#include <cstdint>
#include <type_traits>

namespace qlib::wdf
{
/** The link from a port to the node it is connected to. It is used only when a port resistance
    changes (a setter or a sample-rate change), never per sample. */
class ImpedanceLink
{
public:
    using Callback = void (*) (void*) noexcept;

    void connect (void* node, Callback callback) noexcept
    {
        target = node;
        onChange = callback;
    }

    void notify() const noexcept
    {
        if (onChange != nullptr)
            onChange (target);
    }

private:
    void* target = nullptr;
    Callback onChange = nullptr;
};

/** State shared by every one-port: its port resistance and its two waves. */
template <typename T>
class BaseWDF
{
public:
    using SampleType = T;

    BaseWDF() = default;
    BaseWDF (const BaseWDF&) = delete;
    BaseWDF& operator= (const BaseWDF&) = delete;
    BaseWDF (BaseWDF&&) = delete;
    BaseWDF& operator= (BaseWDF&&) = delete;

    T getPortResistance() const noexcept { return R; }
    T getPortConductance() const noexcept { return G; }
    T getIncidentWave() const noexcept { return a; }
    T getReflectedWave() const noexcept { return b; }

    /** Voltage across the port, positive terminal first. */
    T voltage() const noexcept { return (a + b) / T (2); }

    /** Current into the port's positive terminal. */
    T current() const noexcept { return (a - b) / (T (2) * R); }

    /** Called by the node above this port when it adopts it. */
    void connectToParent (void* node, ImpedanceLink::Callback callback) noexcept { parent.connect (node, callback); }

protected:
    ~BaseWDF() = default;

    void setPortResistance (T resistance) noexcept
    {
        R = resistance;
        G = T (1) / resistance;
    }

    /** Tells the node above that this port's resistance has changed. */
    void propagateImpedanceChange() const noexcept { parent.notify(); }

    T R = T (1);
    T G = T (1);
    T a = T (0);
    T b = T (0);

private:
    ImpedanceLink parent;
};

/** A node with children: it recomputes its own impedance (and, for an R-type junction, its
    scattering matrix) when a child's port resistance changes.

    Deferral: between deferImpedancePropagation() and the matching resumeImpedancePropagation(),
    changes reported by the children are only recorded. When the outermost deferral ends and at
    least one change was recorded, the node recalculates once and then reports its own new port
    resistance upward as usual. Several value changes thus cost one recalculation, and none when
    no value changed. */
template <typename T, typename Derived>
class ParentNode : public BaseWDF<T>
{
public:
    void deferImpedancePropagation() noexcept { ++deferDepth; }

    void resumeImpedancePropagation() noexcept
    {
        if (deferDepth == 0 || --deferDepth > 0 || ! changePending)
            return;

        changePending = false;
        recalculate();
    }

    bool isImpedancePropagationDeferred() const noexcept { return deferDepth > 0; }

protected:
    ~ParentNode() = default;

    template <typename Child>
    void adopt (Child& child) noexcept
    {
        child.connectToParent (static_cast<Derived*> (this), &ParentNode::onChildImpedanceChange);
    }

    /** Recomputes this node from its children and tells the node above. */
    void recalculate() noexcept
    {
        static_cast<Derived*> (this)->calcImpedance();
        this->propagateImpedanceChange();
    }

private:
    static void onChildImpedanceChange (void* node) noexcept
    {
        auto& self = static_cast<ParentNode&> (*static_cast<Derived*> (node));
        if (self.deferDepth > 0)
        {
            self.changePending = true;
            return;
        }
        self.recalculate();
    }

    std::uint32_t deferDepth = 0;
    bool changePending = false;
};

/** Defers the impedance propagation of one node for the lifetime of this object. */
template <typename Node>
class ScopedDeferImpedancePropagation
{
public:
    explicit ScopedDeferImpedancePropagation (Node& nodeToDefer) noexcept
        : node (nodeToDefer)
    {
        node.deferImpedancePropagation();
    }

    ~ScopedDeferImpedancePropagation() { node.resumeImpedancePropagation(); }

    ScopedDeferImpedancePropagation (const ScopedDeferImpedancePropagation&) = delete;
    ScopedDeferImpedancePropagation& operator= (const ScopedDeferImpedancePropagation&) = delete;

private:
    Node& node;
};

/** Voltage across a port, positive terminal first. */
template <typename Element>
auto voltage (const Element& element) noexcept
{
    return element.voltage();
}

/** Current into a port's positive terminal. */
template <typename Element>
auto current (const Element& element) noexcept
{
    return element.current();
}
} // namespace qlib::wdf
