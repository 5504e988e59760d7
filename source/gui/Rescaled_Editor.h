#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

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

    explicit Rescaled_Editor (Quenz& pluginToEdit)
        : juce::AudioProcessorEditor (pluginToEdit),
          plugin (pluginToEdit)
    {
        editor = std::make_unique<EditorType> (plugin, *this);

        constrainer.setSizeLimits (minWidth, minHeight, EditorType::designWidth, EditorType::designHeight);
        constrainer.setMinimumOnscreenAmounts (0, 0, 0, 0);
        constrainer.setFixedAspectRatio ((double) EditorType::designWidth / (double) EditorType::designHeight);
        setConstrainer (&constrainer);

        // Our own corner, on the same constraints, painting nothing over the editor.
        setResizable (true, false);
        corner = std::make_unique<Resize_Corner> (this, &constrainer);
        addAndMakeVisible (*corner);
        corner->setAlwaysOnTop (true);

        editor->setBounds (0, 0, EditorType::designWidth, EditorType::designHeight);
        const auto scale = plugin.getState().nonParams.editor_size.get();
        setSize (juce::roundToInt (EditorType::designWidth * scale), juce::roundToInt (EditorType::designHeight * scale));

        addAndMakeVisible (*editor);
    }

    ~Rescaled_Editor() override
    {
        plugin.getState().nonParams.editor_open.store (false);
    }

    void resized() override
    {
        const auto scale = (double) getWidth() / (double) EditorType::designWidth;
        if (editor != nullptr)
            editor->setTransform (juce::AffineTransform::scale ((float) scale));
        // A host may size the window past the constrainer (JUCE 7's VST3 wrapper applies a
        // host's size as it comes): only a size the editor can open at again is stored.
        using SizeLimits = state::EditorSizeConverter;
        plugin.getState().nonParams.editor_size.set (juce::jlimit (SizeLimits::smallest, SizeLimits::largest, scale));

        if (corner != nullptr)
        {
            constexpr int cornerSize = 16;
            corner->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
        }
    }

    EditorType& getEditor() noexcept { return *editor; }
    juce::ComponentBoundsConstrainer& getSizeConstrainer() noexcept { return constrainer; }

private:
    struct Resize_Corner : juce::ResizableCornerComponent
    {
        using juce::ResizableCornerComponent::ResizableCornerComponent;
        void paint (juce::Graphics&) override {}
    };

    Quenz& plugin;
    std::unique_ptr<EditorType> editor;
    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<Resize_Corner> corner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Rescaled_Editor)
};
} // namespace quenz::gui
