#pragma once

// Roots: elements that can terminate an unadapted port, and so sit at the top of a tree.
// A root's compute() runs one sample of its whole tree: the reflected pass up to the root, the
// root's own reflection, and the incident pass back down.

#include <cmath>
#include <type_traits>
#include <wdf/Base.h>
#include <wdf/Omega.h>

namespace qlib::wdf
{
/** Ideal voltage source at the root: forces the port voltage to its source voltage. */
template <typename T, typename Next>
class IdealVoltageSourceT final : public ParentNode<T, IdealVoltageSourceT<T, Next>>
{
public:
    explicit IdealVoltageSourceT (Next& n) noexcept
        : next (n)
    {
        this->adopt (next);
        calcImpedance();
    }

    /** Nothing depends on the tree's resistance. */
    void calcImpedance() noexcept { this->setPortResistance (next.getPortResistance()); }

    void setVoltage (T newVoltage) noexcept { sourceVoltage = newVoltage; }
    T getVoltage() const noexcept { return sourceVoltage; }

    void incident (T x) noexcept { this->a = x; }

    T reflected() noexcept
    {
        this->b = T (2) * sourceVoltage - this->a;
        return this->b;
    }

    void compute() noexcept
    {
        incident (next.reflected());
        next.incident (reflected());
    }

private:
    Next& next;
    T sourceVoltage = T (0);
};

/** Shockley diode at the root, i = Is (exp(v / (n Vt)) - 1), solved in closed form with the
    Wright omega function of the provider:
        b = a + 2 R Is - 2 Vt w(ln(R Is / Vt) + a / Vt + R Is / Vt),
    with R the tree's port resistance and Vt the thermal voltage times the number of diodes in
    series. The terms that depend on R are recomputed only when R changes. */
template <typename T, typename Next, typename OmegaProvider = Omega::Omega>
class DiodeT final : public ParentNode<T, DiodeT<T, Next, OmegaProvider>>
{
public:
    DiodeT (Next& n, T saturationCurrent, T thermalVoltage, T numDiodes = T (1)) noexcept
        : next (n),
          Is (saturationCurrent),
          Vt (numDiodes * thermalVoltage)
    {
        this->adopt (next);
        calcImpedance();
    }

    void setDiodeParameters (T saturationCurrent, T thermalVoltage, T numDiodes = T (1)) noexcept
    {
        Is = saturationCurrent;
        Vt = numDiodes * thermalVoltage;
        calcImpedance();
    }

    void calcImpedance() noexcept
    {
        this->setPortResistance (next.getPortResistance());
        R_Is = this->R * Is;
        R_Is_overVt = R_Is / Vt;
        logR_Is_overVt = std::log (R_Is_overVt);
    }

    void incident (T x) noexcept { this->a = x; }

    T reflected() noexcept
    {
        this->b = reflect (this->a);
        return this->b;
    }

    /** The wave the diode reflects for an incident wave, without taking it in: for code that runs
        the tree's arithmetic in locals. */
    T reflect (T incidentWave) const noexcept { return reflectWith (getValues(), incidentWave); }

    /** What reflect reads of the diode: for loops that run diodes of different values side by
        side, one per lane of a GCC vector V (reflectWith). */
    template <typename V>
    struct ValuesOf
    {
        V logR_Is_overVt, Vt, R_Is_overVt, R_Is;
    };

    [[nodiscard]] ValuesOf<T> getValues() const noexcept { return { logR_Is_overVt, Vt, R_Is_overVt, R_Is }; }

    /** reflect for a diode of the given values: for a float, or lane by lane for a GCC vector
        (the provider's omegaLanes), each lane what reflect gives for its values. */
    template <typename V>
    static V reflectWith (const ValuesOf<V>& d, V incidentWave) noexcept
    {
        V w;
        if constexpr (std::is_arithmetic_v<V>)
            w = static_cast<V> (OmegaProvider::omega (static_cast<float> (d.logR_Is_overVt + incidentWave / d.Vt + d.R_Is_overVt)));
        else
            w = OmegaProvider::omegaLanes (d.logR_Is_overVt + incidentWave / d.Vt + d.R_Is_overVt);
        return incidentWave + T (2) * d.R_Is - T (2) * d.Vt * w;
    }

    /** reflect for a GCC vector of incident waves, one diode of these values per lane: lane by
        lane what reflect gives, with the provider's omegaLanes. */
    template <typename V>
    V reflectLanes (V incidentWave) const noexcept
    {
        const V w = OmegaProvider::omegaLanes (logR_Is_overVt + incidentWave / Vt + R_Is_overVt);
        return incidentWave + T (2) * R_Is - T (2) * Vt * w;
    }

    /** Whether another diode reflects every wave as this one does. */
    [[nodiscard]] bool hasSameValuesAs (const DiodeT& other) const noexcept
    {
        return Vt == other.Vt && R_Is == other.R_Is && R_Is_overVt == other.R_Is_overVt && logR_Is_overVt == other.logR_Is_overVt;
    }

    void compute() noexcept
    {
        incident (next.reflected());
        next.incident (reflected());
    }

private:
    Next& next;
    T Is;
    T Vt;
    T R_Is = T (0);
    T R_Is_overVt = T (0);
    T logR_Is_overVt = T (0);
};

template <typename Next>
IdealVoltageSourceT (Next&) -> IdealVoltageSourceT<typename Next::SampleType, Next>;
} // namespace qlib::wdf
