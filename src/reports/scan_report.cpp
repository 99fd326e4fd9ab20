// f_set_pos_cal_report and f_set_pos_report: the band scoring of an image or
// of the last finished scan, with its verdict, and what the scan protocol
// saw.
#include "vornelfocus.h"

#include "scan/band_scoring.h"
#include "platform/bytes.h"
#include "reports/report_fill.h"
#include "scan/scan_state.h"
#include "reports/verdict_rules.h"

#include <cstddef>

namespace vornelfocus {

namespace {

static_assert(band_count == VORNELFOCUS_BAND_COUNT);
static_assert(sizeof(vornelfocus_band) == 40);
static_assert(offsetof(vornelfocus_scan_report, sharpness_threshold) == 72);
static_assert(offsetof(vornelfocus_scan_report, bands) == 88);

// The bytes of the scan record that size holds whole: its int fields are
// 4 bytes, its doubles 8, each band's two ints and four doubles likewise.
std::size_t scan_fields_cut(int size)
{
    constexpr std::size_t doubles_at = offsetof(vornelfocus_scan_report, sharpness_threshold);
    constexpr std::size_t bands_at = offsetof(vornelfocus_scan_report, bands);
    constexpr std::size_t band_ints = offsetof(vornelfocus_band, brightness);
    if (size < static_cast<int>(sizeof(int))) {
        return 0;
    }
    const auto held = static_cast<std::size_t>(size) < sizeof(vornelfocus_scan_report)
                          ? static_cast<std::size_t>(size)
                          : sizeof(vornelfocus_scan_report);
    if (held < doubles_at) {
        return held - held % sizeof(int);
    }
    if (held < bands_at) {
        return held - (held - doubles_at) % sizeof(double);
    }
    const std::size_t within = (held - bands_at) % sizeof(vornelfocus_band);
    if (within < band_ints) {
        return held - within % sizeof(int);
    }
    return held - (within - band_ints) % sizeof(double);
}

// The report of one scoring: line is f_set_pos_cal's result, scores its
// figures when line is not -10.
void describe_scoring(int line, const band_scores &scores, int rows, int width,
                      vornelfocus_scan_report *r)
{
    r->line = line;
    r->rows = rows;
    r->width = width;
    r->chosen_band = -1;
    r->sharpest_band = -1;
    const ruling v = judge_scan(line, scores, &r->sharpest_band);
    r->verdict = v.verdict;
    r->cause = v.cause;
    r->next_step = v.next_step;
    r->warnings = v.warnings;
    if (line == VORNELFOCUS_TOO_SMALL) {
        return;
    }
    r->band_count = band_count;
    r->chosen_band = scores.chosen_band;
    r->sharpness_threshold = scores.sharpness_threshold;
    // The mean in band order, as the scoring adds the bands up.
    double total = 0.0;
    for (int k = 0; k < band_count; ++k) {
        total += scores.sharpness[k];
    }
    r->mean_sharpness = total / static_cast<double>(band_count);
    for (int k = 0; k < band_count; ++k) {
        vornelfocus_band &b = r->bands[k];
        b.start_line = scores.start_line[k];
        b.reserved = 0;
        b.brightness = scores.brightness[k];
        b.sharpness = scores.sharpness[k];
        b.measured_weight = scores.measured_weight[k];
        b.final_weight = scores.final_weight[k];
    }
}

} // namespace

} // namespace vornelfocus

using namespace vornelfocus;

extern "C" {

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_cal_report(const vornelfocus_image_header *image,
                                                          vornelfocus_scan_report *report)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(image);
    band_scores scores;
    const int line = score_bands(bytes, &scores);
    const int size = report_size(report);
    if (size < static_cast<int>(sizeof(int))) {
        return line;
    }
    vornelfocus_scan_report full{};
    describe_scoring(line, scores, bytes != nullptr ? load_i32(bytes + offset_bi_height) : 0,
                     bytes != nullptr ? load_i32(bytes + offset_bi_width) : 0, &full);
    fill_report(report, &full, scan_fields_cut(size));
    return line;
}

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_report(vornelfocus_scan_report *report)
{
    const int size = report_size(report);
    const finished_scan &last = g_last_scan;
    const int result = last.has_scan == 1 ? last.line : 0;
    if (size < static_cast<int>(sizeof(int))) {
        return result;
    }
    vornelfocus_scan_report full{};
    full.chosen_band = -1;
    full.sharpest_band = -1;
    if (last.has_scan == 1) {
        describe_scoring(last.line, last.scores, last.rows, last.width, &full);
        full.has_scan = 1;
        full.rows_stored = last.rows;
        full.lines_dropped = last.tally.lines_dropped;
        full.tiff_refused = last.tally.tiff_refused;
        full.last_refusal = last.tally.last_refusal;
        full.warnings |= last.tally.lines_dropped > 0 ? VORNELFOCUS_WARN_LINES_DROPPED : 0u;
        full.warnings |= last.tally.tiff_refused > 0 ? VORNELFOCUS_WARN_TIFF_REFUSED : 0u;
    }
    full.scan_open = g_scan_open;
    full.open_rows = g_scan_open == 1 ? load_i32(g_scan_image + offset_bi_height) : 0;
    fill_report(report, &full, scan_fields_cut(size));
    return result;
}

} // extern "C"
