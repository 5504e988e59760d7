#pragma once

#include "Slider_Base.h"

#include <juce_dsp/juce_dsp.h>

namespace quenz::gui
{
/**
 * A small number field with up and down arrows at its right end: the owner decides what it
 * shows (`text_function`) and what one arrow step does (`step_function`). Dragging up and down
 * elsewhere changes the value like a knob; a right click on the number offers the host's menu,
 * one on an arrow steps. A double click resets the value, except inside an arrow.
 * A disabled field shows "n/a".
 */
template <typename Attachment>
class Text_Slider : public Slider_Base<Attachment>
{
public:
    using Base = Slider_Base<Attachment>;
    using Text_Function = juce::dsp::FixedSizeFunction<8, juce::String (const Text_Slider&)>;
    using Step_Function = juce::dsp::FixedSizeFunction<8, void (Text_Slider&, bool up)>;

    static constexpr juce::uint32 frame_colour = 0xff909399;
    static constexpr juce::uint32 disabled_frame_colour = 0x99909399;
    static constexpr juce::uint32 light_colour = 0xffe5e5e5;
    static constexpr float disabled_opacity = 0.6f;

    explicit Text_Slider (Context& contextToUse)
        : Base (contextToUse)
    {
        this->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        this->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }

    ~Text_Slider() override = default;

    [[nodiscard]] int arrow_width() const noexcept { return std::min (this->getWidth(), (int) ((float) this->getWidth() * 0.25f)); }
    [[nodiscard]] int arrow_height() const noexcept { return std::min (this->getHeight(), (int) ((float) this->getHeight() * 0.5f)); }
    [[nodiscard]] juce::Rectangle<int> up_arrow() const noexcept { return { this->getWidth() - arrow_width(), 0, arrow_width(), arrow_height() }; }
    [[nodiscard]] juce::Rectangle<int> down_arrow() const noexcept { return { this->getWidth() - arrow_width(), arrow_height(), arrow_width(), this->getHeight() - arrow_height() }; }
    [[nodiscard]] juce::Rectangle<float> text_area() const noexcept { return { 0.0f, 1.5f, (float) (this->getWidth() - arrow_width()), (float) this->getHeight() }; }

    /** 1 over the up arrow, 2 over the down arrow, 0 elsewhere. */
    [[nodiscard]] int area_at (juce::Point<int> position) const noexcept
    {
        return up_arrow().contains (position) ? 1 : down_arrow().contains (position) ? 2 : 0;
    }

    void mouseMove (const juce::MouseEvent& event) override
    {
        Base::mouseMove (event);
        set_hover_area (area_at (event.getPosition()));
    }

    void mouseExit (const juce::MouseEvent& event) override
    {
        Base::mouseExit (event);
        set_hover_area (0);
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        const auto area = area_at (event.getPosition());
        pressed_on_arrow = area != 0;
        if (pressed_on_arrow)
        {
            if (step_function)
                step_function (*this, area == 1);
            return;
        }
        // The host's menu on a right click, else the start of a drag.
        Base::mouseDown (event);
    }

    // A press that stepped is no drag: its drag and release are not the slider's.
    void mouseDrag (const juce::MouseEvent& event) override
    {
        if (! pressed_on_arrow)
            Base::mouseDrag (event);
    }

    void mouseUp (const juce::MouseEvent& event) override
    {
        if (! pressed_on_arrow)
            Base::mouseUp (event);
        pressed_on_arrow = false;
    }

    void mouseDoubleClick (const juce::MouseEvent& event) override
    {
        if (area_at (event.getPosition()) == 0 && this->isEnabled())
            Base::mouseDoubleClick (event);
    }

    void paint (juce::Graphics& g) override
    {
        const auto enabled = this->isEnabled();
        const auto w = (float) this->getWidth();
        const auto h = (float) this->getHeight();
        const auto opacity = enabled ? 1.0f : disabled_opacity;
        g.setColour (juce::Colour (enabled ? frame_colour : disabled_frame_colour));
        g.drawRoundedRectangle (1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f), 4.0f, 2.0f);

        const auto arrow_colour = [&] (int area) {
            return juce::Colour (hover_area == area && enabled ? light_colour : frame_colour).withMultipliedAlpha (opacity);
        };
        g.setColour (arrow_colour (1));
        g.strokePath (chevron (up_arrow().toFloat(), true), stroke());
        g.setColour (arrow_colour (2));
        g.strokePath (chevron (down_arrow().toFloat(), false), stroke());

        g.setColour (juce::Colour (light_colour).withMultipliedAlpha (opacity));
        g.setFont (this->context.ui_font.withHeight (h * text_scale));
        const auto text = ! enabled ? juce::String ("n/a") : text_function ? text_function (*this) : juce::String();
        g.drawText (text, text_area(), juce::Justification::centred, false);
    }

    /** A chevron inside an arrow's rectangle, pointing up or down. */
    static juce::Path chevron (juce::Rectangle<float> r, bool up)
    {
        const auto gap = std::max (r.getHeight() - 6.0f, 0.0f);
        const auto length = std::max (r.getWidth() - 8.0f, 0.0f);
        const auto ends_y = r.getY() + 3.0f + (up ? gap : 0.0f);
        juce::Path path;
        path.startNewSubPath (r.getX() + 1.0f, ends_y);
        path.lineTo (r.getX() + 1.0f + length / 2.0f, r.getY() + 3.0f + gap / 2.0f);
        path.lineTo (r.getX() + 1.0f + length, ends_y);
        return path;
    }

    Text_Function text_function;
    Step_Function step_function;
    int hover_area = 0;
    float text_scale = 0.85f;

private:
    static juce::PathStrokeType stroke() { return { 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded }; }

    void set_hover_area (int area)
    {
        if (area != hover_area)
        {
            hover_area = area;
            this->repaint();
        }
    }

    bool pressed_on_arrow = false;
};
} // namespace quenz::gui
