#pragma once

#include "Context.h"

#include <core/LocalPointer.h>
#include <state/Attachments.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

namespace quenz::gui
{
/** The plug-in state every attachment of the editor is made on. */
qlib::state::PluginState& plugin_state (Context& context);

/**
 * The base of the editor's sliders: the binding to one parameter (an Attachment kept inside
 * the slider), the host's parameter menu on a right click, and a hover flag, a short label and
 * a bipolar flag that the subclasses draw. Unbound until its first binding.
 */
template <typename Attachment>
class Slider_Base : public juce::Slider
{
public:
    using Parameter = typename Attachment::Parameter;
    static_assert (qlib::core::LocalPointer<Attachment>::template fits<Attachment>);

    explicit Slider_Base (Context& contextToUse)
        : context (contextToUse)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // The subclasses draw `hovered`: entering and leaving repaint.
        setRepaintsOnMouseActivity (true);
    }

    /** The attachment goes before the slider it listens to. */
    ~Slider_Base() override { attachment.reset(); }

    void mouseEnter (const juce::MouseEvent&) override { hovered = true; }
    void mouseExit (const juce::MouseEvent&) override { hovered = false; }

    void mouseDown (const juce::MouseEvent& event) override
    {
        if (attachment && event.mods.isRightButtonDown())
        {
            // The host's menu for the parameter; the value stays where it is.
            context.show_host_context_menu (&attachment->getParameter());
            return;
        }
        juce::Slider::mouseDown (event);
    }

    /**
     * Ties the slider to a parameter, replacing any earlier binding, and records the pair in
     * the Context's component_parameters (where the host asks which parameter is under the
     * mouse). The caller sets the value text.
     */
    void bind (Parameter& parameter)
    {
        attachment.reset();
        attachment.template emplace<Attachment> (parameter, plugin_state (context), *this);
        context.component_parameters.insert_or_assign (this, &parameter);
    }

    /** Back to unbound: no attachment, and no entry in component_parameters. */
    void unbind()
    {
        attachment.reset();
        context.component_parameters.erase (this);
    }

    /** The bound parameter, or null. */
    [[nodiscard]] Parameter* parameter() const noexcept { return attachment ? &attachment->getParameter() : nullptr; }

    /** The bound parameter's normalised value, 0 while unbound. */
    [[nodiscard]] float normalised_value() const { return attachment ? static_cast<const juce::AudioProcessorParameter&> (attachment->getParameter()).getValue() : 0.0f; }

    Context& context;
    qlib::core::LocalPointer<Attachment> attachment;
    std::string_view name;
    bool hovered = false;
    bool bipolar = false;
};

extern template class Slider_Base<qlib::state::SliderAttachment>;
extern template class Slider_Base<qlib::state::SliderChoiceAttachment>;
} // namespace quenz::gui
