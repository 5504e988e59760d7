#include <gtest/gtest.h>

#include <gui/Editor_Assets.h>
#include <gui/Prescaled_Image.h>

#include <cmath>
#include <cstdlib>

namespace
{
/** The image drawn into area of a design-size canvas shown at scale s, one way or the other. */
template <typename Draw>
juce::Image paint_scaled (float s, Draw&& draw)
{
    juce::Image canvas { juce::Image::ARGB, juce::roundToInt (1822 * s), juce::roundToInt (1098 * s), true };
    juce::Graphics g { canvas };
    g.addTransform (juce::AffineTransform::scale (s));
    draw (g);
    return canvas;
}

/** The mean difference per channel (0 to 255) over the whole image, and the largest within inner. */
std::pair<double, int> difference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> inner)
{
    double sum = 0.0;
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto counts = inner.contains (x, y);
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (const auto d : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue(), p.getAlpha() - q.getAlpha() })
            {
                sum += std::abs (d);
                largest = counts ? std::max (largest, std::abs (d)) : largest;
            }
        }
    return { sum / (4.0 * a.getWidth() * a.getHeight()), largest };
}
} // namespace

TEST (PrescaledImage, DrawsWhatAStretchedImageDrawsAtEveryScale)
{
    const auto background = quenz::gui::decode_image ("Quenz_BG_D.png");
    const auto mix = quenz::gui::decode_image ("Quenz_Mix_BG.png");
    ASSERT_TRUE (background.isValid() && mix.isValid());

    struct Case
    {
        const juce::Image& image;
        juce::Rectangle<float> area;
    };
    for (const auto scale : { 364.0f / 1822.0f, 0.5f, 1153.0f / 1822.0f, 1.0f })
        for (const auto& [image, area] : { Case { background, { 0.0f, 0.0f, 1822.0f, 1098.0f } }, Case { mix, { 10.0f, 56.0f, 1240.0f, 1032.0f } } })
        {
            quenz::gui::Prescaled_Image copy;
            const auto through_copy = paint_scaled (scale, [&] (juce::Graphics& g) { copy.draw (g, image, area); });
            const auto stretched = paint_scaled (scale, [&] (juce::Graphics& g) { g.drawImage (image, area, juce::RectanglePlacement::stretchToFit); });

            // Resampled once with a better filter: close to, not equal to, the plain draw. The
            // copy starts on a whole device pixel, so its edges may sit up to half a pixel off.
            const auto inner = (area * scale).getSmallestIntegerContainer().reduced (2);
            const auto [mean, largest] = difference (through_copy, stretched, inner);
            EXPECT_LT (mean, 1.5) << scale << " " << area.toString();
            EXPECT_LT (largest, 96) << scale << " " << area.toString() << " mean " << mean;
        }
}
