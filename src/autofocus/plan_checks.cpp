/*
 * Turns the host's plan, whose record may be shorter or longer than the library's, into a run_plan
 * with zeros replaced by defaults. check_plan copies the record into a zeroed local first, so the
 * later checks read that copy and not the caller's memory. The first refusal ends the work, and
 * out is then untouched or only partly filled, so it holds a usable plan only when the answer is
 * 0.
 */
#include "autofocus/plan_checks.h"

#include "reports/report_fill.h"

#include <cstddef>
#include <cstring>

namespace vornelfocus {

namespace {

// The part of the plan every host must give: up to resolution. The region
// after it is read only when the caller's size holds it.
constexpr std::size_t plan_needed = offsetof(vornelfocus_autofocus_plan, resolution) + sizeof(int);
constexpr std::size_t plan_with_region =
    offsetof(vornelfocus_autofocus_plan, region) + sizeof(vornelfocus_region);

int check_exposure(const vornelfocus_autofocus_plan &p, run_plan *out)
{
    // Any value but 1 leaves the exposure free to change.
    out->exposure_fixed = p.exposure_fixed == 1;
    out->exposure_lowest =
        p.exposure_lowest_permille == 0 ? default_exposure_lowest : p.exposure_lowest_permille;
    out->exposure_highest =
        p.exposure_highest_permille == 0 ? default_exposure_highest : p.exposure_highest_permille;
    // The bounds must enclose the first capture's 1000: 1000 to 1000 passes, a lowest of 1001 or a
    // highest of 999 is refused.
    if (out->exposure_lowest < 1 || out->exposure_lowest > first_exposure ||
        out->exposure_highest < first_exposure) {
        return VORNELFOCUS_BAD_EXPOSURE;
    }
    return 0;
}

int check_region(const vornelfocus_region &r, run_plan *out)
{
    // Width 0 alone means no region, whatever the other fields hold; a negative width counts as a
    // region and is refused below.
    out->has_region = r.width != 0;
    out->region = r;
    if (!out->has_region) {
        return 0;
    }
    if (r.left < 0 || r.top < 0 || r.width < 1 || r.height < 1) {
        return VORNELFOCUS_BAD_REGION;
    }
    return 0;
}

} // namespace

int check_plan(const vornelfocus_autofocus_plan *plan, run_plan *out)
{
    const int size = report_size(plan);
    if (plan == nullptr || size < static_cast<int>(plan_needed)) {
        return VORNELFOCUS_BAD_ARGUMENT;
    }
    // The caller's record may be shorter than ours: what it lacks reads 0.
    vornelfocus_autofocus_plan p{};
    // Copies the smaller of the two sizes, so a longer record's tail is ignored.
    std::memcpy(&p, plan,
                static_cast<std::size_t>(size) < sizeof p ? static_cast<std::size_t>(size)
                                                          : sizeof p);
    // A size ending inside the region would leave it half copied, so it is cleared whole.
    if (static_cast<std::size_t>(size) < plan_with_region) {
        p.region = vornelfocus_region{0, 0, 0, 0};
    }
    *out = run_plan{};
    if (p.lowest > p.highest) {
        return VORNELFOCUS_BAD_TRAVEL;
    }
    if (p.first >= p.last || p.first < p.lowest || p.last > p.highest || p.resolution < 0) {
        return VORNELFOCUS_BAD_RANGE;
    }
    const int budget = p.budget == 0 ? VORNELFOCUS_AUTOFOCUS_DEFAULT_BUDGET : p.budget;
    // A budget must pay for at least one whole grid.
    if (budget < grid_samples || budget > VORNELFOCUS_AUTOFOCUS_MOST_BUDGET) {
        return VORNELFOCUS_BAD_BUDGET;
    }
    if (p.measure != VORNELFOCUS_MEASURE_FIXED && p.measure != VORNELFOCUS_MEASURE_GRADIENT) {
        return VORNELFOCUS_BAD_MEASURE;
    }
    const int exposure = check_exposure(p, out);
    if (exposure != 0) {
        return exposure;
    }
    const int region = check_region(p.region, out);
    if (region != 0) {
        return region;
    }
    out->first = p.first;
    out->last = p.last;
    out->lowest = p.lowest;
    out->highest = p.highest;
    out->budget = budget;
    out->measure = p.measure;
    out->span_level = p.span_level;
    out->resolution = p.resolution == 0 ? 1 : p.resolution;
    return 0;
}

} // namespace vornelfocus
