#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace quenz::test
{
/**
 * A host's editor context as a wrapper would set it (setHostContext): it offers a menu for
 * every parameter, or for none, and records each menu shown with where it was asked to appear.
 */
class FakeHostContext : public juce::AudioProcessorEditorHostContext
{
public:
    struct Request
    {
        const juce::AudioProcessorParameter* parameter = nullptr;
        juce::Point<int> position;
    };

    explicit FakeHostContext (bool offersMenus = true)
        : offers (offersMenus)
    {
    }

    std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter* parameter) const override
    {
        if (! offers)
            return nullptr;
        return std::make_unique<Menu> (const_cast<FakeHostContext&> (*this), parameter);
    }

    std::vector<Request> requests;

private:
    struct Menu : juce::HostProvidedContextMenu
    {
        Menu (FakeHostContext& ownerToTell, const juce::AudioProcessorParameter* p)
            : owner (ownerToTell),
              parameter (p)
        {
        }
        juce::PopupMenu getEquivalentPopupMenu() const override { return {}; }
        void showNativeMenu (juce::Point<int> position) const override { owner.requests.push_back ({ parameter, position }); }

        FakeHostContext& owner;
        const juce::AudioProcessorParameter* parameter;
    };

    bool offers;
};
} // namespace quenz::test
