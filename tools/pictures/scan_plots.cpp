/*
 * Draws the plots beside the scan image, with one figure for each band, and the strip that colours
 * the bands by final weight. The functions share a scan_layout and place a band at its start line,
 * which keeps the plots level with the image's rows; across, each plot has a scale of its own. The
 * strip and the dots of the weight plot both take their colours from weight_colour, relative to
 * highest_final_weight, so a band looks the same in both. Loops run to band_count, which the
 * caller must keep within the bands array.
 */
#include "pictures/image_preview.h"
#include "pictures/palette.h"
#include "pictures/scan_layout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vftool {

namespace {

constexpr colour brightness_colour = rgb8(110, 70, 170);
constexpr colour full_weight_colour = rgb8(60, 160, 80);
constexpr colour sharpness_colour = rgb8(40, 90, 200);
constexpr colour mean_colour = rgb8(160, 40, 40);
constexpr colour measured_colour = rgb8(150, 150, 150);

// A curve of one figure a band, at x_of(band) on the band's start line,
// with a dot at each band.
template <typename X>
void draw_band_curve(cairo_t *cr, const scan_layout &l, const vornelfocus_scan_report &scan,
                     const X &x_of, colour c)
{
    // The points are gathered first because the curve is drawn in one call; the dots follow, so
    // that they lie on top of it.
    std::vector<double> xs, ys;
    for (int k = 0; k < scan.band_count; ++k) {
        xs.push_back(x_of(scan.bands[k]));
        ys.push_back(l.row_y(scan.bands[k].start_line));
    }
    draw_polyline(cr, xs, ys, 1.2, c);
    for (std::size_t k = 0; k < xs.size(); ++k) {
        draw_dot(cr, xs[k], ys[k], 1.6, c);
    }
}

} // namespace

void draw_column_heading(cairo_t *cr, const scan_layout &l, double x, const std::string &heading)
{
    set_font(cr, 13, true);
    draw_text(cr, x, l.top - 28, heading, ink);
}

void draw_frame(cairo_t *cr, const scan_layout &l, double x, double width)
{
    // Only the two sides are drawn; the plot stays open at top and bottom.
    draw_line(cr, x, l.top, x, l.top + l.rows, 1.0, faint);
    draw_line(cr, x + width, l.top, x + width, l.top + l.rows, 1.0, faint);
}

colour weight_colour(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const colour stops[3] = {rgb8(30, 30, 110), rgb8(30, 150, 140), rgb8(250, 220, 40)};
    const double at = t * 2.0;
    // Stopping at 1 keeps stops[i + 1] inside the array: t = 1 gives i = 1 and f = 1, which is
    // exactly the last stop. For t = 0.75, at is 1.5, so the colour is halfway between the second
    // stop and the third.
    const int i = at >= 1.0 ? 1 : 0;
    const double f = at - i;
    return {stops[i].r + (stops[i + 1].r - stops[i].r) * f,
            stops[i].g + (stops[i + 1].g - stops[i].g) * f,
            stops[i].b + (stops[i + 1].b - stops[i].b) * f};
}

double highest_final_weight(const vornelfocus_scan_report &scan)
{
    // Starting from 0 means that a report without bands gives 0, so callers test the result before
    // dividing by it.
    double most = 0.0;
    for (int k = 0; k < scan.band_count; ++k) {
        most = std::max(most, scan.bands[k].final_weight);
    }
    return most;
}

double band_height(const vornelfocus_scan_report &scan, int k)
{
    const vornelfocus_band *b = scan.bands;
    // A lone band has no neighbour to measure against.
    if (scan.band_count < 2) {
        return 1.0;
    }
    // The last band has no next start line and borrows the distance from the one before: starts at
    // 0, 10 and 25 give heights of 10, 15 and 15.
    return k + 1 < scan.band_count ? b[k + 1].start_line - b[k].start_line
                                   : b[k].start_line - b[k - 1].start_line;
}

void draw_brightness(cairo_t *cr, const scan_layout &l, const vornelfocus_scan_report &scan)
{
    auto at = [](double b) { return brightness_x + b / sample_full_scale * plot_width; };
    draw_column_heading(cr, l, brightness_x, "Brightness");
    // Both ranges use one translucent colour, so where the second fill lies over this one the
    // green becomes darker.
    fill_rectangle(cr, at(VORNELFOCUS_BAND_WIDE_LOW), l.top,
                   at(VORNELFOCUS_BAND_WIDE_HIGH) - at(VORNELFOCUS_BAND_WIDE_LOW), l.rows,
                   full_weight_colour, 0.12);
    fill_rectangle(cr, at(VORNELFOCUS_BAND_NARROW_LOW), l.top,
                   at(VORNELFOCUS_BAND_NARROW_HIGH) - at(VORNELFOCUS_BAND_NARROW_LOW), l.rows,
                   full_weight_colour, 0.22);
    draw_frame(cr, l, brightness_x, plot_width);
    set_font(cr, 11);
    draw_text(cr, brightness_x, l.top - 10, "0", quiet);
    draw_text(cr, at(VORNELFOCUS_BAND_NARROW_HIGH), l.top - 10,
              std::to_string(VORNELFOCUS_BAND_NARROW_HIGH), quiet, align::centre);
    draw_text(cr, brightness_x + plot_width, l.top - 10, decimal(sample_full_scale, 0), quiet,
              align::right);
    draw_band_curve(
        cr, l, scan,
        [&](const vornelfocus_band &b) {
            // Keeps a dot within the frame even if the figure is outside the scale.
            return at(std::clamp(b.brightness, 0.0, sample_full_scale));
        },
        brightness_colour);
}

void draw_sharpness(cairo_t *cr, const scan_layout &l, const vornelfocus_scan_report &scan)
{
    const double mean = scan.sharpness_threshold;
    // The scale runs to at least twice the mean, so the mean line never lies beyond the middle of
    // the plot. The factor 1.05 leaves some room to the right of the sharpest band.
    double most = 2.0;
    for (int k = 0; k < scan.band_count; ++k) {
        if (mean > 0.0) {
            most = std::max(most, scan.bands[k].sharpness / mean * 1.05);
        }
    }
    auto at = [&](double ratio) { return sharpness_x + ratio / most * plot_width; };
    draw_column_heading(cr, l, sharpness_x, "Sharpness");
    if (mean > 0.0) {
        fill_rectangle(cr, at(1.0), l.top, sharpness_x + plot_width - at(1.0), l.rows,
                       sharpness_colour, 0.07);
    }
    draw_frame(cr, l, sharpness_x, plot_width);
    set_font(cr, 11);
    // Without a mean there are no ratios to plot. The function draws a straight line at 0 from the
    // first band to the last and returns before anything is divided by the mean.
    if (!(mean > 0.0)) {
        draw_text(cr, sharpness_x, l.top - 10, "0: no detail in any band", quiet);
        if (scan.band_count > 0) {
            draw_line(cr, sharpness_x + 1, l.row_y(scan.bands[0].start_line), sharpness_x + 1,
                      l.row_y(scan.bands[scan.band_count - 1].start_line), 2.0, sharpness_colour);
        }
        return;
    }
    draw_line(cr, at(1.0), l.top, at(1.0), l.top + l.rows, 1.0, mean_colour, 4.0);
    // With one very sharp band the mean lies close to 0: its label then
    // goes to the right of its line, in place of the 0.
    if (at(1.0) - sharpness_x > 40) {
        draw_text(cr, sharpness_x, l.top - 10, "0", quiet);
        draw_text(cr, at(1.0), l.top - 10, "mean", mean_colour, align::centre);
    } else {
        draw_text(cr, at(1.0) + 3, l.top - 10, "mean", mean_colour);
    }
    // The label marks the last whole multiple on the scale: a band at 7.9 times the mean gives
    // most = 8.295, so the label reads 8.
    const int multiple = static_cast<int>(std::floor(most));
    const std::string times = std::to_string(multiple) + "\u00d7 mean";
    // The text is centred on its x, so this limit keeps its right half from running past the
    // plot's edge.
    const double times_x =
        std::min(at(multiple), sharpness_x + plot_width - text_width(cr, times) / 2);
    // Left out when it would come too close to the mean's label.
    if (times_x - at(1.0) > 60) {
        draw_text(cr, times_x, l.top - 10, times, quiet, align::centre);
    }
    draw_band_curve(
        cr, l, scan, [&](const vornelfocus_band &b) { return at(b.sharpness / mean); },
        sharpness_colour);
}

void draw_weights(cairo_t *cr, const scan_layout &l, const vornelfocus_scan_report &scan)
{
    const double most = highest_final_weight(scan);
    // The 4 percent of room keeps the highest dot off the right edge. If all final weights are 0
    // the divisor is 1, and the dots line up at the left.
    const double scale = most > 0.0 ? most * 1.04 : 1.0;
    draw_column_heading(cr, l, weight_x, "Weight");
    draw_frame(cr, l, weight_x, measured_width);
    draw_frame(cr, l, final_x, final_width);
    set_font(cr, 11);
    draw_text(cr, weight_x + measured_width / 2, l.top - 10, "1\u20138", quiet, align::centre);
    draw_text(cr, final_x, l.top - 10, "0", quiet);
    draw_text(cr, final_x + final_width, l.top - 10, decimal(most, 0), quiet, align::right);
    for (int k = 0; k < scan.band_count; ++k) {
        // One unit less than the band's height leaves a gap between bars: bands 10 rows apart get
        // bars 9 high. The minimum of 1 keeps very narrow bands visible.
        const double h = std::max(1.0, band_height(scan, k) - 1.0);
        // The bar fills its column at a weight of 8, so a weight of 2 takes a quarter of it.
        fill_rectangle(cr, weight_x, l.top + scan.bands[k].start_line,
                       measured_width * scan.bands[k].measured_weight / 8.0, h, measured_colour);
    }
    std::vector<double> xs, ys;
    for (int k = 0; k < scan.band_count; ++k) {
        xs.push_back(final_x + scan.bands[k].final_weight / scale * final_width);
        ys.push_back(l.row_y(scan.bands[k].start_line));
    }
    // Drawn here and not through draw_band_curve, which gives all its dots one colour; here each
    // dot is coloured by its own weight.
    draw_polyline(cr, xs, ys, 1.2, quiet);
    for (std::size_t k = 0; k < xs.size(); ++k) {
        draw_dot(cr, xs[k], ys[k], 2.2,
                 weight_colour(most > 0.0 ? scan.bands[k].final_weight / most : 0.0));
    }
}

void draw_band_strip(cairo_t *cr, const scan_layout &l, const vornelfocus_scan_report &scan)
{
    // Found once before the loop, as each call walks through all the bands.
    const double most = highest_final_weight(scan);
    for (int k = 0; k < scan.band_count; ++k) {
        const double h = std::max(1.0, band_height(scan, k) - 1.0);
        fill_rectangle(cr, band_strip_x, l.top + scan.bands[k].start_line, 12, h,
                       weight_colour(most > 0.0 ? scan.bands[k].final_weight / most : 0.0));
    }
}

} // namespace vftool
