// A host that sends NaN or an infinity as a parameter's value through the VST3 module changes
// nothing: neither the edit controller's values nor the processor's, on either of the two paths a
// value takes (the controller's setParamNormalized, the parameter changes handed to process()).
#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include "Vst3Instance.h"
#include "Vst3Module.h"
#include "Vst3ParameterChanges.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
/** The "params" member of the component's document: every parameter's stored value, as text. */
std::string vst3SavedParameters (Vst::IComponent& component)
{
    quenz::test::MemoryStream saved;
    EXPECT_EQ (component.getState (&saved), kResultOk);
    // The document is UTF-16 with ASCII text: its bytes without the zeros.
    std::string text;
    for (const auto c : saved.bytes)
        if (c != 0)
            text.push_back (c);
    const auto begin = text.find ("\"params\":");
    const auto end = text.find (",\"version\"", begin);
    EXPECT_NE (begin, std::string::npos);
    EXPECT_NE (end, std::string::npos);
    return begin == std::string::npos || end == std::string::npos ? std::string() : text.substr (begin, end - begin);
}

std::uint64_t vst3ValueBits (Vst::ParamValue value) { return std::bit_cast<std::uint64_t> (value); }
} // namespace

TEST (Vst3Host, NonFiniteValuesLeaveEveryParameterAsItWas)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);
    const quenz::test::Vst3Instance instance { module };
    ASSERT_TRUE (instance.ready());
    auto& component = *instance.component;
    auto& controller = *instance.controller;

    Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (component.queryInterface (Vst::IAudioProcessor_iid, (void**) &processor), kResultOk);
    constexpr int blockLength = 64;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockLength, 48000.0 };
    ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
    ASSERT_EQ (component.activateBus (Vst::kAudio, Vst::kOutput, 0, true), kResultOk);
    ASSERT_EQ (component.setActive (true), kResultOk);
    processor->setProcessing (true);

    const auto ids = instance.parameterIds();
    ASSERT_EQ (ids.size(), 1041u);

    std::array<float, 2 * blockLength> samples {};
    std::array<float*, 2> channels { samples.data(), samples.data() + blockLength };
    std::vector<Vst::AudioBusBuffers> outputs ((size_t) component.getBusCount (Vst::kAudio, Vst::kOutput));
    outputs.front().numChannels = 2;
    outputs.front().channelBuffers32 = channels.data();

    const std::pair<const char*, std::function<void (Vst::ParamValue)>> paths[] {
        { "the controller's setParamNormalized",
          [&] (Vst::ParamValue sent) {
              for (const auto id : ids)
                  controller.setParamNormalized (id, sent);
          } },
        { "the parameter changes of a block",
          [&] (Vst::ParamValue sent) {
              quenz::test::Vst3ParameterChangeList changes;
              for (const auto id : ids)
                  changes.queues.emplace_back (id, sent);
              Vst::ProcessData data {};
              data.processMode = Vst::kRealtime;
              data.symbolicSampleSize = Vst::kSample32;
              data.numSamples = blockLength;
              data.numOutputs = (int32) outputs.size();
              data.outputs = outputs.data();
              data.inputParameterChanges = &changes;
              EXPECT_EQ (processor->process (data), kResultOk);
          } },
    };

    constexpr auto infinity = std::numeric_limits<Vst::ParamValue>::infinity();
    for (const auto& [pathName, send] : paths)
    {
        for (const auto sent : { infinity, std::numeric_limits<Vst::ParamValue>::quiet_NaN(), -infinity })
        {
            SCOPED_TRACE (std::string (pathName) + ", " + std::to_string (sent));
            // Every parameter away from its default and from both ends of its range first (a
            // switch on, a choice past its middle), so that neither end can pass for the value it had.
            for (const auto id : ids)
                controller.setParamNormalized (id, 0.6);
            const auto shownBefore = instance.shownValues (ids);
            const auto savedBefore = vst3SavedParameters (component);

            send (sent);

            const auto shown = instance.shownValues (ids);
            int moved = 0;
            for (size_t i = 0; i < ids.size(); ++i)
                if (vst3ValueBits (shown[i]) != vst3ValueBits (shownBefore[i]) && ++moved <= 5)
                    ADD_FAILURE() << "the controller shows parameter " << ids[i] << " at " << shown[i] << ", not " << shownBefore[i];
            EXPECT_EQ (moved, 0) << "parameters the controller shows moved";
            const auto saved = vst3SavedParameters (component);
            const auto at = (size_t) (std::mismatch (saved.begin(), saved.end(), savedBefore.begin(), savedBefore.end()).first - saved.begin());
            EXPECT_TRUE (saved == savedBefore) << "the document's parameters moved: ..." << saved.substr (at > 60 ? at - 60 : 0, 120)
                                               << "\nnot ..." << savedBefore.substr (at > 60 ? at - 60 : 0, 120);
        }
    }

    processor->setProcessing (false);
    component.setActive (false);
    processor->release();
}
