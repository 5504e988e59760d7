#pragma once

#include "DrumVoice.h"

#include <dsp/effects/FixedVoiceEffectsChain.h>
#include <params/ParamHolder.h>
#include <parameters/blocks/VoiceTable.h>

#include <concepts>
#include <cstddef>
#include <type_traits>

namespace quenz::dsp
{
struct VoiceMixerParams;

/** The Chain of a voice model that runs its output through no effects. */
struct NoEffectsChain
{
};

/**
 * The base of every voice model: what a model would otherwise write by hand, and could forget
 * without the compiler noticing, comes from the voice table and the model's types.
 *
 * - getName: the slot's display name.
 * - clone: a fresh Model over the same parameters in the object arena, its chain in the chain
 *   arena. The Model is built from (Params&, qlib::core::ArenaAllocator& chainArena); a model
 *   inherits that constructor with `using VoiceModel::VoiceModel;` or writes its own.
 * - the effect chain: unless Chain is NoEffectsChain, placed while the voice is built, its
 *   effects on the members of params.chainParams in declaration order (one block per effect).
 *   A chain that does not fit the arena leaves the voice without effects rather than throwing
 *   out of the host's call that creates the plug-in; owners size the arena from
 *   placedObjectBytes, so that does not happen.
 * - the mixer channel: params.mixerParams, when Params has one.
 * - the main parameters, fixed once the chain is placed: Model's
 *   `static MainParameters mainParametersOf (const Params&)` when it names them; otherwise
 *   Params is the voice's group and they are collected from it (collectMainParameters).
 *
 * A model writes only prepareVoice, reset, processVoice and idleRefresh (and softReset or
 * getParameterSections where it needs them).
 *
 * Clone makes a Model: a class that derives from a model inherits the model's clone.
 */
template <Voice Slot, typename Model, typename Params, typename Chain = NoEffectsChain>
class VoiceModel : public DrumVoice
{
public:
    static constexpr Voice slot = Slot;
    static constexpr bool hasChain = ! std::is_same_v<Chain, NoEffectsChain>;

    /** What building the voice places in its owner's object arena, at most: its chain (see PlacedObjectBytes.h). */
    static constexpr std::size_t placedObjectBytes = [] {
        if constexpr (hasChain)
            return placedChainBytes<Chain>;
        else
            return std::size_t { 0 };
    }();

    /** Places the chain (if any) in chainArena, then fixes the main parameters. */
    VoiceModel (Params& voiceParams, qlib::core::ArenaAllocator& chainArena)
        : params (voiceParams)
    {
        if constexpr (hasChain)
        {
            effects = tryPlaceChainOn<Chain> (chainArena, params.chainParams);
        }
        else
        {
            (void) chainArena;
        }
        initialise();
    }

    /** A model without a chain needs no arena to be built. */
    explicit VoiceModel (Params& voiceParams)
        requires (! hasChain)
        : params (voiceParams)
    {
        initialise();
    }

    [[nodiscard]] std::string_view getName() const final { return getVoiceFacts (Slot).displayName; }

    [[nodiscard]] DrumVoice* clone (qlib::core::ChainedArenaAllocator& objectArena, qlib::core::ArenaAllocator& chainArena) const final
    {
        static_assert (std::is_constructible_v<Model, Params&, qlib::core::ArenaAllocator&>,
                       "a voice model is built from its parameters and the arena its chain goes in");
        return objectArena.construct<Model> (params, chainArena);
    }

    /** The voice's parameters, shared with its clones. */
    Params& params;

private:
    void initialise()
    {
        static_assert (std::is_base_of_v<VoiceModel, Model>, "the Model of a VoiceModel is the class deriving from it");

        if constexpr (requires { { &params.mixerParams } -> std::convertible_to<VoiceMixerParams*>; })
            mixerParams = &params.mixerParams;

        if constexpr (requires { { Model::mainParametersOf (params) } -> std::convertible_to<MainParameters>; })
        {
            setMainParameters (Model::mainParametersOf (params));
        }
        else
        {
            static_assert (std::is_base_of_v<qlib::params::ParamHolder, Params>,
                           "a model names its main parameters (mainParametersOf) unless its parameters are a group to collect them from");
            setMainParameters (collectMainParameters (params));
        }
    }
};
} // namespace quenz::dsp
