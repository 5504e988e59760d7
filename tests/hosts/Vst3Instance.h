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
