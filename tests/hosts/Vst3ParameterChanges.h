#pragma once

#include "Vst3Module.h"

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <cstddef>
#include <vector>

namespace quenz::test
{
/** One parameter's changes in a block, as a host hands them over: a single point at its start. */
class Vst3SinglePointQueue final : public HostObject<Steinberg::Vst::IParamValueQueue, Steinberg::Vst::IParamValueQueue_iid>
{
public:
    Vst3SinglePointQueue() = default;
    Vst3SinglePointQueue (Steinberg::Vst::ParamID parameter, Steinberg::Vst::ParamValue pointValue) : id (parameter), value (pointValue) {}

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset, Steinberg::Vst::ParamValue& pointValue) override
    {
        if (index != 0)
            return Steinberg::kInvalidArgument;
        sampleOffset = 0;
        pointValue = value;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override { return Steinberg::kResultFalse; }

    Steinberg::Vst::ParamID id = 0;
    Steinberg::Vst::ParamValue value = 0.0;
};

/** The parameter changes a host hands to process() with a block: one queue per changed parameter. */
class Vst3ParameterChangeList final : public HostObject<Steinberg::Vst::IParameterChanges, Steinberg::Vst::IParameterChanges_iid>
{
public:
    Steinberg::int32 PLUGIN_API getParameterCount() override { return active ? (Steinberg::int32) queues.size() : 0; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[(std::size_t) index] : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override { return nullptr; }

    std::vector<Vst3SinglePointQueue> queues;
    /** Whether the queues go with the block (off: a block without changes). */
    bool active = true;
};
} // namespace quenz::test
