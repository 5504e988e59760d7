#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Context.h"
#include "processor/Quenz.h"

namespace quenz::gui
{
/**
 * The window the host shows: it holds the editor at its design size and scales it as a whole
 * to the window's width. The window keeps the design's aspect ratio between a fifth of the
 * design size and the design size, and remembers its scale in the state ("editor_size").
 */
template <typename EditorType>
class Rescaled_Editor : public juce::AudioProcessorEditor
{
public:
    static constexpr int minWidth = 364;
    static constexpr int minHeight = 219;

    template <typename Processor>
    explicit Rescaled_Editor (Processor& pluginToEdit)
        : juce::AudioProcessorEditor (pluginToEdit),
          plugin (pluginToEdit),
          editor (pluginToEdit, *this)
    {
        constrainer.setSizeLimits (minWidth, minHeight, EditorType::designWidth, EditorType::designHeight);
        constrainer.setFixedAspectRatio ((double) EditorType::designWidth / (double) EditorType::designHeight);
        setConstrainer (&constrainer);
        setResizable (true, true);

        // The grip is part of the editor's own painting: the corner only drags.
        resizableCorner = std::make_unique<Resize_Corner> (this, &constrainer);
        addChildComponent (*resizableCorner);
        resizableCorner->setAlwaysOnTop (true);

        editor.setBounds (0, 0, EditorType::designWidth, EditorType::designHeight);
        const auto scale = plugin.getState().nonParams.editor_size.get();
        setSize (juce::roundToInt (EditorType::designWidth * scale), juce::roundToInt (EditorType::designHeight * scale));

        addAndMakeVisible (editor);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff000000)); }

    void resized() override
    {
        // The scale is the width's alone, in single precision: the constrainer keeps the ratio.
        const auto scale = (float) getWidth() / (float) EditorType::designWidth;
        editor.setTransform (juce::AffineTransform::scale (scale));

        // A host may size the window past the constrainer (JUCE 7's VST3 wrapper applies a
        // host's size as it comes): only a size the editor can open at again is stored.
        using SizeLimits = state::EditorSizeConverter;
        plugin.getState().nonParams.editor_size.set (juce::jlimit (SizeLimits::smallest, SizeLimits::largest, (double) scale));
    }

    /** The position of a control's parameter in the processor's parameter list, or -1. */
    int getControlParameterIndex (juce::Component& component) override
    {
        const auto& map = editor.context.component_parameters;
        const auto found = map.find (&component);
        if (found == map.end())
            return -1;
        return plugin.getParameters().indexOf (found->second);
    }

    EditorType& getEditor() noexcept { return editor; }
    juce::ComponentBoundsConstrainer& getSizeConstrainer() noexcept { return constrainer; }

private:
    struct Resize_Corner : juce::ResizableCornerComponent
    {
        using juce::ResizableCornerComponent::ResizableCornerComponent;
        void paint (juce::Graphics&) override {}
    };

    Quenz& plugin;
    EditorType editor;
    juce::ComponentBoundsConstrainer constrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Rescaled_Editor)
};
} // namespace quenz::gui
