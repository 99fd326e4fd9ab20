/*
 * Lays out one autofocus run from top to bottom: headings, legends and warnings, then the plot,
 * the phases' legend and the table. The parts around the plot take the y they start at and return
 * the y that follows, so the content decides the height. axes_of fixes the mapping of settings and
 * values to picture units once, and the axes, the final line and the captures are drawn through
 * it. Those three also share one record of placed labels, so their order decides which labels find
 * room. write_picture runs the whole drawing twice, to measure and then to write, so it must
 * depend on its input alone.
 */
#include "pictures/autofocus_picture.h"

#include "canvas/canvas.h"
#include "pictures/palette.h"
#include "pictures/plot_axes.h"
#include "pictures/verdict_style.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vftool {

namespace {

constexpr double left = 12;
// 880 - 2 * 12 = 856 units, shared by the wrapped text and the table's three columns.
constexpr double width = autofocus_picture_width - 2 * left;
constexpr double plot_height = 320;
// The plot's margins on the picture: room for the values on the left.
constexpr double plot_left = 92;
// 880 - 36 = 844, which leaves the plot 752 units wide from plot_left.
constexpr double plot_right = autofocus_picture_width - 36;
constexpr colour path_colour = rgb8(190, 190, 190);

// The dots and the legend both read this table, so they cannot disagree. The legend follows the
// table's order, not the order in which the run met the phases.
struct phase_style {
    int phase;
    const char *name;
    colour c;
};

// Each phase its own colour, named in the legend.
constexpr phase_style phase_styles[] = {
    {VORNELFOCUS_PHASE_COARSE, "first sweep", rgb8(40, 90, 200)},
    {VORNELFOCUS_PHASE_EXTEND, "extending", rgb8(0, 140, 120)},
    {VORNELFOCUS_PHASE_WIDEN, "widening", rgb8(150, 80, 170)},
    {VORNELFOCUS_PHASE_FINE, "finer step", rgb8(220, 60, 120)},
    {VORNELFOCUS_PHASE_EXPOSURE, "new exposure", rgb8(120, 120, 120)},
    {VORNELFOCUS_PHASE_REGION, "new region", rgb8(140, 100, 40)},
};

// A phase that the table lacks is still drawn, in ink, but gets no entry in the legend.
colour phase_colour(int phase)
{
    for (const phase_style &s : phase_styles) {
        if (s.phase == phase) {
            return s.c;
        }
    }
    return ink;
}

// The range covers each setting asked, also of captures without a value, since their crosses need
// a place too. The travel's ends count only when there is neither a capture nor a final setting;
// otherwise a long travel would squeeze a narrow sweep.
plot_axes axes_of(const autofocus_picture_input &input, double top)
{
    plot_axes a;
    a.left = plot_left;
    a.right = plot_right;
    a.top = top;
    a.bottom = top + plot_height;
    bool any = false;
    // The first setting sets both ends, so whatever a.lo and a.hi held before cannot widen the
    // range.
    const auto take = [&](double s) {
        a.lo = any ? std::min(a.lo, s) : s;
        a.hi = any ? std::max(a.hi, s) : s;
        any = true;
    };
    for (const autofocus_picture_point &p : input.points) {
        take(p.setting);
        if (p.value >= 0) {
            a.vmax = std::max(a.vmax, static_cast<double>(p.value));
        }
    }
    if (input.final_setting) {
        take(*input.final_setting);
    }
    if (!any) {
        take(input.lowest);
        take(input.highest);
    }
    // At least 1 on each side, so that a single setting still gives a range to divide by: 500
    // alone becomes 499 to 501, while 100 to 600 becomes 70 to 630.
    const double pad = std::max(1.0, (a.hi - a.lo) * 0.06);
    a.lo -= pad;
    a.hi += pad;
    // Headroom for the number above the highest dot: a largest value of 1000 puts the top at 1120.
    a.vmax *= 1.12;
    return a;
}

void draw_axes(cairo_t *cr, const autofocus_picture_input &input, const plot_axes &a,
               placed_labels *placed)
{
    set_font(cr, 11);
    const double vstep = tick_step((a.vmax - a.vmin) / 5.0);
    // Starts at the first multiple of the step inside the range, so ticks fall on round values and
    // not on the padded edge.
    for (double v = std::ceil(a.vmin / vstep) * vstep; v <= a.vmax; v += vstep) {
        draw_line(cr, a.left, a.y(v), a.right, a.y(v), 1.0, faint);
        // Steps below 1 need a decimal, or neighbouring ticks would read the same.
        draw_text(cr, a.left - 6, a.y(v) + 4, decimal(v, vstep < 1.0 ? 1 : 0), quiet, align::right);
    }
    const double sstep = tick_step((a.hi - a.lo) / 8.0);
    // With a.lo at 70 and a step of 100, the first tick is ceil(0.7) * 100 = 100.
    for (double s = std::ceil(a.lo / sstep) * sstep; s <= a.hi; s += sstep) {
        draw_line(cr, a.x(s), a.bottom, a.x(s), a.bottom + 4, 1.0, ink);
        draw_text(cr, a.x(s), a.bottom + 16, decimal(s, 0), quiet, align::centre);
    }
    draw_line(cr, a.left, a.bottom, a.right, a.bottom, 1.0, ink);
    draw_line(cr, a.left, a.top, a.left, a.bottom, 1.0, ink);
    // The travel's ends, where they fall on the plot: nothing is asked past them.
    set_font(cr, 10.5);
    for (const int end : {input.lowest, input.highest}) {
        if (end > a.lo && end < a.hi) {
            draw_line(cr, a.x(end), a.top, a.x(end), a.bottom, 1.0, quiet, 3.0);
            // Each label sits on the inner side of its line: right of the lowest end, left of the
            // highest.
            draw_label(cr, placed, a.x(end) + (end == input.lowest ? 4 : -4), a.bottom - 6,
                       "travel end " + std::to_string(end), quiet, end != input.lowest);
        }
    }
    set_font(cr, 12);
    draw_text(cr, (a.left + a.right) / 2, a.bottom + 36, "focus setting asked", ink, align::centre);
    draw_upright(cr, 22, (a.top + a.bottom) / 2, "focus value (" + input.measure + " measure)",
                 ink);
}

// The captures in the order taken: a faint path from one to the next, each
// a dot of its phase's colour (a ring when taken at another exposure than
// the first, its value then on another scale), its number above it where
// that is clear of the labels before it (the table below numbers every
// capture); one that could not be had a cross at the floor.
void draw_points(cairo_t *cr, const autofocus_picture_input &input, const plot_axes &a,
                 placed_labels *placed)
{
    // Captures without a value are left out, so the path joins the captures on either side of the
    // gap. It is drawn before the dots, which then lie on top.
    std::vector<double> xs, ys;
    for (const autofocus_picture_point &p : input.points) {
        if (p.value >= 0) {
            xs.push_back(a.x(p.setting));
            ys.push_back(a.y(p.value));
        }
    }
    draw_polyline(cr, xs, ys, 1.0, path_colour);
    for (std::size_t k = 0; k < input.points.size(); ++k) {
        const autofocus_picture_point &p = input.points[k];
        const double x = a.x(p.setting);
        const colour c = phase_colour(p.phase);
        // The cross gets no number, but k still counts the capture: when the third could not be
        // had, the dots read 1, 2, 4, as the table's rows do.
        if (p.value < 0) {
            const double y = a.bottom;
            draw_line(cr, x - 5, y - 5, x + 5, y + 5, 1.8, warning_colour);
            draw_line(cr, x - 5, y + 5, x + 5, y - 5, 1.8, warning_colour);
            continue;
        }
        const double y = a.y(p.value);
        if (p.exposure_permille != 1000) {
            draw_ring(cr, x, y, 4.5, c);
        } else {
            draw_dot(cr, x, y, 4, c);
        }
        set_font(cr, 10, true);
        draw_label_if_clear(cr, placed, x, y - 8, std::to_string(k + 1), c);
    }
}

// Where the run moved, in the verdict's colour; a failed run moved
// nowhere, and has no line.
void draw_final(cairo_t *cr, const autofocus_picture_input &input, const plot_axes &a,
                placed_labels *placed)
{
    if (!input.final_setting) {
        return;
    }
    const colour c = verdict_colour(input.verdict);
    const double x = a.x(*input.final_setting);
    draw_line(cr, x, a.top, x, a.bottom, 2.0, c);
    set_font(cr, 12, true);
    const std::string label = "moved to " + std::to_string(*input.final_setting);
    // The width is measured in the font set just above, so that call must come first. A line at
    // 800 with a label 90 wide would end at 895, past 844, so the label ends at 795 instead.
    const bool at_right = x + 5 + text_width(cr, label) > a.right;
    draw_label(cr, placed, at_right ? x - 5 : x + 5, a.top + 12, label, c, at_right);
}

// The phases the run went through, each in its colour.
double draw_legend(cairo_t *cr, const autofocus_picture_input &input, double y)
{
    set_font(cr, 11.5);
    double x = plot_left;
    for (const phase_style &s : phase_styles) {
        const bool seen =
            std::any_of(input.points.begin(), input.points.end(),
                        [&](const autofocus_picture_point &p) { return p.phase == s.phase; });
        if (!seen) {
            continue;
        }
        draw_dot(cr, x + 4, y - 4, 4, s.c);
        draw_text(cr, x + 12, y, s.name, ink);
        // 12 units for the dot before the name and 12 of space after it.
        x += 24 + text_width(cr, s.name);
    }
    // Exposure is independent of phase, so the ring has its own entry, in ink.
    const bool other_exposure =
        std::any_of(input.points.begin(), input.points.end(),
                    [](const autofocus_picture_point &p) { return p.exposure_permille != 1000; });
    if (other_exposure) {
        draw_ring(cr, x + 4, y - 4, 4.5, ink);
        draw_text(cr, x + 12, y, "at another exposure", ink);
    }
    return y + 8;
}

// The captures in the order taken, in three columns, at most
// autofocus_picture_rows of them.
double draw_table(cairo_t *cr, const autofocus_picture_input &input, double y)
{
    set_font(cr, 13, true);
    draw_text(cr, left, y, "The captures, in the order taken", ink);
    y += 20;
    const std::size_t shown = std::min(input.points.size(), autofocus_picture_rows);
    // Rounded up so that three columns are enough: 7 captures give 3 a column, filled 3, 3 and 1.
    // With no captures this is 0, but the loop that divides by it does not run.
    const std::size_t per_column = (shown + 2) / 3;
    const double column_width = width / 3;
    set_font(cr, 11.5);
    for (std::size_t k = 0; k < shown; ++k) {
        const autofocus_picture_point &p = input.points[k];
        // Columns fill downwards first: with 3 a column, k = 3 starts the second column at its top
        // row.
        const double x = left + column_width * static_cast<double>(k / per_column);
        const double row_y = y + 16 * static_cast<double>(k % per_column);
        std::string text = std::to_string(k + 1) + ". at " + std::to_string(p.setting) + ": ";
        text += p.value >= 0 ? std::to_string(p.value) : "none";
        // Names the setting of the capture that answered when it differs from the one asked.
        // Without a value there was no answer to name.
        if (p.file_setting != p.setting && p.value >= 0) {
            text += " (by " + std::to_string(p.file_setting) + ")";
        }
        if (p.exposure_permille != 1000) {
            text += " x" + decimal(p.exposure_permille / 1000.0, 2);
        }
        draw_text(cr, x, row_y, text, phase_colour(p.phase));
    }
    y += 16 * static_cast<double>(per_column);
    if (shown < input.points.size()) {
        draw_text(cr, left, y, "and " + std::to_string(input.points.size() - shown) + " more",
                  quiet);
        y += 16;
    }
    return y;
}

double draw_autofocus(cairo_t *cr, const autofocus_picture_input &input)
{
    set_font(cr, 18, true);
    draw_text(cr, left, 30, input.title, ink);
    set_font(cr, 15, true);
    double y = draw_wrapped(cr, left, 56, width, 19, input.headline, verdict_colour(input.verdict));
    set_font(cr, 11.5);
    y = draw_wrapped(cr, left, y + 4, width, 15, input.plan, quiet);
    set_font(cr, 12.5);
    y = draw_verdict_legend(cr, left, y + 6, 17);
    y = draw_warnings(cr, left, y, width, 17, input.warnings);
    // The plot's top depends on how many lines the headings and warnings took, so the axes can be
    // settled only here.
    const plot_axes a = axes_of(input, y + 20);
    // The captures' numbers are left out where they would cover the
    // travel's ends or the line moved to, which are placed first.
    placed_labels placed;
    draw_axes(cr, input, a, &placed);
    draw_final(cr, input, a, &placed);
    draw_points(cr, input, a, &placed);
    // The 62 units clear the tick labels at 16 and the axis title at 36 below the plot's floor.
    y = draw_legend(cr, input, a.bottom + 62);
    y = draw_table(cr, input, y + 22);
    // This return value becomes the picture's height, so a part added below the table must be
    // counted in it.
    return y + 10;
}

} // namespace

bool write_autofocus_picture(const std::string &path, const autofocus_picture_input &input,
                             std::string *error)
{
    return write_picture(
        path, autofocus_picture_width, [&](cairo_t *cr) { return draw_autofocus(cr, input); },
        error);
}

} // namespace vftool
