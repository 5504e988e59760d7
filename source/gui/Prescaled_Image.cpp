#include "Prescaled_Image.h"

#include <cmath>

namespace quenz::gui
{
namespace
{
    /**
     * A factor k near 1 / s whose single-precision product with s is exactly 1: the renderer
     * multiplies our transform into its own, and only an exact 1 lets it copy pixels.
     */
    float exact_inverse (float s)
    {
        auto k = 1.0f / s;
        for (int step = 0; step < 8 && k * s != 1.0f; ++step)
            k = std::nextafter (k, k * s > 1.0f ? 0.0f : 2.0f);
        return k;
    }

    /**
     * A design coordinate whose device position (times s) lies just past a whole pixel: the
     * renderer copies pixels only when the position is within an eighth of a pixel above one.
     */
    float snapped (float design, float s)
    {
        return (std::round (design * s) + 1.0f / 64.0f) / s;
    }
} // namespace

void Prescaled_Image::draw (juce::Graphics& g, const juce::Image& source, juce::Rectangle<float> area)
{
    if (! source.isValid())
        return;

    const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::roundToInt (area.getWidth() * s);
    const auto height = juce::roundToInt (area.getHeight() * s);
    if (width <= 0 || height <= 0)
        return;

    if (made_from != source.getPixelData() || scaled.getWidth() != width || scaled.getHeight() != height)
    {
        scaled = source.rescaled (width, height, juce::Graphics::highResamplingQuality);
        made_from = source.getPixelData();
    }

    const auto k = exact_inverse (s);
    g.drawImageTransformed (scaled, juce::AffineTransform::scale (k).translated (snapped (area.getX(), s), snapped (area.getY(), s)));
}
} // namespace quenz::gui
