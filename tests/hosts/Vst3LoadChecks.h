#pragma once

#include <gtest/gtest.h>

#include "Vst3Instance.h"

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace quenz::test
{
/**
 * What a host reads as soon as its load of a project returns, loading on a thread that is not
 * JUCE's message thread (the caller's), as the VST3 SDK's validator and hosts without a run loop
 * for the plug-in do:
 * - the validator's own check: the bypass switch set on, saved, set off and loaded back reads on
 *   in the controller (and the other way round);
 * - every parameter at once: two documents with a value of its own for each, loaded in turn,
 *   and the controller shows the loaded document's values and a save gives that document back.
 */
inline void expectLoadsReadRightAway (const Vst3Instance& instance, int rounds)
{
    using namespace Steinberg;
    auto* controller = instance.controller;
    const auto ids = instance.parameterIds();
    ASSERT_EQ (ids.size(), 1041u);
    const auto bypass = instance.bypassId();
    ASSERT_NE (bypass, Vst::kNoParamId);

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("bypass round " + std::to_string (round));
        const auto saved = round % 2 == 0 ? 1.0 : 0.0;
        ASSERT_EQ (controller->setParamNormalized (bypass, saved), kResultOk);
        const auto project = instance.save();
        ASSERT_FALSE (project.empty());
        ASSERT_EQ (controller->setParamNormalized (bypass, 1.0 - saved), kResultOk);
        ASSERT_TRUE (instance.load (project));
        EXPECT_EQ (controller->getParamNormalized (bypass), saved) << "the bypass parameter is not in sync in the controller";
    }

    // Two documents, then what the controller shows of each: the component's values once it is
    // loaded, which setComponentState hands it. Taken after a load seen to be applied, however
    // long that took: the document with a blank after its opening brace loads alike, but a save
    // answers with its bytes until it is applied.
    struct Document
    {
        std::vector<char> bytes;
        std::vector<Vst::ParamValue> shown;
    };
    const auto makeDocument = [&] (double offset) {
        for (std::size_t i = 0; i < ids.size(); ++i)
            controller->setParamNormalized (ids[i], std::fmod (offset + 0.37 * (double) i, 1.0));
        return Document { instance.save(), {} };
    };
    std::array documents { makeDocument (0.1), makeDocument (0.6) };
    for (auto& document : documents)
    {
        ASSERT_EQ (std::string (document.bytes.data(), 4), std::string ("\xff\xfe{\0", 4));
        MemoryStream spaced;
        spaced.bytes = document.bytes;
        spaced.bytes.insert (spaced.bytes.begin() + 4, { ' ', '\0' });
        ASSERT_EQ (instance.component->setState (&spaced), kResultOk);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (instance.save() == spaced.bytes && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        spaced.position = 0;
        controller->setComponentState (&spaced);
        document.shown = instance.shownValues (ids);
    }
    ASSERT_NE (documents[0].shown, documents[1].shown);

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("document round " + std::to_string (round));
        const auto& last = documents[(std::size_t) round % 2];
        ASSERT_TRUE (instance.load (documents[(std::size_t) (round + 1) % 2].bytes));
        ASSERT_TRUE (instance.load (last.bytes));

        const auto shown = instance.shownValues (ids);
        int wrong = 0;
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (shown[i] != last.shown[i] && ++wrong <= 3)
                ADD_FAILURE() << "parameter " << ids[i] << " at " << shown[i] << ", not " << last.shown[i];
        EXPECT_EQ (wrong, 0);
        EXPECT_TRUE (instance.save() == last.bytes);
    }
}
} // namespace quenz::test
