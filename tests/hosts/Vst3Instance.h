#pragma once

#include "Vst3Module.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <vector>

namespace quenz::test
{
/** An instance as a host makes one: the component and its edit controller, initialised and connected. */
class Vst3Instance
{
public:
    explicit Vst3Instance (Vst3Module& module)
        : factory (module.factory), componentInfo (module.audioComponentClass())
    {
        using namespace Steinberg;
        if (module.factory == nullptr)
            return;
        component = makeComponent();
        TUID controllerId {};
        if (component == nullptr || component->getControllerClassId (controllerId) != kResultOk
            || module.factory->createInstance (controllerId, Vst::IEditController_iid, (void**) &controller) != kResultOk
            || controller == nullptr)
            return;
        controller->initialize (nullptr);
        component->queryInterface (Vst::IConnectionPoint_iid, (void**) &componentPoint);
        controller->queryInterface (Vst::IConnectionPoint_iid, (void**) &controllerPoint);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~Vst3Instance()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    Vst3Instance (const Vst3Instance&) = delete;
    Vst3Instance& operator= (const Vst3Instance&) = delete;

    /** Another initialised component of the same class, for the caller to terminate and release. */
    [[nodiscard]] Steinberg::Vst::IComponent* makeComponent() const
    {
        using namespace Steinberg;
        Vst::IComponent* made = nullptr;
        if (factory == nullptr || factory->createInstance (componentInfo.cid, Vst::IComponent_iid, (void**) &made) != kResultOk || made == nullptr)
            return nullptr;
        if (made->initialize (nullptr) != kResultOk)
        {
            made->release();
            return nullptr;
        }
        return made;
    }

    /** The host's identifiers of the controller's parameters, in its order. */
    [[nodiscard]] std::vector<Steinberg::Vst::ParamID> parameterIds() const
    {
        std::vector<Steinberg::Vst::ParamID> ids;
        for (int i = 0; controller != nullptr && i < controller->getParameterCount(); ++i)
        {
            Steinberg::Vst::ParameterInfo info {};
            if (controller->getParameterInfo (i, info) == Steinberg::kResultOk)
                ids.push_back (info.id);
        }
        return ids;
    }

    /** The values the controller shows the host for these parameters. */
    [[nodiscard]] std::vector<Steinberg::Vst::ParamValue> shownValues (const std::vector<Steinberg::Vst::ParamID>& ids) const
    {
        std::vector<Steinberg::Vst::ParamValue> values;
        for (const auto id : ids)
            values.push_back (controller->getParamNormalized (id));
        return values;
    }

    /** The component's state, as a host saves it into its project. */
    [[nodiscard]] std::vector<char> save() const
    {
        MemoryStream stream;
        if (component->getState (&stream) != Steinberg::kResultOk)
            return {};
        return stream.bytes;
    }

    /**
     * A host's load of a project: the component's state, then the controller's
     * (setComponentState, where the controller takes the component's values). False when the
     * component refused the state.
     */
    bool load (const std::vector<char>& bytes) const
    {
        MemoryStream stream;
        stream.bytes = bytes;
        if (component->setState (&stream) != Steinberg::kResultOk)
            return false;
        stream.position = 0;
        // (JUCE's controller answers kNotImplemented, from the SDK's base, having taken the values.)
        controller->setComponentState (&stream);
        return true;
    }

    /** The parameter the controller marks as the host's bypass switch (kNoParamId without one). */
    [[nodiscard]] Steinberg::Vst::ParamID bypassId() const
    {
        for (int i = 0; controller != nullptr && i < controller->getParameterCount(); ++i)
        {
            Steinberg::Vst::ParameterInfo info {};
            if (controller->getParameterInfo (i, info) == Steinberg::kResultOk && (info.flags & Steinberg::Vst::ParameterInfo::kIsBypass) != 0)
                return info.id;
        }
        return Steinberg::Vst::kNoParamId;
    }

    /** Whether both parts were made and connected. */
    [[nodiscard]] bool ready() const noexcept { return componentPoint != nullptr && controllerPoint != nullptr; }

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;

private:
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::PClassInfo componentInfo {};
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
};
} // namespace quenz::test
