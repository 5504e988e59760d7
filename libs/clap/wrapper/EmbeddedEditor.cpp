#include "EmbeddedEditor.h"

#include <limits>
#include <numeric>
#include <stdexcept>

namespace qlib::clap
{
namespace
{
    /**
     * Stands between the editor's resizing and its bounds: JUCE's constrainer and resize corner
     * hand a component with a positioner its new bounds instead of setting them. The host has
     * the last word on the size of a window it holds.
     */
    class HostResize final : public juce::Component::Positioner
    {
    public:
        HostResize (juce::Component& component, const clap_host& hostToUse, const clap_host_gui* hostGuiToUse)
            : Positioner (component),
              host (hostToUse),
              hostGui (hostGuiToUse)
        {
        }

        void applyNewBounds (const juce::Rectangle<int>& bounds) override
        {
            auto& component = getComponent();
            if (bounds.getWidth() == component.getWidth() && bounds.getHeight() == component.getHeight())
                return;
            if (hostGui == nullptr || hostGui->request_resize == nullptr || bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
                return;
            if (hostGui->request_resize (&host, (std::uint32_t) bounds.getWidth(), (std::uint32_t) bounds.getHeight()))
                component.setSize (bounds.getWidth(), bounds.getHeight());
        }

    private:
        const clap_host& host;
        const clap_host_gui* hostGui;
    };

    int toInt (std::uint32_t value) noexcept
    {
        return (int) std::min<std::uint32_t> (value, (std::uint32_t) std::numeric_limits<int>::max());
    }
} // namespace

EmbeddedEditor::EmbeddedEditor (juce::AudioProcessor& processorToUse, const clap_host& host, const clap_host_gui* hostGui)
    : processor (processorToUse)
{
    editor.reset (processor.createEditorIfNeeded());
    if (editor == nullptr)
        throw std::runtime_error ("the processor made no editor");
    editor->setPositioner (new HostResize (*editor, host, hostGui));
}

EmbeddedEditor::~EmbeddedEditor()
{
    juce::PopupMenu::dismissAllActiveMenus();
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

bool EmbeddedEditor::setParent (clap_xwnd window)
{
    if (window == 0)
        return false;
    // As JUCE's own VST3 wrapper embeds its editor on Linux.
    editor->addToDesktop (0, (void*) window);
    return editor->getPeer() != nullptr;
}

void EmbeddedEditor::getSize (std::uint32_t& width, std::uint32_t& height) const
{
    width = (std::uint32_t) editor->getWidth();
    height = (std::uint32_t) editor->getHeight();
}

bool EmbeddedEditor::canResize() const
{
    return editor->isResizable();
}

bool EmbeddedEditor::getResizeHints (clap_gui_resize_hints& hints) const
{
    hints = {};
    if (! canResize())
        return false;
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;

    const auto* constrainer = editor->getConstrainer();
    const auto ratio = constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0;
    if (ratio > 0.0)
    {
        // The ratio as whole numbers: the largest size when that has it (an editor designed at
        // a size and scaled down from it), else thousandths.
        auto w = (std::uint32_t) juce::jmax (1, constrainer->getMaximumWidth());
        auto h = (std::uint32_t) juce::jmax (1, constrainer->getMaximumHeight());
        if (std::abs ((double) w / (double) h - ratio) > 1.0e-9)
        {
            w = (std::uint32_t) juce::roundToInt (ratio * 1000.0);
            h = 1000;
        }
        const auto divisor = std::gcd (w, h);
        hints.preserve_aspect_ratio = true;
        hints.aspect_ratio_width = w / divisor;
        hints.aspect_ratio_height = h / divisor;
    }
    return true;
}

juce::Rectangle<int> EmbeddedEditor::constrained (std::uint32_t width, std::uint32_t height) const
{
    const auto current = editor->getBounds();
    if (! canResize())
        return current;
    const auto* constrainer = editor->getConstrainer();
    if (constrainer == nullptr)
        return current.withSize (juce::jmax (1, toInt (width)), juce::jmax (1, toInt (height)));

    // The host's window is at most the size it asks for (gui.h: the closest usable size that
    // fits in the given one), so the editor never reaches past it: within the limits, the side
    // that is off the ratio the most gives way. Rounding keeps that side within the request, as
    // the other side is a whole number. Below the smallest size there is nothing that fits, and
    // the smallest size is the closest.
    const auto minWidth = juce::jmax (1, constrainer->getMinimumWidth());
    const auto minHeight = juce::jmax (1, constrainer->getMinimumHeight());
    auto w = juce::jlimit (minWidth, juce::jmax (minWidth, constrainer->getMaximumWidth()), toInt (width));
    auto h = juce::jlimit (minHeight, juce::jmax (minHeight, constrainer->getMaximumHeight()), toInt (height));
    if (const auto ratio = constrainer->getFixedAspectRatio(); ratio > 0.0)
    {
        if ((double) w > (double) h * ratio)
            w = juce::roundToInt ((double) h * ratio);
        else
            h = juce::roundToInt ((double) w / ratio);
    }
    if (w < minWidth || h < minHeight)
        return current.withSize (minWidth, minHeight);
    return current.withSize (w, h);
}

bool EmbeddedEditor::adjustSize (std::uint32_t& width, std::uint32_t& height) const
{
    if (! canResize())
        return false;
    const auto bounds = constrained (width, height);
    width = (std::uint32_t) bounds.getWidth();
    height = (std::uint32_t) bounds.getHeight();
    return true;
}

bool EmbeddedEditor::setSize (std::uint32_t width, std::uint32_t height)
{
    const auto bounds = constrained (width, height);
    editor->setSize (bounds.getWidth(), bounds.getHeight());
    return (std::uint32_t) bounds.getWidth() == width && (std::uint32_t) bounds.getHeight() == height;
}

void EmbeddedEditor::setVisible (bool shouldBeVisible)
{
    editor->setVisible (shouldBeVisible);
}
} // namespace qlib::clap
