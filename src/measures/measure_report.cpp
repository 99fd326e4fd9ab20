// vornelfocus_measure_report: one capture measured over a region by the
// fixed measure (cal_fpal's, on the region's samples) or the gradient one,
// with the capture's figures and its verdict.
#include "vornelfocus.h"

#include "measures/gradient_measure.h"
#include "measures/image_samples.h"
#include "platform/bytes.h"
#include "platform/platform.h"
#include "reports/report_fill.h"
#include "reports/verdict_rules.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vornelfocus {

namespace {

// Caps the rows that fixed_over_region copies, and with them the memory it asks for.
constexpr int measured_rows = VORNELFOCUS_MEASURED_ROWS;

// Whether region lies wholly inside an image of width x height and holds a
// pixel.
bool region_inside(const vornelfocus_region &r, std::int32_t width, std::int32_t height)
{
    // Refusing empty sizes here also rules out images of no or negative size: a region at least 1
    // wide and 1 high cannot fit in them.
    if (r.left < 0 || r.top < 0 || r.width <= 0 || r.height <= 0) {
        return false;
    }
    // The sums are made in 64 bits because left + width may pass the 32-bit range; left =
    // 2147483647 with width = 1 must be refused, not wrap to a negative number that passes.
    return std::int64_t{r.left} + r.width <= width && std::int64_t{r.top} + r.height <= height;
}

// A refused call's record: the code, the image's size, nothing measured,
// and cause (a warning, or 0) as the verdict's.
void describe_refusal(int code, unsigned int cause, const unsigned char *image,
                      vornelfocus_capture_report *r)
{
    // Fields not set here keep the zeros that vornelfocus_measure_report starts the record with.
    // The image may be null, since a bad measure is refused before the image is looked at; column
    // -1 stands for none.
    r->value = code;
    r->width = image != nullptr ? load_i32(image + offset_bi_width) : 0;
    r->height = image != nullptr ? load_i32(image + offset_bi_height) : 0;
    r->first_column = -1;
    r->last_column = -1;
    apply_ruling(judge_refused_call(cause), r);
}

// The fixed measure over region: cal_fpal_report on a 48-bit copy of the
// region's first min(height, 100) rows (the measured sample as green), its
// columns then told in the image's own.
int fixed_over_region(int span_level, const image_view &view, const unsigned char *image,
                      const vornelfocus_region &region, vornelfocus_capture_report *full)
{
    // Callers pass a region with positive sizes that lies in the image, so rows and w are at least
    // 1.
    const int rows = region.height < measured_rows ? region.height : measured_rows;
    const auto w = static_cast<std::size_t>(region.width);
    // The size is worked out in 64 bits and compared with SIZE_MAX below, so that on a 32-bit
    // build a very wide region is refused as out of memory instead of getting a block that is too
    // small. A region 1000 wide and 100 or more high needs 600000 bytes after the header.
    const std::uint64_t bytes =
        header_size + 6 * std::uint64_t{w} * static_cast<std::uint64_t>(rows);
    const std::size_t row_bytes = 6 * w;
    auto *copy = bytes > SIZE_MAX
                     ? nullptr
                     : static_cast<unsigned char *>(heap_allocate(static_cast<std::size_t>(bytes)));
    if (copy == nullptr) {
        describe_refusal(VORNELFOCUS_NO_MEMORY, VORNELFOCUS_WARN_NO_MEMORY, image, full);
        return VORNELFOCUS_NO_MEMORY;
    }
    // The heap block starts with undefined bytes, so the header is cleared before its few needed
    // fields are set. The pixels need no clearing, as the loop below writes all 6 bytes of each.
    std::memset(copy, 0, header_size);
    store_i32(copy + offset_bi_size, static_cast<std::int32_t>(header_size));
    store_i32(copy + offset_bi_width, region.width);
    store_i32(copy + offset_bi_height, rows);
    store_u16(copy + offset_bi_bit_count, 48);
    for (int y = 0; y < rows; ++y) {
        unsigned char *out = copy + header_size + row_bytes * static_cast<std::size_t>(y);
        const unsigned char *in = pixel_at(view, static_cast<std::size_t>(region.left),
                                           static_cast<std::size_t>(region.top + y));
        std::uint16_t samples[256];
        // Samples pass through a fixed stack buffer, so a row of any width needs no second
        // allocation; a width of 600 goes as 256, 256 and 88.
        for (std::size_t x0 = 0; x0 < w; x0 += 256) {
            const std::size_t count = w - x0 < 256 ? w - x0 : 256;
            read_samples(view.form, in + view.form.pixel_bytes * x0, count, samples);
            for (std::size_t x = 0; x < count; ++x) {
                unsigned char *pixel = out + 6 * (x0 + x);
                store_u16(pixel, 0);
                store_u16(pixel + 2, samples[x]);
                store_u16(pixel + 4, 0);
            }
        }
    }
    const int value =
        cal_fpal_report(span_level, reinterpret_cast<const vornelfocus_image_header *>(copy), full);
    // The report is complete by now and the copy is not used again, so it is released on this one
    // path out.
    heap_release(copy);
    // The report was made from the copy's header, which has the region's width and the capped
    // rows; the caller is told the image's own size.
    full->width = view.width;
    full->height = view.height;
    // Columns were counted from the copy's left edge: with left = 40, column 3 becomes 43. A
    // negative first column is no position and must not be shifted into one.
    if (full->first_column >= 0) {
        full->first_column += region.left;
        full->last_column += region.left;
    }
    return value;
}

// The gradient measure over region, and its report.
int gradient_over_region(const image_view &view, const vornelfocus_region &region,
                         vornelfocus_capture_report *r)
{
    gradient_figures figures;
    const int value = measure_gradient(view, region, &figures);
    r->value = value;
    r->width = view.width;
    r->height = view.height;
    r->rows_measured = figures.rows;
    r->first_column = figures.first_column;
    r->last_column = figures.last_column;
    // An empty region may yield no samples, so both quotients are guarded against division by
    // zero. They round down: 5 clipped samples of 2000 give 2 permille.
    r->mean_green =
        figures.samples > 0 ? static_cast<int>(figures.sample_sum / figures.samples) : 0;
    r->clipped_permille =
        figures.samples > 0 ? static_cast<int>(figures.clipped * 1000 / figures.samples) : 0;
    r->noise_value = figures.noise_value;
    apply_ruling(judge_capture(value, region.height, figures), r);
    return value;
}

// The checks run in a fixed order: the measure first, then a null image, then the region. view_of
// reads the header, so it has to come after the null check.
int measure_report(int measure, int span_level, const unsigned char *image,
                   const vornelfocus_region *region, vornelfocus_capture_report *full)
{
    if (measure != VORNELFOCUS_MEASURE_FIXED && measure != VORNELFOCUS_MEASURE_GRADIENT) {
        describe_refusal(VORNELFOCUS_BAD_MEASURE, 0, image, full);
        return VORNELFOCUS_BAD_MEASURE;
    }
    const auto *header = reinterpret_cast<const vornelfocus_image_header *>(image);
    if (image == nullptr) {
        // A null image gets cal_fpal_report's answer whichever measure was asked for.
        return cal_fpal_report(span_level, nullptr, full);
    }
    const image_view view = view_of(image);
    if (measure == VORNELFOCUS_MEASURE_FIXED && region == nullptr) {
        // cal_fpal's own answer wherever no pixel of another form is read.
        if (is_image48(view.form) || view.width < VORNELFOCUS_NARROWEST_IMAGE || view.height <= 0) {
            return cal_fpal_report(span_level, header, full);
        }
        // The whole image is passed on, and fixed_over_region cuts it to the measured rows.
        const vornelfocus_region first_rows{0, 0, view.width, view.height};
        return fixed_over_region(span_level, view, image, first_rows, full);
    }
    vornelfocus_region chosen{0, 0, view.width, view.height};
    if (region != nullptr) {
        if (!region_inside(*region, view.width, view.height)) {
            describe_refusal(VORNELFOCUS_BAD_REGION, 0, image, full);
            return VORNELFOCUS_BAD_REGION;
        }
        chosen = *region;
    }
    if (measure == VORNELFOCUS_MEASURE_FIXED) {
        return fixed_over_region(span_level, view, image, chosen, full);
    }
    // A given region has passed region_inside, so this concerns the whole image with a zero or
    // negative size in its header. Both sizes become 0, and the gradient measure gets a plain
    // empty region without negative numbers.
    if (chosen.width <= 0 || chosen.height <= 0) {
        chosen = vornelfocus_region{0, 0, 0, 0};
    }
    return gradient_over_region(view, chosen, full);
}

} // namespace

} // namespace vornelfocus

using namespace vornelfocus;

extern "C" {

// The caller's size is read before any work, and the measuring writes to a local, zeroed record of
// full size. The caller's report is filled once, at the end and on refusals too, with a cut worked
// out from the two sizes; the value is returned as well.
VORNELFOCUS_API int VORNELFOCUS_CALL
vornelfocus_measure_report(int measure, int span_level, const vornelfocus_image_header *image,
                           const vornelfocus_region *region, vornelfocus_capture_report *report)
{
    const int size = report_size(report);
    vornelfocus_capture_report full{};
    full.size = static_cast<int>(sizeof full);
    const int value = measure_report(measure, span_level,
                                     reinterpret_cast<const unsigned char *>(image), region, &full);
    fill_report(report, &full, int_fields_cut(size, sizeof full));
    return value;
}

} // extern "C"
