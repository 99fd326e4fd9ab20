// The autofocus run's exports: begin, next, feed, report and end. The host
// steps the run from its own loop; the run holds all its state in the record
// it hands out, taken from the heap once, at begin.
#include "vornelfocus.h"

#include "autofocus/capture_history.h"
#include "autofocus/next_decision.h"
#include "autofocus/plan_checks.h"
#include "autofocus/run_record.h"
#include "platform/platform.h"
#include "reports/report_fill.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace vornelfocus {

namespace {

// The step must hold at least its action and setting.
constexpr std::size_t step_needed = offsetof(vornelfocus_autofocus_step, setting) + sizeof(int);

// Rounds up to a multiple of 8, so 0 stays 0, 8 stays 8 and 13 becomes 16; each part then starts
// at a multiple of 8 from the block's start.
constexpr std::size_t aligned(std::size_t bytes)
{
    return (bytes + 7) / 8 * 8;
}

// The parts of the run's one block, in order, for a budget of captures.
struct run_layout {
    // Byte offsets from the start of the block; the run record itself lies at 0 and so has no
    // field here.
    std::size_t captures;
    std::size_t figures;
    std::size_t settings;
    std::size_t values;
    std::size_t judged;
    std::size_t total;
};

run_layout layout_for(int budget)
{
    const auto n = static_cast<std::size_t>(budget);
    run_layout l{};
    l.captures = aligned(sizeof(vornelfocus_autofocus));
    l.figures = l.captures + aligned(n * sizeof(capture_entry));
    // One report for each region slot of each capture, as figure() indexes c * region_slots + k.
    l.settings = l.figures + aligned(n * region_slots * sizeof(vornelfocus_capture_report));
    l.values = l.settings + aligned(n * sizeof(int));
    l.judged = l.values + aligned(n * sizeof(int));
    l.total = l.judged + aligned(n * sizeof(vornelfocus_capture_report));
    return l;
}

} // namespace

} // namespace vornelfocus

using namespace vornelfocus;

extern "C" {

VORNELFOCUS_API int VORNELFOCUS_CALL
vornelfocus_autofocus_begin(const vornelfocus_autofocus_plan *plan, vornelfocus_autofocus **run)
{
    if (run == nullptr) {
        return VORNELFOCUS_BAD_ARGUMENT;
    }
    *run = nullptr;
    run_plan checked;
    const int refusal = check_plan(plan, &checked);
    if (refusal != 0) {
        return refusal;
    }
    const run_layout l = layout_for(checked.budget);
    auto *block = static_cast<unsigned char *>(heap_allocate(l.total));
    if (block == nullptr) {
        return VORNELFOCUS_NO_MEMORY;
    }
    // The arrays behind the record are not constructed one by one; this gives their entries a
    // defined start.
    std::memset(block, 0, l.total);
    auto *r = new (block) vornelfocus_autofocus{};
    r->plan = checked;
    r->captures = reinterpret_cast<capture_entry *>(block + l.captures);
    r->figures = reinterpret_cast<vornelfocus_capture_report *>(block + l.figures);
    r->judged_settings = reinterpret_cast<int *>(block + l.settings);
    r->judged_values = reinterpret_cast<int *>(block + l.values);
    r->judged_figures = reinterpret_cast<vornelfocus_capture_report *>(block + l.judged);
    if (checked.has_region) {
        r->regions[0] = checked.region;
        r->region_count = 1;
    }
    // Comes after the plan and the array pointers are set, since it queues the first grid from the
    // plan and runs judge_grid over the still empty history.
    start_run(r);
    *run = r;
    return 0;
}

VORNELFOCUS_API int VORNELFOCUS_CALL vornelfocus_autofocus_next(vornelfocus_autofocus *run,
                                                                vornelfocus_autofocus_step *step)
{
    const int size = report_size(step);
    // Compared as int: against the unsigned step_needed a negative size would convert to a huge
    // one and pass.
    if (run == nullptr || step == nullptr || size < static_cast<int>(step_needed)) {
        return VORNELFOCUS_BAD_ARGUMENT;
    }
    vornelfocus_autofocus_step full{};
    // Once the run is over this copies run->last, so further calls answer the same ending.
    next_step(run, &full);
    fill_report(step, &full, int_fields_cut(size, sizeof full));
    return full.action;
}

VORNELFOCUS_API int VORNELFOCUS_CALL vornelfocus_autofocus_feed(
    vornelfocus_autofocus *run, int setting, const vornelfocus_image_header *image)
{
    if (run == nullptr || image == nullptr) {
        return VORNELFOCUS_BAD_ARGUMENT;
    }
    // record_capture writes at index count and the arrays hold budget entries, so with a budget of
    // 20 the last index is 19 and a capture at count 20 would land past the end.
    if (run->over || run->count >= run->plan.budget) {
        return VORNELFOCUS_RUN_OVER;
    }
    const int value = record_capture(run, setting, image);
    // A refused capture is not counted. If the run would only ask for the same setting again,
    // capture_refused ends it, and the host learns that from its following call to next.
    if (value < 0) {
        capture_refused(run, setting);
    }
    return value;
}

VORNELFOCUS_API int VORNELFOCUS_CALL vornelfocus_autofocus_report(vornelfocus_autofocus *run,
                                                                  vornelfocus_sweep_report *report)
{
    if (run == nullptr) {
        return VORNELFOCUS_BAD_ARGUMENT;
    }
    vornelfocus_sweep_report full;
    // Judges into a local report, leaving run->judged alone; the judged arrays are rewritten,
    // which next_step does again before it decides.
    judge_grid(run, &full);
    fill_report(report, &full, int_fields_cut(report_size(report), sizeof full));
    return full.best_setting;
}

VORNELFOCUS_API void VORNELFOCUS_CALL vornelfocus_autofocus_end(vornelfocus_autofocus *run)
{
    if (run != nullptr) {
        // The record was built by placement new, so its destructor is called by hand; it lies at
        // the block's start, so one release frees the arrays too.
        run->~vornelfocus_autofocus();
        heap_release(run);
    }
}

} // extern "C"
