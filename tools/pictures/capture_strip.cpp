/*
 * Shows a sweep's captures as a row of equal boxes, each with its thumbnail, its setting and
 * outlines of what was measured. capture_thumbnail reduces an image to a small preview, and the
 * drawing needs only such previews, not the image's bytes. draw_capture_strip goes over the
 * captures twice: first to settle one box size for the row, then to draw in the order the view
 * gives. When no pictured capture has a usable thumbnail it draws nothing and returns y unchanged.
 */
#include "pictures/palette.h"
#include "pictures/peak_parts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace vftool {

namespace {

// These limits serve twice: as the most pixels a preview may have and as the largest box on the
// picture.
constexpr int thumbnail_most_width = 160;
constexpr int thumbnail_most_height = 120;
constexpr double strip_left = 12;
constexpr double strip_width = peak_picture_width - 2 * strip_left;
constexpr double gap = 8;
constexpr colour region_colour = rgb8(region_rgb[0], region_rgb[1], region_rgb[2]);
constexpr colour measured_colour = rgb8(measured_rgb[0], measured_rgb[1], measured_rgb[2]);

// The source sizes are checked too, because the scale and the aspect divide by them.
bool has_thumbnail(const peak_picture_capture &c)
{
    return c.thumbnail.width > 0 && c.thumbnail.height > 0 && c.thumbnail.source_width > 0 &&
           c.thumbnail.source_height > 0;
}

// The region measured, in the image's pixels: the --roi, or the whole image.
picture_region region_of(const peak_picture_input &input, const image_preview &t)
{
    if (input.region) {
        return *input.region;
    }
    return {0, 0, t.source_width, t.source_height};
}

// One thumbnail in a box of w x h from (x, y), scaled to fit: the region
// outlined, and within it the rows and columns that entered the value.
void draw_thumbnail(cairo_t *cr, const peak_picture_input &input, const peak_picture_capture &c,
                    double x, double y, double w, double h)
{
    const image_preview &t = c.thumbnail;
    // One factor for both directions keeps the image's shape: 1600 x 1200 in a box of 160 x 120
    // gives 0.1. The outlines below use the same factor to go from image pixels to the picture.
    const double scale = std::min(w / t.source_width, h / t.source_height);
    cairo_surface_t *pixels = preview_surface(t);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // A preview pixel stands for step image pixels, so it is drawn step times as large as one of
    // them.
    cairo_scale(cr, scale * t.step, scale * t.step);
    cairo_set_source_surface(cr, pixels, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, t.width, t.height);
    cairo_fill(cr);
    cairo_restore(cr);
    // Releases this function's own reference; cairo held another while the surface was the source.
    cairo_surface_destroy(pixels);

    // Outlines two units wide on whole pixels, so that a PNG shows their
    // colours unmixed.
    const auto outline = [&](double rx, double ry, double rw, double rh, colour line) {
        // Both edges are rounded, and the size is their difference: edges at 10.4 and 20.6 give 10
        // and 21, so 11 wide.
        const double left = std::round(x + rx * scale), top = std::round(y + ry * scale);
        stroke_rectangle(cr, left, top, std::round(x + (rx + rw) * scale) - left,
                         std::round(y + (ry + rh) * scale) - top, 2.0, line);
    };
    const picture_region r = region_of(input, t);
    if (input.region) {
        outline(r.x, r.y, r.width, r.height, region_colour);
    }
    const vornelfocus_capture_report &m = c.report;
    // Columns count from the region's left edge and last_column is included, hence the + 1:
    // columns 10 to 19 are 10 wide.
    if (m.size != 0 && m.rows_measured > 0 && m.last_column >= m.first_column) {
        outline(r.x + m.first_column, r.y, m.last_column - m.first_column + 1, m.rows_measured,
                measured_colour);
    }
}

} // namespace

// Refused input gives an empty preview, which has_thumbnail turns down and the strip shows as "no
// image".
image_preview capture_thumbnail(const vornelfocus_image_header *image, std::size_t bytes)
{
    if (image == nullptr || bytes < sizeof(vornelfocus_image_header)) {
        return {};
    }
    vornelfocus_image_header header;
    // Copied out, so that reading the fields does not depend on how image is aligned.
    std::memcpy(&header, image, sizeof header);
    // A biSize above bytes would make the unsigned subtraction below wrap round to a huge row
    // count.
    if (header.biWidth <= 0 || header.biHeight <= 0 || header.biSize > bytes) {
        return {};
    }
    const std::size_t width = static_cast<std::size_t>(header.biWidth);
    // Counts the whole rows present, taken as packed without padding: at 100 pixels a row is 600
    // bytes, so 6100 bytes hold 10 rows.
    const std::size_t rows = (bytes - header.biSize) / image48_pixel_bytes / width;
    // Never more rows than the bytes hold, whatever the header claims, so preview_of stays within
    // them.
    const int height = static_cast<int>(std::min(rows, static_cast<std::size_t>(header.biHeight)));
    const int step =
        preview_step(header.biWidth, height, thumbnail_most_width, thumbnail_most_height);
    const auto *pixels = reinterpret_cast<const unsigned char *>(image) + header.biSize;
    image_preview preview = preview_of(pixels, header.biWidth, height, step);
    // The region is drawn in the image's own rows, also those beyond the
    // bytes given.
    preview.source_height = header.biHeight;
    return preview;
}

double draw_capture_strip(cairo_t *cr, const sweep_view &view, double y)
{
    const peak_picture_input &input = *view.input;
    std::size_t count = 0;
    double aspect = 0.0; // height / width of the first thumbnail
    std::size_t pictured = 0;
    for (const peak_picture_capture &c : input.captures) {
        // Counts captures without a thumbnail as well, since they take up a box too; count only
        // tells whether there is an image to show.
        pictured += c.pictured ? 1 : 0;
        if (c.pictured && has_thumbnail(c)) {
            ++count;
            if (aspect == 0.0) {
                aspect = static_cast<double>(c.thumbnail.source_height) / c.thumbnail.source_width;
            }
        }
    }
    if (count == 0) {
        return y;
    }
    const double n = static_cast<double>(pictured);
    // n boxes and the n - 1 gaps between them fill the strip, up to the widest box. n is at least
    // 1 here, as count is not 0.
    const double w =
        std::min(static_cast<double>(thumbnail_most_width), (strip_width - gap * (n - 1)) / n);
    // A very flat image still gets a box 20 high, and a tall one is held to 120 and scaled to fit
    // inside it.
    const double h = std::clamp(w * aspect, 20.0, static_cast<double>(thumbnail_most_height));
    double x = strip_left;
    for (const int i : view.order) {
        const peak_picture_capture &c = input.captures[static_cast<std::size_t>(i)];
        const bool used = view.used[static_cast<std::size_t>(i)];
        // Skipped before x moves on, so the row has no holes.
        if (!c.pictured) {
            continue;
        }
        if (has_thumbnail(c)) {
            draw_thumbnail(cr, input, c, x, y, w, h);
        } else {
            fill_rectangle(cr, x, y, w, h, faint);
            set_font(cr, 10.5);
            draw_text(cr, x + w / 2, y + h / 2 + 4, "no image", quiet, align::centre);
        }
        if (i == view.peak) {
            stroke_rectangle(cr, x - 2, y - 2, w + 4, h + 4, 2.0, view.verdict);
        }
        set_font(cr, 11, i == view.peak);
        draw_text(cr, x + w / 2, y + h + 14, std::to_string(c.setting),
                  i == view.peak ? view.verdict
                  : used         ? ink
                                 : quiet,
                  align::centre);
        x += w + gap;
    }
    set_font(cr, 11);
    const std::string legend =
        input.region ? "Pink: the region measured (--roi); cyan: the rows and columns of it that "
                       "enter the focus value."
                     : "Cyan: the rows and columns that enter the focus value.";
    return draw_wrapped(cr, strip_left, y + h + 32, strip_width, 15, legend, quiet) + 6;
}

} // namespace vftool
