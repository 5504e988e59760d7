#pragma once

#include "Vst3Module.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

namespace quenz::test
{
/** An instance as a host makes one: the component and its edit controller, initialised and connected. */
class Vst3Instance
{
public:
    explicit Vst3Instance (Vst3Module& module)
    {
        using namespace Steinberg;
        if (module.factory == nullptr)
            return;
        const auto info = module.audioComponentClass();
        if (module.factory->createInstance (info.cid, Vst::IComponent_iid, (void**) &component) != kResultOk || component == nullptr)
            return;
        component->initialize (nullptr);
        TUID controllerId {};
        if (component->getControllerClassId (controllerId) != kResultOk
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

    /** Whether both parts were made and connected. */
    [[nodiscard]] bool ready() const noexcept { return componentPoint != nullptr && controllerPoint != nullptr; }

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;

private:
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
};
} // namespace quenz::test
