#pragma once

#include <array>
#include <limits>

namespace quenz::test
{
/**
 * Content scales a host may set, in turn, and the editor's size in the host's pixels after each:
 * its own size (1153 × 695, editor_size 0.633) times the scale, which is taken from 1 to 4; a
 * scale that is no number above 0 leaves it as it was.
 */
struct ContentScaleCase
{
    float scale;
    int width, height;
};

inline constexpr std::array contentScaleCases {
    ContentScaleCase { 2.0f, 2306, 1390 },
    ContentScaleCase { 1000.0f, 4612, 2780 },
    ContentScaleCase { 0.0f, 4612, 2780 },
    ContentScaleCase { -2.0f, 4612, 2780 },
    ContentScaleCase { std::numeric_limits<float>::quiet_NaN(), 4612, 2780 },
    ContentScaleCase { std::numeric_limits<float>::infinity(), 4612, 2780 },
    ContentScaleCase { 0.001f, 1153, 695 },
    ContentScaleCase { 1.0f, 1153, 695 },
};
} // namespace quenz::test
