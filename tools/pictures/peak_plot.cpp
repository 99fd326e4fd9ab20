/*
 * Draws the plot of focus value against setting. draw_peak_plot has axes_of fix the scales once,
 * and the other functions place what they draw through those same axes. They run in layers: grid
 * and axes, the answer's line, the chords, then the samples on top so that no line hides a dot.
 * The answer and the chords share one list of placed labels, so whichever is drawn first keeps its
 * place and later labels make way.
 */
#include "pictures/palette.h"
#include "pictures/peak_parts.h"
#include "pictures/plot_axes.h"
#include "pictures/verdict_style.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vftool {

namespace {

constexpr colour line_colour = rgb8(150, 150, 150);
constexpr colour outer_colour = rgb8(0, 140, 120);
constexpr colour inner_colour = rgb8(40, 90, 200);
constexpr double plot_height = 300;
// The plot's margins on the picture: room for the values on the left.
constexpr double plot_left = 92;
constexpr double plot_right = peak_picture_width - 36;

// Fits the scales to the data. Both spans must end up above zero, since plot_axes divides by them.
plot_axes axes_of(const sweep_view &view, double top)
{
    plot_axes a;
    a.left = plot_left;
    a.right = plot_right;
    a.top = top;
    a.bottom = top + plot_height;
    const std::vector<peak_picture_capture> &captures = view.input->captures;
    if (!captures.empty()) {
        // The order is sorted by setting, so its front and back are the lowest and highest.
        // Without captures the default span of 0 to 1 stays.
        a.lo = a.hi = captures[static_cast<std::size_t>(view.order.front())].setting;
        a.hi = captures[static_cast<std::size_t>(view.order.back())].setting;
    }
    // The span is stretched to take in the known best setting, which may lie outside the sweep.
    if (view.input->true_setting) {
        a.lo = std::min(a.lo, static_cast<double>(*view.input->true_setting));
        a.hi = std::max(a.hi, static_cast<double>(*view.input->true_setting));
    }
    // At least 1 on each side keeps the span above zero when all settings are equal: a lone
    // setting 50 gives 49 to 51, while 100 to 200 gives 94 to 206.
    const double pad = std::max(1.0, (a.hi - a.lo) * 0.06);
    a.lo -= pad;
    a.hi += pad;
    for (const peak_picture_capture &c : captures) {
        // Unusable values are left out, or the sentinel would drag the floor down. As vmin starts
        // at 0 and vmax at 1, the scale takes in both whatever the values are.
        if (usable(c.value)) {
            a.vmin = std::min(a.vmin, static_cast<double>(c.value));
            a.vmax = std::max(a.vmax, static_cast<double>(c.value));
        }
    }
    // A tenth of headroom above the highest value: 0 to 800 becomes 0 to 880.
    a.vmax += (a.vmax - a.vmin) * 0.1;
    return a;
}

// Value lines and their labels, the axes, a tick at every capture's
// setting (the unused ones at the ends too) and the axes' names.
void draw_axes(cairo_t *cr, const sweep_view &view, const plot_axes &a)
{
    set_font(cr, 11);
    const double step = tick_step((a.vmax - a.vmin) / 5.0);
    // Starts at the first multiple of the step at or above the floor: a floor of -130 with a step
    // of 50 starts at -100.
    for (double v = std::ceil(a.vmin / step) * step; v <= a.vmax; v += step) {
        draw_line(cr, a.left, a.y(v), a.right, a.y(v), 1.0, faint);
        draw_text(cr, a.left - 6, a.y(v) + 4, decimal(v, step < 1.0 ? 1 : 0), quiet, align::right);
    }
    draw_line(cr, a.left, a.bottom, a.right, a.bottom, 1.0, ink);
    draw_line(cr, a.left, a.top, a.left, a.bottom, 1.0, ink);
    // Far enough left that the first label is neither skipped as a repeat nor moved to the second
    // row.
    double last_label = -1e9;
    int row = 0;
    for (const int i : view.order) {
        const peak_picture_capture &c = view.input->captures[static_cast<std::size_t>(i)];
        const double x = a.x(c.setting);
        const colour tick = view.used[static_cast<std::size_t>(i)] ? ink : quiet;
        draw_line(cr, x, a.bottom, x, a.bottom + 4, 1.0, tick);
        const std::string label = std::to_string(c.setting);
        if (x - last_label < 1.0) {
            continue; // the same setting again
        }
        // A label too near the one before it switches rows; one with room returns to the first.
        // Labels 20 wide at x 100, 120 and 140 land on rows 0, 1 and 0.
        row = x - last_label < text_width(cr, label) + 8 ? row ^ 1 : 0;
        draw_text(cr, x, a.bottom + 16 + 13 * row, label, tick, align::centre);
        last_label = x;
    }
    set_font(cr, 12);
    draw_text(cr, (a.left + a.right) / 2, a.bottom + 48, "focus setting", ink, align::centre);
    draw_upright(cr, 22, (a.top + a.bottom) / 2, "focus value", ink);
}

// Every capture: the usable values joined in setting order, the five used
// as dots (the peak larger, in the verdict's colour), the others as rings,
// a capture without a value as a cross at the floor.
void draw_samples(cairo_t *cr, const sweep_view &view, const plot_axes &a)
{
    const std::vector<peak_picture_capture> &captures = view.input->captures;
    std::vector<double> xs, ys;
    for (const int i : view.order) {
        const peak_picture_capture &c = captures[static_cast<std::size_t>(i)];
        // A capture without a value is passed over, so the line runs straight between its
        // neighbours.
        if (usable(c.value)) {
            xs.push_back(a.x(c.setting));
            ys.push_back(a.y(c.value));
        }
    }
    draw_polyline(cr, xs, ys, 1.0, line_colour);
    for (const int i : view.order) {
        const peak_picture_capture &c = captures[static_cast<std::size_t>(i)];
        const double x = a.x(c.setting);
        // An unusable value is drawn at vmin, which the axes map to the floor.
        const double y = a.y(usable(c.value) ? c.value : a.vmin);
        if (!usable(c.value)) {
            draw_line(cr, x - 4, y - 4, x + 4, y + 4, 1.5, warning_colour);
            draw_line(cr, x - 4, y + 4, x + 4, y - 4, 1.5, warning_colour);
        } else if (!view.used[static_cast<std::size_t>(i)]) {
            draw_ring(cr, x, y, 4, line_colour);
        } else {
            draw_dot(cr, x, y, i == view.peak ? 5.5 : 4, i == view.peak ? view.verdict : ink);
        }
        if (!c.warnings.empty()) {
            set_font(cr, 13, true);
            draw_text(cr, x, y - 9, "\u26a0", warning_colour, align::centre);
        }
    }
}

// Expects interpolated chords; draw_peak_plot checks this before the call.
void draw_chords(cairo_t *cr, const sweep_view &view, const plot_axes &a, placed_labels *placed)
{
    const peak_chords &g = view.chords;
    const struct {
        const peak_chord *line;
        colour c;
        const char *name;
    } chords[2] = {{&g.outer, outer_colour, "outer"}, {&g.inner, inner_colour, "inner"}};
    set_font(cr, 11.5, true);
    // Chords at (nearly) one level: the inner one's label goes higher.
    const bool crowded = std::abs(a.y(g.outer.level) - a.y(g.inner.level)) < 16 &&
                         std::abs(a.x(g.outer.centre) - a.x(g.inner.centre)) < 160;
    // The outer chord goes first and so has first claim on a place for its label.
    for (const auto &ch : chords) {
        const double cy = a.y(ch.line->level);
        draw_line(cr, a.x(ch.line->from), cy, a.x(ch.line->to), cy, 2.0, ch.c);
        draw_dot(cr, a.x(ch.line->centre), cy, 3.5, ch.c);
        // draw_label moves a label only downward, so a crowded inner label has to start higher, 20
        // above its line instead of 6, to end up above the outer one.
        const bool higher = crowded && ch.line == &g.inner;
        draw_label(cr, placed, a.x(ch.line->centre) + 6, higher ? cy - 20 : cy - 6,
                   std::string(ch.name) + " midpoint " + std::to_string(ch.line->centre), ch.c,
                   false);
    }
}

// An arrow out of the sweep, the way the focus may lie, for a peak at an
// end of the five.
void draw_end_arrow(cairo_t *cr, const sweep_view &view, const plot_axes &a)
{
    // The peak is used as an index here, so it must not be -1; draw_peak_plot tests for that.
    const peak_chords &g = view.chords;
    const double x = a.x(g.setting[g.peak]);
    const double y = a.y(g.value[g.peak]);
    // The sign mirrors the whole drawing: the arrow points away from the sweep and the text lies
    // on the side facing into it, ending 8 short of a last peak or starting 8 past a first one.
    const double dir = g.peak == 0 ? -1.0 : 1.0;
    draw_line(cr, x + dir * 10, y, x + dir * 40, y, 2.0, view.verdict);
    draw_arrowhead(cr, x + dir * 38, y, dir, 10, 6, view.verdict);
    set_font(cr, 11.5, true);
    draw_text(cr, x - dir * 8, y + 22, "peak at an end of the sweep", view.verdict,
              dir > 0 ? align::right : align::left);
}

void draw_answer(cairo_t *cr, const sweep_view &view, const plot_axes &a, placed_labels *placed)
{
    const peak_picture_input &input = *view.input;
    // The known best setting does not depend on the answer, so it is drawn before the early return
    // and shows on a failed sweep too.
    if (input.true_setting) {
        const double x = a.x(*input.true_setting);
        draw_line(cr, x, a.top, x, a.bottom, 1.0, true_colour, 4.0);
        set_font(cr, 11.5, true);
        draw_text(cr, x + 4, a.bottom - 8, "true best " + std::to_string(*input.true_setting),
                  true_colour);
    }
    // A failed answer means nothing: no line to move to.
    if (!view.has_answer || input.report.verdict == VORNELFOCUS_VERDICT_FAILED) {
        return;
    }
    const int best = input.report.best_setting;
    const double bx = a.x(best);
    draw_line(cr, bx, a.top, bx, a.bottom, 2.0, view.verdict);
    set_font(cr, 12, true);
    const std::string label = "best " + std::to_string(best);
    // With the right edge at 844, a label 40 wide beside a line at 820 would reach 865, so it is
    // put left of the line, ending at 815.
    const bool at_right = bx + 5 + text_width(cr, label) > a.right;
    draw_label(cr, placed, at_right ? bx - 5 : bx + 5, a.top + 12, label, view.verdict, at_right);
}

} // namespace

double draw_peak_plot(cairo_t *cr, const sweep_view &view, double top)
{
    const plot_axes a = axes_of(view, top);
    draw_axes(cr, view, a);
    // The best setting's label first, at the top; the chords' below it.
    placed_labels placed;
    draw_answer(cr, view, a, &placed);
    if (view.chords_known && view.chords.interpolated) {
        draw_chords(cr, view, a, &placed);
    }
    draw_samples(cr, view, a);
    if (view.chords_known && !view.chords.interpolated && view.chords.peak >= 0) {
        draw_end_arrow(cr, view, a);
    }
    // Leaves room for the two rows of setting labels and the axis name, whose baseline is 48 below
    // the axis.
    return a.bottom + 56;
}

} // namespace vftool
