/*
 * Draws two pictures: a scan with the scores of its 80 bands, and a focus sweep with the chords
 * that give its best setting. Each write function puts its whole layout in a lambda that works
 * down the page, carrying the baseline y from one block to the next, and returns the height it
 * used; write_picture gets that lambda with the path and a fixed width. The lambdas change nothing
 * they capture, so running one again draws the same picture. Paint order matters throughout,
 * because later shapes cover earlier ones.
 */
#include "reports.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace vftool {

namespace {

constexpr colour ink = rgb8(35, 35, 35);
constexpr colour quiet = rgb8(110, 110, 110);
constexpr colour faint = rgb8(215, 215, 210);
// Built from the same number triples that verdict_colour uses, so a change to a triple reaches
// both.
constexpr colour clear_verdict =
    rgb8(clear_verdict_rgb[0], clear_verdict_rgb[1], clear_verdict_rgb[2]);
constexpr colour doubtful_verdict =
    rgb8(doubtful_verdict_rgb[0], doubtful_verdict_rgb[1], doubtful_verdict_rgb[2]);
constexpr colour warning_colour = rgb8(180, 90, 0);
constexpr colour true_colour = rgb8(20, 150, 60);
constexpr colour brightness_colour = rgb8(110, 70, 170);
constexpr colour full_weight_colour = rgb8(60, 160, 80);
constexpr colour sharpness_colour = rgb8(40, 90, 200);
constexpr colour measured_colour = rgb8(150, 150, 150);
constexpr colour outer_colour = rgb8(0, 140, 120);
constexpr colour inner_colour = rgb8(40, 90, 200);
// Alternated so that neighbouring files can be told apart. draw_file_spans and draw_input_list
// must step through them by the same rule, or the list's swatches would not match the strip.
constexpr colour file_shades[2] = {rgb8(95, 95, 95), rgb8(175, 175, 175)};

// A warning sign that DejaVu Sans has.
const std::string warning_sign = "\u26a0 ";

std::string number(double value, int decimals)
{
    char text[64];
    // snprintf cuts off what does not fit in the buffer, so a huge value is shortened rather than
    // written past the end.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The smallest of 1, 2 or 5 times a power of ten that is at least span:
// the step between an axis's ticks.
double round_step(double span)
{
    // The logarithm below needs a positive span; zero, a negative span or a NaN gives a step of 1
    // instead.
    if (!(span > 0.0)) {
        return 1.0;
    }
    // A span of 37 has power 10: 10 and 20 are too small, so the step is 50. A span of 73 passes
    // over 50 as well and falls through to 100.
    const double power = std::pow(10.0, std::floor(std::log10(span)));
    for (const double m : {1.0, 2.0, 5.0}) {
        if (m * power >= span) {
            return m * power;
        }
    }
    return 10.0 * power;
}

// From dark blue (0) through teal to yellow (1): the final weights.
colour ramp(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const colour stops[3] = {rgb8(30, 30, 110), rgb8(30, 150, 140), rgb8(250, 220, 40)};
    const double at = t * 2.0;
    // Held to 0 or 1 so that stops[i + 1] exists even at t = 1. For t = 0.75, at is 1.5, i is 1
    // and f is 0.5: halfway from teal to yellow, (140, 185, 90).
    const int i = at >= 1.0 ? 1 : 0;
    const double f = at - i;
    return {stops[i].r + (stops[i + 1].r - stops[i].r) * f,
            stops[i].g + (stops[i + 1].g - stops[i].g) * f,
            stops[i].b + (stops[i + 1].b - stops[i].b) * f};
}

void dot(cairo_t *cr, double x, double y, double radius, colour c)
{
    set_colour(cr, c);
    // cairo_arc draws a line from the current point if there is one, so the path must be empty on
    // entry; cairo_fill leaves it empty again.
    cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
    cairo_fill(cr);
}

void ring(cairo_t *cr, double x, double y, double radius, colour c)
{
    set_colour(cr, c);
    cairo_set_line_width(cr, 1.5);
    cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
    cairo_stroke(cr);
}

void polyline(cairo_t *cr, const std::vector<double> &xs, const std::vector<double> &ys,
              double width, colour c)
{
    // The path starts at the first point, which an empty list does not have. ys must be at least
    // as long as xs.
    if (xs.empty()) {
        return;
    }
    set_colour(cr, c);
    cairo_set_line_width(cr, width);
    // Round joins keep a sharp turn in a curve from growing a long spike, as a mitred join would.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, xs[0], ys[0]);
    for (std::size_t i = 1; i < xs.size(); ++i) {
        cairo_line_to(cr, xs[i], ys[i]);
    }
    cairo_stroke(cr);
}

// Text turned a quarter to the left, centred on (x, y): for vertical axes.
void draw_upright(cairo_t *cr, double x, double y, const std::string &text, colour c)
{
    cairo_save(cr);
    // Moving first and turning second makes (x, y) the centre of the turn; the other way round,
    // the offset itself would be turned. The save and restore keep the rotation from reaching
    // later drawing.
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -M_PI / 2);
    draw_text(cr, 0, 0, text, c, align::centre);
    cairo_restore(cr);
}

// A list of warnings, each after the sign, wrapped to width.
double draw_warnings(cairo_t *cr, double x, double y, double width, double line_height,
                     const std::vector<warning> &warnings)
{
    for (const warning &w : warnings) {
        y = draw_wrapped(cr, x, y, width, line_height, warning_sign + w.message, warning_colour);
    }
    return y;
}

// --- the scan picture -------------------------------------------------------

// Black and white points for showing 16-bit samples, a channel at a time:
// its 0.5th and 99.5th percentiles, so that the faint detail of blurred
// lines shows and one hot pixel does not darken the picture.
struct levels {
    // display_levels keeps white at least 256 above black, which the division in
    // scan_image_surface relies on.
    double black;
    double white;
};

std::uint16_t sample_at(const scan_outcome &scan, int x, int y, int channel)
{
    std::uint16_t v;
    // The samples start 40 bytes in; a row is 1536 bytes, 256 pixels of three 2-byte channels.
    // Pixel x = 2 of row 1, channel 1, is at 40 + 1536 + 12 + 2 = 1590. There is no range check,
    // so x must be 0 to 255, channel 0 to 2, and y below the row count. memcpy avoids reading a
    // 16-bit value through a pointer that may not be aligned for it.
    std::memcpy(
        &v, scan.scan_image.data() + 40 + 1536 * static_cast<std::size_t>(y) + 6 * x + 2 * channel,
        2);
    return v;
}

levels display_levels(const scan_outcome &scan, int channel)
{
    std::vector<std::uint16_t> samples;
    samples.reserve(static_cast<std::size_t>(scan.rows) * 256);
    for (int y = 0; y < scan.rows; ++y) {
        for (int x = 0; x < 256; ++x) {
            samples.push_back(sample_at(scan, x, y, channel));
        }
    }
    // Without rows, size() - 1 in percentile would wrap round to a huge index.
    if (samples.empty()) {
        return {0.0, 65535.0};
    }
    auto percentile = [&](std::size_t per_mille) {
        // For 100 rows there are 25600 samples, so 5 per mille picks index 127 and 995 picks index
        // 25471 of the sorted order. nth_element puts just that one in its sorted place, which is
        // cheaper than a full sort; it reorders the samples but loses none, so the second call
        // still works.
        const std::size_t at = (samples.size() - 1) * per_mille / 1000;
        std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at),
                         samples.end());
        return static_cast<double>(samples[at]);
    };
    const double black = percentile(5);
    const double white = percentile(995);
    // An image of (almost) one value shows as that value, not as black.
    if (white - black < 256.0) {
        return {0.0, 65535.0};
    }
    return {black, white};
}

// The scan image as an 8-bit picture, one pixel a sample pixel.
cairo_surface_t *scan_image_surface(const scan_outcome &scan)
{
    // At least one row high even for an empty scan, so that cairo has a surface to make. The
    // caller owns the result and must destroy it.
    cairo_surface_t *surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, 256, std::max(1, scan.rows));
    // cairo needs a flush before its pixels are written directly and cairo_surface_mark_dirty
    // afterwards; without them it may go on using what it had before.
    cairo_surface_flush(surface);
    unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // A surface that cairo could not create has no pixels. It is still returned, so the caller
    // destroys it in the same way.
    if (data == nullptr) {
        return surface;
    }
    // Worked out once a channel, ahead of the loops, since each call goes through the whole image.
    const levels l[3] = {display_levels(scan, 0), display_levels(scan, 1), display_levels(scan, 2)};
    for (int y = 0; y < scan.rows; ++y) {
        for (int x = 0; x < 256; ++x) {
            std::uint32_t pixel = 0;
            for (int i = 0; i < 3; ++i) {
                const double v = std::clamp(
                    (sample_at(scan, x, y, i) - l[i].black) / (l[i].white - l[i].black), 0.0, 1.0);
                // An exponent below 1 lifts the dark tones: a quarter of the way from black to
                // white becomes about 0.42, which is 107 of 255 rather than 64.
                const auto byte =
                    static_cast<std::uint32_t>(std::lround(255.0 * std::pow(v, 0.625)));
                // An RGB24 pixel is one 32-bit number with red in bits 16 to 23, green in 8 to 15
                // and blue in 0 to 7, so channels 0, 1 and 2 shift by 16, 8 and 0.
                pixel |= byte << (16 - 8 * i);
            }
            // Rows are found by cairo's stride, which may be more than the 1024 bytes that the
            // pixels take.
            std::memcpy(data + static_cast<std::size_t>(y) * stride + 4 * x, &pixel, 4);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Horizontal places of the scan picture's columns.
constexpr double axis_label_x = 18;
constexpr double tick_right = 58;
constexpr double file_strip_x = 62;
constexpr double band_strip_x = 74;
// The image is 256 wide and so ends at 348. draw_chosen_line's pointer and labels use the space
// from there to brightness_x; moving one of these places means checking the others.
constexpr double image_x = 92;
constexpr double marks_x = 354;
constexpr double plot_width = 200;
constexpr double brightness_x = 432;
constexpr double sharpness_x = 652;
constexpr double weight_x = 872;
constexpr double measured_width = 34;
// 872 + 34 + 8 = 914. With a width of 168 the column ends at 1082, which is also where the row
// lines stop.
constexpr double final_x = weight_x + measured_width + 8;
constexpr double final_width = plot_width - measured_width - 8 + 10;
constexpr double plots_right = final_x + final_width;

// The vertical scale that the columns share: one unit a row, counted down from top.
struct scan_layout {
    double top;
    int rows;
    // The half puts the result in the middle of the row, so a line one unit wide covers just that
    // row: with top at 100, row 10 runs from 110 to 111 and its middle is 110.5. Filled rectangles
    // start at top + line instead, the row's upper edge.
    double row_y(double line) const { return top + line + 0.5; }
};

void draw_column_heading(cairo_t *cr, double x, const std::string &heading)
{
    set_font(cr, 13, true);
    draw_text(cr, x, scan_picture_top - 28, heading, ink);
}

void draw_frame(cairo_t *cr, const scan_layout &l, double x, double width)
{
    draw_line(cr, x, l.top, x, l.top + l.rows, 1.0, faint);
    draw_line(cr, x + width, l.top, x + width, l.top + l.rows, 1.0, faint);
}

void draw_brightness(cairo_t *cr, const scan_layout &l, const vornelfocus::band_scores &s)
{
    // 0 falls on the left edge and 65535 on the right; 30000 comes out at 432 + 91.6 = 523.6.
    auto at = [](double b) { return brightness_x + b / 65535.0 * plot_width; };
    draw_column_heading(cr, brightness_x, "Brightness");
    fill_rectangle(cr, at(600), l.top, at(40000) - at(600), l.rows, full_weight_colour, 0.12);
    // Laid over the wider range in the same colour, which makes the full-weight range the darker
    // of the two.
    fill_rectangle(cr, at(3276), l.top, at(30000) - at(3276), l.rows, full_weight_colour, 0.22);
    draw_frame(cr, l, brightness_x, plot_width);
    set_font(cr, 11);
    draw_text(cr, brightness_x, scan_picture_top - 10, "0", quiet);
    draw_text(cr, at(30000), scan_picture_top - 10, "30000", quiet, align::centre);
    draw_text(cr, brightness_x + plot_width, scan_picture_top - 10, "65535", quiet, align::right);
    std::vector<double> xs, ys;
    for (int k = 0; k < vornelfocus::band_count; ++k) {
        xs.push_back(at(std::clamp(s.brightness[k], 0.0, 65535.0)));
        ys.push_back(l.row_y(s.start_line[k]));
    }
    polyline(cr, xs, ys, 1.2, brightness_colour);
    for (std::size_t k = 0; k < xs.size(); ++k) {
        dot(cr, xs[k], ys[k], 1.6, brightness_colour);
    }
}

void draw_sharpness(cairo_t *cr, const scan_layout &l, const vornelfocus::band_scores &s)
{
    const double mean = s.sharpness_threshold;
    // The ratio that the right edge stands for. A sharpest band 4 times the mean makes it 4.2, so
    // the mean line lies 200 / 4.2 = 47.6 units in. At 5 times it is 5.25 and the line is 38 units
    // in, under the 40 below that leave room for the 0. The start value of 2 keeps the mean line
    // from going past the middle.
    double most = 2.0;
    for (double v : s.sharpness) {
        if (mean > 0.0) {
            most = std::max(most, v / mean * 1.05);
        }
    }
    auto at = [&](double ratio) { return sharpness_x + ratio / most * plot_width; };
    draw_column_heading(cr, sharpness_x, "Sharpness");
    if (mean > 0.0) {
        fill_rectangle(cr, at(1.0), l.top, sharpness_x + plot_width - at(1.0), l.rows,
                       sharpness_colour, 0.07);
    }
    draw_frame(cr, l, sharpness_x, plot_width);
    set_font(cr, 11);
    // Every ratio below divides by the mean, so a mean of 0 (or a NaN) ends here, with a flat line
    // at the left edge from the first band to the last in place of the curve.
    if (!(mean > 0.0)) {
        draw_text(cr, sharpness_x, scan_picture_top - 10, "0: no detail in any band", quiet);
        draw_line(cr, sharpness_x + 1, l.row_y(s.start_line[0]), sharpness_x + 1,
                  l.row_y(s.start_line[vornelfocus::band_count - 1]), 2.0, sharpness_colour);
        return;
    }
    draw_line(cr, at(1.0), l.top, at(1.0), l.top + l.rows, 1.0, clear_verdict, 4.0);
    // With one very sharp band the mean lies close to 0: its label then
    // goes to the right of its line, in place of the 0.
    if (at(1.0) - sharpness_x > 40) {
        draw_text(cr, sharpness_x, scan_picture_top - 10, "0", quiet);
        draw_text(cr, at(1.0), scan_picture_top - 10, "mean", clear_verdict, align::centre);
    } else {
        draw_text(cr, at(1.0) + 3, scan_picture_top - 10, "mean", clear_verdict);
    }
    // The largest whole multiple on the axis: 4.2 gives 4, marked at 652 + 190.5 = 842.5. The
    // label moves left when half its width would pass the column's edge, and is left out when it
    // comes within 60 units of the mean line.
    const int multiple = static_cast<int>(std::floor(most));
    const std::string times = std::to_string(multiple) + "\u00d7 mean";
    const double times_x =
        std::min(at(multiple), sharpness_x + plot_width - text_width(cr, times) / 2);
    if (times_x - at(1.0) > 60) {
        draw_text(cr, times_x, scan_picture_top - 10, times, quiet, align::centre);
    }
    std::vector<double> xs, ys;
    for (int k = 0; k < vornelfocus::band_count; ++k) {
        xs.push_back(at(mean > 0.0 ? s.sharpness[k] / mean : 0.0));
        ys.push_back(l.row_y(s.start_line[k]));
    }
    polyline(cr, xs, ys, 1.2, sharpness_colour);
    for (std::size_t k = 0; k < xs.size(); ++k) {
        dot(cr, xs[k], ys[k], 1.6, sharpness_colour);
    }
}

double band_height(const vornelfocus::band_scores &s, int k)
{
    // The last band has no next start line and takes the distance from the one before. This needs
    // at least two bands, with start lines in rising order.
    return k + 1 < vornelfocus::band_count ? s.start_line[k + 1] - s.start_line[k]
                                           : s.start_line[k] - s.start_line[k - 1];
}

void draw_weights(cairo_t *cr, const scan_layout &l, const vornelfocus::band_scores &s)
{
    double most = 0.0;
    for (double w : s.final_weight) {
        most = std::max(most, w);
    }
    // The 4 percent keeps the highest dot off the right frame line. When no band has weight the
    // scale is 1, so the division below stays defined and the dots lie at the left.
    const double scale = most > 0.0 ? most * 1.04 : 1.0;
    draw_column_heading(cr, weight_x, "Weight");
    draw_frame(cr, l, weight_x, measured_width);
    draw_frame(cr, l, final_x, final_width);
    set_font(cr, 11);
    draw_text(cr, weight_x + measured_width / 2, scan_picture_top - 10, "1\u20138", quiet,
              align::centre);
    draw_text(cr, final_x, scan_picture_top - 10, "0", quiet);
    draw_text(cr, final_x + final_width, scan_picture_top - 10, number(most, 0), quiet,
              align::right);
    for (int k = 0; k < vornelfocus::band_count; ++k) {
        // The unit taken off shows as a gap between bars; without the floor of 1, bands one row
        // apart would have no bar at all.
        const double h = std::max(1.0, band_height(s, k) - 1.0);
        // A weight of 8 fills the column's 34 units, so a weight of 6 makes a bar of 25.5.
        fill_rectangle(cr, weight_x, l.top + s.start_line[k],
                       measured_width * s.measured_weight[k] / 8.0, h, measured_colour);
    }
    std::vector<double> xs, ys;
    for (int k = 0; k < vornelfocus::band_count; ++k) {
        xs.push_back(final_x + s.final_weight[k] / scale * final_width);
        ys.push_back(l.row_y(s.start_line[k]));
    }
    polyline(cr, xs, ys, 1.2, quiet);
    for (std::size_t k = 0; k < xs.size(); ++k) {
        // The share of the highest weight, not of scale, gives the winner the last colour of the
        // ramp. draw_image_column colours its strip by the same rule, so a band's dot and its mark
        // match.
        dot(cr, xs[k], ys[k], 2.2, ramp(most > 0.0 ? s.final_weight[k] / most : 0.0));
    }
}

void draw_image_column(cairo_t *cr, const scan_layout &l, const scan_outcome &scan)
{
    const vornelfocus::band_scores &s = scan.scores;
    draw_column_heading(cr, image_x, "Scan image");
    set_font(cr, 11);
    draw_text(cr, image_x + 128, scan_picture_top - 10, "columns 85\u2013170 measured", quiet,
              align::centre);
    cairo_surface_t *pixels = scan_image_surface(scan);
    cairo_save(cr);
    cairo_set_source_surface(cr, pixels, image_x, l.top);
    // Nearest-neighbour keeps a sample pixel one plain block of colour when the picture is scaled,
    // instead of blurring it into its neighbours.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, image_x, l.top, 256, l.rows);
    cairo_fill(cr);
    // Puts back the source that was set before the image, so that cairo lets go of the surface,
    // and then our own reference is given up.
    cairo_restore(cr);
    cairo_surface_destroy(pixels);
    // The measured columns are 85 to 170 inclusive, so the right-hand line goes at 171, the far
    // edge of column 170.
    for (const double x : {85.0, 171.0}) {
        draw_line(cr, image_x + x, l.top, image_x + x, l.top + l.rows, 1.0, rgb8(255, 255, 255),
                  2.0);
    }

    // The bands' start lines, coloured by final weight.
    double most = 0.0;
    for (double w : s.final_weight) {
        most = std::max(most, w);
    }
    for (int k = 0; k < vornelfocus::band_count; ++k) {
        const double h = std::max(1.0, band_height(s, k) - 1.0);
        fill_rectangle(cr, band_strip_x, l.top + s.start_line[k], 12, h,
                       ramp(most > 0.0 ? s.final_weight[k] / most : 0.0));
    }
}

void draw_row_axis(cairo_t *cr, const scan_layout &l)
{
    set_font(cr, 11);
    // The row lines run the full width of the plots. The caller draws this axis first, so the
    // image covers them and the curves lie on top.
    for (int r = 0; r < l.rows; r += 100) {
        draw_line(cr, tick_right, l.row_y(r), plots_right, l.row_y(r), 1.0, faint);
        draw_text(cr, tick_right - 3, l.row_y(r) + 4, std::to_string(r), quiet, align::right);
    }
    set_font(cr, 12);
    draw_upright(cr, axis_label_x, l.top + l.rows / 2.0,
                 "row of the scan image (line), one unit a row", ink);
}

// Which rows each file gave, as alternating grey spans on the far left.
void draw_file_spans(cairo_t *cr, const scan_layout &l, const scan_outcome &scan,
                     const scan_picture &picture)
{
    int shade = 0;
    for (std::size_t i = 0; i < scan.pieces.size(); ++i) {
        const piece_outcome &p = scan.pieces[i];
        // A file that gave no rows has no span and leaves the shade as it was; draw_input_list
        // skips it in the same way.
        if (p.rows_after <= p.rows_before) {
            continue;
        }
        // rows_after is one past the last row: 0 and 120 cover rows 0 to 119, a span of 120 units.
        fill_rectangle(cr, file_strip_x, l.top + p.rows_before, 8, p.rows_after - p.rows_before,
                       file_shades[shade]);
        if (i < picture.input_warnings.size() && !picture.input_warnings[i].empty()) {
            // In the middle of the file's rows, clear of the row numbers.
            int mid = (p.rows_before + p.rows_after) / 2;
            // Row numbers stand at each hundred, so a sign within about 12 rows of one moves down
            // by 20. Rows 80 to 130 have their middle at 105, and the sign goes to 125.
            if (mid % 100 < 12 || mid % 100 > 88) {
                mid += 20;
            }
            set_font(cr, 12, true);
            draw_text(cr, file_strip_x - 2, l.row_y(mid) + 5, "\u26a0", warning_colour,
                      align::right);
        }
        shade ^= 1;
    }
}

bool sharper_than_mean(const vornelfocus::band_scores &s)
{
    // The one test behind the caption, the reason and the verdict's colour, so the three cannot
    // disagree. A band equal to the mean does not count as sharper. A true result also means the
    // threshold is above 0, which scan_caption needs for its division.
    return s.sharpness_threshold > 0.0 && s.sharpness[s.chosen_band] > s.sharpness_threshold;
}

// The caption's reason, in the figures that decided it.
std::string scan_reason(const scan_outcome &scan)
{
    const vornelfocus::band_scores &s = scan.scores;
    const int k = s.chosen_band;
    const std::string figures = "sharpness " + number(s.sharpness[k], 1) + " against a mean of " +
                                number(s.sharpness_threshold, 1) + " over the 80 bands";
    if (!sharper_than_mean(s)) {
        return "Band " + std::to_string(k) + " is no sharper than the mean of the bands (" +
               number(s.sharpness[k], 1) + " against " + number(s.sharpness_threshold, 1) +
               "): brightness and the window that favours the middle bands decide.";
    }
    return "Band " + std::to_string(k) + " has its start line at " +
           std::to_string(s.start_line[k]) + ", " + figures + "; its final weight, " +
           number(s.final_weight[k], 0) + ", is the highest of the bands.";
}

void draw_chosen_line(cairo_t *cr, const scan_layout &l, const scan_outcome &scan, int true_line)
{
    const vornelfocus::band_scores &s = scan.scores;
    const colour verdict = sharper_than_mean(s) ? clear_verdict : doubtful_verdict;
    const int line = scan.tool_result;
    const double y = l.row_y(line);
    // A true line that is negative or past the last row is not drawn.
    if (true_line >= 0 && true_line < l.rows) {
        const double ty = l.row_y(true_line);
        draw_line(cr, file_strip_x, ty, plots_right, ty, 1.0, true_colour, 5.0);
        set_font(cr, 11, true);
        const double label_y =
            true_line >= line ? std::max(ty + 13, y + 32) : std::min(ty - 4, y - 20);
        // Two lines, "true sharpest" above "line N", whichever side they are on.
        const double first = true_line >= line ? label_y : label_y - 13;
        draw_text(cr, marks_x + 4, first, "true sharpest", true_colour);
        draw_text(cr, marks_x + 4, first + 13, "line " + std::to_string(true_line), true_colour);
    }
    // One row wide and drawn last, so that the verdict's colour lies
    // unmixed on the chosen line's row.
    draw_line(cr, file_strip_x, y, plots_right, y, 1.0, verdict);
    set_colour(cr, verdict);
    // A triangle between the image and the labels, its tip one unit off the image's right edge and
    // pointing at the chosen row.
    cairo_move_to(cr, image_x + 256 + 1, y);
    cairo_line_to(cr, image_x + 256 + 9, y - 5);
    cairo_line_to(cr, image_x + 256 + 9, y + 5);
    cairo_close_path(cr);
    cairo_fill(cr);
    set_font(cr, 12, true);
    draw_text(cr, marks_x + 14, y - 3, "line " + std::to_string(line), verdict);
    set_font(cr, 11);
    draw_text(cr, marks_x + 14, y + 13, "band " + std::to_string(s.chosen_band), verdict);
}

double draw_scan_legends(cairo_t *cr, double y, const scan_outcome &scan)
{
    const vornelfocus::band_scores &s = scan.scores;
    double most = 0.0;
    for (double w : s.final_weight) {
        most = std::max(most, w);
    }
    set_font(cr, 11.5);
    const double lh = 15;
    // The four texts start at the same y, each held to the width under its own column. This one is
    // 400 wide from 12, so it stops 20 units short of the brightness text.
    const double image_end = draw_wrapped(
        cr, axis_label_x - 6, y, brightness_x - axis_label_x - 14, lh,
        "The scan image as the library holds it: 256 pixels a row, one row a line, in the order "
        "the files were fed. Only the start lines of the 80 bands are measured, and only columns "
        "85 to 170 (between the dotted lines). The strip beside the image marks each band, "
        "coloured by its final weight (dark blue low, yellow high); the grey strip at the far left "
        "shows which file gave which rows.",
        ink);
    const double brightness_end = draw_wrapped(
        cr, brightness_x, y, plot_width + 10, lh,
        "The mean green sample of each band's start line, 0 to 65535. Between 3276 and 30000 "
        "(dark green) a band gets the full weight of 6 for brightness; between 600 and 40000 "
        "(light green) 2; elsewhere 1.",
        ink);
    const double sharpness_end = draw_wrapped(
        cr, sharpness_x, y, plot_width + 10, lh,
        s.sharpness_threshold > 0.0
            ? "The mean difference between neighbouring green samples of the start line, "
              "against the mean of the 80 bands (" +
                  number(s.sharpness_threshold, 1) +
                  ", dashed). A band sharper than that mean gains 2 in weight."
            : std::string("The mean difference between neighbouring green samples of the start "
                          "line: 0 in every band, so the start lines have no detail and no "
                          "band gains weight for sharpness."),
        ink);
    const double weight_end = draw_wrapped(
        cr, weight_x, y, scan_picture_width - weight_x - 12, lh,
        "Grey bars: each band's weight from brightness and sharpness, 1 to 8. Dots: the final "
        "weight, after three passes of smoothing with the neighbouring bands and a window that "
        "favours the middle bands (0 to " +
            number(most, 0) + "). The highest final weight wins.",
        ink);
    // The texts wrap to different heights, so the longest decides where the file list can start.
    return std::max({image_end, brightness_end, sharpness_end, weight_end});
}

double draw_input_list(cairo_t *cr, double y, const scan_outcome &scan, const scan_picture &picture)
{
    set_font(cr, 13, true);
    draw_text(cr, axis_label_x - 6, y, "Input files, fed in this order", ink);
    y += 19;
    int shade = 0;
    const double x = axis_label_x - 6;
    for (std::size_t i = 0; i < scan.pieces.size(); ++i) {
        const piece_outcome &p = scan.pieces[i];
        // The picture's lists go by the same index as the pieces but may be shorter; a piece
        // beyond their end gets a stand-by name and no warnings.
        const std::string name = i < picture.inputs.size() ? picture.inputs[i] : "piece";
        const std::vector<warning> none;
        const std::vector<warning> &given =
            i < picture.input_warnings.size() ? picture.input_warnings[i] : none;
        // A copy, so that the note added below for a full scan stays out of the caller's warnings.
        std::vector<warning> notes = given;
        std::string what;
        const int stored = p.rows_after - p.rows_before;
        // An entry in input_refusals takes the place of the piece's own refusal, even when that
        // entry is empty.
        const std::string refusal =
            i < picture.input_refusals.size() ? picture.input_refusals[i] : p.refusal;
        if (!refusal.empty()) {
            what = "refused by the reader: " + refusal;
        } else if (stored > 0) {
            // The last row shown is one less than rows_after: 0 and 120 read as rows 0 to 119 (120
            // rows).
            what = "rows " + std::to_string(p.rows_before) + " to " +
                   std::to_string(p.rows_after - 1) + " (" + std::to_string(stored) +
                   (stored == 1 ? " row)" : " rows)");
        } else if (p.rows_before >= 768) {
            what = "no rows stored";
            const std::string full = "not read: the scan already holds 768 rows";
            // The note is left out when the caller already gave it. The two are compared by their
            // whole text, so this wording must stay the same as the caller's or both will be
            // listed.
            if (std::none_of(given.begin(), given.end(),
                             [&](const warning &w) { return w.message == full; })) {
                notes.push_back({"scan_full", full});
            }
        } else {
            what = "no rows stored";
        }
        if (stored > 0) {
            // The shade changes on stored rows alone, in step with draw_file_spans, so a swatch
            // has the colour of its file's span.
            fill_rectangle(cr, x, y - 9, 8, 10, file_shades[shade]);
            shade ^= 1;
        }
        set_font(cr, 12);
        y = draw_wrapped(cr, x + 14, y, scan_picture_width - x - 40, 16, name + " \u2014 " + what,
                         !refusal.empty() ? warning_colour : ink);
        y = draw_warnings(cr, x + 28, y, scan_picture_width - x - 54, 16, notes);
    }
    return y;
}

} // namespace

std::string scan_caption(const scan_outcome &scan)
{
    const vornelfocus::band_scores &s = scan.scores;
    const std::string line = std::to_string(scan.tool_result);
    if (!sharper_than_mean(s)) {
        return "no band stands out: line " + line + " is the window's choice";
    }
    // A chosen band with a sharpness of 300 against a mean of 120 reads as 2.5 times as sharp.
    return "line " + line + ": band " + std::to_string(s.chosen_band) + " is " +
           number(s.sharpness[s.chosen_band] / s.sharpness_threshold, 1) +
           " times as sharp as the mean of the bands";
}

bool write_scan_picture(const std::string &path, const scan_outcome &scan,
                        const scan_picture &picture, std::string *error)
{
    const auto draw = [&](cairo_t *cr) {
        const vornelfocus::band_scores &s = scan.scores;
        const scan_layout l{scan_picture_top, scan.rows};
        const colour verdict = sharper_than_mean(s) ? clear_verdict : doubtful_verdict;
        const double left = axis_label_x - 6;
        const double width = scan_picture_width - 2 * left;

        set_font(cr, 17, true);
        draw_text(cr, left, 26, picture.title, ink);
        draw_text(cr, left, 52, scan_caption(scan), verdict);
        set_font(cr, 13);
        draw_text(cr, left, 74, scan_reason(scan), verdict);
        set_font(cr, 12);
        std::size_t files = 0;
        for (const piece_outcome &p : scan.pieces) {
            // Counts the files that gave at least one row, so refused and unread ones are not in
            // the total.
            files += p.rows_after > p.rows_before ? 1 : 0;
        }
        draw_text(cr, left, 93,
                  std::to_string(scan.rows) + " rows of 256 pixels from " + std::to_string(files) +
                      (files == 1 ? " file" : " files") + " (listed below); 80 bands from line " +
                      std::to_string(s.start_line[0]) + " to line " +
                      std::to_string(s.start_line[vornelfocus::band_count - 1]) + ", " +
                      number(scan.rows / 112.0, 1) +
                      " lines apart; the band with the highest final weight gives the line.",
                  ink);
        // Two warnings fit under the caption; the rest follow the file list.
        std::vector<warning> first(
            picture.warnings.begin(),
            picture.warnings.begin() +
                static_cast<std::ptrdiff_t>(std::min<std::size_t>(picture.warnings.size(), 2)));
        std::vector<warning> rest;
        // With three or more, the first warning stays and a count takes the second line. Five
        // warnings show as one, then "4 more warnings", and those four go into rest, starting with
        // the second.
        if (picture.warnings.size() > 2) {
            first.resize(1);
            rest.assign(picture.warnings.begin() + 1, picture.warnings.end());
            first.push_back({"more", std::to_string(rest.size()) +
                                         " more warnings about the scan, listed below"});
        }
        set_font(cr, 13);
        double y = 115;
        for (const warning &w : first) {
            std::string text = warning_sign + w.message;
            // Four bytes go and the ellipsis puts three back, so the text is one byte shorter each
            // round and the loop must end. From the second round on, the cut takes the earlier
            // ellipsis away with one more byte, so there is never more than one.
            while (text.size() > 4 && text_width(cr, text) > width) {
                text = text.substr(0, text.size() - 4) + "\u2026";
            }
            draw_text(cr, left, y, text, warning_colour);
            y += 18;
        }

        // The row lines go beneath everything. draw_chosen_line comes after the plots, since its
        // line crosses all of them and must not be tinted over.
        draw_row_axis(cr, l);
        draw_image_column(cr, l, scan);
        draw_file_spans(cr, l, scan, picture);
        draw_brightness(cr, l, s);
        draw_sharpness(cr, l, s);
        draw_weights(cr, l, s);
        draw_chosen_line(cr, l, scan, picture.true_line);

        // The height of the text below the plots is known only once it has been wrapped, so the
        // legends, the list and the remaining warnings each start from where the last one ended.
        y = draw_scan_legends(cr, l.top + l.rows + 26, scan) + 12;
        y = draw_input_list(cr, y, scan, picture);
        if (!rest.empty()) {
            set_font(cr, 13, true);
            draw_text(cr, left, y + 6, "Warnings about the scan", ink);
            set_font(cr, 12);
            y = draw_warnings(cr, left + 14, y + 25, width - 14, 16, rest);
        }
        return y + 8;
    };
    return write_picture(path, scan_picture_width, draw, error);
}

// --- the peak picture -------------------------------------------------------

namespace {

constexpr int peak_picture_width = 880;

// For each sample in the order of find_focus_peak (by position, argument
// order kept among equal ones), its index among the samples as handed.
std::vector<int> handed_order(const peak_picture &picture)
{
    std::vector<int> order(peak_samples);
    std::iota(order.begin(), order.end(), 0);
    // Settings 300, 100, 200, 500 and 400 give the order 1, 2, 0, 4, 3. The sort must be stable:
    // with two equal settings, an unstable one could pair a capture's name and warnings with the
    // other's value.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return picture.samples[a].setting < picture.samples[b].setting;
    });
    return order;
}

std::string capture_name(const sweep_capture &c)
{
    return c.name.empty() ? "setting " + std::to_string(c.setting) : c.name;
}

} // namespace

std::string peak_caption(const peak_geometry &g)
{
    const std::string best = "best setting " + std::to_string(g.centre);
    if (g.interpolated) {
        // Without interpolation the peak lies at an end of the sweep, so a peak other than 0 is
        // taken below to be the last.
        return best + ": half the sum of the midpoints of two chords";
    }
    return best + ": the highest value is at the " + (g.peak == 0 ? "first" : "last") +
           " setting, so the focus may lie beyond it";
}

bool write_peak_picture(const std::string &path, const peak_picture &picture, std::string *error)
{
    int position[peak_samples], value[peak_samples];
    for (int i = 0; i < peak_samples; ++i) {
        position[i] = picture.samples[i].setting;
        value[i] = picture.samples[i].value;
    }
    // The samples go in as handed, but g is read below in order of setting. So g.position[i] and
    // g.value[i] belong to picture.samples[order[i]], not to picture.samples[i].
    const peak_geometry g = find_peak_geometry(position, value);
    // A negative peak means that no sample had a usable value. Leaving here keeps g.peak usable as
    // an index in all the drawing below.
    if (g.peak < 0) {
        *error = "no picture of a sweep without a usable value";
        return false;
    }
    const std::vector<int> order = handed_order(picture);
    const int result = static_cast<int>(g.centre);

    // The answer is drawn as doubtful when it is not interpolated or when
    // anything warns about the sweep or one of the five it rests on.
    bool warned = !picture.warnings.empty();
    for (const sweep_capture &c : picture.samples) {
        // Warnings on picture.others do not count: those captures took no part in the answer, and
        // their warnings appear only in the table.
        warned = warned || !c.warnings.empty();
    }
    const auto draw = [&](cairo_t *cr) {
        const double left = 12, width = peak_picture_width - 2 * left;
        const colour verdict = g.interpolated && !warned ? clear_verdict : doubtful_verdict;
        set_font(cr, 17, true);
        draw_text(cr, left, 26, picture.title, ink);
        set_font(cr, 16, true);
        draw_text(cr, left, 52, peak_caption(g), verdict);

        set_font(cr, 12.5);
        double y = 74;
        if (g.interpolated) {
            y = draw_wrapped(
                cr, left, y, width, 17,
                "Outer chord (teal): at " + std::to_string(g.outer.level) +
                    ", the higher of the two end values, from setting " +
                    std::to_string(g.outer.from) + " to where the values cross that level at " +
                    std::to_string(g.outer.to) + "; midpoint " + std::to_string(g.outer.centre) +
                    ". Inner chord (blue): at " + std::to_string(g.inner.level) +
                    ", the higher neighbour of the peak, from " + std::to_string(g.inner.from) +
                    " to " + std::to_string(g.inner.to) + "; midpoint " +
                    std::to_string(g.inner.centre) + ". Best setting = (" +
                    std::to_string(g.outer.centre) + " + " + std::to_string(g.inner.centre) +
                    ") / 2 = " + std::to_string(result) + ", halved toward zero.",
                ink);
        } else {
            const bool last = g.peak == peak_samples - 1;
            y = draw_wrapped(
                cr, left, y, width, 17,
                std::string("The highest value lies at the ") + (last ? "last" : "first") +
                    " setting, so there is no peak between captures to interpolate: "
                    "the answer is that setting itself. Extend the sweep to " +
                    (last ? "higher" : "lower") + " settings than " +
                    std::to_string(g.position[g.peak]) + " to see where the values fall again.",
                ink);
        }
        if (picture.confidence) {
            set_font(cr, 12.5, true);
            draw_text(cr, left, y, "confidence " + number(*picture.confidence, 2), ink);
            // Measured while the bold font is still set, since the plain text that follows must
            // start where the bold text ends.
            const double w = text_width(cr, "confidence " + number(*picture.confidence, 2));
            set_font(cr, 12.5);
            draw_text(cr, left + w, y,
                      ": how far the peak stands above the higher end of the sweep, as a share "
                      "of the peak",
                      ink);
            y += 17;
        }
        set_font(cr, 12.5);
        y = draw_warnings(cr, left, y, width, 17, picture.warnings);

        // The plot: focus value against setting.
        const double top = y + 24, bottom = top + 300, x0 = 92, x1 = peak_picture_width - 36;
        // g.position is in rising order, so its ends are the range of the five; the other captures
        // may widen it.
        double lo = g.position[0], hi = g.position[peak_samples - 1];
        for (const sweep_capture &c : picture.others) {
            lo = std::min(lo, static_cast<double>(c.setting));
            hi = std::max(hi, static_cast<double>(c.setting));
        }
        // Settings from 100 to 500 get 24 on each side. The floor of 1 keeps hi above lo when all
        // settings are equal, which px needs for its division.
        const double pad = std::max(1.0, (hi - lo) * 0.06);
        lo -= pad;
        hi += pad;
        // Starting from 0 and 1 keeps zero on the axis and gives it some height even when every
        // value is 0.
        double vmin = 0.0, vmax = 1.0;
        for (int i = 0; i < peak_samples; ++i) {
            // Values of -9999 or lower stand for no usable value; counting them would flatten the
            // real curve against the top.
            if (g.value[i] > -9999) {
                vmin = std::min(vmin, static_cast<double>(g.value[i]));
                vmax = std::max(vmax, static_cast<double>(g.value[i]));
            }
        }
        for (const sweep_capture &c : picture.others) {
            if (c.value > -9999) {
                vmin = std::min(vmin, static_cast<double>(c.value));
                vmax = std::max(vmax, static_cast<double>(c.value));
            }
        }
        // A tenth more room at the top, for the labels above the highest sample: 0 to 200 becomes
        // 0 to 220.
        vmax += (vmax - vmin) * 0.1;
        auto px = [&](double p) { return x0 + (p - lo) / (hi - lo) * (x1 - x0); };
        auto py = [&](double v) {
            // Picture y grows downwards, so a higher value is taken off bottom. Values under vmin
            // are raised to it, which puts an unusable sample on the floor of the plot.
            return bottom - (std::max(v, vmin) - vmin) / (vmax - vmin) * (bottom - top);
        };

        set_font(cr, 11);
        const double step = round_step((vmax - vmin) / 5.0);
        // Starts at the first multiple of the step inside the range: with a step of 50, a vmin of
        // -70 starts at -50. A range of 0 to 220 asks for at least 44 and gets ticks at 0, 50,
        // 100, 150 and 200.
        for (double v = std::ceil(vmin / step) * step; v <= vmax; v += step) {
            draw_line(cr, x0, py(v), x1, py(v), 1.0, faint);
            // The range is at least 1.1, so the step is never under 0.5 and one decimal is enough.
            draw_text(cr, x0 - 6, py(v) + 4, number(v, step < 1.0 ? 1 : 0), quiet, align::right);
        }
        draw_line(cr, x0, bottom, x1, bottom, 1.0, ink);
        draw_line(cr, x0, top, x0, bottom, 1.0, ink);
        // Far off to the left, so that the first label has room and goes on the upper row.
        double last_label = -1e9;
        int row = 0;
        for (int i = 0; i < peak_samples; ++i) {
            const double x = px(g.position[i]);
            draw_line(cr, x, bottom, x, bottom + 4, 1.0, ink);
            const std::string label = std::to_string(g.position[i]);
            // A label too close to the one before goes to the other of two rows, 13 units apart;
            // one with enough room goes back to the upper row.
            row = x - last_label < text_width(cr, label) + 8 ? row ^ 1 : 0;
            draw_text(cr, x, bottom + 16 + 13 * row, label, ink, align::centre);
            last_label = x;
        }
        set_font(cr, 12);
        draw_text(cr, (x0 + x1) / 2, bottom + 48, "focus setting", ink, align::centre);
        draw_upright(cr, 22, (top + bottom) / 2, "focus value (cal_fpal)", ink);

        // The samples, joined in order of setting; unusable ones at the floor.
        std::vector<double> xs, ys;
        for (int i = 0; i < peak_samples; ++i) {
            xs.push_back(px(g.position[i]));
            ys.push_back(py(g.value[i]));
        }
        polyline(cr, xs, ys, 1.0, measured_colour);
        for (const sweep_capture &c : picture.others) {
            // A capture without a usable value gets no ring, but is still listed in the table.
            if (c.value > -9999) {
                ring(cr, px(c.setting), py(c.value), 4, measured_colour);
            }
        }
        if (g.interpolated) {
            const struct {
                const chord *line;
                colour c;
                const char *name;
            } chords[2] = {{&g.outer, outer_colour, "outer"}, {&g.inner, inner_colour, "inner"}};
            set_font(cr, 11.5, true);
            // Chords at (nearly) one level: the inner one's label goes higher.
            const bool crowded = std::abs(py(g.outer.level) - py(g.inner.level)) < 16 &&
                                 std::abs(px(g.outer.centre) - px(g.inner.centre)) < 160;
            for (const auto &ch : chords) {
                const double cy = py(ch.line->level);
                draw_line(cr, px(ch.line->from), cy, px(ch.line->to), cy, 2.0, ch.c);
                dot(cr, px(ch.line->centre), cy, 3.5, ch.c);
                // When the labels would collide, the inner one goes 20 units above its chord
                // instead of 6, which leaves 14 between them on equal levels.
                const bool higher = crowded && ch.line == &g.inner;
                draw_text(cr, px(ch.line->centre) + 6, higher ? cy - 20 : cy - 6,
                          std::string(ch.name) + " midpoint " + std::to_string(ch.line->centre),
                          ch.c);
            }
        }
        // Drawn after the curve and the chords, so the sample dots and crosses stay visible where
        // a chord starts on one.
        for (int i = 0; i < peak_samples; ++i) {
            const double x = xs[static_cast<std::size_t>(i)], vy = ys[static_cast<std::size_t>(i)];
            if (g.value[i] <= -9999) {
                draw_line(cr, x - 4, vy - 4, x + 4, vy + 4, 1.5, warning_colour);
                draw_line(cr, x - 4, vy + 4, x + 4, vy - 4, 1.5, warning_colour);
            } else {
                dot(cr, x, vy, i == g.peak ? 5.5 : 4, i == g.peak ? verdict : ink);
            }
            // The order list leads from the plot's index back to the capture that owns the
            // warnings.
            if (!picture.samples[order[static_cast<std::size_t>(i)]].warnings.empty()) {
                set_font(cr, 13, true);
                draw_text(cr, x, vy - 9, "\u26a0", warning_colour, align::centre);
            }
        }
        if (!g.interpolated) {
            // An arrow out of the sweep, the way the focus may lie.
            const double x = xs[static_cast<std::size_t>(g.peak)];
            const double vy = ys[static_cast<std::size_t>(g.peak)];
            // Points towards lower settings from the first sample and higher ones from the last;
            // the label below uses the same sign to run the other way, into the plot.
            const double dir = g.peak == 0 ? -1.0 : 1.0;
            draw_line(cr, x + dir * 10, vy, x + dir * 40, vy, 2.0, verdict);
            set_colour(cr, verdict);
            cairo_move_to(cr, x + dir * 48, vy);
            // The head starts 2 units before the shaft ends, so no gap shows between them.
            cairo_line_to(cr, x + dir * 38, vy - 6);
            cairo_line_to(cr, x + dir * 38, vy + 6);
            cairo_close_path(cr);
            cairo_fill(cr);
            set_font(cr, 11.5, true);
            draw_text(cr, x - dir * 8, vy + 22, "peak at an end of the sweep", verdict,
                      dir > 0 ? align::right : align::left);
        }
        if (picture.true_setting) {
            const double x = px(*picture.true_setting);
            draw_line(cr, x, top, x, bottom, 1.0, true_colour, 4.0);
            set_font(cr, 11.5, true);
            draw_text(cr, x + 4, bottom - 8, "true best " + std::to_string(*picture.true_setting),
                      true_colour);
        }
        const double bx = px(result);
        draw_line(cr, bx, top, bx, bottom, 2.0, verdict);
        set_font(cr, 12, true);
        const std::string best_label = "best " + std::to_string(result);
        // Near the right edge the label goes to the left of the line, so that it does not run out
        // of the plot.
        if (bx + 5 + text_width(cr, best_label) > x1) {
            draw_text(cr, bx - 5, top + 12, best_label, verdict, align::right);
        } else {
            draw_text(cr, bx + 5, top + 12, best_label, verdict);
        }

        // The captures, in order of setting, with what is known about each.
        y = bottom + 78;
        set_font(cr, 13, true);
        draw_text(cr, left, y, "The captures", ink);
        y += 19;
        set_font(cr, 11.5, true);
        draw_text(cr, left + 96, y, "setting", quiet, align::right);
        draw_text(cr, left + 196, y, "focus value", quiet, align::right);
        draw_text(cr, left + 216, y, "capture", quiet);
        y += 17;
        // Moves the shared y down past the row and its warnings, so rows appear in the order of
        // the calls. The peak is set in bold and in the verdict's colour, and captures that were
        // not handed over are greyed.
        const auto table_row = [&](const sweep_capture &c, bool used, bool peak) {
            set_font(cr, 12, peak);
            const colour text = used ? (peak ? verdict : ink) : quiet;
            draw_text(cr, left + 96, y, std::to_string(c.setting), text, align::right);
            draw_text(cr, left + 196, y, c.value <= -9999 ? "none" : std::to_string(c.value), text,
                      align::right);
            const std::string note = peak   ? "  (the peak)"
                                     : used ? ""
                                            : "  (not handed to cal_f_peak)";
            y = draw_wrapped(cr, left + 216, y, width - 216, 16, capture_name(c) + note, text);
            // The peak's row leaves a bold font behind, which its warnings must not take on.
            set_font(cr, 12);
            y = draw_warnings(cr, left + 230, y, width - 230, 16, c.warnings);
        };
        for (int i = 0; i < peak_samples; ++i) {
            table_row(picture.samples[order[static_cast<std::size_t>(i)]], true, i == g.peak);
        }
        // Listed after the five and in the order given; these are not sorted by setting.
        for (const sweep_capture &c : picture.others) {
            table_row(c, false, false);
        }
        return y + 8;
    };
    return write_picture(path, peak_picture_width, draw, error);
}

} // namespace vftool
