#include "autofocus/capture_history.h"

#include "autofocus/run_regions.h"
#include "platform/bytes.h"

#include <cstdint>

namespace vornelfocus {

namespace {

int clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// The present region shows nothing to focus by, though the light is right,
// or it is dark: the cases for looking at the other regions of the same
// capture (black rows may lie over a well-lit subject).
bool wants_other_regions(const vornelfocus_capture_report &r)
{
    const bool no_detail = (r.warnings & VORNELFOCUS_WARN_NO_DETAIL) != 0 &&
                           r.next_step == VORNELFOCUS_NEXT_MOVE_REGION;
    return no_detail || (r.warnings & VORNELFOCUS_WARN_DARK) != 0;
}

// The warning that says why the measure refused a capture: its own, or,
// for a region the capture does not hold, its side that falls short.
unsigned int refusal_cause(const vornelfocus_autofocus *run, const vornelfocus_capture_report &r,
                           const vornelfocus_image_header *image)
{
    const unsigned int own =
        VORNELFOCUS_WARN_TOO_NARROW | VORNELFOCUS_WARN_FEW_ROWS | VORNELFOCUS_WARN_NO_MEMORY;
    if ((r.warnings & own) != 0) {
        return r.warnings & own;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(image);
    const std::int64_t width = load_i32(bytes + offset_bi_width);
    const vornelfocus_region &region = run->regions[run->region];
    const bool holds_columns = !run->plan.has_region && run->region == 0
                                   ? width >= VORNELFOCUS_NARROWEST_IMAGE
                                   : std::int64_t{region.left} + region.width <= width &&
                                         (region.width >= VORNELFOCUS_NARROWEST_IMAGE ||
                                          run->plan.measure != VORNELFOCUS_MEASURE_FIXED);
    return holds_columns ? VORNELFOCUS_WARN_FEW_ROWS : VORNELFOCUS_WARN_TOO_NARROW;
}

} // namespace

bool comparable(const vornelfocus_autofocus *run, int c)
{
    const capture_entry &e = run->captures[c];
    return e.exposure == run->exposure && (e.measured & (1u << run->region)) != 0;
}

int find_capture(const vornelfocus_autofocus *run, int setting)
{
    for (int c = run->count - 1; c >= 0; --c) {
        if (run->captures[c].setting == setting && comparable(run, c)) {
            return c;
        }
    }
    return -1;
}

int find_near(const vornelfocus_autofocus *run, int setting)
{
    int best = -1;
    std::int64_t best_gap = run->plan.resolution;
    for (int c = run->count - 1; c >= 0; --c) {
        const std::int64_t d = std::int64_t{run->captures[c].setting} - setting;
        const std::int64_t gap = d < 0 ? -d : d;
        if (gap < best_gap && comparable(run, c)) {
            best = c;
            best_gap = gap;
        }
    }
    return best;
}

int record_capture(vornelfocus_autofocus *run, int setting, const vornelfocus_image_header *image)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(image);
    const bool first = !run->regions_known;
    if (first) {
        set_regions(run, load_i32(bytes + offset_bi_width), load_i32(bytes + offset_bi_height));
    }
    const int c = run->count;
    vornelfocus_capture_report *present = figure(run, c, run->region);
    const int value = measure_region(run, image, run->region, present);
    if (value < 0) {
        // A refused first capture does not set the frame the bands divide.
        run->regions_known = run->regions_known && !first;
        run->refused_cause = refusal_cause(run, *present, image);
        return value == VORNELFOCUS_NO_MEMORY ? value : VORNELFOCUS_TOO_SMALL;
    }
    capture_entry &e = run->captures[c];
    e.setting = setting;
    e.exposure = run->exposure;
    e.measured = 1u << run->region;
    if (wants_other_regions(*present)) {
        for (int k = 0; k < run->region_count; ++k) {
            if (k != run->region && measure_region(run, image, k, figure(run, c, k)) >= 0) {
                e.measured |= 1u << k;
            }
        }
    }
    // A capture again at a setting of the grid takes the place of the
    // earlier one in the judgement.
    const int earlier = find_capture(run, setting);
    if (earlier >= 0) {
        run->captures[earlier].in_grid = false;
    }
    e.in_grid = true;
    ++run->count;
    // A setting asked for is now had, and so is every one within the
    // resolution of it.
    int kept = 0;
    for (int q = 0; q < run->queue_count; ++q) {
        const std::int64_t d = std::int64_t{run->queue[q]} - setting;
        if ((d < 0 ? -d : d) >= run->plan.resolution) {
            run->queue[kept++] = run->queue[q];
        }
    }
    run->queue_count = kept;
    return value;
}

int judge_grid(vornelfocus_autofocus *run, vornelfocus_sweep_report *report)
{
    int n = 0;
    for (int c = 0; c < run->count; ++c) {
        if (run->captures[c].in_grid && comparable(run, c)) {
            run->judged_settings[n] = run->captures[c].setting;
            run->judged_values[n] = figure(run, c, run->region)->value;
            run->judged_figures[n] = *figure(run, c, run->region);
            ++n;
        }
    }
    *report = vornelfocus_sweep_report{};
    report->size = static_cast<int>(sizeof *report);
    cal_f_peak_report(n, run->judged_settings, run->judged_values,
                      n > 0 ? run->judged_figures : nullptr, report);
    const int next = report->next_step;
    if (next == VORNELFOCUS_NEXT_EXTEND_LOWER || next == VORNELFOCUS_NEXT_EXTEND_HIGHER ||
        next == VORNELFOCUS_NEXT_WIDEN || next == VORNELFOCUS_NEXT_REFINE) {
        report->next_from = clamp(report->next_from, run->plan.lowest, run->plan.highest);
        report->next_to = clamp(report->next_to, run->plan.lowest, run->plan.highest);
    }
    return n;
}

int used_settings(const vornelfocus_autofocus *run, const vornelfocus_sweep_report &report,
                  int settings[VORNELFOCUS_PEAK_SAMPLES])
{
    int n = 0;
    for (int k = 0; k < report.used_count && k < VORNELFOCUS_PEAK_SAMPLES; ++k) {
        if (report.used[k] >= 0) {
            settings[n++] = run->judged_settings[report.used[k]];
        }
    }
    return n;
}

} // namespace vornelfocus
