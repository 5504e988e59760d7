#include "../effects/TestEffects.h"
#include "support/AllocationGuard.h"

#include <core/OptionalPointer.h>
#include <dsp/voices/VoiceModel.h>
#include <params/BoolParameter.h>
#include <parameters/blocks/VoiceMixerParams.h>

#include <gtest/gtest.h>

#include <type_traits>

using qlib::core::OptionalPointer;

namespace
{
// Nothing is a voice without a name and a clone.
static_assert (std::is_abstract_v<quenz::dsp::DrumVoice>);

OptionalPointer<quenz::FloatParameterBase> makeFloat (const char* id)
{
    return OptionalPointer<quenz::FloatParameterBase> { std::make_unique<quenz::PercentParameter> (juce::ParameterID { id, 1 }, id, 0.5f) };
}

/** A group nested in a voice group that is not the mixer channel. */
struct NestedGroup : qlib::params::ParamHolder
{
    explicit NestedGroup (qlib::params::ParamHolder& parent)
        : qlib::params::ParamHolder (&parent, "nested")
    {
        add (inner);
    }
    OptionalPointer<quenz::FloatParameterBase> inner = makeFloat ("inner");
};

/**
 * A voice group laid out as the real ones: float parameters with a switch, a nested group and
 * the two chain amounts among them, the chain's blocks, and the mixer channel last.
 */
struct Group : qlib::params::ParamHolder
{
    Group()
    {
        chainParams.first.amount = amountA.get();
        chainParams.second.amount = amountB.get();
        add (amountA, p1, toggle, p2, nested, p3, amountB, p4, p5, p6, mixerParams);
    }

    OptionalPointer<quenz::FloatParameterBase> amountA = makeFloat ("amount_a");
    OptionalPointer<quenz::FloatParameterBase> p1 = makeFloat ("p1");
    OptionalPointer<qlib::params::BoolParameter> toggle { std::make_unique<qlib::params::BoolParameter> (juce::ParameterID { "toggle", 1 }, "toggle") };
    OptionalPointer<quenz::FloatParameterBase> p2 = makeFloat ("p2");
    NestedGroup nested { *this };
    OptionalPointer<quenz::FloatParameterBase> p3 = makeFloat ("p3");
    OptionalPointer<quenz::FloatParameterBase> amountB = makeFloat ("amount_b");
    OptionalPointer<quenz::FloatParameterBase> p4 = makeFloat ("p4");
    OptionalPointer<quenz::FloatParameterBase> p5 = makeFloat ("p5");
    OptionalPointer<quenz::FloatParameterBase> p6 = makeFloat ("p6");

    struct
    {
        quenz::test::RecordingEffectParams first, second;
    } chainParams;
    quenz::dsp::VoiceMixerParams mixerParams { *this, qlib::core::StringLiteral { "t_mixer_" }, qlib::core::StringLiteral { "t" } };
};

using Chain = quenz::dsp::FixedVoiceEffectsChain<quenz::test::RecordingEffect, quenz::test::OtherRecordingEffect>;

/** A model on the base: it writes its four operations and nothing else. */
struct GroupVoice final : quenz::dsp::VoiceModel<quenz::Voice::Clap, GroupVoice, Group, Chain>
{
    using VoiceModel::VoiceModel;

    std::size_t prepareVoice (double, int) override { return 0; }
    void reset() override {}
    void processVoice (const qlib::dsp::BufferView<float>&, qlib::core::ArenaAllocatorView) override {}
    void idleRefresh (int, qlib::core::ArenaAllocatorView) override {}
};

/** Fewer eligible parameters than five, then the mixer channel (gain, pan, send level ...). */
struct SmallGroup : qlib::params::ParamHolder
{
    SmallGroup() { add (only, mixerParams); }
    OptionalPointer<quenz::FloatParameterBase> only = makeFloat ("only");
    quenz::dsp::VoiceMixerParams mixerParams { *this, qlib::core::StringLiteral { "s_mixer_" }, qlib::core::StringLiteral { "s" } };
};

struct SmallVoice final : quenz::dsp::VoiceModel<quenz::Voice::Tonal, SmallVoice, SmallGroup>
{
    using VoiceModel::VoiceModel;

    std::size_t prepareVoice (double, int) override { return 0; }
    void reset() override {}
    void processVoice (const qlib::dsp::BufferView<float>&, qlib::core::ArenaAllocatorView) override {}
    void idleRefresh (int, qlib::core::ArenaAllocatorView) override {}
};
} // namespace

TEST (VoiceModel, NameChainAndMixerChannelComeFromTheSlotAndTheGroup)
{
    Group group;
    qlib::core::ArenaAllocator chains { 4096 };
    GroupVoice voice { group, chains };

    EXPECT_EQ (voice.getName(), "clap");
    ASSERT_NE (voice.effects, nullptr);
    EXPECT_EQ (voice.effects->getAmountParameters().size(), 2u); // on the group's own blocks
    EXPECT_GT (chains.getBytesUsed(), 0u);
    EXPECT_LE (chains.getBytesUsed(), GroupVoice::placedObjectBytes);
    EXPECT_EQ (GroupVoice::placedObjectBytes, quenz::dsp::placedChainBytes<Chain>);
    EXPECT_EQ (voice.mixerParams, &group.mixerParams);
}

TEST (VoiceModel, MainParametersAreTheGroupsOwnFloatsWithoutTheChainAmounts)
{
    // The switch, the amounts, the nested group and the mixer channel are all passed over.
    Group group;
    qlib::core::ArenaAllocator chains { 4096 };
    GroupVoice voice { group, chains };
    EXPECT_EQ (voice.getMainParameters(), (quenz::MainParameters { group.p1.get(), group.p2.get(), group.p3.get(), group.p4.get(), group.p5.get() }));
}

TEST (VoiceModel, MainParametersAreFixedWhenTheVoiceIsBuilt)
{
    SmallGroup group;
    SmallVoice voice { group };
    EXPECT_EQ (voice.getMainParameters(), (quenz::MainParameters { group.only.get(), nullptr, nullptr, nullptr, nullptr }));

    // The humanizer reads the stored list: a parameter added to the group later is not jittered.
    auto late = makeFloat ("late");
    group.add (late);
    quenz::HumanizeContext context;
    context.random.setSeed (1);
    voice.humanize = &context;
    {
        const quenz::test::AllocationGuard guard;
        voice.humanizeParameters (1.0f);
    }
    EXPECT_NE (group.only->humanizeOffset.load(), 0.0f);
    EXPECT_EQ (late->humanizeOffset.load(), 0.0f);
}

TEST (VoiceModel, AClonePlacesItsOwnChainInTheGivenArenaOverTheSameParameters)
{
    Group group;
    qlib::core::ArenaAllocator chains { 4096 };
    GroupVoice voice { group, chains };

    qlib::core::ChainedArenaAllocator objects { 4096 };
    qlib::core::ArenaAllocator cloneChains { 4096 };
    auto* copy = voice.clone (objects, cloneChains);
    ASSERT_NE (copy, nullptr);
    EXPECT_NE (dynamic_cast<GroupVoice*> (copy), nullptr);
    EXPECT_EQ (&dynamic_cast<GroupVoice&> (*copy).params, &group);
    EXPECT_EQ (copy->getMainParameters(), voice.getMainParameters());
    EXPECT_EQ (copy->mixerParams, voice.mixerParams);

    ASSERT_NE (copy->effects, nullptr);
    EXPECT_NE (copy->effects, voice.effects);
    EXPECT_GT (cloneChains.getBytesUsed(), 0u);

    copy->~DrumVoice();
    EXPECT_EQ (group.chainParams.first.numDestroyed, 1); // the copy's effects only
    EXPECT_EQ (group.chainParams.second.numDestroyed, 1);
}

TEST (VoiceModel, AChainThatDoesNotFitLeavesTheVoiceWithoutEffects)
{
    Group group;
    qlib::core::ArenaAllocator tooSmall { 64 };
    GroupVoice voice { group, tooSmall };
    EXPECT_EQ (voice.effects, nullptr);
    EXPECT_EQ (tooSmall.getBytesUsed(), 0u);
}
