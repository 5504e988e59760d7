/*
 * Ties parameters to controls in both directions. ParameterAttachment hears parameter changes
 * through the state's listener and passes them to a callback, except while it is writing the value
 * itself. Its gesture methods wrap every host write in begin and end change gestures, and a
 * gesture that ends with a changed value adds one undo transaction. The slider and button
 * attachments turn their controls' listener events into those gesture calls. They copy parameter
 * changes back into the control without notification, so the control's own listener is not
 * triggered again.
 */
#include "Attachments.h"

namespace qlib::state
{
namespace
{
    /** Sets a parameter to a value as one gesture, unless it holds that value already. */
    template <typename Param>
    void setAsGestureIfDifferent (Param& parameter, typename AttachedValue<Param>::Type value)
    {
        // Comparing plain values first means an undo or redo that finds the parameter already at
        // its target sends no gesture to the host.
        if (AttachedValue<Param>::get (parameter) == value)
            return;
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (AttachedValue<Param>::normalised (parameter, value));
        parameter.endChangeGesture();
    }

    /** One finished edit, for an undo manager: redo sets the new value, undo the old one. */
    template <typename Param>
    class Value_Change_Action : public juce::UndoableAction
    {
    public:
        using Value = typename AttachedValue<Param>::Type;

        Value_Change_Action (Param& parameterToChange, Value before, Value after)
            : parameter (parameterToChange),
              oldValue (before),
              newValue (after)
        {
        }

        bool perform() override
        {
            // The undo manager calls perform as soon as the action is added, when the parameter
            // already holds newValue, so that first call sends nothing.
            setAsGestureIfDifferent (parameter, newValue);
            return true;
        }
        bool undo() override
        {
            setAsGestureIfDifferent (parameter, oldValue);
            return true;
        }

    private:
        // The action refers to the parameter, so the parameter has to outlive the undo history
        // that holds the action.
        Param& parameter;
        Value oldValue, newValue;
    };

    template <typename Param>
    signals::scoped_connection listen (Param& parameter, PluginState& state, std::function<void()> listener)
    {
        try
        {
            // The returned scoped_connection disconnects the listener when the attachment that
            // stores it is destroyed.
            return state.addParameterListener (parameter, ParameterListenerThread::MessageThread, std::move (listener));
        }
        catch (const std::invalid_argument&)
        {
            return {}; // not a parameter of this state: nothing to follow
        }
    }
} // namespace

template <typename Param>
ParameterAttachment<Param>::ParameterAttachment (Param& parameterToUse,
                                                 PluginState& state,
                                                 std::function<void (Value)> onParameterChange,
                                                 juce::UndoManager* undoManagerToUse)
    : parameter (parameterToUse),
      undoManager (undoManagerToUse)
{
    // The lambda captures this, which relies on the connection member ending the listener before
    // the attachment is gone. While settingValue is true, the attachment's own writes are not
    // echoed back to the control.
    connection = listen (parameter, state, [this, callback = std::move (onParameterChange)] {
        if (! settingValue && callback)
            callback (getValue());
    });
}

template <typename Param>
void ParameterAttachment<Param>::setValueAsCompleteGesture (Value newValue)
{
    // Outside a gesture an unchanged value sends nothing. Inside an open gesture the value is
    // always written, and the gesture's owner ends it.
    if (! inGesture && newValue == getValue())
        return;
    // Called during a drag, this writes the value but leaves the open gesture and its undo step
    // for the drag's endGesture.
    const auto wasInGesture = inGesture;
    if (! wasInGesture)
        beginGesture();
    setValue (newValue);
    if (! wasInGesture)
        endGesture();
}

template <typename Param>
void ParameterAttachment<Param>::beginGesture()
{
    if (inGesture)
        return;
    inGesture = true;
    // Taken before the host hears of the gesture. endGesture compares against it to decide whether
    // there is anything to undo.
    valueAtGestureStart = getValue();
    parameter.beginChangeGesture();
}

template <typename Param>
void ParameterAttachment<Param>::setValueAsPartOfGesture (Value newValue)
{
    setValue (newValue);
}

template <typename Param>
void ParameterAttachment<Param>::endGesture()
{
    // An unmatched or repeated call does nothing, which makes the call in the destructor harmless.
    if (! inGesture)
        return;
    inGesture = false;
    parameter.endChangeGesture();
    const auto finalValue = getValue();
    // Example: a drag from 0.5 to 0.8 and back to 0.5 ends with the start value, so it records no
    // undo step.
    if (undoManager != nullptr && finalValue != valueAtGestureStart)
    {
        // A new transaction makes each gesture its own undo step instead of merging it into the
        // previous one.
        undoManager->beginNewTransaction();
        // The undo manager takes ownership of the action.
        undoManager->perform (new Value_Change_Action<Param> (parameter, valueAtGestureStart, finalValue));
    }
}

template <typename Param>
void ParameterAttachment<Param>::setValue (Value newValue)
{
    // The setter restores the previous flag on leaving. Any listener call made synchronously
    // inside setValueNotifyingHost therefore sees true and skips the callback.
    const juce::ScopedValueSetter<bool> quiet { settingValue, true };
    parameter.setValueNotifyingHost (AttachedValue<Param>::normalised (parameter, newValue));
}

// These match the extern template declarations in the header. Only these three parameter types are
// compiled.
template class ParameterAttachment<params::FloatParameter>;
template class ParameterAttachment<params::ChoiceParameter>;
template class ParameterAttachment<params::BoolParameter>;

//==============================================================================
namespace
{
    /** The slider's range as the parameter's own mapping, so both agree on every position. */
    juce::NormalisableRange<double> rangeOf (const params::FloatParameter& parameter)
    {
        const auto& range = parameter.getNormalisableRange();
        // The three lambdas convert from 0 to 1, convert to 0 to 1, and snap, all through the
        // parameter. They capture it by reference, so the slider's range depends on the parameter
        // staying alive.
        juce::NormalisableRange<double> mapped {
            (double) range.start,
            (double) range.end,
            [&parameter] (double, double, double n) { return (double) parameter.convertFrom0to1 ((float) n); },
            [&parameter] (double, double, double v) { return (double) parameter.convertTo0to1 ((float) v); },
            [&parameter] (double, double, double v) { return (double) parameter.getNormalisableRange().snapToLegalValue ((float) v); },
        };
        // The interval is copied so the slider steps in the same increments as the parameter.
        mapped.interval = range.interval;
        return mapped;
    }
} // namespace

SliderAttachment::SliderAttachment (params::FloatParameter& parameter, PluginState& state, juce::Slider& sliderToUse, juce::UndoManager* undoManager)
    : slider (sliderToUse),
      attachment (parameter, state, [this] (float value) { slider.setValue (value, juce::dontSendNotification); }, undoManager)
{
    // The range is set before the value so the parameter's value is not clamped to the slider's
    // earlier range.
    slider.setNormalisableRange (rangeOf (parameter));
    slider.setDoubleClickReturnValue (true, parameter.getDefaultPlainValue());
    // With no notification, this first sync does not reach sliderValueChanged and so does not
    // start a gesture.
    slider.setValue (parameter.get(), juce::dontSendNotification);
    slider.addListener (this);
}

SliderAttachment::~SliderAttachment()
{
    slider.removeListener (this);
}

void SliderAttachment::sliderValueChanged (juce::Slider*)
{
    const auto value = (float) slider.getValue();
    // During a drag each value joins the open gesture. A wheel move, key press or double-click
    // becomes a gesture of its own.
    if (attachment.isInGesture())
        attachment.setValueAsPartOfGesture (value);
    else
        attachment.setValueAsCompleteGesture (value);
}

void SliderAttachment::sliderDragStarted (juce::Slider*)
{
    attachment.beginGesture();
}

void SliderAttachment::sliderDragEnded (juce::Slider*)
{
    attachment.endGesture();
}

//==============================================================================
SliderChoiceAttachment::SliderChoiceAttachment (params::ChoiceParameter& parameter, PluginState& state, juce::Slider& sliderToUse, juce::UndoManager* undoManager)
    : slider (sliderToUse),
      attachment (parameter, state, [this] (int index) { slider.setValue (index, juce::dontSendNotification); }, undoManager)
{
    // jmax keeps the range at 0 to 0 when there are no choices. Example: 3 choices give 0, 1, 2 in
    // steps of 1.
    slider.setRange (0.0, (double) juce::jmax (0, parameter.choices.size() - 1), 1.0);
    // The cast reaches the base class's normalised default, which convertFrom0to1 maps back to an
    // index.
    slider.setDoubleClickReturnValue (true, (double) parameter.convertFrom0to1 (static_cast<const juce::AudioProcessorParameter&> (parameter).getDefaultValue()));
    slider.setValue (parameter.getIndex(), juce::dontSendNotification);
    slider.addListener (this);
}

SliderChoiceAttachment::~SliderChoiceAttachment()
{
    slider.removeListener (this);
}

void SliderChoiceAttachment::sliderValueChanged (juce::Slider*)
{
    // The slider yields a double, so it is rounded to the nearest index, 1.6 becoming 2.
    const auto index = juce::roundToInt (slider.getValue());
    if (attachment.isInGesture())
        attachment.setValueAsPartOfGesture (index);
    else
        attachment.setValueAsCompleteGesture (index);
}

void SliderChoiceAttachment::sliderDragStarted (juce::Slider*)
{
    attachment.beginGesture();
}

void SliderChoiceAttachment::sliderDragEnded (juce::Slider*)
{
    attachment.endGesture();
}

//==============================================================================
ButtonAttachment::ButtonAttachment (params::BoolParameter& parameter, PluginState& state, juce::Button& buttonToUse, juce::UndoManager* undoManager)
    : button (buttonToUse),
      attachment (parameter, state, [this] (bool on) { button.setToggleState (on, juce::dontSendNotification); }, undoManager)
{
    button.setToggleState (parameter.get(), juce::dontSendNotification);
    button.addListener (this);
}

ButtonAttachment::~ButtonAttachment()
{
    button.removeListener (this);
}

void ButtonAttachment::buttonClicked (juce::Button*)
{
    // Reads the toggle state after the click. If it equals the parameter's value,
    // setValueAsCompleteGesture sends nothing.
    attachment.setValueAsCompleteGesture (button.getToggleState());
}
} // namespace qlib::state
