#pragma once

#include "PluginState.h"

#include <params/BoolParameter.h>
#include <params/ChoiceParameter.h>
#include <params/FloatParameter.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <type_traits>

namespace qlib::state
{
/** How each kind of parameter is read and written as the value a control shows. */
template <typename Param>
struct AttachedValue;

template <>
struct AttachedValue<params::FloatParameter>
{
    using Type = float; // the plain value
    static float get (const params::FloatParameter& p) noexcept { return p.get(); }
    static float normalised (const params::FloatParameter& p, float v) { return p.convertTo0to1 (v); }
};

template <>
struct AttachedValue<params::ChoiceParameter>
{
    using Type = int; // the index
    static int get (const params::ChoiceParameter& p) noexcept { return p.getIndex(); }
    static float normalised (const params::ChoiceParameter& p, int v) { return p.convertTo0to1 ((float) v); }
};

template <>
struct AttachedValue<params::BoolParameter>
{
    using Type = bool;
    static bool get (const params::BoolParameter& p) noexcept { return p.get(); }
    static float normalised (const params::BoolParameter&, bool v) noexcept { return v ? 1.0f : 0.0f; }
};

/**
 * Ties one parameter of a plug-in state to a control, both ways, on the message thread.
 *
 * - Towards the control: after every change of the parameter, by whoever made it, the change
 *   callback gets the new value (through the state's parameter listeners: at once for a change
 *   made on the message thread, within one listener poll for a host's change from another
 *   thread). Changes the attachment makes itself are not echoed back.
 * - Towards the host: each edit is a change gesture, begin and end around the values set, so
 *   a host records it as one step. A value that does not differ from the parameter's sends
 *   nothing outside a gesture.
 * - With an undo manager (the state's, unless another is given), each finished gesture that
 *   changed the value becomes one undoable transaction.
 *
 * A parameter the state's listeners do not know gets no change callback.
 */
template <typename Param>
class ParameterAttachment
{
public:
    using Value = typename AttachedValue<Param>::Type;

    ParameterAttachment (Param& parameterToUse,
                         PluginState& state,
                         std::function<void (Value)> onParameterChange,
                         juce::UndoManager* undoManagerToUse);
    ParameterAttachment (Param& parameterToUse, PluginState& state, std::function<void (Value)> onParameterChange)
        : ParameterAttachment (parameterToUse, state, std::move (onParameterChange), state.undoManager)
    {
    }
    ~ParameterAttachment() { endGesture(); }

    ParameterAttachment (const ParameterAttachment&) = delete;
    ParameterAttachment& operator= (const ParameterAttachment&) = delete;

    /** One whole edit: begin, set, end. */
    void setValueAsCompleteGesture (Value newValue);
    void beginGesture();
    /** Sets the value inside a gesture begun with beginGesture. */
    void setValueAsPartOfGesture (Value newValue);
    /** Ends a gesture, if one is open. */
    void endGesture();

    [[nodiscard]] Value getValue() const noexcept { return AttachedValue<Param>::get (parameter); }
    [[nodiscard]] bool isInGesture() const noexcept { return inGesture; }

    Param& parameter;

private:
    void setValue (Value newValue);

    signals::scoped_connection connection;
    juce::UndoManager* undoManager;
    Value valueAtGestureStart {};
    bool inGesture = false;
    bool settingValue = false;
};

/**
 * A float parameter on a slider: the slider takes the parameter's range (its own mapping, for
 * parameters with one) and its default as the double-click value; a drag is one gesture, a
 * change made any other way (a double-click, the wheel, a key) one gesture of its own.
 */
class SliderAttachment : private juce::Slider::Listener
{
public:
    using Parameter = params::FloatParameter;

    SliderAttachment (params::FloatParameter& parameter, PluginState& state, juce::Slider& slider, juce::UndoManager* undoManager);
    SliderAttachment (params::FloatParameter& parameter, PluginState& state, juce::Slider& slider)
        : SliderAttachment (parameter, state, slider, state.undoManager)
    {
    }
    ~SliderAttachment() override;

    [[nodiscard]] params::FloatParameter& getParameter() const noexcept { return attachment.parameter; }

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    ParameterAttachment<params::FloatParameter> attachment;
};

/** A choice parameter on a slider over the indices 0 to count - 1, in steps of 1. */
class SliderChoiceAttachment : private juce::Slider::Listener
{
public:
    using Parameter = params::ChoiceParameter;

    SliderChoiceAttachment (params::ChoiceParameter& parameter, PluginState& state, juce::Slider& slider, juce::UndoManager* undoManager);
    SliderChoiceAttachment (params::ChoiceParameter& parameter, PluginState& state, juce::Slider& slider)
        : SliderChoiceAttachment (parameter, state, slider, state.undoManager)
    {
    }
    ~SliderChoiceAttachment() override;

    [[nodiscard]] params::ChoiceParameter& getParameter() const noexcept { return attachment.parameter; }

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    ParameterAttachment<params::ChoiceParameter> attachment;
};

/** A bool parameter on a button's toggle state: each click that flips it is one gesture. */
class ButtonAttachment : private juce::Button::Listener
{
public:
    using Parameter = params::BoolParameter;

    ButtonAttachment (params::BoolParameter& parameter, PluginState& state, juce::Button& button, juce::UndoManager* undoManager);
    ButtonAttachment (params::BoolParameter& parameter, PluginState& state, juce::Button& button)
        : ButtonAttachment (parameter, state, button, state.undoManager)
    {
    }
    ~ButtonAttachment() override;

    [[nodiscard]] params::BoolParameter& getParameter() const noexcept { return attachment.parameter; }

private:
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    ParameterAttachment<params::BoolParameter> attachment;
};

extern template class ParameterAttachment<params::FloatParameter>;
extern template class ParameterAttachment<params::ChoiceParameter>;
extern template class ParameterAttachment<params::BoolParameter>;
} // namespace qlib::state
