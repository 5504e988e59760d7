#pragma once

#include <params/ParamHolder.h>

#include <utility>
#include <vector>

namespace quenz::state
{
/**
 * A snapshot of parameter values to be written back later: the parameters that keep their
 * values across a kit preset load, or whatever the editor wants to keep across a reset.
 *
 * Values are written back by applyAndClear, or when the batch goes, whichever comes first, so
 * an exception passing through the work in between still restores them. Message thread.
 */
class PresetParameterBatch
{
public:
    PresetParameterBatch() = default;
    ~PresetParameterBatch();

    PresetParameterBatch (const PresetParameterBatch&) = delete;
    PresetParameterBatch& operator= (const PresetParameterBatch&) = delete;

    /** Appends a parameter with its current value (float: plain value; choice: index; bool: on or off). */
    void add (qlib::params::FloatParameter& parameter);
    void add (qlib::params::ChoiceParameter& parameter);
    void add (qlib::params::BoolParameter& parameter);

    /** Appends every parameter of a group and its nested groups, in the group's order. */
    void collect (const qlib::params::ParamHolder& holder);

    /**
     * Writes the values back, floats first, then choices, then bools, and empties the batch. A
     * float is set only when it is not approximately equal to the kept value, a choice or a
     * bool only when it differs; each change notifies the host. Returns the parameters it
     * changed, in that order.
     */
    std::vector<juce::RangedAudioParameter*> applyAndClear();

    [[nodiscard]] bool empty() const noexcept { return floats.empty() && choices.empty() && bools.empty(); }

private:
    std::vector<std::pair<qlib::params::FloatParameter*, float>> floats;
    std::vector<std::pair<qlib::params::ChoiceParameter*, int>> choices;
    std::vector<std::pair<qlib::params::BoolParameter*, bool>> bools;
};
} // namespace quenz::state
