#include "autofocus/capture_history.h"

#include "autofocus/run_regions.h"
#include "platform/bytes.h"

namespace vornelfocus {

namespace {

int clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// The present region shows nothing to focus by, though the light is right:
// the case for looking at the other regions of the same capture.
bool wants_other_regions(const vornelfocus_capture_report &r)
{
    return (r.warnings & VORNELFOCUS_WARN_NO_DETAIL) != 0 &&
           r.next_step == VORNELFOCUS_NEXT_MOVE_REGION;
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

int record_capture(vornelfocus_autofocus *run, int setting, const vornelfocus_image_header *image)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(image);
    if (!run->regions_known) {
        set_regions(run, load_i32(bytes + offset_bi_width), load_i32(bytes + offset_bi_height));
    }
    const int c = run->count;
    vornelfocus_capture_report *present = figure(run, c, run->region);
    const int value = measure_region(run, image, run->region, present);
    if (value < 0) {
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
    // A setting asked for is now had.
    int kept = 0;
    for (int q = 0; q < run->queue_count; ++q) {
        if (run->queue[q] != setting) {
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
