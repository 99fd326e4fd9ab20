#include "chart.h"

#include "canvas.h" // the tool's canvas
#include "loop_report.h"
#include "verdict_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vfeval {

namespace {

constexpr int picture_width = 1160;
constexpr int picture_height = 440;
constexpr double largest_error = 400; // errors above are drawn at the top edge

using vftool::colour;
constexpr colour ink{0.15, 0.15, 0.18};
constexpr colour guide{0.82, 0.82, 0.85};
constexpr colour caught{0.95, 0.62, 0.20};  // a failure the verdict flags
constexpr colour missed{0.80, 0.12, 0.15};  // a failure with a clear verdict
constexpr colour fine{0.25, 0.45, 0.75};    // within 50, clear
constexpr colour doubted{0.62, 0.75, 0.90}; // within 50, but flagged

void set(cairo_t *cr, colour c, double alpha = 1)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void text(cairo_t *cr, double x, double y, const std::string &s, double size, bool right = false)
{
    vftool::set_font(cr, size);
    vftool::draw_text(cr, x, y, s, ink, right ? vftool::align::right : vftool::align::left);
}

void dot(cairo_t *cr, double x, double y, double radius, colour c, double alpha)
{
    set(cr, c, alpha);
    cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
    cairo_fill(cr);
}

std::string percent_label(double share)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f %%", 100 * share);
    return buffer;
}

// Left: one bar a condition, its length the share of sweeps more than 50
// off, split into the part the verdict flags and the part it calls clear.
void draw_bars(cairo_t *cr, const std::vector<sweep_result> &results, double left, double top,
               double width)
{
    text(cr, left, top - 14, "More than 50 settings off, per condition", 14);
    const double label_width = 230, bar_left = left + label_width,
                 bar_width = width - label_width - 40;
    double y = top + 6;
    for (int c = 0; c < condition_count(); ++c) {
        tally t;
        for (const sweep_result &r : results)
            if (r.plan.condition == c)
                t.add(r);
        if (t.sweeps == 0)
            continue;
        const double n = t.sweeps;
        text(cr, bar_left - 8, y + 13, conditions()[static_cast<std::size_t>(c)].name, 11, true);
        vftool::fill_rectangle(cr, bar_left, y, bar_width, 18, guide);
        const double caught_w = bar_width * t.failed_flagged / n;
        const double missed_w = bar_width * t.clear_failed / n;
        vftool::fill_rectangle(cr, bar_left, y, caught_w, 18, caught);
        vftool::fill_rectangle(cr, bar_left + caught_w, y, missed_w, 18, missed);
        text(cr, bar_left + caught_w + missed_w + 4, y + 13, percent_label(t.failed / n), 11);
        y += 28;
    }
    // Legend.
    y += 8;
    vftool::fill_rectangle(cr, bar_left, y, 12, 12, caught);
    text(cr, bar_left + 16, y + 10, "flagged (doubtful or failed)", 11);
    vftool::fill_rectangle(cr, bar_left + 190, y, 12, 12, missed);
    text(cr, bar_left + 206, y + 10, "called clear", 11);
}

// Right: every sweep, its confidence figure across, its error up.
void draw_scatter(cairo_t *cr, const std::vector<sweep_result> &results, double left, double top,
                  double width, double height)
{
    text(cr, left, top - 14, "Error against the confidence figure, every sweep moved to", 14);
    // The confidence figure runs from 0 (the peak at an end of the sweep)
    // to 1 (both ends far below the peak); failed sweeps are not drawn (a
    // host does not move on them).
    auto to_x = [&](double c) { return left + width * std::clamp(c, 0.0, 1.0); };
    // Errors on a square-root scale, so that the close answers do not
    // all lie on one line.
    auto to_y = [&](double e) {
        return top + height - height * std::sqrt(std::min(e, largest_error) / largest_error);
    };

    set(cr, guide);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, left, top, width, height);
    cairo_stroke(cr);

    for (double e : {0.0, 10.0, 50.0, 100.0, 200.0, 400.0}) {
        text(cr, left - 6, to_y(e) + 4, std::to_string(static_cast<int>(e)), 10, true);
    }
    vftool::draw_line(cr, left, to_y(off_limit), left + width, to_y(off_limit), 1, missed);
    text(cr, left + width - 4, to_y(off_limit) - 4, "50 off", 10, true);
    for (int i = 0; i <= 4; ++i) {
        const double c = 0.25 * i;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", c);
        text(cr, to_x(c) - 12, top + height + 14, buffer, 10);
    }
    text(cr, left + width / 2 - 50, top + height + 30, "confidence figure", 11);
    text(cr, left, top - 2, "|error|", 10);

    // Quiet sweeps first, so that the failures lie on top.
    for (int pass = 0; pass < 2; ++pass)
        for (const sweep_result &r : results) {
            if (r.failed() != (pass == 1) || r.report.verdict == VORNELFOCUS_VERDICT_FAILED)
                continue;
            const colour c =
                r.failed() ? (r.flagged() ? caught : missed) : (r.flagged() ? doubted : fine);
            // A little sideways scatter, the same on every run, so that
            // the many sweeps of equal confidence (0 at an end) show as a
            // band rather than one line.
            const double jitter =
                3.0 * std::sin(12.9898 * static_cast<double>(&r - results.data()));
            dot(cr, to_x(r.report.confidence_permille / 1000.0) + jitter, to_y(std::abs(r.error)),
                2.2, c, 0.55);
        }
    const double ly = top + height + 44;
    const colour legend[] = {fine, doubted, caught, missed};
    const char *names[] = {"within 50, clear", "within 50, doubtful", "off, doubtful",
                           "off, clear"};
    double lx = left;
    for (int i = 0; i < 4; ++i) {
        dot(cr, lx + 5, ly - 4, 4, legend[i], 1);
        text(cr, lx + 12, ly, names[i], 10);
        lx += 12 + vftool::text_width(cr, names[i]) + 14;
    }
}

} // namespace

bool draw_accuracy_picture(const std::string &path, const std::vector<sweep_result> &results,
                           std::string *error)
{
    return vftool::write_picture(
        path, picture_width,
        [&](cairo_t *cr) {
            draw_bars(cr, results, 10, 36, 640);
            draw_scatter(cr, results, 720, 36, 420, 330);
            return static_cast<double>(picture_height);
        },
        error);
}

bool draw_loops_picture(const std::string &path, const std::vector<loop_result> &loops,
                        std::string *error)
{
    // Four bars a condition, the share within 50 across; beside them the
    // share moved to a wrong setting, in red where it passes its limit.
    constexpr colour gradient_run{0.16, 0.40, 0.72};
    constexpr colour fixed_run{0.55, 0.70, 0.88};
    constexpr colour peer_loop{0.45, 0.62, 0.38};
    constexpr colour example_loop{0.70, 0.70, 0.72};
    const struct {
        const char *name;
        colour shade;
    } bars[] = {{"library run, gradient measure", gradient_run},
                {"library run, fixed measure", fixed_run},
                {"best peer loop", peer_loop},
                {"example loop of 1.1", example_loop}};
    constexpr double label_width = 290, bar_left = 10 + label_width, bar_width = 600;
    constexpr double bar_height = 7, group_height = 4 * bar_height + 12, top = 44;
    int shown = 0;
    for (int c = 0; c < condition_count(); ++c)
        shown += tally_outcomes(loops, c, run_gradient_way).runs > 0;
    const double height = top + shown * group_height + 60;
    return vftool::write_picture(
        path, picture_width,
        [&](cairo_t *cr) {
            text(cr, 10, 22, "Runs that ended within 50 settings of focus, per condition", 14);
            text(cr, bar_left + bar_width + 30, 22, "moved to a wrong setting, %", 12);
            const char *columns[] = {"gradient", "fixed", "peer", "1.1"};
            for (int b = 0; b < 4; ++b)
                text(cr, bar_left + bar_width + 30 + 52 * b, 38, columns[b], 9);
            double y = top;
            for (int c = 0; c < condition_count(); ++c) {
                const outcome_tally gradient = tally_outcomes(loops, c, run_gradient_way);
                if (gradient.runs == 0)
                    continue;
                const outcome_tally shares[] = {gradient, tally_outcomes(loops, c, run_fixed_way),
                                                tally_outcomes(loops, c, best_peer_way(loops, c)),
                                                tally_outcomes(loops, c, example_way)};
                text(cr, bar_left - 8, y + 2 * bar_height + 4,
                     conditions()[static_cast<std::size_t>(c)].name, 11, true);
                vftool::fill_rectangle(cr, bar_left, y, bar_width, 4 * bar_height, guide, 0.5);
                for (int b = 0; b < 4; ++b) {
                    const double share = shares[b].within_share();
                    vftool::fill_rectangle(cr, bar_left, y + b * bar_height, bar_width * share,
                                           bar_height - 1, bars[b].shade);
                    if (b == 0)
                        text(cr, bar_left + bar_width * share + 4, y + bar_height,
                             percent_label(share), 9);
                    const double wrong = shares[b].wrong_share();
                    vftool::set_font(cr, 9);
                    vftool::draw_text(cr, bar_left + bar_width + 30 + 52 * b,
                                      y + 2 * bar_height + 4, vftool::decimal(100 * wrong, 1),
                                      b < 2 && wrong > wrong_limit(c) ? missed : ink);
                }
                y += group_height;
            }
            double lx = bar_left;
            for (const auto &bar : bars) {
                vftool::fill_rectangle(cr, lx, y + 6, 12, 12, bar.shade);
                text(cr, lx + 16, y + 16, bar.name, 11);
                vftool::set_font(cr, 11);
                lx += 16 + vftool::text_width(cr, bar.name) + 18;
            }
            text(cr, bar_left + bar_width + 30, y + 16, "red: above its limit", 10);
            return height;
        },
        error);
}

} // namespace vfeval
