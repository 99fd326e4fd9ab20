#include "reports.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace vftool {

namespace {

constexpr rgb background{250, 250, 247};
constexpr rgb ink{40, 40, 40};
constexpr rgb faint{200, 200, 196};
constexpr rgb chosen_colour{220, 30, 30};
constexpr rgb true_colour{20, 170, 60};
constexpr rgb brightness_colour{200, 120, 20};
constexpr rgb sharpness_colour{40, 90, 200};
constexpr rgb measured_colour{150, 150, 150};

std::string format_number(double value, int decimals)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Linear map of v from [lo, hi] to [a, b] pixels.
int scale(double v, double lo, double hi, int a, int b)
{
    if (hi <= lo) {
        return a;
    }
    return a + static_cast<int>(std::lround((v - lo) / (hi - lo) * (b - a)));
}

// Black and white points for showing 16-bit samples, a channel at a time:
// its 0.5th and 99.5th percentiles, so that the faint detail of blurred
// lines shows and one hot pixel does not darken the picture.
struct levels {
    double black;
    double white;
};

levels display_levels(const scan_outcome &scan, int channel)
{
    std::vector<std::uint16_t> samples;
    samples.reserve(static_cast<std::size_t>(scan.rows) * 256);
    for (int y = 0; y < scan.rows; ++y) {
        for (int x = 0; x < 256; ++x) {
            std::uint16_t v;
            std::memcpy(&v,
                        scan.scan_image.data() + 40 + 1536 * static_cast<std::size_t>(y) + 6 * x +
                            2 * channel,
                        2);
            samples.push_back(v);
        }
    }
    if (samples.empty()) {
        return {0.0, 65535.0};
    }
    auto percentile = [&](std::size_t per_mille) {
        const std::size_t at = (samples.size() - 1) * per_mille / 1000;
        std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at),
                         samples.end());
        return static_cast<double>(samples[at]);
    };
    const double black = percentile(5);
    const double white = percentile(995);
    return {black, std::max(white, black + 1.0)};
}

void draw_scan_pixels(canvas &c, const scan_outcome &scan, int left, int top)
{
    const levels l[3] = {display_levels(scan, 0), display_levels(scan, 1), display_levels(scan, 2)};
    for (int y = 0; y < scan.rows; ++y) {
        for (int x = 0; x < 256; ++x) {
            std::uint16_t sample[3];
            std::memcpy(sample,
                        scan.scan_image.data() + 40 + 1536 * static_cast<std::size_t>(y) + 6 * x,
                        6);
            std::uint8_t out[3];
            for (int i = 0; i < 3; ++i) {
                const double v =
                    std::clamp((sample[i] - l[i].black) / (l[i].white - l[i].black), 0.0, 1.0);
                out[i] = static_cast<std::uint8_t>(std::lround(255.0 * std::pow(v, 1.0 / 1.6)));
            }
            put_pixel(c, left + x, top + y, rgb{out[0], out[1], out[2]});
        }
    }
}

struct plot_box {
    int left;
    int width;
    int top;
    int height;
};

void draw_plot_frame(canvas &c, const plot_box &box, const std::string &title, rgb colour)
{
    draw_text(c, box.left, box.top - 22, title, colour);
    draw_line(c, box.left, box.top, box.left, box.top + box.height - 1, faint);
    draw_line(c, box.left + box.width - 1, box.top, box.left + box.width - 1,
              box.top + box.height - 1, faint);
}

// A series over the bands: one point at each band's start line.
void draw_band_series(canvas &c, const plot_box &box, const vornelfocus::band_scores &s,
                      const double *values, double lo, double hi, rgb colour)
{
    int last_x = 0, last_y = 0;
    for (int k = 0; k < vornelfocus::band_count; ++k) {
        const int x = scale(values[k], lo, hi, box.left + 2, box.left + box.width - 3);
        const int y = box.top + s.start_line[k];
        if (k > 0) {
            draw_line(c, last_x, last_y, x, y, colour);
        }
        draw_dot(c, x, y, 1, colour);
        last_x = x;
        last_y = y;
    }
}

void draw_vertical_guide(canvas &c, const plot_box &box, double v, double lo, double hi, rgb colour,
                         const std::string &label)
{
    const int x = scale(v, lo, hi, box.left + 2, box.left + box.width - 3);
    draw_dashed_line(c, x, box.top, x, box.top + box.height - 1, colour);
    if (!label.empty()) {
        draw_text(c, x - text_width(label) / 2, box.top + box.height + 3, label, colour);
    }
}

} // namespace

canvas draw_scan_report(const scan_outcome &scan, const std::string &title, int true_line)
{
    const vornelfocus::band_scores &s = scan.scores;
    const int rows = scan.rows;
    const int top = scan_report_top;
    canvas c = make_canvas(scan_report_width, top + rows + scan_report_bottom, background);

    const int label_left = 4;
    const int strip_left = 34;
    const int strip_width = 12;
    const int image_left = 50;
    draw_text(c, 4, 4, title, ink);
    draw_text(c, 4, 14,
              "focus line " + std::to_string(scan.tool_result) + "  band " +
                  std::to_string(s.chosen_band) + " of 80  " + std::to_string(rows) + " rows",
              chosen_colour);
    draw_text(c, image_left, top - 12, "SCAN IMAGE (256 PX)", ink);

    // Row numbers every 100 lines.
    for (int y = 0; y < rows; y += 100) {
        draw_text(c, label_left, top + y - 3, std::to_string(y), ink);
        draw_line(c, strip_left - 4, top + y, strip_left - 1, top + y, ink);
    }

    draw_scan_pixels(c, scan, image_left, top);
    // The measured columns: 85 to 170 of the 256.
    for (int y = 0; y < rows; y += 2) {
        put_pixel(c, image_left + 85, top + y, faint);
        put_pixel(c, image_left + 170, top + y, faint);
    }

    // Every band's start line, shaded by its final weight.
    double most = 0.0;
    for (double w : s.final_weight) {
        most = std::max(most, w);
    }
    for (int k = 0; k < vornelfocus::band_count; ++k) {
        const int y0 = s.start_line[k];
        const int y1 = k + 1 < vornelfocus::band_count ? s.start_line[k + 1] : y0 + 1;
        const rgb shade = ramp_colour(most > 0.0 ? s.final_weight[k] / most : 0.0);
        fill_rect(c, strip_left, top + y0, strip_width, std::max(1, y1 - y0), shade);
        for (int x = 0; x < 256; ++x) {
            blend_pixel(c, image_left + x, top + y0, shade, 0.4);
        }
    }

    // Three plots beside the image, sharing its vertical axis.
    const int plot_width = 150;
    const int gap = 16;
    const plot_box brightness_box{image_left + 256 + gap, plot_width, top, rows};
    const plot_box sharpness_box{brightness_box.left + plot_width + gap, plot_width, top, rows};
    const plot_box weight_box{sharpness_box.left + plot_width + gap, plot_width, top, rows};

    draw_plot_frame(c, brightness_box, "BRIGHTNESS 0-65535", brightness_colour);
    for (const double bound : {600.0, 3276.0, 30000.0, 40000.0}) {
        draw_vertical_guide(c, brightness_box, bound, 0.0, 65535.0, faint, "");
    }
    draw_text(c, brightness_box.left, top - 12, "RANGES 600 3276 30K 40K", faint);
    draw_band_series(c, brightness_box, s, s.brightness, 0.0, 65535.0, brightness_colour);

    double sharpest = s.sharpness_threshold;
    for (double v : s.sharpness) {
        sharpest = std::max(sharpest, v);
    }
    sharpest = sharpest > 0.0 ? sharpest * 1.05 : 1.0;
    draw_plot_frame(c, sharpness_box, "SHARPNESS 0-" + format_number(sharpest, 0),
                    sharpness_colour);
    draw_vertical_guide(c, sharpness_box, s.sharpness_threshold, 0.0, sharpest, chosen_colour, "");
    draw_text(c, sharpness_box.left, top - 12, "MEAN " + format_number(s.sharpness_threshold, 1),
              chosen_colour);
    draw_band_series(c, sharpness_box, s, s.sharpness, 0.0, sharpest, sharpness_colour);

    draw_plot_frame(c, weight_box, "WEIGHT FINAL 0-" + format_number(most, 0), ramp_colour(0.5));
    draw_text(c, weight_box.left, top - 12, "GREY: MEASURED 0-8", measured_colour);
    draw_band_series(c, weight_box, s, s.measured_weight, 0.0, 8.0, measured_colour);
    double finals[vornelfocus::band_count];
    for (int k = 0; k < vornelfocus::band_count; ++k) {
        finals[k] = s.final_weight[k];
    }
    draw_band_series(c, weight_box, s, finals, 0.0, most > 0.0 ? most : 1.0, ramp_colour(0.5));
    for (int k = 0; k < vornelfocus::band_count; ++k) {
        const int x = scale(finals[k], 0.0, most > 0.0 ? most : 1.0, weight_box.left + 2,
                            weight_box.left + weight_box.width - 3);
        draw_dot(c, x, top + s.start_line[k], 1, ramp_colour(most > 0.0 ? finals[k] / most : 0.0));
    }

    // The known sharpest line (demo) and the chosen line, across everything.
    const int right = weight_box.left + weight_box.width;
    if (true_line >= 0 && true_line < rows) {
        draw_dashed_line(c, strip_left, top + true_line, right, top + true_line, true_colour);
        draw_text(c, image_left + 256 + 2, top + true_line + 3, "TRUE", true_colour);
    }
    const int line = scan.tool_result;
    draw_line(c, strip_left, top + line, right, top + line, chosen_colour);
    draw_line(c, image_left, top + line - 1, image_left + 255, top + line - 1, chosen_colour);
    draw_line(c, image_left, top + line + 1, image_left + 255, top + line + 1, chosen_colour);
    draw_text(c, image_left + 256 + 2, top + line - 9, std::to_string(line), chosen_colour);

    draw_text(c, 4, top + rows + 8,
              "STRIP AND LINES: BAND START LINES SHADED BY FINAL WEIGHT; RED: CHOSEN" +
                  std::string(true_line >= 0 ? "; GREEN: TRUE SHARPEST" : ""),
              ink);
    return c;
}

canvas draw_peak_report(const peak_geometry &g, int result, const std::string &title,
                        const int *true_position)
{
    canvas c = make_canvas(peak_report_width, peak_report_height, background);
    const int left = 70, right = peak_report_width - 30, top = 50, bottom = peak_report_height - 60;
    draw_text(c, 4, 4, title, ink);
    draw_text(c, 4, 16, "BEST SETTING " + std::to_string(result), chosen_colour);

    double lo = g.position[0], hi = g.position[peak_samples - 1];
    const double pad = std::max(1.0, (hi - lo) * 0.06);
    lo -= pad;
    hi += pad;
    double vmax = 1.0;
    double vmin = 0.0;
    for (int i = 0; i < peak_samples; ++i) {
        if (g.value[i] > -9999) {
            vmax = std::max(vmax, static_cast<double>(g.value[i]));
            vmin = std::min(vmin, static_cast<double>(g.value[i]));
        }
    }
    vmax *= 1.1;
    auto px = [&](double p) { return scale(p, lo, hi, left, right); };
    auto py = [&](double v) { return scale(std::max(v, vmin), vmin, vmax, bottom, top); };

    // Axes with the five positions and a few value ticks.
    draw_line(c, left, bottom, right, bottom, ink);
    draw_line(c, left, top, left, bottom, ink);
    for (int i = 0; i < peak_samples; ++i) {
        const int x = px(g.position[i]);
        draw_line(c, x, bottom, x, bottom + 4, ink);
        const std::string label = std::to_string(g.position[i]);
        draw_text(c, x - text_width(label) / 2, bottom + 8 + (i % 2) * 10, label, ink);
    }
    for (int t = 0; t <= 4; ++t) {
        const double v = vmin + (vmax - vmin) * t / 4.0;
        const std::string label = format_number(v, vmax - vmin < 20.0 ? 1 : 0);
        draw_text(c, left - 6 - text_width(label), py(v) - 3, label, ink);
        draw_dashed_line(c, left, py(v), right, py(v), faint);
    }
    draw_text(c, left, bottom + 32, "SETTING", ink);
    draw_text(c, 4, top - 14, "FOCUS VALUE", ink);

    // The samples, joined in order of position; unusable ones at the floor.
    for (int i = 0; i + 1 < peak_samples; ++i) {
        draw_line(c, px(g.position[i]), py(g.value[i]), px(g.position[i + 1]), py(g.value[i + 1]),
                  faint);
    }
    for (int i = 0; i < peak_samples; ++i) {
        const int x = px(g.position[i]);
        const int y = py(g.value[i]);
        if (g.value[i] <= -9999) {
            draw_line(c, x - 4, y - 4, x + 4, y + 4, chosen_colour);
            draw_line(c, x - 4, y + 4, x + 4, y - 4, chosen_colour);
        } else {
            draw_dot(c, x, y, i == g.peak ? 5 : 4, i == g.peak ? chosen_colour : ink);
        }
    }

    if (g.interpolated) {
        const struct {
            const chord *line;
            rgb colour;
            const char *name;
        } chords[2] = {{&g.outer, brightness_colour, "OUTER"},
                       {&g.inner, sharpness_colour, "INNER"}};
        for (const auto &ch : chords) {
            const int y = py(ch.line->level);
            draw_line(c, px(ch.line->from), y, px(ch.line->to), y, ch.colour);
            draw_line(c, px(ch.line->from), y + 1, px(ch.line->to), y + 1, ch.colour);
            draw_dot(c, px(ch.line->centre), y, 3, ch.colour);
            const std::string label =
                std::string(ch.name) + " MID " + std::to_string(ch.line->centre);
            draw_text(c, px(ch.line->centre) + 6, y - 10, label, ch.colour);
        }
        draw_text(c, 300, 16, "RESULT = HALF OF THE TWO MIDPOINTS", ink);
    } else {
        draw_text(c, 300, 16, "PEAK AT AN END: ITS OWN SETTING", ink);
    }
    if (true_position != nullptr) {
        const int x = px(*true_position);
        draw_dashed_line(c, x, top, x, bottom, true_colour);
        draw_text(c, x + 4, bottom - 24, "TRUE " + std::to_string(*true_position), true_colour);
    }
    const int x = px(result);
    draw_line(c, x, top, x, bottom, chosen_colour);
    draw_text(c, x + 4, top + 2, std::to_string(result), chosen_colour);
    return c;
}

} // namespace vftool
