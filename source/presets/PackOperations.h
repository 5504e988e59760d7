#pragma once

#include "PresetDatabase.h"

#include <state/StateValue.h>

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace quenz::presets
{
struct PresetsUIState;

/**
 * What the file work of one pack operation did: whether it changed any file, and, when it did
 * not do what was asked, why (the text the user is shown). A refusal changes nothing.
 */
struct PackOutcome
{
    bool changed = false;
    std::string problem;
};

// The operations the browser offers on packs. Each asks the user first (the browser's prompt or
// a native chooser) and does its file work in the answer, on the message thread; a problem is
// logged and told in a prompt. They act only on a pack folder directly in the presets root and
// never touch the stock image "thumbnails/_DEFAULT.png" or an image not named after the pack.

/** Asks for the pack's new name, then rename_pack_to. */
void rename_pack (const PresetDatabase::PackInfo& pack, PresetsUIState& ui);

/** Opens the image chooser, then pack_image_chosen. */
void choose_pack_image (const PresetDatabase::PackInfo& pack, PresetsUIState& ui);

/** Asks for confirmation (the pack "Factory" is refused), then delete_pack_files. */
void delete_pack (const PresetDatabase::PackInfo& pack, PresetsUIState& ui);

/** Asks for the new pack's name, then create_pack_named. */
void create_pack (PresetsUIState& ui);

/**
 * Whether the user shows the pack: false only when the pack's member of the pack-visibility
 * value holds "is_active": false. The value comes from the host's project, so anything else (no
 * object, a member that is not an object, an "is_active" that is not a boolean) counts as shown.
 */
[[nodiscard]] bool isPackActive (const qlib::state::StateValue<nlohmann::json>& packsState, std::string_view packName) noexcept;

// The file work of the answers, each a function of the answer.

/**
 * Renames the pack's folder and its images by one rename each, after checking the new name
 * (checkNewPackName). When a step fails, the steps before it are undone: the pack is then as it
 * was. Rescans after a change. Logs "Renaming pack {}, to {}" first, whatever follows.
 */
PackOutcome rename_pack_to (const PresetDatabase::PackInfo& pack, PresetsUIState& ui, std::string_view newName);

/**
 * The chooser's answer: an existing file of at most 10,000,000 bytes is offered for
 * confirmation, then change_pack_image; a bigger one gets the "is too big..." prompt; no file,
 * or a folder, ends the operation.
 */
void pack_image_chosen (const PresetDatabase::PackInfo& pack, PresetsUIState& ui, const juce::File& image);

/**
 * Makes a copy of `image` (a png or jpeg file of at most 10,000,000 bytes) the pack's image,
 * named after the pack with the chosen file's extension. The copy is written beside its target
 * and renamed into place; the pack's other images go only afterwards. Choosing the pack's
 * current image changes nothing. Rescans after a change.
 */
PackOutcome change_pack_image (const PresetDatabase::PackInfo& pack, PresetsUIState& ui, const juce::File& image);

/** Deletes the pack's folder and images, then rescans. The pack "Factory" is refused. */
PackOutcome delete_pack_files (const PresetDatabase::PackInfo& pack, PresetsUIState& ui);

/**
 * Creates the pack folder after checking the name (checkNewPackName), gives it the next stock
 * image of the settings folder's "generic" (counted in "generic/img.vesk"), rescans, marks the
 * new pack as a user pack and selects it.
 */
PackOutcome create_pack_named (PresetsUIState& ui, std::string_view name);

/**
 * Tells the user something through the browser's prompt: title and text with the cancel and
 * confirm buttons, whose answer does nothing. Without a prompt installed, only logged.
 */
void showPackMessage (PresetsUIState& ui, const juce::String& title, const juce::String& text);

/** Largest pack image taken, in bytes. */
inline constexpr juce::int64 maxPackImageBytes = 10'000'000;
} // namespace quenz::presets
