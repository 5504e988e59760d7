#pragma once

#include "VoiceEffect.h"
#include "VoiceLanes.h"

#include <params/ParameterChanges.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace quenz::dsp
{
class TransientShaperEffect;

/**
 * Whether an effect's calibration section goes after every other section of its chain. The
 * transient shaper's does (the editor shows it last whatever its place in the signal path); any
 * other effect may ask for the same with `static constexpr bool sectionComesLast = true;`.
 */
template <typename Effect>
inline constexpr bool sectionComesLast = std::is_same_v<Effect, TransientShaperEffect>
                                         || requires { requires Effect::sectionComesLast; };

/**
 * The stage of the lanes shared with other voices' chains (VoiceLanes::Stage) at which an effect
 * runs part of its block there (`static constexpr int laneStage`, see
 * VoiceEffect::processUntilLanes); -1 for an effect that runs whole.
 */
template <typename Effect>
inline constexpr int laneStageOf = [] {
    if constexpr (requires { Effect::laneStage; })
        return (int) Effect::laneStage;
    else
        return -1;
}();

/**
 * A fixed, ordered list of effects that is itself an effect. Every operation runs the effects in
 * template order.
 *
 * The chain does not own its effects' memory: they live in an object arena of the chain's owner
 * (32-byte aligned, in template order) and are never freed one by one. The chain's destructor
 * runs their destructors in place, first effect first; the memory goes with the arena.
 *
 * Scratch memory: each effect's process() runs in its own frame of the scratch arena, so every
 * effect starts from the same fill level and what one effect took is free for the next. prepare()
 * therefore reports the largest need of any one effect, not the sum.
 *
 * Lanes: each effect that hands work to lanes (laneStageOf) splits the chain at its stage
 * (processLaneStage). The call of stage s runs, in chain order: the processAfterLanes of the
 * effect of stage s − 1, each effect that runs whole and comes before the next lanes effect of
 * stage s (or after the last one, in the final call), and the processUntilLanes of the effect of
 * stage s, outside any frame: what it takes stays taken. A chain without such effects runs whole
 * in the call of stage 0. The lanes effects' stages rise along the chain.
 *
 * Repeats: reset() and idleRefresh() derive the effects' state from their parameters alone (see
 * VoiceEffect), so calling one of them again while no parameter changed (ParameterChanges) and
 * nothing else ran on the chain since would change nothing; the chain skips such a repeat. An
 * idle voice refreshes its chain every block, and an unused bus resets its chain every block:
 * after the first, those calls cost one comparison until a parameter changes.
 */
template <typename... Effects>
class FixedVoiceEffectsChain final : public VoiceEffect
{
public:
    static_assert (sizeof...(Effects) > 0, "a chain holds at least one effect");
    static_assert ((std::is_base_of_v<VoiceEffect, Effects> && ...), "chain members are voice effects");

    static constexpr std::size_t numEffects = sizeof...(Effects);
    static constexpr std::size_t effectAlignment = 32;

    /**
     * The most bytes the effects take from an object arena when the chain places them, whatever
     * the arena's fill level: each effect with the largest padding its alignment may need. Owners
     * size their object arenas from this, so placing never runs out.
     */
    static constexpr std::size_t placedEffectBytes = ((sizeof (Effects) + std::max (effectAlignment, alignof (Effects)) - 1) + ...);

    /**
     * Places every effect in objectArena, in template order, each constructed on its parameter
     * block (the i-th block for the i-th effect). Throws std::bad_alloc when the arena is full;
     * effects already placed are then destroyed again.
     */
    template <typename... Blocks>
        requires (sizeof...(Blocks) == sizeof...(Effects))
    FixedVoiceEffectsChain (qlib::core::ArenaAllocator& objectArena, Blocks&... blocks)
    {
        placeEffects (objectArena, std::index_sequence_for<Effects...> {}, blocks...);
    }

    /** Takes effects that were placed elsewhere; the chain runs their destructors. */
    explicit FixedVoiceEffectsChain (Effects*... placedEffects) noexcept
        : effects { placedEffects... }
    {
    }

    ~FixedVoiceEffectsChain() override
    {
        std::apply ([] (auto*... effect) { (destroy (effect), ...); }, effects);
    }

    FixedVoiceEffectsChain (const FixedVoiceEffectsChain&) = delete;
    FixedVoiceEffectsChain& operator= (const FixedVoiceEffectsChain&) = delete;

    [[nodiscard]] std::string_view getName() const override { return "Fixed Effects Chain"; }

    std::uint64_t prepare (double sampleRate, int maxBlockSize) override
    {
        lastCall = LastCall::other;
        std::uint64_t bytes = 0;
        forEach ([&] (auto& effect) { bytes = std::max (bytes, (std::uint64_t) effect.prepare (sampleRate, maxBlockSize)); });
        return bytes;
    }

    void reset() override
    {
        if (isRepeat (LastCall::reset))
            return;
        forEach ([] (auto& effect) { effect.reset(); });
    }

    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override
    {
        lastCall = LastCall::other;
        forEach ([&] (auto& effect) {
            const auto frame = arena.createFrame();
            effect.process (block, arena);
        });
    }

    void processLaneStage (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes, int stage) override
    {
        lastCall = LastCall::other;
        forEachIndexed ([&]<std::size_t I> (auto& effect) {
            constexpr int own = laneStages[I];
            if constexpr (own >= 0)
            {
                if (stage == own + 1)
                {
                    const auto frame = arena.createFrame();
                    effect.processAfterLanes (block, arena);
                }
                else if (stage == own)
                {
                    effect.processUntilLanes (block, arena, lanes);
                }
            }
            else if (stage == callOf[I])
            {
                const auto frame = arena.createFrame();
                effect.process (block, arena);
            }
        });
    }

    [[nodiscard]] std::uint64_t getLanesHeldBytes() const override
    {
        std::uint64_t bytes = 0;
        forEach ([&]<typename Effect> (const Effect& effect) {
            if constexpr (laneStageOf<Effect> >= 0)
                bytes += effect.getLanesHeldBytes();
        });
        return bytes;
    }

    void idleRefresh() override
    {
        if (isRepeat (LastCall::idleRefresh))
            return;
        forEach ([] (auto& effect) { effect.idleRefresh(); });
    }

    [[nodiscard]] AmountParameters getAmountParameters() const override
    {
        AmountParameters amounts;
        forEach ([&] (const auto& effect) { amounts.append (effect.getAmountParameters()); });
        return amounts;
    }

    [[nodiscard]] Array<TweakParams, 6> getParameterSection() const override
    {
        Array<TweakParams, 6> sections;
        forEach ([&]<typename Effect> (const Effect& effect) {
            if constexpr (! sectionComesLast<Effect>)
                sections.append (effect.getParameterSection());
        });
        forEach ([&]<typename Effect> (const Effect& effect) {
            if constexpr (sectionComesLast<Effect>)
                sections.append (effect.getParameterSection());
        });
        return sections;
    }

    /** The I-th effect in processing order. */
    template <std::size_t I>
    [[nodiscard]] auto* get() const noexcept
    {
        return std::get<I> (effects);
    }

private:
    template <typename Effect>
    static void destroy (Effect* effect) noexcept
    {
        if (effect != nullptr)
            effect->~Effect();
    }

    template <std::size_t... I, typename... Blocks>
    void placeEffects (qlib::core::ArenaAllocator& arena, std::index_sequence<I...>, Blocks&... blocks)
    {
        try
        {
            (place<I> (arena, blocks), ...);
        }
        catch (...)
        {
            std::apply ([] (auto*&... effect) { ((destroy (effect), effect = nullptr), ...); }, effects);
            throw;
        }
    }

    template <std::size_t I, typename Block>
    void place (qlib::core::ArenaAllocator& arena, Block& block)
    {
        using Effect = std::tuple_element_t<I, std::tuple<Effects...>>;
        auto* effect = arena.constructAligned<Effect> (effectAlignment, block);
        if (effect == nullptr)
            throw std::bad_alloc();
        std::get<I> (effects) = effect;
    }

    static constexpr std::array<int, numEffects> laneStages { laneStageOf<Effects>... };

    /**
     * The call (stage) in which each effect that runs whole runs: that of the next lanes effect
     * in the chain, or the final call after the last one.
     */
    static constexpr std::array<int, numEffects> callOf = [] {
        std::array<int, numEffects> calls {};
        int next = VoiceLanes::numStages;
        for (std::size_t i = numEffects; i-- > 0;)
        {
            calls[i] = laneStages[i] >= 0 ? laneStages[i] : next;
            if (laneStages[i] >= 0)
                next = laneStages[i];
        }
        return calls;
    }();

    static_assert ([] {
        int last = -1;
        for (const auto s : laneStages)
        {
            if (s < 0)
                continue;
            if (s <= last || s >= VoiceLanes::numStages)
                return false;
            last = s;
        }
        return true;
    }(), "the lanes effects of a chain come in the order of their stages, at most one at each");

    /** fn.template operator()<I> (effect) for each effect, in order. */
    template <typename Fn>
    void forEachIndexed (Fn&& fn)
    {
        [&]<std::size_t... I> (std::index_sequence<I...>) {
            (fn.template operator()<I> (*std::get<I> (effects)), ...);
        }(std::index_sequence_for<Effects...> {});
    }

    template <typename Fn>
    void forEach (Fn&& fn)
    {
        std::apply ([&] (auto*... effect) { (fn (*effect), ...); }, effects);
    }

    template <typename Fn>
    void forEach (Fn&& fn) const
    {
        std::apply ([&] (const auto*... effect) { (fn (*effect), ...); }, effects);
    }

    /** What ran on the chain last, as far as repeats go. */
    enum class LastCall
    {
        other,
        reset,
        idleRefresh
    };

    /**
     * Whether call would repeat the last call with no parameter changed since; else notes call
     * as the last one, at the current count of parameter changes, which is taken before the
     * effects read their parameters.
     */
    bool isRepeat (LastCall call) noexcept
    {
        const auto changes = qlib::params::ParameterChanges::count();
        if (lastCall == call && changes == lastCallChanges)
            return true;
        lastCall = call;
        lastCallChanges = changes;
        return false;
    }

    std::tuple<Effects*...> effects {};
    LastCall lastCall = LastCall::other; // the last operation, for skipping repeats
    std::uint64_t lastCallChanges = 0; // ParameterChanges::count() when it ran
};

/** The alignment of a chain object that placeEffectsChain places. */
template <typename Chain>
inline constexpr std::size_t placedChainAlignment = std::max<std::size_t> (16, alignof (Chain));

/** The most bytes placeEffectsChain<Chain> takes from an object arena: the chain and its effects, each with its largest padding. */
template <typename Chain>
inline constexpr std::size_t placedChainBytes = sizeof (Chain) + placedChainAlignment<Chain> - 1 + Chain::placedEffectBytes;

/**
 * Places a chain object (16-byte aligned) in objectArena and then, behind it, its effects on
 * their parameter blocks: the layout voices use for their chains. Throws std::bad_alloc when
 * the arena is full.
 */
template <typename Chain, typename... Blocks>
[[nodiscard]] Chain* placeEffectsChain (qlib::core::ArenaAllocator& objectArena, Blocks&... blocks)
{
    const auto fillBefore = objectArena.getBytesUsed();
    void* place = objectArena.allocateBytes (sizeof (Chain), placedChainAlignment<Chain>);
    if (place == nullptr)
        throw std::bad_alloc();
    try
    {
        return ::new (place) Chain (objectArena, blocks...);
    }
    catch (...)
    {
        objectArena.rewindTo (fillBefore);
        throw;
    }
}

namespace detail
{
    /** Calls fn with the members of a chain's parameter structure, in declaration (= chain) order. */
    template <std::size_t NumBlocks, typename Blocks, typename Fn>
    decltype (auto) withChainBlocks (Blocks& blocks, Fn&& fn)
    {
        static_assert (NumBlocks >= 1 && NumBlocks <= 6, "voice chains hold one to six effects");
        if constexpr (NumBlocks == 1)
        {
            auto& [a] = blocks;
            return fn (a);
        }
        else if constexpr (NumBlocks == 2)
        {
            auto& [a, b] = blocks;
            return fn (a, b);
        }
        else if constexpr (NumBlocks == 3)
        {
            auto& [a, b, c] = blocks;
            return fn (a, b, c);
        }
        else if constexpr (NumBlocks == 4)
        {
            auto& [a, b, c, d] = blocks;
            return fn (a, b, c, d);
        }
        else if constexpr (NumBlocks == 5)
        {
            auto& [a, b, c, d, e] = blocks;
            return fn (a, b, c, d, e);
        }
        else
        {
            auto& [a, b, c, d, e, f] = blocks;
            return fn (a, b, c, d, e, f);
        }
    }
} // namespace detail

/**
 * placeEffectsChain on the members of a chain's parameter structure, in declaration order: the
 * i-th member is the block of the i-th effect.
 */
template <typename Chain, typename ChainParams>
[[nodiscard]] Chain* placeChainOn (qlib::core::ArenaAllocator& objectArena, ChainParams& chainParams)
{
    return detail::withChainBlocks<Chain::numEffects> (chainParams, [&] (auto&... blocks) { return placeEffectsChain<Chain> (objectArena, blocks...); });
}

/**
 * placeEffectsChain for what is built inside the host's call that creates the plug-in (the
 * voices), where an exception must not escape: null, with nothing left placed, when the chain
 * cannot be built. A voice without a chain plays without effects. Owners that size their arena
 * from placedChainBytes never get null.
 */
template <typename Chain, typename... Blocks>
[[nodiscard]] Chain* tryPlaceEffectsChain (qlib::core::ArenaAllocator& objectArena, Blocks&... blocks) noexcept
{
    try
    {
        return placeEffectsChain<Chain> (objectArena, blocks...);
    }
    catch (...)
    {
        return nullptr;
    }
}

/** tryPlaceEffectsChain on the members of a chain's parameter structure, as placeChainOn. */
template <typename Chain, typename ChainParams>
[[nodiscard]] Chain* tryPlaceChainOn (qlib::core::ArenaAllocator& objectArena, ChainParams& chainParams) noexcept
{
    return detail::withChainBlocks<Chain::numEffects> (chainParams, [&] (auto&... blocks) { return tryPlaceEffectsChain<Chain> (objectArena, blocks...); });
}
} // namespace quenz::dsp
