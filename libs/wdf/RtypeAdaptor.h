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
    inline T dot(const T (&row)[N], const T (&values)[N]) noexcept
    {
        T sum = T(0);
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
    static_assert(UpPortIndex >= 0 && static_cast<std::size_t>(UpPortIndex) < numPorts);

    explicit RtypeAdaptor(PortTypes&... children) noexcept : ports(children...)
    {
        forEachChild([this](auto& child, auto) { this->adopt(child); });
        calcImpedance();
    }

    void calcImpedance() noexcept { this->setPortResistance(ImpedanceCalc::calcImpedance(*this)); }

    /** The children's port resistances, in child order. */
    std::array<T, numChildren> getPortImpedances() const noexcept
    {
        std::array<T, numChildren> impedances {};
        forEachChild([&impedances](const auto& child, auto index) { impedances[index] = child.getPortResistance(); });
        return impedances;
    }

    void setSMatrixData(const T (&matrix)[numPorts][numPorts]) noexcept
    {
        for (std::size_t k = 0; k < numPorts; ++k)
            for (std::size_t j = 0; j < numPorts; ++j)
                S[k][j] = matrix[k][j];
    }

    T getSMatrixEntry(std::size_t row, std::size_t column) const noexcept { return S[row][column]; }

    void incident(T x) noexcept
    {
        this->a = x;
        portWaves[UpPortIndex] = x;
        forEachChild([this](auto& child, auto index) { child.incident(detail::dot(S[matrixIndex(index)], portWaves)); });
    }

    T reflected() noexcept
    {
        forEachChild([this](auto& child, auto index) { portWaves[matrixIndex(index)] = child.reflected(); });
        // The up port is adapted, so its own incident wave does not reach its reflection.
        portWaves[UpPortIndex] = T(0);
        this->b = detail::dot(S[UpPortIndex], portWaves);
        return this->b;
    }

private:
    static constexpr std::size_t matrixIndex(std::size_t childIndex) noexcept
    {
        return childIndex < static_cast<std::size_t>(UpPortIndex) ? childIndex : childIndex + 1;
    }

    template <typename Fn>
    void forEachChild(Fn&& fn)
    {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (fn(std::get<I>(ports), std::integral_constant<std::size_t, I> {}), ...);
        }(std::make_index_sequence<numChildren> {});
    }

    template <typename Fn>
    void forEachChild(Fn&& fn) const
    {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (fn(std::as_const(std::get<I>(ports)), std::integral_constant<std::size_t, I> {}), ...);
        }(std::make_index_sequence<numChildren> {});
    }

    std::tuple<PortTypes&...> ports;
    alignas(16) T S[numPorts][numPorts] {};
    alignas(16) T portWaves[numPorts] {};
};

/** R-type adaptor at the root of a tree: every port is a child, none is adapted. */
template <typename T, typename ImpedanceCalc, typename... PortTypes>
class RootRtypeAdaptor final : public ParentNode<T, RootRtypeAdaptor<T, ImpedanceCalc, PortTypes...>>
{
public:
    static constexpr std::size_t numPorts = sizeof...(PortTypes);

    explicit RootRtypeAdaptor(PortTypes&... children) noexcept : ports(children...)
    {
        forEachChild([this](auto& child, auto) { this->adopt(child); });
        calcImpedance();
    }

    void calcImpedance() noexcept { ImpedanceCalc::calcImpedance(*this); }

    /** The children's port resistances, in child order. */
    std::array<T, numPorts> getPortImpedances() const noexcept
    {
        std::array<T, numPorts> impedances {};
        forEachChild([&impedances](const auto& child, auto index) { impedances[index] = child.getPortResistance(); });
        return impedances;
    }

    void setSMatrixData(const T (&matrix)[numPorts][numPorts]) noexcept
    {
        for (std::size_t k = 0; k < numPorts; ++k)
            for (std::size_t j = 0; j < numPorts; ++j)
                S[k][j] = matrix[k][j];
    }

    T getSMatrixEntry(std::size_t row, std::size_t column) const noexcept { return S[row][column]; }

    /** One sample: gathers the children's reflected waves, scatters, and sends each child its
        incident wave. */
    void compute() noexcept
    {
        forEachChild([this](auto& child, auto index) { portWaves[index] = child.reflected(); });
        T outgoing[numPorts];
        for (std::size_t k = 0; k < numPorts; ++k)
            outgoing[k] = detail::dot(S[k], portWaves);
        forEachChild([&outgoing](auto& child, auto index) { child.incident(outgoing[index]); });
    }

private:
    template <typename Fn>
    void forEachChild(Fn&& fn)
    {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (fn(std::get<I>(ports), std::integral_constant<std::size_t, I> {}), ...);
        }(std::make_index_sequence<numPorts> {});
    }

    template <typename Fn>
    void forEachChild(Fn&& fn) const
    {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (fn(std::as_const(std::get<I>(ports)), std::integral_constant<std::size_t, I> {}), ...);
        }(std::make_index_sequence<numPorts> {});
    }

    std::tuple<PortTypes&...> ports;
    alignas(16) T S[numPorts][numPorts] {};
    alignas(16) T portWaves[numPorts] {};
};
} // namespace qlib::wdf
