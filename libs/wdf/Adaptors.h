#pragma once

// Three-port series and parallel adaptors and the polarity inverter, each adapted (reflection-free)
// at the port that faces its parent.

#include <wdf/Base.h>

namespace qlib::wdf
{
/** Series connection of two ports. The up port is adapted: R = R1 + R2.

    Polarity: the junction's ports obey v0 + v1 + v2 = 0, so the voltage this adaptor shows its
    parent is -(v1 + v2), and the current into it is minus the current into each child. An ideal
    source of voltage V over series(R1, R2) puts -V R2 / (R1 + R2) across R2. */
template <typename T, typename Port1, typename Port2>
class WDFSeriesT final : public ParentNode<T, WDFSeriesT<T, Port1, Port2>>
{
public:
    WDFSeriesT (Port1& p1, Port2& p2) noexcept
        : port1 (p1),
          port2 (p2)
    {
        this->adopt (port1);
        this->adopt (port2);
        calcImpedance();
    }

    void calcImpedance() noexcept
    {
        this->setPortResistance (port1.getPortResistance() + port2.getPortResistance());
        port1Reflect = port1.getPortResistance() / this->R;
        port2Reflect = port2.getPortResistance() / this->R;
    }

    /** R_k / R of each port: the share of the sum of waves each port's incident wave gives up. */
    T getPort1Reflect() const noexcept { return port1Reflect; }
    T getPort2Reflect() const noexcept { return port2Reflect; }

    void incident (T x) noexcept
    {
        this->a = x;
        // b_k = a_k - (R_k / R) (x + a1 + a2). The two add up to -x, but each is computed on its
        // own: taking one as -x minus the other would bury a much smaller port's wave in rounding.
        const T sum = x + port1.getReflectedWave() + port2.getReflectedWave();
        const T b1 = port1.getReflectedWave() - port1Reflect * sum;
        const T b2 = port2.getReflectedWave() - port2Reflect * sum;
        port1.incident (b1);
        port2.incident (b2);
    }

    T reflected() noexcept
    {
        this->b = -(port1.reflected() + port2.reflected());
        return this->b;
    }

private:
    Port1& port1;
    Port2& port2;
    T port1Reflect = T (0);
    T port2Reflect = T (0);
};

/** Parallel connection of two ports. The up port is adapted: G = G1 + G2. All three ports share
    one voltage. */
template <typename T, typename Port1, typename Port2>
class WDFParallelT final : public ParentNode<T, WDFParallelT<T, Port1, Port2>>
{
public:
    WDFParallelT (Port1& p1, Port2& p2) noexcept
        : port1 (p1),
          port2 (p2)
    {
        this->adopt (port1);
        this->adopt (port2);
        calcImpedance();
    }

    void calcImpedance() noexcept
    {
        const T g = port1.getPortConductance() + port2.getPortConductance();
        this->setPortResistance (T (1) / g);
        // Both weights are kept: when one conductance dwarfs the other, 1 - w1 would lose the
        // small weight entirely.
        port1Weight = port1.getPortConductance() / g;
        port2Weight = port2.getPortConductance() / g;
    }

    /** G_k / G of each port: its weight in the reflected wave. */
    T getPort1Weight() const noexcept { return port1Weight; }
    T getPort2Weight() const noexcept { return port2Weight; }

    void incident (T x) noexcept
    {
        this->a = x;
        const T twiceVoltage = x + this->b;
        port1.incident (twiceVoltage - port1.getReflectedWave());
        port2.incident (twiceVoltage - port2.getReflectedWave());
    }

    T reflected() noexcept
    {
        this->b = port1Weight * port1.reflected() + port2Weight * port2.reflected();
        return this->b;
    }

private:
    Port1& port1;
    Port2& port2;
    T port1Weight = T (0);
    T port2Weight = T (0);
};

/** Swaps the polarity of the port below it: same resistance, negated waves. */
template <typename T, typename Port>
class PolarityInverterT final : public ParentNode<T, PolarityInverterT<T, Port>>
{
public:
    explicit PolarityInverterT (Port& p) noexcept
        : port (p)
    {
        this->adopt (port);
        calcImpedance();
    }

    void calcImpedance() noexcept { this->setPortResistance (port.getPortResistance()); }

    void incident (T x) noexcept
    {
        this->a = x;
        port.incident (-x);
    }

    T reflected() noexcept
    {
        this->b = -port.reflected();
        return this->b;
    }

private:
    Port& port;
};

template <typename Port1, typename Port2>
WDFSeriesT (Port1&, Port2&) -> WDFSeriesT<typename Port1::SampleType, Port1, Port2>;

template <typename Port1, typename Port2>
WDFParallelT (Port1&, Port2&) -> WDFParallelT<typename Port1::SampleType, Port1, Port2>;

template <typename Port>
PolarityInverterT (Port&) -> PolarityInverterT<typename Port::SampleType, Port>;
} // namespace qlib::wdf
