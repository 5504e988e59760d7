#pragma once

#include "BlockNaming.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

#include <memory>

namespace quenz::dsp
{
/**
 * The sub-harmonics generator's settings, for kick a and kick b.
 *
 * Constructor: SubharmonicsParams (idPrefix, displayPrefix, depth, amount, inHpf, inLpf,
 *                                  outLpf, attack, release)
 * - idPrefix: StringLiteral, the voice prefix joined with "sub_";
 * - displayPrefix: StringLiteral, the voice's name;
 * - then the float defaults in that order (note: depth before amount; Hz and ms).
 * Members (construction and registration order): amount, depth, inHpf, inLpf, outLpf,
 * attack, release. The amount is named by the block alone ("kick a subharmonics").
 *
 * The block registers nothing; the voice's builder does (registerParameters).
 */
struct SubharmonicsParams
{
    /** 5 to 50 Hz with 22.5 Hz at the middle of the control. */
    static constexpr float inHpfSkew = 0.7339072f;
    /** 20 to 500 Hz with 100 Hz at the middle. */
    static constexpr float lpfSkew = 0.3868528f;
    /** 0.01 to 5 ms with 1 ms at the middle, and 0.1 to 50 ms with 10 ms: the same proportion. */
    static constexpr float timeSkew = 0.4285336f;

    template <std::size_t N, std::size_t M>
    SubharmonicsParams (const qlib::core::StringLiteral<N>& idPrefix,
                        const qlib::core::StringLiteral<M>& displayPrefix,
                        float depthDefault,
                        float amountDefault,
                        float inHpfDefault,
                        float inLpfDefault,
                        float outLpfDefault,
                        float attackDefault,
                        float releaseDefault)
        : amount (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "amount"),
                                                      naming::makeName (displayPrefix, " subharmonics"),
                                                      amountDefault,
                                                      false)),
          depth (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "depth"),
                                                     naming::makeName (displayPrefix, " subharmonics depth"),
                                                     depthDefault,
                                                     false)),
          inHpf (std::make_unique<TweakFreqParameter> (naming::makeID (idPrefix, "inhpf"),
                                                       naming::makeName (displayPrefix, " subharmonics in hpf"),
                                                       createSkewedRange (5.0f, 50.0f, inHpfSkew),
                                                       inHpfDefault)),
          inLpf (std::make_unique<TweakFreqParameter> (naming::makeID (idPrefix, "inlpf"),
                                                       naming::makeName (displayPrefix, " subharmonics in lpf"),
                                                       createSkewedRange (20.0f, 500.0f, lpfSkew),
                                                       inLpfDefault)),
          outLpf (std::make_unique<TweakFreqParameter> (naming::makeID (idPrefix, "outlpf"),
                                                        naming::makeName (displayPrefix, " subharmonics out lpf"),
                                                        createSkewedRange (20.0f, 500.0f, lpfSkew),
                                                        outLpfDefault)),
          attack (std::make_unique<TweakTimeMsParameter> (naming::makeID (idPrefix, "attack"),
                                                          naming::makeName (displayPrefix, " subharmonics attack"),
                                                          createSkewedRange (0.01f, 5.0f, timeSkew),
                                                          attackDefault)),
          release (std::make_unique<TweakTimeMsParameter> (naming::makeID (idPrefix, "release"),
                                                           naming::makeName (displayPrefix, " subharmonics release"),
                                                           createSkewedRange (0.1f, 50.0f, timeSkew),
                                                           releaseDefault))
    {
    }

    /** Adds the members to the voice's group in the host's order (member order). */
    void registerParameters (qlib::params::ParamHolder& group)
    {
        group.add (amount, depth, inHpf, inLpf, outLpf, attack, release);
    }

    qlib::core::OptionalPointer<PercentParameter> amount;
    qlib::core::OptionalPointer<PercentParameter> depth;
    qlib::core::OptionalPointer<TweakFreqParameter> inHpf;
    qlib::core::OptionalPointer<TweakFreqParameter> inLpf;
    qlib::core::OptionalPointer<TweakFreqParameter> outLpf;
    qlib::core::OptionalPointer<TweakTimeMsParameter> attack;
    qlib::core::OptionalPointer<TweakTimeMsParameter> release;
};
} // namespace quenz::dsp
