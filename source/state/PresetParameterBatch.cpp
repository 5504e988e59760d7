/*
 * Stores each parameter with its current value in one of three typed lists and writes those values
 * back later through the state's setters. applyAndClear empties the lists before it writes. The
 * destructor calls it, so a batch never applied explicitly is still written back when destroyed.
 */
#include "PresetParameterBatch.h"

#include <dsp/ApproximatelyEqual.h>
#include <state/ParameterValues.h>

namespace quenz::state
{
PresetParameterBatch::~PresetParameterBatch()
{
    try
    {
        // After an explicit applyAndClear the lists are already empty, so this writes nothing.
        applyAndClear();
    }
    catch (...)
    {
        // Only the list of changed parameters allocates; the values are back either way.
    }
}

void PresetParameterBatch::add (qlib::params::FloatParameter& parameter)
{
    floats.emplace_back (&parameter, parameter.get());
}

void PresetParameterBatch::add (qlib::params::ChoiceParameter& parameter)
{
    choices.emplace_back (&parameter, parameter.getIndex());
}

void PresetParameterBatch::add (qlib::params::BoolParameter& parameter)
{
    bools.emplace_back (&parameter, parameter.get());
}

void PresetParameterBatch::collect (const qlib::params::ParamHolder& holder)
{
    // The generic lambda resolves to the add overload that matches each parameter's type.
    holder.doForAllParameters ([this] (auto& parameter, std::size_t) { add (parameter); });
}

std::vector<juce::RangedAudioParameter*> PresetParameterBatch::applyAndClear()
{
    // The lists are moved out first, so the batch is empty afterwards even when a setter throws
    // partway.
    const auto keptFloats = std::exchange (floats, {});
    const auto keptChoices = std::exchange (choices, {});
    const auto keptBools = std::exchange (bools, {});

    std::vector<juce::RangedAudioParameter*> changed;
    // A failed push only drops the parameter from the returned list, because its value is already
    // set.
    const auto note = [&changed] (juce::RangedAudioParameter* parameter) {
        try
        {
            changed.push_back (parameter);
        }
        catch (...)
        {
        }
    };

    for (const auto& [parameter, value] : keptFloats)
    {
        // The tolerant comparison stops rounding noise alone from setting the value or reporting a
        // change.
        if (qlib::dsp::approximatelyEqual (parameter->get(), value))
            continue;
        qlib::state::setPlainValue (*parameter, value);
        note (parameter);
    }
    for (const auto& [parameter, index] : keptChoices)
    {
        if (parameter->getIndex() == index)
            continue;
        qlib::state::setChoiceIndex (*parameter, index);
        note (parameter);
    }
    for (const auto& [parameter, on] : keptBools)
    {
        if (parameter->get() == on)
            continue;
        qlib::state::setBoolValue (*parameter, on);
        note (parameter);
    }
    return changed;
}
} // namespace quenz::state
