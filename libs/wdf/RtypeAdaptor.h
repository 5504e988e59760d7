#pragma once

// R-type adaptors: junctions that are neither series nor parallel (bridges, controlled sources),
// described by a full scattering matrix S, b = S a (rows: reflecting port, columns: incident
// port). The matrix is not derived here: an ImpedanceCalc struct supplies it for the circuit.
//
// ImpedanceCalc interface:
// - non-root adaptor: `static T calcImpedance(Adaptor& adaptor)` reads
//   adaptor.getPortImpedances() (the children's port resistances, in child order), hands the
//   matrix to adaptor.setSMatrixData(...) and returns the up port's resistance, chosen so that
//   the up port is reflection-free (its diagonal entry is 0);
// - root adaptor: `static void calcImpedance(Adaptor& adaptor)`, the same without an up port.
// The calculation runs whenever a child's port resistance changes, or once at the end of a
// deferral (ScopedDeferImpedancePropagation) however many children changed in it.

#include <array>
#include <cstddef>
#include <tuple>
#include <utility>
#include <wdf/Base.h>

namespace qlib::wdf
{
namespace detail
{
    template <typename T, std::size_t N>
    inline T dot (const T (&row)[N], const T (&values)[N]) noexcept
    {
        T sum = T (0);
        for (std::size_t j = 0; j < N; ++j)
            sum += row[j] * values[j];
        return sum;
    }
} // namespace detail

/** R-type adaptor below a parent. Its up port sits at row/column UpPortIndex of the scattering
    matrix; the children take the other indices in order. */
template <typename T, int UpPortIndex, typename ImpedanceCalc, typename... PortTypes>
class RtypeAdaptor final : public ParentNode<T, RtypeAdaptor<T, UpPortIndex, ImpedanceCalc, PortTypes...>>
{
public:
    static constexpr std::size_t numChildren = sizeof...(PortTypes);
    static constexpr std::size_t numPorts = numChildren + 1;
    static_assert (UpPortIndex >= 0 && static_cast<std::size_t> (UpPortIndex) < numPorts);

    explicit RtypeAdaptor (PortTypes&... children) noexcept
        : ports (children...)
    {
        forEachChild ([this] (auto& child, auto) { this->adopt (child); });
        calcImpedance();
    }

    void calcImpedance() noexcept { this->setPortResistance (ImpedanceCalc::calcImpedance (*this)); }

    /** The children's port resistances, in child order. */
    std::array<T, numChildren> getPortImpedances() const noexcept
    {
        std::array<T, numChildren> impedances {};
        forEachChild ([&impedances] (const auto& child, auto index) { impedances[index] = child.getPortResistance(); });
        return impedances;
    }

    void setSMatrixData (const T (&matrix)[numPorts][numPorts]) noexcept
    {
        for (std::size_t k = 0; k < numPorts; ++k)
            for (std::size_t j = 0; j < numPorts; ++j)
                S[k][j] = matrix[k][j];
    }

    T getSMatrixEntry (std::size_t row, std::size_t column) const noexcept { return S[row][column]; }

    void incident (T x) noexcept
    {
        this->a = x;
        portWaves[UpPortIndex] = x;
        forEachChild ([this] (auto& child, auto index) { child.incident (detail::dot (S[matrixIndex (index)], portWaves)); });
    }

    T reflected() noexcept
    {
        forEachChild ([this] (auto& child, auto index) { portWaves[matrixIndex (index)] = child.reflected(); });
        // The up port is adapted, so its own incident wave does not reach its reflection.
        portWaves[UpPortIndex] = T (0);
        this->b = detail::dot (S[UpPortIndex], portWaves);
        return this->b;
    }

private:
    static constexpr std::size_t matrixIndex (std::size_t childIndex) noexcept
    {
        return childIndex < static_cast<std::size_t> (UpPortIndex) ? childIndex : childIndex + 1;
    }

    template <typename Fn>
    void forEachChild (Fn&& fn)
    {
        [&]<std::size_t... I> (std::index_sequence<I...>) {
            (fn (std::get<I> (ports), std::integral_constant<std::size_t, I> {}), ...);
        }(std::make_index_sequence<numChildren> {});
    }

    template <typename Fn>
    void forEachChild (Fn&& fn) const
    {
        [&]<std::size_t... I> (std::index_sequence<I...>) {
            (fn (std::as_const (std::get<I> (ports)), std::integral_constant<std::size_t, I> {}), ...);
        }(std::make_index_sequence<numChildren> {});
    }

    std::tuple<PortTypes&...> ports;
    alignas (16) T S[numPorts][numPorts] {};
    alignas (16) T portWaves[numPorts] {};
};

/** When a root R-type adaptor reads its children's reflected waves. */
enum class RootWaveOrder
{
    /** At the start of each sample, before scattering: the waves scattered in a sample are that
        sample's, so a source's new voltage is felt at once and a capacitor's voltage read after
        the sample is its trapezoidal voltage, the mean of this sample's incident wave and the last. */
    gatherFirst,

    /** Right after the incident pass, for the next sample: each sample scatters the waves gathered
        at the end of the last one. A source's voltage set before a sample reaches the junction one
        sample later, and a capacitor read after the sample has already reflected (stored) the
        incident wave, so its voltage reads as that incident wave. Both orders run the same
        discrete circuit, but what is read from it differs: near Nyquist, outputs taken from
        capacitor voltages differ by several dB between them. A model keeps the order its response
        was made with. */
    gatherAfterIncident,
};

/** R-type adaptor at the root of a tree: every port is a child, none is adapted. Order says
    when the children's reflected waves are read (see RootWaveOrder). */
template <typename T, typename ImpedanceCalc, RootWaveOrder Order, typename... PortTypes>
class RootRtypeAdaptorWithOrder final : public ParentNode<T, RootRtypeAdaptorWithOrder<T, ImpedanceCalc, Order, PortTypes...>>
{
public:
    static constexpr std::size_t numPorts = sizeof...(PortTypes);
    static constexpr RootWaveOrder order = Order;

    explicit RootRtypeAdaptorWithOrder (PortTypes&... children) noexcept
        : ports (children...)
    {
        forEachChild ([this] (auto& child, auto) { this->adopt (child); });
        calcImpedance();
        gatherReflectedWaves();
    }

    void calcImpedance() noexcept { ImpedanceCalc::calcImpedance (*this); }

    /** The children's port resistances, in child order. */
    std::array<T, numPorts> getPortImpedances() const noexcept
    {
        std::array<T, numPorts> impedances {};
        forEachChild ([&impedances] (const auto& child, auto index) { impedances[index] = child.getPortResistance(); });
        return impedances;
    }

    void setSMatrixData (const T (&matrix)[numPorts][numPorts]) noexcept
    {
        for (std::size_t k = 0; k < numPorts; ++k)
            for (std::size_t j = 0; j < numPorts; ++j)
                S[k][j] = matrix[k][j];
    }

    T getSMatrixEntry (std::size_t row, std::size_t column) const noexcept { return S[row][column]; }

    /** One sample: scatters the children's reflected waves and sends each child its incident
        wave; the reflected waves are read before (gatherFirst) or after (gatherAfterIncident). */
    void compute() noexcept
    {
        if constexpr (Order == RootWaveOrder::gatherFirst)
            gatherReflectedWaves();

        T outgoing[numPorts];
        for (std::size_t k = 0; k < numPorts; ++k)
            outgoing[k] = detail::dot (S[k], portWaves);
        forEachChild ([&outgoing] (auto& child, auto index) { child.incident (outgoing[index]); });

        if constexpr (Order == RootWaveOrder::gatherAfterIncident)
            gatherReflectedWaves();
    }

    /** Reads every child's reflected wave into the junction. With gatherAfterIncident the junction
        keeps these waves between samples, so call this after resetting the children (capacitor
        states) or the next sample scatters the waves they had before; with gatherFirst every
        sample reads them anyway. */
    void gatherReflectedWaves() noexcept
    {
        forEachChild ([this] (auto& child, auto index) { portWaves[index] = child.reflected(); });
    }

private:
    template <typename Fn>
    void forEachChild (Fn&& fn)
    {
        [&]<std::size_t... I> (std::index_sequence<I...>) {
            (fn (std::get<I> (ports), std::integral_constant<std::size_t, I> {}), ...);
        }(std::make_index_sequence<numPorts> {});
    }

    template <typename Fn>
    void forEachChild (Fn&& fn) const
    {
        [&]<std::size_t... I> (std::index_sequence<I...>) {
            (fn (std::as_const (std::get<I> (ports)), std::integral_constant<std::size_t, I> {}), ...);
        }(std::make_index_sequence<numPorts> {});
    }

    std::tuple<PortTypes&...> ports;
    alignas (16) T S[numPorts][numPorts] {};
    alignas (16) T portWaves[numPorts] {};
};

/** Root R-type adaptor that reads the reflected waves at the start of each sample. */
template <typename T, typename ImpedanceCalc, typename... PortTypes>
using RootRtypeAdaptor = RootRtypeAdaptorWithOrder<T, ImpedanceCalc, RootWaveOrder::gatherFirst, PortTypes...>;

/** Root R-type adaptor that reads the reflected waves right after the incident pass. */
template <typename T, typename ImpedanceCalc, typename... PortTypes>
using RootRtypeAdaptorGatheringAfterIncident = RootRtypeAdaptorWithOrder<T, ImpedanceCalc, RootWaveOrder::gatherAfterIncident, PortTypes...>;
} // namespace qlib::wdf
