/*
 * Checks and captures the editor's look for the GUI tests. check_editor walks the editor's
 * component tree: check_children tests each visible child for lying outside its parent, painting
 * as one flat colour or showing blank text, then recurses into it, and afterwards tests every pair
 * of visible siblings for overlap, with Rules exempting components by their exact dynamic type.
 * The pixel helpers compare images or find the bounding box of pixels that stand out. paint_window
 * snapshots a window, and save_screenshot turns the snapshot into byte rows and writes them with
 * libpng at fast settings into a folder beside the executable.
 */
#include "Screenshots.h"

#include <gui/Context.h>
#include <gui/Quenz_Editor.h>
#include <gui/Tooltip.h>

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <typeinfo>
#include <vector>

namespace quenz::test
{
namespace
{
    // Gives the dynamic type name as typeid reports it, the component's name in quotes when it has
    // one, and its bounds in parent coordinates; every problem line starts with this.
    juce::String describe (const juce::Component& c)
    {
        const auto name = juce::String (typeid (c).name());
        return name + (c.getName().isNotEmpty() ? " \"" + c.getName() + "\"" : juce::String {}) + " at "
               + c.getBounds().toString();
    }

    // Types match exactly, so a subclass of an allowed kind is not covered; a pair matches in
    // either order.
    bool allowed_pair (const juce::Component& a, const juce::Component& b, std::span<const AllowedOverlap> allowed)
    {
        const std::type_index ta { typeid (a) }, tb { typeid (b) };
        return std::any_of (allowed.begin(), allowed.end(), [&] (const AllowedOverlap& pair) {
            return (pair.first == ta && pair.second == tb) || (pair.first == tb && pair.second == ta);
        });
    }

    /** The text a text box shows, or nothing when the component is not one. */
    std::optional<juce::String> shown_text (const juce::Component& c)
    {
        // An empty text editor reports its placeholder text instead, so an empty box with a
        // placeholder passes the blank-text check.
        if (const auto* label = dynamic_cast<const juce::Label*> (&c))
            return label->getText();
        if (const auto* editor = dynamic_cast<const juce::TextEditor*> (&c))
            return editor->isEmpty() ? editor->getTextToShowWhenEmpty() : editor->getText();
        // The tooltip's text is built from its bytes and their length, so it does not need a
        // terminating zero.
        if (const auto* tooltip = dynamic_cast<const gui::Tooltip*> (&c))
            return juce::String::fromUTF8 (tooltip->text.data(), (int) tooltip->text.size());
        return std::nullopt;
    }

    // The three exemption lists, passed unchanged down the recursion; they are spans, so the
    // caller's arrays must outlive the check.
    struct Rules
    {
        std::span<const AllowedOverlap> allowed;
        std::span<const std::type_index> flat;
        std::span<const AllowedOverhang> overhangs;
    };

    /** The area a child may occupy in its parent: the parent's bounds, grown by its kind's overhang. */
    juce::Rectangle<int> room_for (const juce::Component& parent, const juce::Component& child, std::span<const AllowedOverhang> overhangs)
    {
        // Each entry for the child's exact type grows the room further, so two entries for one
        // type add up; for example a 100x50 parent with an overhang of 4 on every side gives (-4,
        // -4, 108, 58).
        auto room = parent.getLocalBounds();
        for (const auto& overhang : overhangs)
            if (overhang.kind == std::type_index { typeid (child) })
                room = overhang.by.addedTo (room);
        return room;
    }

    bool is_flat_by_design (const juce::Component& c, std::span<const std::type_index> flat)
    {
        return std::find (flat.begin(), flat.end(), std::type_index { typeid (c) }) != flat.end();
    }

    /** A viewport's content is larger than the viewport: it is never "outside" its holder. */
    bool is_viewed_content (const juce::Component& parent, const juce::Component& child)
    {
        // A viewport keeps its viewed component inside an inner holder component, so the viewport
        // is sought one level above the child's parent.
        const auto* viewport = dynamic_cast<const juce::Viewport*> (parent.getParentComponent());
        return viewport != nullptr && viewport->getViewedComponent() == &child;
    }

    void check_children (juce::Component& parent, const Rules& rules, std::vector<std::string>& problems)
    {
        // Hidden children are dropped here, so neither they nor anything inside them is checked,
        // and they take no part in the overlap pass.
        std::vector<juce::Component*> visible;
        for (auto* child : parent.getChildren())
            if (child->isVisible())
                visible.push_back (child);

        for (auto* child : visible)
        {
            const auto what = describe (*child);
            // The child's bounds are in its parent's coordinates, the same space as the parent's
            // local bounds that room_for grows.
            if (! room_for (parent, *child, rules.overhangs).contains (child->getBounds()) && ! is_viewed_content (parent, *child))
                problems.push_back ((what + " lies outside its parent").toStdString());
            // Zero-sized children are skipped because their snapshot would be invalid, which
            // is_one_colour counts as flat; the snapshot includes the child's own children at
            // scale 1.
            if (child->getWidth() > 0 && child->getHeight() > 0 && ! is_flat_by_design (*child, rules.flat)
                && is_one_colour (child->createComponentSnapshot (child->getLocalBounds(), true, 1.0f)))
                problems.push_back ((what + " is one flat colour").toStdString());
            // Text made only of whitespace counts as no text.
            if (const auto text = shown_text (*child); text.has_value() && text->trim().isEmpty())
                problems.push_back ((what + " shows no text").toStdString());
            // A text box is checked as a whole: its inner parts are drawn over by it.
            if (dynamic_cast<juce::TextEditor*> (child) == nullptr)
                check_children (*child, rules, problems);
        }

        // Each unordered pair of visible siblings is tested once: for n children, n(n-1)/2 tests.
        for (std::size_t i = 0; i < visible.size(); ++i)
            for (std::size_t j = i + 1; j < visible.size(); ++j)
                if (visible[i]->getBounds().intersects (visible[j]->getBounds()) && ! allowed_pair (*visible[i], *visible[j], rules.allowed))
                    problems.push_back ((describe (*visible[i]) + " overlaps " + describe (*visible[j])).toStdString());
    }
} // namespace

juce::Image paint_window (juce::Component& window)
{
    // Painted at scale 1 with children included, so the image is in the window's logical pixels
    // whatever the display scale.
    return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
}

namespace
{
    /**
     * The image's rows as JUCE's PNG writer gives them (RGB, or RGBA with the alpha divided
     * out), for writing them with fast settings.
     */
    std::vector<std::uint8_t> png_rows (const juce::Image& image)
    {
        const auto width = image.getWidth();
        const auto alpha = image.hasAlphaChannel();
        const auto channels = alpha ? 4 : 3;
        // One tightly packed row after another with no padding; write_png relies on this by using
        // a stride of width times channels.
        std::vector<std::uint8_t> rows ((std::size_t) (width * image.getHeight() * channels));
        const juce::Image::BitmapData pixels { image, juce::Image::BitmapData::readOnly };
        auto* out = rows.data();
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < width; ++x)
            {
                auto p = pixels.getPixelColour (x, y);
                *out++ = p.getRed();
                *out++ = p.getGreen();
                *out++ = p.getBlue();
                if (alpha)
                    *out++ = p.getAlpha();
            }
        return rows;
    }

    /** Writes rows of png_rows as a PNG file; false when libpng fails (the file may be partial). */
    bool write_png (std::FILE* file, const std::uint8_t* rows, int width, int height, bool alpha)
    {
        // libpng reports errors by jumping back to the setjmp point below, which then frees the
        // structures and returns false.
        auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png == nullptr)
            return false;
        auto* info = png_create_info_struct (png);
        // setjmp returns zero when first set up and nonzero only after a libpng error has jumped
        // back here.
        if (info == nullptr || setjmp (png_jmpbuf (png)) != 0)
        {
            png_destroy_write_struct (&png, info != nullptr ? &info : nullptr);
            return false;
        }
        png_init_io (png, file);
        // A picture to look at, written hundreds of times per run: the fastest compression and
        // one cheap filter, in place of the default's adaptive choice among all filters per row.
        png_set_compression_level (png, 1);
        png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        // Eight bits per channel, with the colour type chosen from the same alpha flag that
        // png_rows used to pick three or four channels.
        png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_write_info (png, info);
        const auto stride = (std::size_t) width * (alpha ? 4u : 3u);
        for (int y = 0; y < height; ++y)
            png_write_row (png, rows + (std::size_t) y * stride);
        png_write_end (png, info);
        png_destroy_write_struct (&png, &info);
        return true;
    }
} // namespace

juce::File save_screenshot (const juce::Image& image, const juce::String& name)
{
    // The folder is created next to the test executable when it is missing.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("screenshots");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // The old picture is deleted first, so a failed write leaves no stale image behind; the path
    // is returned whether or not writing succeeded.
    file.deleteFile();
    const auto rows = png_rows (image);
    if (auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb"))
    {
        const bool written = write_png (out, rows.data(), image.getWidth(), image.getHeight(), image.hasAlphaChannel());
        // A failed close or a libpng error deletes the partial file.
        if (std::fclose (out) != 0 || ! written)
            file.deleteFile();
    }
    return file;
}

bool is_one_colour (const juce::Image& image)
{
    // An invalid (empty) image counts as one colour, which is why check_children skips zero-sized
    // components.
    if (! image.isValid())
        return true;
    const juce::Image::BitmapData pixels { image, juce::Image::BitmapData::readOnly };
    // Every pixel is compared exactly, alpha included, against the top-left one.
    const auto first = pixels.getPixelColour (0, 0);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelColour (x, y) != first)
                return false;
    return true;
}

bool regions_differ (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Stops at the first pixel whose colour differs exactly, alpha included.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;
    return false;
}

namespace
{
    /** The bounds of the area's pixels that pass a test, or an empty rectangle. */
    template <typename Test>
    juce::Rectangle<int> bounds_where (juce::Rectangle<int> area, Test&& passes)
    {
        // The optional keeps "none found" apart from a real 1x1 hit at the origin; hits at (3, 2)
        // and (5, 7), for example, grow the bounds to (3, 2, 3, 6).
        std::optional<juce::Rectangle<int>> found;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (passes (x, y))
                    found = found ? found->getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> { x, y, 1, 1 };
        return found.value_or (juce::Rectangle<int> {});
    }

    bool brighter_by (juce::Colour c, juce::Colour than, int contrast)
    {
        // Only one direction counts and alpha is ignored: with contrast 48 and background (20, 20,
        // 20), the pixel (70, 20, 20) passes on red (50), but (0, 0, 0) does not.
        return c.getRed() - than.getRed() >= contrast || c.getGreen() - than.getGreen() >= contrast || c.getBlue() - than.getBlue() >= contrast;
    }
} // namespace

juce::Rectangle<int> ink_bounds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int contrast)
{
    const juce::Image::BitmapData pixels { image, juce::Image::BitmapData::readOnly };
    // The area is clipped to the image first, so no pixel outside the image is read.
    return bounds_where (area.getIntersection (image.getBounds()),
                         [&] (int x, int y) { return brighter_by (pixels.getPixelColour (x, y), background, contrast); });
}

juce::Rectangle<int> difference_bounds (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int contrast)
{
    const juce::Image::BitmapData first { a, juce::Image::BitmapData::readOnly }, second { b, juce::Image::BitmapData::readOnly };
    return bounds_where (area.getIntersection (a.getBounds()).getIntersection (b.getBounds()), [&] (int x, int y) {
        const auto p = first.getPixelColour (x, y), q = second.getPixelColour (x, y);
        // brighter_by only counts one direction, so both directions are tested to catch a pixel
        // that got darker as well as one that got brighter.
        return brighter_by (p, q, contrast) || brighter_by (q, p, contrast);
    });
}

juce::Rectangle<float> text_ink (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    // The baseline is placed at the font's ascent, so the line box's top sits at y = 0; the path
    // bounds measure the drawn glyphs, not their advance widths, and text with no glyphs gives an
    // empty rectangle.
    glyphs.addLineOfText (font, text, 0.0f, font.getAscent());
    juce::Path outlines;
    glyphs.createPath (outlines);
    return outlines.getBounds();
}

std::vector<std::string> check_editor (gui::Quenz_Editor& editor,
                                       std::span<const AllowedOverlap> allowed,
                                       std::span<const std::type_index> flat,
                                       std::span<const AllowedOverhang> overhangs)
{
    std::vector<std::string> problems;
    // Only the editor's descendants are checked; the editor's own bounds and colours are not.
    check_children (editor, { allowed, flat, overhangs }, problems);

    const auto& slots = editor.context.image_cache->slots;
    // Null slots are skipped; a slot holding an image that is not valid is reported by its index.
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].image != nullptr && ! slots[i].image->isValid())
            problems.push_back ("image slot " + std::to_string (i) + " is invalid");
    return problems;
}
} // namespace quenz::test
