#pragma once

#include "../AbiExtensions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

namespace qlib::clap
{
/**
 * The processor's editor as a CLAP host embeds it: an X11 child of a window of the host's.
 *
 * - Sizes are the editor's own (JUCE reads the desktop's scale itself). What the host may ask
 *   for is what the editor's constrainer allows: adjustSize answers the largest size within
 *   the constrainer's limits and aspect ratio that fits inside the size asked for (the smallest
 *   size when none fits), and setSize takes that size.
 * - The editor's own resizing (its corner, or any resize through its constrainer) asks the host
 *   first with request_resize; a refused request leaves the size as it was.
 *
 * Everything here runs on JUCE's message thread, which is the host's main thread.
 */
class EmbeddedEditor
{
public:
    /** Creates the editor through the processor; throws when there is none or it fails. */
    EmbeddedEditor (juce::AudioProcessor& processor, const clap_host& host, const clap_host_gui* hostGui);
    ~EmbeddedEditor();

    EmbeddedEditor (const EmbeddedEditor&) = delete;
    EmbeddedEditor& operator= (const EmbeddedEditor&) = delete;

    bool setParent (clap_xwnd window);
    void getSize (std::uint32_t& width, std::uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap_gui_resize_hints& hints) const;
    bool adjustSize (std::uint32_t& width, std::uint32_t& height) const;
    /** Resizes to what adjustSize gives for the size; true when that is the size asked for. */
    bool setSize (std::uint32_t width, std::uint32_t height);
    void setVisible (bool shouldBeVisible);

private:
    [[nodiscard]] juce::Rectangle<int> constrained (std::uint32_t width, std::uint32_t height) const;

    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace qlib::clap
