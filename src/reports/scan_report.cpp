// f_set_pos_cal_report and f_set_pos_report: the band scoring of an image or
// of the last finished scan, with its verdict, and what the scan protocol
// saw.
#include "vornelfocus.h"

#include "platform/bytes.h"
#include "reports/report_fill.h"
#include "reports/verdict_rules.h"
#include "scan/band_scoring.h"
#include "scan/process_scan.h"
#include "scan/scan_record.h"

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
// figures when line is not -10; tally what the protocol of a finished scan
// saw (null for an image).
void describe_scoring(int line, const band_scores &scores, int rows, int width,
                      const scan_tally *tally, vornelfocus_scan_report *r)
{
    r->line = line;
    r->rows = rows;
    r->width = width;
    r->chosen_band = -1;
    r->sharpest_band = -1;
    apply_ruling(judge_scan(line, scores, tally, &r->sharpest_band), r);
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

// The report of a scan: its last finished scan, if any, and the open one.
void describe_scan(const scan_record &scan, vornelfocus_scan_report *r)
{
    r->chosen_band = -1;
    r->sharpest_band = -1;
    const finished_scan &last = scan.last;
    if (last.has_scan == 1) {
        describe_scoring(last.line, last.scores, last.rows, last.width, &last.tally, r);
        r->has_scan = 1;
        r->rows_stored = last.rows;
        r->lines_dropped = last.tally.lines_dropped;
        r->tiff_refused = last.tally.tiff_refused;
        r->last_refusal = last.tally.last_refusal;
    }
    r->scan_open = scan_is_open(scan) ? 1 : 0;
    r->open_rows = scan_is_open(scan) ? scan.rows : 0;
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
                     bytes != nullptr ? load_i32(bytes + offset_bi_width) : 0, nullptr, &full);
    fill_report(report, &full, scan_fields_cut(size));
    return line;
}

VORNELFOCUS_API int VORNELFOCUS_CALL f_set_pos_report(vornelfocus_scan_report *report)
{
    const scan_record &scan = process_scan();
    const int result = scan.last.has_scan == 1 ? scan.last.line : 0;
    const int size = report_size(report);
    if (size < static_cast<int>(sizeof(int))) {
        return result;
    }
    vornelfocus_scan_report full{};
    describe_scan(scan, &full);
    fill_report(report, &full, scan_fields_cut(size));
    return result;
}

} // extern "C"
