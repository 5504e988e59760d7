/*
 * Tests how a voice picks its main parameters from a parameter holder with collectMainParameters,
 * and what the bare DrumVoice reports. ChainVoice places a two-effect chain whose amount
 * parameters point into the group under test, so the walk can tell chain amounts from the rest.
 * Group mixes floats, those amounts and a bool switch; SmallGroup adds a mixer channel. The
 * expectations show five slots filled in registration order, chain amounts and (once `mixerParams`
 * is set) the channel left out, and unused slots null.
 */
#include "support/PulseVoice.h"

#include "../effects/TestEffects.h"

#include <core/OptionalPointer.h>
#include <params/BoolParameter.h>
#include <parameters/blocks/VoiceMixerParams.h>

#include <gtest/gtest.h>

using qlib::core::OptionalPointer;

namespace
{
OptionalPointer<quenz::FloatParameterBase> makeFloat (const char* id)
{
    // The id serves as both parameter ID (version 1) and name; no test here reads the 0.5 default.
    return OptionalPointer<quenz::FloatParameterBase> { std::make_unique<quenz::PercentParameter> (juce::ParameterID { id, 1 }, id, 0.5f) };
}

/** A voice whose two-effect chain reports two amount parameters. */
struct ChainVoice : quenz::test::PulseVoice
{
    // The amounts go into the params before the chain is placed from them; `secondAmount` may be
    // null, as in the small group's test.
    ChainVoice (quenz::FloatParameterBase* firstAmount, quenz::FloatParameterBase* secondAmount)
    {
        first.amount = firstAmount;
        second.amount = secondAmount;
        effects = quenz::dsp::placeEffectsChain<Chain> (objects, first, second);
    }

    // The chain lives in this object's own arena, which goes before the base destructor runs.
    ~ChainVoice() override
    {
        // The chain was constructed inside `objects`, so it is destroyed in place here, and the
        // pointer cleared, before that arena is released.
        effects->~VoiceEffect();
        effects = nullptr;
    }

    using Chain = quenz::dsp::FixedVoiceEffectsChain<quenz::test::RecordingEffect, quenz::test::OtherRecordingEffect>;
    // A fixed 4096-byte arena holding only the chain.
    qlib::core::ArenaAllocator objects { 4096 };
    quenz::test::RecordingEffectParams first, second;
};

/** A voice group: float parameters with the chain's amounts among them, a switch, and its mixer channel. */
struct Group : qlib::params::ParamHolder
{
    Group()
    {
        // The order is what the first test expects back: the bool switch and both amounts are
        // passed over, leaving p1 to p5; p6 is a sixth eligible float with no slot left.
        add (amountA, p1, toggle, p2, p3, amountB, p4, p5, p6);
    }

    OptionalPointer<quenz::FloatParameterBase> amountA = makeFloat ("amount_a");
    OptionalPointer<quenz::FloatParameterBase> p1 = makeFloat ("p1");
    OptionalPointer<qlib::params::BoolParameter> toggle { std::make_unique<qlib::params::BoolParameter> (juce::ParameterID { "toggle", 1 }, "toggle") };
    OptionalPointer<quenz::FloatParameterBase> p2 = makeFloat ("p2");
    OptionalPointer<quenz::FloatParameterBase> p3 = makeFloat ("p3");
    OptionalPointer<quenz::FloatParameterBase> amountB = makeFloat ("amount_b");
    OptionalPointer<quenz::FloatParameterBase> p4 = makeFloat ("p4");
    OptionalPointer<quenz::FloatParameterBase> p5 = makeFloat ("p5");
    OptionalPointer<quenz::FloatParameterBase> p6 = makeFloat ("p6");
};

/** Fewer eligible parameters than five, then the mixer channel (gain, pan, send level ...). */
struct SmallGroup : qlib::params::ParamHolder
{
    SmallGroup() { add (amount, only, mixer); }
    OptionalPointer<quenz::FloatParameterBase> amount = makeFloat ("amount");
    OptionalPointer<quenz::FloatParameterBase> only = makeFloat ("only");
    // Built against `*this`, so its gain, pan and send level register in this holder after
    // `amount` and `only`.
    quenz::dsp::VoiceMixerParams mixer { *this, qlib::core::StringLiteral { "t_mixer_" }, qlib::core::StringLiteral { "t" } };
};
} // namespace

TEST (MainParameters, CollectedInRegistrationOrderWithoutTheChainAmounts)
{
    Group group;
    ChainVoice voice { group.amountA.get(), group.amountB.get() };
    const auto main = voice.collectMainParameters (group);
    EXPECT_EQ (main, (quenz::MainParameters { group.p1.get(), group.p2.get(), group.p3.get(), group.p4.get(), group.p5.get() }));
}

TEST (MainParameters, TheMixerChannelWithTheSendLevelIsLeftOutAndTheRestIsNull)
{
    SmallGroup group;
    ChainVoice voice { group.amount.get(), nullptr };
    // Setting the channel is what lets the walk skip the mixer's parameters.
    voice.mixerParams = &group.mixer;
    const auto main = voice.collectMainParameters (group);
    // Only `only` qualifies; the other four slots stay null.
    EXPECT_EQ (main, (quenz::MainParameters { group.only.get(), nullptr, nullptr, nullptr, nullptr }));

    // Without its channel known, the walk would take gain, pan and the send level.
    quenz::test::PulseVoice withoutChannel;
    // A voice with no chain and no channel: `amount` takes slot 0, `only` slot 1 and the mixer's
    // gain slot 2.
    const auto unfiltered = withoutChannel.collectMainParameters (group);
    EXPECT_EQ (unfiltered[1], group.only.get());
    EXPECT_EQ (unfiltered[2], group.mixer.gain.get());
}

TEST (MainParameters, TheBaseVoiceHasNoneAndIsCalledBlank)
{
    quenz::dsp::DrumVoice voice;
    EXPECT_EQ (voice.getName(), "BLANK");
    EXPECT_EQ (voice.getMainParameters(), quenz::MainParameters {});
    EXPECT_TRUE (voice.getParameterSections().empty());
    // The base clone gives nullptr; the 1024-byte arena lives only to the end of this statement.
    EXPECT_EQ (voice.clone (*std::make_unique<qlib::core::ChainedArenaAllocator> (1024), nullptr), nullptr);
}
