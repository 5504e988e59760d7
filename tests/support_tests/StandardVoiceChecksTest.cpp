#include "support/AllocationGuard.h"
#include "support/PulseVoice.h"
#include "support/StandardVoiceChecks.h"
#include "support/VoiceParamsTree.h"

#include <core/OptionalPointer.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace quenz::test;

namespace
{
/**
 * A sounding voice with a parameter group: each pulse rings on with a decay set by "ring", so the
 * checks have a model to pass. Each fault switch breaks the one rule one check is there for.
 */
struct RingingVoice : PulseVoice
{
    struct Faults
    {
        int answersNote = -1; // a note besides its own two that starts the voice
        bool ignoresLevel = false; // every pulse at full height, whatever the velocity
        bool neverDecays = false;
        bool rampsPerBlock = false; // a level ramp over its first blocks, whatever their size
        bool keepsTailOnReset = false;
        float ringReach = 0.0099f; // how far above 0.99 the decay goes at the end of the ring range
        bool allocates = false;
    };

    RingingVoice (quenz::FloatParameterBase& ringParameter, Faults f)
        : ring (ringParameter),
          faults (f)
    {
        gain = 1.0f / 48.0f;
    }

    bool processTrigger (const qlib::dsp::BufferView<float>& block, int barStep, const juce::MidiBuffer& midi) override
    {
        auto hit = DrumVoice::processTrigger (block, barStep, midi);
        for (const auto event : midi)
        {
            const auto message = event.getMessage();
            if (message.isNoteOn() && message.getNoteNumber() == faults.answersNote)
            {
                block.getWritePointer (0)[event.samplePosition] += 1.0f;
                active = hit = true;
            }
        }
        return hit;
    }

    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override
    {
        decay = faults.neverDecays ? 1.0f : 0.99f + faults.ringReach * ring.getHumanizedValue();
        auto* samples = block.getWritePointer (0);
        if (faults.ignoresLevel)
            for (int i = 0; i < block.getNumSamples(); ++i)
                samples[i] = samples[i] > 0.0f ? 1.0f : 0.0f;

        PulseVoice::processVoice (block, arena);

        if (faults.rampsPerBlock)
        {
            const auto level = std::min (1.0f, (float) numProcessVoiceCalls / 10.0f);
            for (int i = 0; i < block.getNumSamples(); ++i)
                samples[i] *= level;
        }
        if (faults.allocates)
        {
            grown.clear();
            grown.shrink_to_fit();
            grown.assign ((std::size_t) block.getNumSamples(), 0.0f);
        }
    }

    void reset() override
    {
        const auto kept = tail;
        PulseVoice::reset();
        if (faults.keepsTailOnReset)
            tail = kept;
    }

    quenz::FloatParameterBase& ring;
    Faults faults;
    std::vector<float> grown;
};

/** The voice's group: its ring parameter and an unread switch, as a model's group holds more than it reads. */
struct RingingVoiceParams
{
    RingingVoiceParams()
    {
        group.add (ring, spare);
    }

    qlib::params::ParamHolder group;
    qlib::core::OptionalPointer<quenz::PercentParameter> ring { std::make_unique<quenz::PercentParameter> (juce::ParameterID { "ring", 1 }, "ring", 0.5f) };
    qlib::core::OptionalPointer<quenz::PercentParameter> spare { std::make_unique<quenz::PercentParameter> (juce::ParameterID { "spare", 1 }, "spare", 0.25f) };
};

VoiceUnderTest ringingVoice (RingingVoiceParams& params, RingingVoice::Faults faults = {})
{
    return { .slot = quenz::Voice::Tom_High,
             .make = [&params, faults] (VoiceArenas& arenas) -> quenz::dsp::DrumVoice* {
                 return arenas.objects.construct<RingingVoice> (*params.ring, faults);
             },
             .parameters = &params.group,
             .numCorners = 20 };
}

/** The failure messages a call produces, without failing the running test. */
std::vector<std::string> failuresOf (const std::function<void()>& call)
{
    testing::TestPartResultArray results;
    {
        const testing::ScopedFakeTestPartResultReporter reporter { testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results };
        call();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i)
        if (results.GetTestPartResult (i).failed())
            messages.emplace_back (results.GetTestPartResult (i).message());
    return messages;
}

bool anyContains (const std::vector<std::string>& messages, const std::string& part)
{
    return std::any_of (messages.begin(), messages.end(), [&] (const auto& m) { return m.find (part) != std::string::npos; });
}
} // namespace

TEST (StandardVoiceChecks, ASoundVoicePassesEveryCheck)
{
    RingingVoiceParams params;
    runStandardVoiceChecks (ringingVoice (params));

    // The corner settings leave the parameters as they found them.
    EXPECT_EQ (params.ring->get(), 0.5f);
    EXPECT_EQ (params.spare->get(), 0.25f);
}

TEST (StandardVoiceChecks, EachCheckCatchesTheFaultItIsFor)
{
    struct Case
    {
        const char* fault;
        VoiceCheck check;
        RingingVoice::Faults faults;
        const char* message;
    };
    const Case cases[] {
        { "answers note 100", VoiceCheck::notes, { .answersNote = 100 }, "answers 1 other notes, the first 100" },
        { "ignores velocity", VoiceCheck::velocity, { .ignoresLevel = true }, "are not louder" },
        { "never decays", VoiceCheck::idle, { .neverDecays = true }, "still sounding 5 s after a default hit" },
        { "ramps per block", VoiceCheck::blockSizes, { .rampsPerBlock = true }, "blocks of 17 against blocks of 1" },
        // A tail that never decays outlasts the settling, so only the reset can clear it.
        { "keeps its tail on reset", VoiceCheck::resetAndSettle, { .neverDecays = true, .keepsTailOnReset = true }, "after resetAndSettle" },
        { "blows up at the end of its range", VoiceCheck::corners, { .ringReach = 0.02f }, "ring=end" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fault);
        RingingVoiceParams params;
        const auto failures = failuresOf ([&] { runVoiceCheck (ringingVoice (params, c.faults), c.check); });
        ASSERT_FALSE (failures.empty());
        EXPECT_TRUE (anyContains (failures, c.message)) << failures.front();
    }
}

TEST (StandardVoiceChecks, AllocationInProcessIsCaught)
{
    if (! AllocationGuard::isCounting())
        GTEST_SKIP() << "allocations are not counted in this build";
    RingingVoiceParams params;
    const auto failures = failuresOf ([&] { runVoiceCheck (ringingVoice (params, { .allocates = true }), VoiceCheck::noAllocation); });
    EXPECT_TRUE (anyContains (failures, "heap allocation")) << failures.size();
}

TEST (StandardVoiceChecks, SilentPlaceholdersRunOnlyTheChecksThatNeedNoSound)
{
    VoiceParamsTree tree;
    const auto failures = failuresOf ([&] {
        runStandardVoiceChecks ({ .slot = quenz::Voice::Clap, .make = silentVoiceOf (quenz::Voice::Clap, tree.voices), .sounds = false });
    });
    EXPECT_TRUE (failures.empty()) << failures.front();

    // A silent voice that claims to sound fails the checks that listen for it.
    const auto claimed = failuresOf ([&] { runVoiceCheck ({ .slot = quenz::Voice::Clap, .make = silentVoiceOf (quenz::Voice::Clap, tree.voices) }, VoiceCheck::notes); });
    EXPECT_TRUE (anyContains (claimed, "makes no sound"));
}
