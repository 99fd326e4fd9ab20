#include "autofocus/run_regions.h"

#include "autofocus/capture_history.h"

#include <cstdint>

namespace vornelfocus {

namespace {

// The part of the frame the measure takes when given no region.
vornelfocus_region measure_default(int measure, int width, int height)
{
    const int rows = measure == VORNELFOCUS_MEASURE_FIXED && height > VORNELFOCUS_MEASURED_ROWS
                         ? VORNELFOCUS_MEASURED_ROWS
                         : height;
    return vornelfocus_region{0, 0, width, rows > 0 ? rows : 0};
}

bool same_region(const vornelfocus_region &a, const vornelfocus_region &b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// How far a capture's value stands above its noise, per cent; 0 when it
// does not say.
std::int64_t detail_percent(const vornelfocus_capture_report &r)
{
    if (r.value <= 0) {
        return 0;
    }
    if (r.noise_value <= 0) {
        return std::int64_t{1} << 40;
    }
    return std::int64_t{r.value} * 100 / r.noise_value;
}

} // namespace

void set_regions(vornelfocus_autofocus *run, int width, int height)
{
    run->regions_known = true;
    run->regions[0] =
        run->plan.has_region ? run->plan.region : measure_default(run->plan.measure, width, height);
    run->region_count = 1;
    if (width < 1 || height < 1) {
        return;
    }
    // Bands of region_band_rows rows from the top to the bottom of the
    // frame, evenly placed, the last one ending at the last row.
    const int rows = height < region_band_rows ? height : region_band_rows;
    int bands = (height + region_band_rows - 1) / region_band_rows;
    bands = bands > most_bands ? most_bands : bands;
    for (int b = 0; b < bands; ++b) {
        const int top =
            bands > 1 ? static_cast<int>(std::int64_t{b} * (height - rows) / (bands - 1)) : 0;
        const vornelfocus_region band{0, top, width, rows};
        if (!same_region(band, run->regions[0])) {
            run->regions[run->region_count++] = band;
        }
    }
}

int measure_region(const vornelfocus_autofocus *run, const vornelfocus_image_header *image, int k,
                   vornelfocus_capture_report *report)
{
    *report = vornelfocus_capture_report{};
    report->size = static_cast<int>(sizeof *report);
    const vornelfocus_region *region = k == 0 && !run->plan.has_region ? nullptr : &run->regions[k];
    return vornelfocus_measure_report(run->plan.measure, run->plan.span_level, image, region,
                                      report);
}

int region_with_detail(const vornelfocus_autofocus *run, bool lit)
{
    int best = -1;
    std::int64_t best_percent = VORNELFOCUS_LIMIT_NOISE_PERCENT;
    for (int k = 0; k < run->region_count; ++k) {
        // A region the run left is not taken again: the run would go back
        // and forth between two, capturing each setting again.
        if (k == run->region || (run->regions_left & (1u << k)) != 0) {
            continue;
        }
        for (int c = 0; c < run->count; ++c) {
            const capture_entry &e = run->captures[c];
            if (e.exposure != run->exposure || (e.measured & (1u << k)) == 0) {
                continue;
            }
            const vornelfocus_capture_report &r = *figure(run, c, k);
            if (lit && (r.warnings & VORNELFOCUS_WARN_DARK) != 0) {
                continue;
            }
            const std::int64_t percent = detail_percent(r);
            if (percent > best_percent) {
                best_percent = percent;
                best = k;
            }
        }
    }
    return best;
}

} // namespace vornelfocus
