#pragma once

#include <core/ConstantMap.h>

#include <string_view>

namespace quenz::gui
{
/**
 * The label under a fader for each parameter-name suffix (the display name without the voice's
 * name): most suffixes are their own label, long ones are shortened to fit the fader.
 * `at` throws std::out_of_range ("unknown key") for a suffix it does not hold.
 */
inline constexpr auto slider_labels = qlib::core::make_constant_map<std::string_view, std::string_view> ({
    // clang-format off
    { "cutoff", "cutoff" }, { "tame", "tame" }, { "shape", "shape" }, { "length", "length" },
    { "decay", "decay" }, { "body", "body" }, { "click", "click" }, { "spark", "spark" },
    { "sizzle", "sizzle" }, { "size", "size" }, { "repitch", "repitch" }, { "pitch", "pitch" },
    { "low cut", "low cut" }, { "depth", "depth" }, { "tone", "tone" }, { "attack", "attack" },
    { "ring", "ring" }, { "bell", "bell" }, { "snappy", "snappy" }, { "warp", "warp" },
    { "slap", "slap" }, { "rumble", "rumble" }, { "sustain", "sustain" }, { "damp", "damp" },
    { "feedback", "feedback" }, { "pitch 1", "pitch 1" }, { "pitch 2", "pitch 2" }, { "hands", "hands" },
    { "spread", "spread" }, { "mod freq", "mod freq" }, { "precision", "precision" }, { "water", "water" },
    { "swing", "swing" }, { "force", "force" }, { "osc 1", "osc 1" }, { "osc 2", "osc 2" },
    { "noise", "noise" }, { "exciter", "exciter" }, { "tilt", "tilt" }, { "drive", "drive" },
    { "eq", "eq" },
    { "amplitude", "amp" }, { "frequency", "freq" }, { "brightness", "bright" }, { "resonance", "reso" },
    { "early decay", "early" }, { "late decay", "late" }, { "harmonics", "harm" }, { "pulse cutoff", "pulse" },
    { "mod depth", "mod dep" }, { "damping", "damp" }, { "subharmonics", "sub" }, { "saturation", "satur" },
    { "dispersion", "disper" }, { "compression", "comp" }, { "ring mod", "ring" }, { "reverb level", "reverb" },
    // clang-format on
});
} // namespace quenz::gui
