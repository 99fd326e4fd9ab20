// cal_fpal_report: cal_fpal's value of one capture, with its figures and
// its verdict.
#include "vornelfocus.h"

#include "platform/bytes.h"
#include "measures/focus_value.h"
#include "reports/report_fill.h"
#include "reports/verdict_rules.h"

#include <cstdint>

namespace vornelfocus {

namespace {

// The figures of the report, from what the computation saw.
void describe(int value, const unsigned char *image, const capture_figures &figures,
              vornelfocus_capture_report *r)
{
    r->value = value;
    r->width = image != nullptr ? load_i32(image + offset_bi_width) : 0;
    r->height = image != nullptr ? load_i32(image + offset_bi_height) : 0;
    r->rows_measured = figures.rows;
    r->first_column = figures.first_column;
    r->last_column = figures.last_column;
    // Both quotients drop their fraction, and a zero count gives 0 instead of a division by zero.
    // Multiplying by 1000 first keeps the permille: 3 clipped of 400 gives 7.
    r->mean_green = figures.samples > 0 ? static_cast<int>(figures.green_sum / figures.samples) : 0;
    r->clipped_permille =
        figures.looked_at > 0 ? static_cast<int>(figures.clipped * 1000 / figures.looked_at) : 0;
    r->noise_value = noise_focus_value(figures.noise_sigma, figures.rows);
    // Height and noise value must be filled in before this, since the ruling is judged from them.
    apply_ruling(judge_capture(value, r->height, figures, r->noise_value), r);
}

} // namespace

} // namespace vornelfocus

using namespace vornelfocus;

extern "C" {

VORNELFOCUS_API int VORNELFOCUS_CALL cal_fpal_report(int span_level,
                                                     const vornelfocus_image_header *image,
                                                     vornelfocus_capture_report *report)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(image);
    const int size = report_size(report);
    // A null report or a size below one int has no field to fill, so the value is computed without
    // collecting figures. The caller gets the value either way.
    if (size < static_cast<int>(sizeof(int))) {
        return measure_focus_value(span_level, bytes, nullptr);
    }
    capture_figures figures;
    const int value = measure_focus_value(span_level, bytes, &figures);
    vornelfocus_capture_report full{};
    describe(value, bytes, figures, &full);
    // The record is built whole, then cut to the caller's size: with 4-byte ints, a size of 10 is
    // cut to 8, so just the field after size is copied.
    fill_report(report, &full, int_fields_cut(size, sizeof full));
    return value;
}

} // extern "C"
